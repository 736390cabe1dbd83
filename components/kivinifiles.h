#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "components/kivstrings.h"

// A failure of the INI file class: a file that cannot be written, or a name or
// value that the INI layout cannot hold.
class EKivIniFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An INI file, read whole when opened and written back whole after every
// change. Sections and keys keep the order of the file; a new key goes to the
// end of its section, a new section to the end of the file. Section and key
// names match case-insensitively (ASCII); of two sections of the same name
// only the first is read, written and listed. A header starts in the first
// column; a key line is the key, after blanks that may lead it, and "=".
// Lines that are neither headers nor key lines (comments, malformed lines,
// a line starting with "[" but without "]", which ends the section before
// it) are kept where they stand. Values are read as they stand after the
// "=", blanks included. A file that exists but cannot be read is never
// written: that would lose what it holds.
class TKivInifiles {
 public:
  explicit TKivInifiles(std::string FileName);

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) const;
  // true for "true", "1", "yes", "on" and false for "false", "0", "no", "off"
  // in any letter case; Default for anything else, a missing or empty value.
  bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;
  std::int64_t ReadInteger(std::string_view Section, std::string_view Ident, std::int64_t Default) const;

  // Each write stores the file at once, creating its folder when missing;
  // with cached updates the writes stay in memory until UpdateFile.
  void SetCacheUpdates(bool Value) { cacheUpdates_ = Value; }
  void UpdateFile() const;
  void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value);
  // Booleans are written as "1" or "0".
  void WriteBool(std::string_view Section, std::string_view Ident, bool Value);
  void WriteInteger(std::string_view Section, std::string_view Ident, std::int64_t Value);

  // The section names, in the order of the file, each name once.
  TStringArray GetSections() const;
  // The key names of a section, in the order of the file.
  TStringArray ReadSection(std::string_view Section) const;
  bool SectionExists(std::string_view Section) const;
  bool ValueExists(std::string_view Section, std::string_view Ident) const;
  void EraseSection(std::string_view Section);
  void DeleteKey(std::string_view Section, std::string_view Ident);

 private:
  struct TSection {
    std::string name;
    // A line starting with "[" but without "]", kept as written: it names no
    // section. Empty for a section's header.
    std::string unnamedHeader;
    std::vector<std::string> lines;  // the lines after the header, trailing blank lines dropped
    bool hasHeader = true;           // false only for lines before the first header

    bool Named() const { return hasHeader && unnamedHeader.empty(); }
  };

  void Parse(std::string_view text);
  std::string Render() const;
  void Changed() const;
  // Index of a section or of a key line within a section; npos when missing.
  std::size_t SectionIndex(std::string_view Section) const;
  static std::size_t KeyIndex(const TSection& section, std::string_view Ident);
  TSection& FindOrAdd(std::string_view Section);

  std::string fileName_;
  std::string readError_;  // why the existing file could not be read
  std::vector<TSection> sections_;
  bool cacheUpdates_ = false;
};
