#pragma once

#include <string>
#include <string_view>

namespace quarn {

// Reads the UTF-8 sequence at `pos` into `codePoint` and moves `pos` past
// it. False (pos unchanged) for a malformed, overlong or surrogate sequence
// or one beyond U+10FFFF.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint);

bool IsValidUtf8(std::string_view text);

// UTF-16LE bytes of a valid UTF-8 text, without terminator; false for text
// that is not UTF-8 (the output is then wiped and empty).
bool Utf8ToUtf16Le(std::string_view text, std::string& utf16);

// True when two texts are equal but for ASCII letter case (DNS names,
// attribute names, DNs and keywords compare so).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Lower-case hexadecimal of every byte.
std::string BytesToHexLower(std::string_view bytes);

}  // namespace quarn
