/*
 * Turns the text typed for a directory attribute into the form that is stored, or into an error
 * saying what was expected. LookUpAttributeSchema collects the attribute's syntax and range from
 * the schema cache, and TypedToStored passes them to a TSyntaxReader, which chooses a reader by
 * the syntax's identifier. A reader either fills the stored value and returns true, or leaves a
 * phrase such as "TRUE or FALSE" and returns false; TypedToStored builds that phrase into the full
 * message.
 */
#include "app/properties/attribute_syntax.h"

#include <fmt/format.h>
#include <chrono>
#include <limits>

#include "app/stores/quarnstorage.h"
#include "directory/base/utf8_text.h"
#include "directory/ldap/dn.h"
#include "directory/security/sddl.h"
#include "directory/security/security_descriptor.h"
#include "directory/security/sid.h"
#include "directory/values/ldap_attribute_flags.h"
#include "directory/values/ldap_attribute_readable.h"

using namespace quarn;
using namespace std::chrono;

namespace {

// Seconds between 1601-01-01 and 1970-01-01, and FILETIME ticks per second.
constexpr std::int64_t kFileTimeEpochShift = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::string_view kNeverExpires = "Never expires";

bool ReadInt64(std::string_view text, std::int64_t& value) {
  return ParseDecimalInt64(text, value);
}

// Empty and unreadable text both give no value, which the range checks take as no limit.
std::optional<std::int64_t> OptionalInt(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty() || !ReadInt64(text, value)) return std::nullopt;
  return value;
}

// Reads exactly count digits starting at pos. The length is checked first, so callers may ask for
// positions beyond the end; after a failure value may hold the digits read so far and must not be
// used.
bool Digits(std::string_view text, std::size_t pos, std::size_t count, int& value) {
  value = 0;
  if (pos + count > text.size()) return false;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD" or "YYYY-MM-DDThh:mm:ss" (a space also separates), in UTC: the
// forms in which times are shown.
std::optional<sys_seconds> ReadShownTime(std::string_view text) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  // The length test stands before text[4] and text[7] are read; Digits checks its own bounds.
  if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, mo) ||
      text[7] != '-' || !Digits(text, 8, 2, d))
    return std::nullopt;
  // Only lengths 10 and 19 get through, so anything after the date or the seconds is refused. A
  // date alone means midnight.
  if (text.size() != 10) {
    if (text.size() != 19 || (text[10] != 'T' && text[10] != ' ') || !Digits(text, 11, 2, h) ||
        text[13] != ':' || !Digits(text, 14, 2, mi) || text[16] != ':' || !Digits(text, 17, 2, s))
      return std::nullopt;
  }
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // The digits alone would let 2023-02-29 pass; date.ok() refuses it. A leap second (60) is
  // refused too.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return sys_days{date} + hours{h} + minutes{mi} + seconds{s};
}

// A stored generalized time (YYYYMMDDhhmmss with an optional fraction and Z).
std::optional<sys_seconds> ReadStoredTime(std::string_view text) {
  // Going through the shown form leaves the checks of the date and the time to ReadShownTime
  // alone.
  std::string shown;
  if (!GeneralizedTimeToText(text, shown)) return std::nullopt;
  return ReadShownTime(shown);
}

// Counts every byte except the UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts as
// one. The result is only meaningful for valid UTF-8.
std::size_t CodePoints(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// The typed text as an error quotes it: a long paste only by its first
// characters, so that the box stays readable.
std::string QuotedStart(std::string_view text) {
  constexpr std::size_t kMostQuoted = 64;
  std::size_t count = 0;
  // The cut falls on the first byte of the 65th character, so no character is split. A text of
  // exactly 64 characters is returned whole, without the dots.
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == kMostQuoted)
      return std::string(text.substr(0, i)) + "...";
  return std::string(text);
}

// Pairs hexadecimal digits into bytes: for "0a", high becomes 0 and the second digit gives 0 << 4
// | 10 = 10. Blanks are skipped wherever they stand, even inside a pair. After a failure bytes may
// hold the pairs read so far.
bool HexToBytes(std::string_view text, std::string& bytes) {
  bytes.clear();
  int high = -1;
  for (char c : text) {
    if (c == ' ') continue;
    int nibble;
    if (c >= '0' && c <= '9')
      nibble = c - '0';
    else if (c >= 'a' && c <= 'f')
      nibble = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      nibble = c - 'A' + 10;
    else
      return false;
    if (high < 0) {
      high = nibble;
    } else {
      bytes.push_back(static_cast<char>(high << 4 | nibble));
      high = -1;
    }
  }
  // A digit still waiting for its partner ("0a1") makes the text invalid, and so does a text
  // without any digits.
  return high < 0 && !bytes.empty();
}

