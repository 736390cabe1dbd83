/*
 * Writes and reads ASN.1 elements, each a tag, a length and its content. Writers nest by value:
 * the strings of inner elements are the parts of an outer call, and Element puts the header before
 * them. Readers share a position held by the caller, counted from 1, which they move forward so
 * that successive calls walk the buffer. They rely on AsnDecHeader to leave that position on the
 * first content byte. AsnEncInt and AsnEncOid give bare content, which still needs a header.
 */
#include "directory/ldap/ber.h"

#include <fmt/format.h>

#include <climits>

#include "directory/base/spiutf8.h"

namespace quarn {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

std::size_t PartsSize(auto const& parts) {
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  return total;
}

// A bit string's content starts with an octet counting the unused bits of its last byte, here 0,
// and the length must include it: two bytes of data give a length of 3. The exact reserve lets the
// result grow without reallocating, so no partial copy of the parts is left in freed memory.
std::string Element(int tag, auto const& parts) {
  const std::size_t content = PartsSize(parts) + (tag == ASN1_BITSTR ? 1 : 0);
  std::uint8_t length[5];
  const int lengthSize = AsnEncLen(static_cast<std::uint32_t>(content), length);
  std::string result;
  result.reserve(1 + lengthSize + content);
  result += static_cast<char>(tag);
  result.append(reinterpret_cast<const char*>(length), lengthSize);
  if (tag == ASN1_BITSTR) result += '\0';
  for (const auto& part : parts) result.append(part.data(), part.size());
  return result;
}

// Does no bounds check; callers establish that pos lies from 1 to the buffer's size.
std::uint8_t Byte(std::string_view buffer, std::int64_t pos) {
  return static_cast<std::uint8_t>(buffer[pos - 1]);
}

// Whether [pos, pos + length) lies inside the buffer (positions from 1).
bool Fits(std::int64_t pos, std::int64_t length, std::string_view buffer) {
  // The 64-bit sum cannot overflow for int arguments. An empty range just past the end fits: in a
  // 5-byte buffer, pos 6 with length 0 gives 5 <= 5.
  return pos >= 1 && length >= 0 && pos + length - 1 <= static_cast<std::int64_t>(buffer.size());
}

bool IsPrintable(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("'()+,-./:=?").find(c) != std::string_view::npos;
}

// Clears ok on failure but never sets it, so several calls can share one flag that is tested once
// at the end.
int Digits(std::string_view text, std::size_t at, std::size_t count, bool& ok) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
      ok = false;
      return 0;
    }
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "YYYYMMDDhhmm[ss]..." as a UTC time; false when malformed.
bool ParseCompactTime(std::string_view text, std::chrono::sys_seconds& time) {
  bool ok = true;
  const int y = Digits(text, 0, 4, ok), mo = Digits(text, 4, 2, ok), d = Digits(text, 6, 2, ok);
  const int h = Digits(text, 8, 2, ok), mi = Digits(text, 10, 2, ok);
  int s = 0;
  // Seconds are optional: "202401021530Z" is only 13 characters long, so s stays 0.
  if (text.size() >= 14 && text[12] >= '0' && text[12] <= '9') s = Digits(text, 12, 2, ok);
  const year_month_day date{std::chrono::year(y), std::chrono::month(mo), std::chrono::day(d)};
  if (!ok || !date.ok() || h > 23 || mi > 59 || s > 59) return false;
  time = sys_days(date) + std::chrono::hours(h) + std::chrono::minutes(mi) + std::chrono::seconds(s);
  return true;
}

}  // namespace

// Lengths below 128 take one byte. Longer ones take 0x80 plus the number of length bytes, then
// those bytes, highest first: 300 is 0x12C and gives 82 01 2C, returning 3. dest needs room for 5
// bytes.
int AsnEncLen(std::uint32_t length, std::uint8_t* dest) {
  if (length < 0x80) {
    dest[0] = static_cast<std::uint8_t>(length);
    return 1;
  }
  int n = 0;
  for (std::uint32_t rest = length; rest; rest >>= 8) ++n;
  dest[0] = static_cast<std::uint8_t>(0x80 + n);
  for (int i = 0; i < n; ++i) dest[n - i] = static_cast<std::uint8_t>(length >> (8 * i));
  return n + 1;
}

