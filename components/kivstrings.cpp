/*
 * Works on strings as plain bytes and keeps no state between calls. Splitting rests on StrToken,
 * which eats its text from the front; StrSplit runs it on a private copy until nothing is left and
 * can send each piece through StrTrim. Case mapping and comparison share two ASCII-only byte
 * functions, so the locale plays no part and UTF-8 sequences come through intact.
 */
#include "components/kivstrings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

void StrFillChar(char* Buffer, int Count, char Ch) {
  if (Count > 0) std::memset(Buffer, static_cast<unsigned char>(Ch), static_cast<std::size_t>(Count));
}

std::string StrRepeatChar(char Ch, int Count) {
  return Count > 0 ? std::string(static_cast<std::size_t>(Count), Ch) : std::string();
}

std::string StrToken(std::string& Text, std::string_view Separator) {
  // An empty separator counts as not found. find would report it at 0, nothing would be removed
  // from Text, and the loop in StrSplit would never end.
  const std::size_t at = Separator.empty() ? std::string::npos : Text.find(Separator);
  if (at == std::string::npos) return std::exchange(Text, std::string());
  std::string token = Text.substr(0, at);
  Text.erase(0, at + Separator.size());
  return token;
}

namespace {

bool IsBlankOrControl(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and trimming
  // would eat UTF-8 letters.
  return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::string StrTrim(std::string_view Text) {
  const auto first = std::find_if_not(Text.begin(), Text.end(), IsBlankOrControl);
  const auto last = std::find_if_not(Text.rbegin(), Text.rend(), IsBlankOrControl).base();
  // For a text of blanks alone first is the end and last the beginning, so the test fails and the
  // result is empty.
  return first < last ? std::string(first, last) : std::string();
}

TStringArray StrSplit(std::string_view Text, std::string_view Separator, bool Trim, int MaxCount) {
  TStringArray items;
  std::string rest(Text);
  const auto tidy = [Trim](std::string piece) { return Trim ? StrTrim(piece) : piece; };
  while (!rest.empty()) {
    std::string token = StrToken(rest, Separator);
    // Emptiness is tested before trimming, so with Trim "a; ;b" gives three items, the middle one
    // empty.
    if (token.empty()) continue;
    items.push_back(tidy(std::move(token)));
    // With MaxCount 2, "a;b;c;d" gives "a", "b" and "c;d": the remainder is an extra item and
    // keeps its separators.
    if (MaxCount > 0 && items.size() >= static_cast<std::size_t>(MaxCount) && !rest.empty()) {
      items.push_back(tidy(std::move(rest)));
      break;
    }
  }
  return items;
}

std::string StrJoin(std::string_view Separator, const TStringArray& Items) {
  std::string joined;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) joined += Separator;
    joined += Items[i];
  }
  return joined;
}

bool Exist(const TStringArray& Items, std::string_view Value) {
  return std::find(Items.begin(), Items.end(), Value) != Items.end();
}

namespace {

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

std::string StrUpperAscii(std::string_view Text) {
  std::string upper(Text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
  return upper;
}

std::string StrLowerAscii(std::string_view Text) {
  std::string lower(Text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

bool SameTextAscii(std::string_view A, std::string_view B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool TryStrToInt64(std::string_view Text, std::int64_t& Value) {
  const char* begin = Text.data() + (!Text.empty() && Text[0] == '+' ? 1 : 0);
  const char* end = Text.data() + Text.size();
  std::int64_t parsed = 0;
  const auto [at, error] = std::from_chars(begin, end, parsed);
  // Overflow sets error, and "12x" stops at the x, short of end; Value is written only after these
  // checks.
  if (begin == end || error != std::errc() || at != end) return false;
  Value = parsed;
  return true;
}