bool GuidTextToBytes(std::string_view text, std::string& bytes) {
  TGuid guid;
  if (!ShortToUuid(text, guid)) return false;
  bytes.assign(guid.bytes.begin(), guid.bytes.end());
  return true;
}

// The first character decides the form: a digit means dotted numbers, anything else a name of
// letters, digits and hyphens. Remembering the previous character refuses the double dot in "1..2"
// and the final one in "1.2.".
bool IsObjectIdentifier(std::string_view text) {
  if (text.empty()) return false;
  const bool numeric = text[0] >= '0' && text[0] <= '9';
  char previous = '.';
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (numeric ? !(digit || (c == '.' && previous != '.')) : !(digit || letter || c == '-')) return false;
    previous = c;
  }
  return previous != '.';
}

// Checks one typed value of a syntax and gives its stored form; the empty
// result says what the syntax expects.
class TSyntaxReader {
 public:
  TSyntaxReader(const TAttributeSchema& schema, TLdapAttributeStorage storage)
      : schema_(schema), storage_(storage) {}

  // A syntax not listed here is read as plain text. That includes the empty syntax of an attribute
  // the schema cache does not know, which therefore takes any valid UTF-8.
  bool Read(std::string_view text, std::string& stored, std::string& expected) const {
    const std::string& syntax = schema_.attributeSyntax;
    if (syntax == "2.5.5.8") return Boolean(text, stored, expected);
    if (syntax == "2.5.5.9") return Integer(text, stored, expected, std::numeric_limits<std::int32_t>::min());
    if (syntax == "2.5.5.16") return LargeInteger(text, stored, expected);
    if (syntax == "2.5.5.11") return Time(text, stored, expected);
    if (syntax == "2.5.5.10") return Bytes(text, stored, expected);
    if (syntax == "2.5.5.17") return Sid(text, stored, expected);
    if (syntax == "2.5.5.15") return Descriptor(text, stored, expected);
    if (syntax == "2.5.5.1") return Dn(text, stored, expected);
    if (syntax == "2.5.5.2") return Oid(text, stored, expected);
    if (syntax == "2.5.5.6") return NumericString(text, stored, expected);
    if (syntax == "2.5.5.5") return Ascii(text, stored, expected);
    return Text(text, stored, expected);
  }

