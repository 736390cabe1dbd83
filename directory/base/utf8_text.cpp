/*
 * Decodes UTF-8 strictly and builds validation and UTF-16LE conversion on that one decoder, so
 * both accept exactly the same texts. Callers loop while the position is inside the text; each
 * success moves it on by at least one byte, and the first failure ends the loop. The hex and
 * comparison helpers stand apart and work on single bytes.
 */
#include "directory/base/utf8_text.h"

#include <algorithm>
#include <cctype>

#include "directory/base/spiutf8.h"

namespace quarn {

namespace {

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

void AppendUtf16Unit(char16_t unit, std::string& out) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint) {
  // The byte at pos is read unchecked, so pos must be below text.size().
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t extra = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length; anything lower is an overlong form. C0 80, for
  // example, decodes to 0, below 0x80, and is refused.
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  // The lead byte and all its continuation bytes must fit before any of them is read.
  if (text.size() - pos <= extra) return false;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuation(c)) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  codePoint = cp;
  pos += extra + 1;
  return true;
}

bool IsValidUtf8(std::string_view text) {
  char32_t cp;
  for (std::size_t pos = 0; pos < text.size();)
    if (!DecodeUtf8(text, pos, cp)) return false;
  return true;
}

bool Utf8ToUtf16Le(std::string_view text, std::string& utf16) {
  WipeString(utf16);
  // A UTF-8 byte yields at most two UTF-16 bytes, so the buffer never grows during the loop and no
  // unwiped copy of a secret is left in a released one.
  utf16.reserve(text.size() * 2);
  char32_t cp;
  for (std::size_t pos = 0; pos < text.size();) {
    if (!DecodeUtf8(text, pos, cp)) {
      WipeString(utf16);
      return false;
    }
    if (cp < 0x10000) {
      AppendUtf16Unit(static_cast<char16_t>(cp), utf16);
    } else {
      // U+1F600 leaves 0xF600 here, which gives the units D83D and DE00.
      cp -= 0x10000;
      AppendUtf16Unit(static_cast<char16_t>(0xD800 + (cp >> 10)), utf16);
      AppendUtf16Unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), utf16);
    }
  }
  return true;
}

std::string BytesToHexLower(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values other than EOF, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace quarn
