#pragma once

// Settings objects as INI text and back, property by property in the order of
// their published table. The callers read and write the files whole.
//
// Layout written: "[section]" LF, then "Name=value" LF per property, then one
// empty line. A text holding line breaks goes to a section of its own named
// after the property, appended after the object's section. Secret properties
// (passwords) are never written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directory/base/published_properties.h"

enum TIniWriteOption : std::uint8_t {
  iwoEnumComments = 1,  // a "; values=" comment line before each enumeration value
};
using TIniWriteOptions = std::uint8_t;

std::string ObjectToIni(const quarn::TPublishedObject* Instance, std::string_view Section,
                        TIniWriteOptions Options = 0);

// Reads the section into the instance; true when at least one property was
// set. Missing keys and values that do not convert (or that the property
// refuses) leave the property as it was; each such value is logged as a
// warning naming FileName, the section and the key, and added to Refused
// (when given) as its "Key=value" line.
bool IniToObject(std::string_view Ini, quarn::TPublishedObject* Instance, std::string_view Section,
                 std::string_view FileName = {}, std::vector<std::string>* Refused = nullptr);

// Moves Cursor to the first non-blank line after the header "[" UpperHeader
// (UpperHeader is the upper-cased name followed by "]"); clears it and returns
// false when there is no such header.
bool FindSectionFirstLine(std::string_view& Cursor, std::string_view UpperHeader);

// The value of the key UpperName (upper-cased, followed by "=") in the section
// that starts at Cursor, or Default; Found tells which.
std::string FindIniNameValue(std::string_view Cursor, std::string_view UpperName, std::string_view Default,
                             bool* Found = nullptr);

// The raw text of the section that starts at Cursor, up to the next header.
std::string GetSectionContent(std::string_view Cursor);