 private:
  static bool Boolean(std::string_view text, std::string& stored, std::string& expected) {
    std::string upper(text);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "TRUE" || upper == "FALSE") {
      stored = upper;
      return true;
    }
    expected = "TRUE or FALSE";
    return false;
  }

  // The value of lowest also selects the width: the 32-bit minimum brings the 32-bit maximum with
  // it, any other value the 64-bit one.
  bool Integer(std::string_view text, std::string& stored, std::string& expected, std::int64_t lowest) const {
    std::int64_t value = 0;
    const std::int64_t highest = lowest == std::numeric_limits<std::int32_t>::min()
                                     ? std::int64_t{std::numeric_limits<std::int32_t>::max()}
                                     : std::numeric_limits<std::int64_t>::max();
    // The schema can narrow the limits of the type but not widen them: for a 32-bit attribute with
    // rangeLower 0 and no upper bound, 0 to 2147483647 is accepted, and the error names the same
    // two numbers.
    const std::int64_t low = std::max(lowest, schema_.rangeLower.value_or(lowest));
    const std::int64_t high = std::min(highest, schema_.rangeUpper.value_or(highest));
    if (ReadInt64(text, value) && value >= low && value <= high) {
      // Written back from the number, so the stored text has one spelling whatever form the parser
      // accepted.
      stored = std::to_string(value);
      return true;
    }
    expected = fmt::format("a whole number from {} to {}", low, high);
    return false;
  }

  bool LargeInteger(std::string_view text, std::string& stored, std::string& expected) const {
    // Only values kept as file times may be typed as dates; other large integers are plain
    // numbers.
    if (storage_ != lasFileTime)
      return Integer(text, stored, expected, std::numeric_limits<std::int64_t>::min());
    if (text == kNeverExpires) {
      stored = std::to_string(kFileTimeNever);
      return true;
    }
    if (const auto when = ReadShownTime(text)) {
      // 1970-01-01 is 0 seconds here, becomes 11644473600 after the shift and is stored as
      // 116444736000000000. With a year of at most four digits the product stays within 64 bits.
      const std::int64_t seconds = when->time_since_epoch().count() + kFileTimeEpochShift;
      // The start of 1601 and anything earlier has no positive file time, so it is not taken as a
      // date.
      if (seconds > 0) {
        stored = std::to_string(seconds * kTicksPerSecond);
        return true;
      }
    }
    // Negative numbers have their uses: -1 in pwdLastSet stands for now.
    if (Integer(text, stored, expected, std::numeric_limits<std::int64_t>::min())) return true;
    // Integer has just put its own phrase into expected, so the message ends with the range of
    // numbers allowed.
    expected = "a date (YYYY-MM-DD or YYYY-MM-DDThh:mm:ss, UTC), \"Never expires\" or " + expected;
    return false;
  }

  // Generalized time (YYYYMMDDhhmmss.0Z) or, for oMSyntax 23, UTC time
  // (YYMMDDhhmmssZ).
  bool Time(std::string_view text, std::string& stored, std::string& expected) const {
    // The shown form is tried first, then the stored one, so a value copied from the directory can
    // be typed as well.
    std::optional<sys_seconds> when = ReadShownTime(text);
    if (!when) when = ReadStoredTime(text);
    const bool utcTime = schema_.oMSyntax == 23;
    if (when) {
      // Rounding down, not towards zero, keeps the time of day positive for dates before 1970.
      const sys_days day = floor<days>(*when);
      const year_month_day date{day};
      const hh_mm_ss time{*when - day};
      const int y = static_cast<int>(date.year());
      // Two digits of a year are only unambiguous within one hundred years: 1950 is stored as 50
      // and 2049 as 49. Generalized time keeps four digits and needs no such limit.
      if (!utcTime || (y >= 1950 && y < 2050)) {
        // The second argument is the width of the year. 2024-03-05 becomes 20240305000000.0Z, or
        // 240305000000Z as UTC time.
        stored = fmt::format("{:0{}}{:02}{:02}{:02}{:02}{:02}{}", utcTime ? y % 100 : y, utcTime ? 2 : 4,
                             static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                             time.hours().count(), time.minutes().count(), time.seconds().count(),
                             utcTime ? "Z" : ".0Z");
        return true;
      }
    }
    expected = utcTime ? "a date from 1950 to 2049 (YYYY-MM-DD or YYYY-MM-DDThh:mm:ss, UTC)"
                       : "a date (YYYY-MM-DD or YYYY-MM-DDThh:mm:ss, UTC)";
    return false;
  }

  bool Bytes(std::string_view text, std::string& stored, std::string& expected) const {
    // A GUID attribute takes the GUID notation first and falls back to plain hexadecimal bytes.
    if (storage_ == lasGuid && GuidTextToBytes(text, stored)) return true;
    // Readable digits of the wrong length return from here, so the error names the length and not
    // the notation.
    if (HexToBytes(text, stored)) return InRange(stored.size(), stored, expected, "bytes");
    expected = storage_ == lasGuid ? "a GUID (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx) or hexadecimal bytes"
                                   : "bytes written as pairs of hexadecimal digits (for example 0a1b2c)";
    // HexToBytes may have left the bytes before the faulty character.
    stored.clear();
    return false;
  }

  static bool Sid(std::string_view text, std::string& stored, std::string& expected) {
    RawSid raw;
    if (TextToRawSid(text, raw)) {
      stored = raw;
      return true;
    }
    expected = "a SID (S-1-5-...)";
    return false;
  }

  static bool Descriptor(std::string_view text, std::string& stored, std::string& expected) {
    TSecurityDescriptor descriptor;
    // A failure can come back as a result or as an EOSSecurity exception; both lead to the same
    // message.
    try {
      if (descriptor.FromText(text) == TAceTextParse::tpSuccess) {
        stored = descriptor.ToBinary();
        return true;
      }
    } catch (const EOSSecurity&) {
    }
    expected = "a security descriptor in SDDL";
    return false;
  }

  static bool Dn(std::string_view text, std::string& stored, std::string& expected) {
    TNameValueDNs pairs;
    // Parsing only checks the form: the name is stored as typed, and whether such an object exists
    // is not asked. A text that yields no parts is refused.
    if (ParseDN(text, pairs, true) && !pairs.empty()) {
      stored = text;
      return true;
    }
    expected = "a distinguished name (CN=...,DC=...)";
    return false;
  }

  static bool Oid(std::string_view text, std::string& stored, std::string& expected) {
    // A schema name is checked for its characters only, not looked up in the schema.
    if (IsObjectIdentifier(text)) {
      stored = text;
      return true;
    }
    expected = "an object identifier (1.2.840...) or a schema name";
    return false;
  }

  // An empty text passes the loop, so only a lower bound in the schema can refuse it.
  bool NumericString(std::string_view text, std::string& stored, std::string& expected) const {
    for (char c : text)
      if ((c < '0' || c > '9') && c != ' ') {
        expected = "digits and spaces only";
        return false;
      }
    stored = text;
    return InRange(CodePoints(text), stored, expected, "characters");
  }

  bool Ascii(std::string_view text, std::string& stored, std::string& expected) const {
    for (char c : text)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
        expected = "printable ASCII characters only";
        return false;
      }
    stored = text;
    return InRange(CodePoints(text), stored, expected, "characters");
  }

  bool Text(std::string_view text, std::string& stored, std::string& expected) const {
    // Checked before the length, because CodePoints relies on well-formed UTF-8.
    if (!IsValidUtf8(text)) {
      expected = "text";
      return false;
    }
    stored = text;
    return InRange(CodePoints(text), stored, expected, "characters");
  }

  // The schema's range bounds the length of strings and byte strings.
  bool InRange(std::size_t length, std::string& stored, std::string& expected, const char* unit) const {
    // Made signed to match the schema's bounds, which are signed 64-bit numbers.
    const auto size = static_cast<std::int64_t>(length);
    const bool tooShort = schema_.rangeLower && size < *schema_.rangeLower;
    const bool tooLong = schema_.rangeUpper && size > *schema_.rangeUpper;
    if (!tooShort && !tooLong) return true;
    // The callers fill stored before they ask for the range, so a refused value has to be taken
    // out again.
    stored.clear();
    if (tooLong)
      expected = fmt::format("at most {} {}", *schema_.rangeUpper, unit);
    else
      expected = fmt::format("at least {} {}", *schema_.rangeLower, unit);
    return false;
  }

  // Held by reference: the schema must outlive the reader, which TypedToStored ensures by using
  // the reader within a single expression.
  const TAttributeSchema& schema_;
  TLdapAttributeStorage storage_;
};

}  // namespace