std::string AsnEncInt(std::int64_t value) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (56 - 8 * i));
  // Drops leading bytes that merely repeat the sign, as the shortest form requires. 128 keeps its
  // zero byte (00 80), since 80 alone would read as -128. Stopping at 7 leaves one byte for 0 and
  // -1.
  int start = 0;
  while (start < 7 && ((bytes[start] == 0x00 && !(bytes[start + 1] & 0x80)) ||
                       (bytes[start] == 0xFF && (bytes[start + 1] & 0x80))))
    ++start;
  return std::string(reinterpret_cast<const char*>(bytes + start), 8 - start);
}

std::string Asn(int tag, TAsnParts parts) {
  return Element(tag, parts);
}

std::string Asn(int tag, const std::vector<std::string>& parts) {
  return Element(tag, parts);
}

std::string Asn(std::int64_t value, int tag) {
  return AsnTyped(AsnEncInt(value), tag);
}

std::string AsnTyped(std::string_view content, int tag) {
  return Element(tag, TAsnParts{content});
}

std::string AsnSeq(TAsnParts parts) {
  return Element(ASN1_SEQ, parts);
}

std::string AsnSeq(const std::vector<std::string>& parts) {
  return Element(ASN1_SEQ, parts);
}

// The elements simply follow each other; a caller wanting them in a sequence or set must wrap the
// result.
std::string AsnArr(const std::vector<std::string>& texts, int tag) {
  std::string result;
  for (const std::string& text : texts) AsnAdd(result, text, tag);
  return result;
}

void AsnAdd(std::string& data, std::string_view content, int tag) {
  data += AsnTyped(content, tag);
}

// Splits the value into groups of 7 bits, lowest first, then writes them in reverse with the high
// bit set on all but the last: 840 is 6 * 128 + 72 and gives 86 48. Ten groups are enough for 64
// bits.
void AsnEncOidItem(std::uint64_t value, std::string& out) {
  char groups[10];
  int n = 0;
  do {
    groups[n++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value);
  while (n > 0) {
    --n;
    out += static_cast<char>(groups[n] | (n > 0 ? 0x80 : 0));
  }
}

std::string AsnEncOid(std::string_view dotted) {
  std::vector<std::uint64_t> arcs;
  std::uint64_t arc = 0;
  bool digit = false;
  // Runs one step past the end so that the last arc is closed by the same branch as a dot. An
  // empty arc, as in "1..2", has no digit and is refused.
  for (std::size_t i = 0; i <= dotted.size(); ++i) {
    if (i == dotted.size() || dotted[i] == '.') {
      if (!digit) return {};
      arcs.push_back(arc);
      arc = 0;
      digit = false;
    } else if (dotted[i] >= '0' && dotted[i] <= '9') {
      // Keeps arc * 10 + 9 within 64 bits, so the next line cannot wrap.
      if (arc > (UINT64_MAX - 9) / 10) return {};
      arc = arc * 10 + static_cast<std::uint64_t>(dotted[i] - '0');
      digit = true;
    } else {
      return {};
    }
  }
  if (arcs.size() < 2 || arcs.back() == 0 || arcs[0] > 2 || arcs[1] > UINT64_MAX - 80) return {};
  std::string content;
  // The first two arcs share one number: 1.2 becomes 42. The limits tested above keep this sum
  // from overflowing.
  AsnEncOidItem(arcs[0] * 40 + arcs[1], content);
  for (std::size_t i = 2; i < arcs.size(); ++i) AsnEncOidItem(arcs[i], content);
  if (content.size() < 3 || content.size() > 255) return {};
  return content;
}

std::string AsnOid(std::string_view dotted) {
  return AsnTyped(AsnEncOid(dotted), ASN1_OBJID);
}

std::string AsnText(std::string_view text) {
  // One character outside the printable set turns the whole text into a UTF-8 string; the '@' in
  // "user@host" is enough.
  for (char c : text)
    if (!IsPrintable(c)) return AsnTyped(text, ASN1_UTF8STRING);
  return AsnTyped(text, ASN1_PRINTSTRING);
}

std::string AsnTime(const TAsnTime& time) {
  // A time without value is written as this fixed text, which AsnNextTime turns back into no
  // value.
  if (!time) return AsnTyped("99991231235959Z", ASN1_GENTIME);
  // Rounds down, not toward zero, so the time of day stays positive for dates before 1970.
  const sys_days day = std::chrono::floor<days>(*time);
  const year_month_day date(day);
  const std::chrono::hh_mm_ss clock(*time - day);
  const int year = static_cast<int>(date.year());
  const auto month = static_cast<unsigned>(date.month()), dayOfMonth = static_cast<unsigned>(date.day());
  const auto hour = clock.hours().count(), minute = clock.minutes().count(), second = clock.seconds().count();
  if (year <= 1900)
    throw EAsn1(fmt::format("Invalid AsnTime({:04}-{:02}-{:02}T{:02}:{:02}:{:02})", year, month, dayOfMonth,
                            hour, minute, second));
  // The two-digit form is kept to 2001 to 2049, years that AsnNextTime restores by putting "20" in
  // front. Other years are written with four digits.
  if (year > 2000 && year < 2050)
    return AsnTyped(
        fmt::format("{:02}{:02}{:02}{:02}{:02}{:02}Z", year - 2000, month, dayOfMonth, hour, minute, second),
        ASN1_UTCTIME);
  return AsnTyped(
      fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}Z", year, month, dayOfMonth, hour, minute, second),
      ASN1_GENTIME);
}

