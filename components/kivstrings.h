#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Small helpers on UTF-8 byte strings shared by the grid and the console:
// splitting and joining of ";" lists and the masking of passwords.

// A dynamic array of strings.
using TStringArray = std::vector<std::string>;

// Fills Count bytes of Buffer with Ch; nothing when Count is 0 or negative.
void StrFillChar(char* Buffer, int Count, char Ch);

// Count copies of Ch; the empty string when Count is 0 or negative.
std::string StrRepeatChar(char Ch, int Count);

// Takes the part of Text before the first Separator and removes it, with the
// separator, from Text. Without a separator the whole of Text is taken and
// Text becomes empty.
std::string StrToken(std::string& Text, std::string_view Separator);

// Splits Text at Separator, skipping empty pieces; with Trim, blanks and
// control characters round each piece go. With MaxCount above 0, once that
// many items are held the rest of the text becomes one more item.
TStringArray StrSplit(std::string_view Text, std::string_view Separator, bool Trim, int MaxCount);

// The items in order with Separator between each pair.
std::string StrJoin(std::string_view Separator, const TStringArray& Items);

// True when an item equals Value exactly (case-sensitive).
bool Exist(const TStringArray& Items, std::string_view Value);

// Text without its leading and trailing blanks and control characters.
std::string StrTrim(std::string_view Text);

// Letter case of ASCII letters only; other bytes stay as they are.
std::string StrUpperAscii(std::string_view Text);
std::string StrLowerAscii(std::string_view Text);
bool SameTextAscii(std::string_view A, std::string_view B);

// A whole text of decimal digits with an optional sign, in 64 bits; false
// (Value untouched) for anything else, blanks included.
bool TryStrToInt64(std::string_view Text, std::int64_t& Value);