// Without a storage, a cache or an entry for the name, the result carries only the name;
// TypedToStored then treats the value as text without a length limit.
TAttributeSchema LookUpAttributeSchema(TQuarnStorage* storage, std::string_view name) {
  TAttributeSchema schema;
  schema.name = name;
  TLdapStorage* cache = storage ? storage->GetStorage() : nullptr;
  if (!cache) return schema;
  const std::string dn = storage->GetSchemaObjectName("lDAPDisplayName", name);
  if (dn.empty()) return schema;
  schema.isSingleValued = cache->Get(dn, "isSingleValued", 0);
  schema.attributeSyntax = cache->Get(dn, "attributeSyntax", 0);
  schema.oMSyntax = static_cast<int>(OptionalInt(cache->Get(dn, "oMSyntax", 0)).value_or(0));
  // A bound that is missing or unreadable stays unset and limits nothing, whereas oMSyntax falls
  // back to 0.
  schema.rangeLower = OptionalInt(cache->Get(dn, "rangeLower", 0));
  schema.rangeUpper = OptionalInt(cache->Get(dn, "rangeUpper", 0));
  return schema;
}

// On success stored holds the value and error is left untouched; on failure stored is empty and
// error holds a whole sentence ready to be shown.
bool TypedToStored(const TAttributeSchema& schema, TLdapAttributeStorage storage, std::string_view text,
                   std::string& stored, std::string& error) {
  stored.clear();
  std::string expected;
  if (TSyntaxReader(schema, storage).Read(text, stored, expected)) return true;
  stored.clear();
  error = fmt::format("\"{}\" is not a valid value for {}: it must be {}.", QuotedStart(text), schema.name,
                      expected);
  return false;
}