// The magnitude is unsigned, highest byte first. Leading zeros go, except a last remaining byte,
// and one zero returns if the top bit is set, so that the number does not read as negative: 00 00
// 80 becomes 00 80.
std::string AsnBigInt(std::string_view magnitude, int tag) {
  if (magnitude.empty()) return AsnTyped({}, tag);
  std::size_t first = 0;
  while (first + 1 < magnitude.size() && magnitude[first] == '\0') ++first;
  std::string content;
  if (static_cast<std::uint8_t>(magnitude[first]) & 0x80) content += '\0';
  content.append(magnitude.substr(first));
  std::string result = AsnTyped(content, tag);
  WipeString(content);
  return result;
}

// Wipes the caller's parts as well as the intermediate sequence, so the parts must not be used
// afterwards. Only the returned element still holds their content.
std::string AsnSafeOct(std::vector<std::string>& parts) {
  std::string sequence = AsnSeq(parts);
  std::string result = AsnTyped(sequence, ASN1_OCTSTR);
  WipeString(sequence);
  for (std::string& part : parts) WipeString(part);
  return result;
}

std::int64_t AsnDecInt(int& pos, std::string_view buffer, int length) {
  if (length <= 0 || !Fits(pos, length, buffer)) return 0;
  // Starting from all ones extends the sign of a negative number: FF 7F gives -129. pos ends after
  // the content, but does not move when the range is refused.
  std::uint64_t value = (Byte(buffer, pos) & 0x80) ? UINT64_MAX : 0;
  for (int i = 0; i < length; ++i) value = (value << 8) | Byte(buffer, pos++);
  return static_cast<std::int64_t>(value);
}

std::string AsnDecOid(int pos, int end, std::string_view buffer) {
  // end is exclusive, so its highest useful value is one past the last position.
  end = static_cast<int>(std::min<std::int64_t>(end, static_cast<std::int64_t>(buffer.size()) + 1));
  std::string text;
  bool first = true;
  while (pos >= 1 && pos < end) {
    std::uint32_t value = 0;
    bool complete = false;
    while (pos < end && !complete) {
      const std::uint8_t b = Byte(buffer, pos++);
      value = (value << 7) | (b & 0x7F);
      complete = !(b & 0x80);
    }
    if (!complete) break;
    if (first) {
      // Undoes the packing of the first two arcs. The first arc is capped at 2, because only under
      // 2 may the second reach 40 or more: 42 gives 1.2, while 120 gives 2.40 and not 3.0.
      const std::uint32_t x = std::min<std::uint32_t>(value / 40, 2);
      text = fmt::format("{}.{}", x, value - 40 * x);
      first = false;
    } else {
      text += fmt::format(".{}", value);
    }
    if (text.size() > 255) return {};
  }
  return text;
}

std::string AsnDecIp(const void* data, int length) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (length == 4) return fmt::format("{}.{}.{}.{}", bytes[0], bytes[1], bytes[2], bytes[3]);
  std::string text;
  for (int i = 0; i < length; ++i) {
    if (length == 16 && i > 0) text += ':';
    text += fmt::format("{:02x}", bytes[i]);
  }
  return text;
}

// True only if one element of this tag fills the buffer exactly. For a 2-byte header and 3 content
// bytes, pos is 3 and 3 + 3 - 1 matches the size of 5; a trailing byte makes it fail.
bool AsnDecChunk(std::string_view buffer, int tag) {
  int pos = 1, found = 0, length = 0;
  return !buffer.empty() && AsnDecHeader(pos, buffer, found, length) && found == tag &&
         static_cast<std::size_t>(pos) + length - 1 == buffer.size();
}

// Passes over a primitive element but stops at the first content byte of a constructed one, so the
// next call reads its first child. A caller that wants to skip the children sets its position to
// *end. ASN1_NULL is returned both for a real null element and for a header that cannot be read.
int AsnNext(int& pos, std::string_view buffer, std::string* value, int* end) {
  if (value) value->clear();
  int tag = ASN1_NULL, length = 0;
  if (!AsnDecHeader(pos, buffer, tag, length)) return ASN1_NULL;
  if (end) *end = pos + length;
  const bool constructed = tag & ASN1_CONSTRUCTED;
  if (!value) {
    if (!constructed) pos += length;
    return tag;
  }
  if (constructed) {
    value->assign(buffer.substr(pos - 1, length));
  } else if (tag == ASN1_BOOLEAN || tag == ASN1_INT || tag == ASN1_ENUM) {
    // Decodes through a copy because AsnDecInt moves its position itself; pos then advances once,
    // by the length in the header.
    int at = pos;
    *value = std::to_string(AsnDecInt(at, buffer, length));
    pos += length;
  } else if (tag == ASN1_OBJID) {
    *value = AsnDecOid(pos, pos + length, buffer);
    pos += length;
  } else {
    if (tag != ASN1_NULL) value->assign(buffer.substr(pos - 1, length));
    pos += length;
  }
  return tag;
}

// Jumps over each element's content, so nested elements are not counted, and stops at the first
// header that cannot be read.
int AsnCount(std::string_view content) {
  int count = 0;
  for (int pos = 1, tag = 0, length = 0; AsnDecHeader(pos, content, tag, length); pos += length) ++count;
  return count;
}

// Unlike AsnNext, moves past constructed elements too and leaves the content undecoded.
int AsnNextRaw(int& pos, std::string_view buffer, std::string& value, bool includeHeader) {
  value.clear();
  const int start = pos;
  int tag = ASN1_NULL, length = 0;
  if (!AsnDecHeader(pos, buffer, tag, length)) return ASN1_NULL;
  // Skips the unused-bits octet. As pos grows by what length loses, their sum still marks the
  // element's end, and a copy with header still includes that octet.
  if (tag == ASN1_BITSTR && length > 0) {
    ++pos;
    --length;
  }
  if (includeHeader)
    value.assign(buffer.substr(start - 1, pos + length - start));
  else
    value.assign(buffer.substr(pos - 1, length));
  pos += length;
  return tag;
}

// A result of -1 is ambiguous by itself: with tag ASN1_NULL it means failure, with another tag it
// is the number read.
std::int64_t AsnNextInteger(int& pos, std::string_view buffer, int& tag) {
  int length = 0;
  tag = ASN1_NULL;
  if (AsnDecHeader(pos, buffer, tag, length) &&
      (tag == ASN1_BOOLEAN || tag == ASN1_INT || tag == ASN1_ENUM)) {
    const std::int64_t value = AsnDecInt(pos, buffer, length);
    return value;
  }
  tag = ASN1_NULL;
  return -1;
}

// Drops the zero byte that AsnBigInt adds for the sign, so 00 80 gives 80; a value of zero comes
// back empty. On another tag the element has still been passed over.
bool AsnNextBigInt(int& pos, std::string_view buffer, std::string& value) {
  if (AsnNextRaw(pos, buffer, value) != ASN1_INT) {
    value.clear();
    return false;
  }
  value.erase(
      0, value.find_first_not_of('\0') == std::string::npos ? value.size() : value.find_first_not_of('\0'));
  return true;
}

// value changes only when the result is true, but pos has moved past the element even if its tag
// or text is refused.
bool AsnNextTime(int& pos, std::string_view buffer, TAsnTime& value) {
  std::string text;
  const int tag = AsnNextRaw(pos, buffer, text);
  if ((tag != ASN1_UTCTIME && tag != ASN1_GENTIME) || text.size() < 12) return false;
  // Gives both kinds the four-digit year ParseCompactTime expects: "240102153000Z" becomes
  // "20240102153000Z".
  if (tag == ASN1_UTCTIME) text.insert(0, "20");
  if (tag == ASN1_GENTIME && text == "99991231235959Z") {
    value.reset();
    return true;
  }
  std::chrono::sys_seconds time;
  if (!ParseCompactTime(text, time)) return false;
  value = time;
  return true;
}

// Starts every level at position 1 and returns the index of the last level, which is -1 for a
// count of 0.
int AsnNextInit(std::vector<int>& positions, int count) {
  positions.assign(count > 0 ? count : 0, 1);
  return count - 1;
}

}  // namespace quarn
