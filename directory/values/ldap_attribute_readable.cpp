/*
 * Turns raw attribute values into text or JSON according to their storage kind.
 * AttributeValueToVariant handles numbers, flags, account types and plain text itself and passes
 * the other kinds to AttributeValueMakeReadable, which picks a converter for times, SIDs, GUIDs or
 * security descriptors. A converter reports false for input it cannot read, and the value then
 * stays as it is if it is readable text or becomes hexadecimal. Unknown attributes take the same
 * fallback after being tried as a number or boolean.
 */
#include "directory/values/ldap_attribute_readable.h"

#include <fmt/format.h>
#include <chrono>

#include "directory/base/utf8_text.h"
#include "directory/security/security_descriptor.h"
#include "directory/values/ldap_attribute_flags.h"

namespace quarn {

namespace {

using namespace std::chrono;

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeEpochShift = 11644473600;

std::string FormatUtc(sys_seconds when) {
  // floor rounds towards the past, so times before 1970 keep a non-negative time of day: -1 second
  // gives 1969-12-31T23:59:59, where truncation would pick the wrong day.
  const sys_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss time{when - day};
  std::string text = fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  if (time.to_duration().count() != 0)
    text += fmt::format("T{:02}:{:02}:{:02}", time.hours().count(), time.minutes().count(),
                        time.seconds().count());
  return text;
}

// Checks the bounds for each character, so a position past the end returns false instead of
// reading outside the text. `value` may hold a partial number after a failure.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// The rest after the 14 digits: an optional fraction, then an optional "Z".
bool ValidTimeTail(std::string_view tail) {
  // The count starts at 1 to include the separator: for ".0Z" it reaches 2 and "Z" remains, while
  // ".Z" stays at 1 and is rejected. The fraction is checked but not used; numeric zone offsets
  // are refused.
  if (!tail.empty() && (tail[0] == '.' || tail[0] == ',')) {
    std::size_t digits = 1;
    while (digits < tail.size() && tail[digits] >= '0' && tail[digits] <= '9') ++digits;
    if (digits == 1) return false;
    tail.remove_prefix(digits);
  }
  return tail.empty() || tail == "Z";
}

bool ReadUnsigned64(std::string_view text, std::uint64_t& value) {
  // The largest unsigned 64-bit number has 20 digits, so longer text cannot fit; text of 20 digits
  // may still overflow and is checked digit by digit.
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t next = value * 10 + static_cast<unsigned>(c - '0');
    // A wrapped product no longer divides back: after 1844674407370955161, a final 6 wraps `next`
    // to 0, and 0 / 10 differs from `value`.
    if (next / 10 != value) return false;  // overflow
    value = next;
  }
  return true;
}

// A number only when the text is the number's own decimal form: a value such
// as a postal code or phone number "0612" or "-0" keeps its digits as text.
bool ReadCanonicalInt64(std::string_view text, std::int64_t& value) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  // The length test uses the text with its sign, so "0" alone passes while "-0" and "0612" do not.
  if (digits.empty() || (digits[0] == '0' && text.size() > 1)) return false;
  return ParseDecimalInt64(text, value);
}

// For an attribute of unknown storage, TRUE and FALSE become JSON booleans and binary data becomes
// hexadecimal. For a known integer attribute, text that is not a canonical number is kept
// unchanged.
nlohmann::ordered_json NumberOrText(std::string_view value, bool undefinedStorage) {
  std::int64_t number = 0;
  if (ReadCanonicalInt64(value, number)) return number;
  if (undefinedStorage) {
    if (value == "TRUE") return true;
    if (value == "FALSE") return false;
    std::string text(value);
    AttributeValueMakeReadable(text, lasUndefined);
    return text;
  }
  return std::string(value);
}

// Gives a JSON array of names, so "514" becomes AccountDisable and NormalAccount, and 0 an empty
// array. Bits without a name do not appear; text that is no integer is returned as is.
nlohmann::ordered_json FlagsVariant(std::string_view value, TLdapAttributeStorage storage) {
  std::int64_t number = 0;
  if (!ParseDecimalInt64(value, number)) return std::string(value);
  return FlagNames(storage, number);
}

nlohmann::ordered_json SamAccountTypeVariant(std::string_view value) {
  std::int64_t number = 0;
  if (!ReadCanonicalInt64(value, number)) return std::string(value);
  const TSamAccountType type = SamAccountTypeFromInteger(number);
  // A number with no matching type stays a number, so the reader still sees the value instead of
  // "Unknown".
  if (type == satUnknown) return number;
  return ToTextTrimmed(type);
}

bool SecurityDescriptorToText(std::string_view value, const RawSid* domainSid, TAppendShortUuid guidNamer,
                              std::string& text) {
  TSecurityDescriptor descriptor;
  if (!descriptor.FromBinary(value)) return false;
  text = descriptor.ToText(domainSid ? RawSidToText(*domainSid) : std::string(), guidNamer);
  // Empty text counts as a failure, so the caller falls back to the raw value instead of showing
  // nothing.
  return !text.empty();
}

// UTF-8 without control characters other than tabs and line breaks: binary
// values (a malformed SID, a GUID of the wrong size) are often valid UTF-8
// by chance, yet no text.
bool IsReadableText(std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) return false;
  }
  return IsValidUtf8(value);
}

}  // namespace

bool FileTimeToText(std::string_view value, std::string& text) {
  std::uint64_t ticks = 0;
  if (!ReadUnsigned64(value, ticks) || ticks == 0) return false;
  // Must come before the conversion: the highest unsigned tick counts would lie beyond the years
  // std::chrono::year can hold.
  if (ticks >= kFileTimeNever) {
    text = "Never expires";
    return true;
  }
  // Ten million ticks make a second, and the remainder is dropped. 133485408000000000 gives
  // 13348540800, less the shift 1704067200, which prints as "2024-01-01". The cast to signed
  // precedes the subtraction so that dates before 1970 become negative.
  const auto unixSeconds = static_cast<std::int64_t>(ticks / 10000000) - kFileTimeEpochShift;
  text = FormatUtc(sys_seconds{seconds{unixSeconds}});
  return true;
}

bool GeneralizedTimeToText(std::string_view value, std::string& text) {
  int y, mo, d, h, mi, s;
  // The order matters: substr(14) throws on shorter text, and it is reached only once the seconds
  // at positions 12 and 13 have been read. The integers are likewise used only when all reads
  // succeeded.
  if (!ReadDigits(value, 0, 4, y) || !ReadDigits(value, 4, 2, mo) || !ReadDigits(value, 6, 2, d) ||
      !ReadDigits(value, 8, 2, h) || !ReadDigits(value, 10, 2, mi) || !ReadDigits(value, 12, 2, s) ||
      !ValidTimeTail(value.substr(14)))
    return false;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Rejects days the calendar lacks, such as 29 February 2023, and also a leap second written as
  // 60.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return false;
  text = FormatUtc(sys_days{date} + hours{h} + minutes{mi} + seconds{s});
  return true;
}

bool GuidBytesToText(std::string_view value, std::string& text) {
  if (value.size() != 16) return false;
  TGuid guid;
  std::copy(value.begin(), value.end(), guid.bytes.begin());
  text = GuidToText(guid);
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return true;
}

// The result tells whether the value was hidden or turned into hexadecimal, not whether a
// conversion succeeded: a malformed time that is readable text stays unchanged and returns false.
bool AttributeValueMakeReadable(std::string& value, TLdapAttributeStorage storage, const RawSid* domainSid,
                                TAppendShortUuid guidNamer) {
  std::string text;
  bool converted = false;
  switch (storage) {
    case lasFileTime:
      converted = FileTimeToText(value, text);
      break;
    case lasGeneralizedTime:
      converted = GeneralizedTimeToText(value, text);
      break;
    case lasSid:
      converted = IsValidRawSid(value) && !(text = RawSidToText(value)).empty();
      break;
    case lasGuid:
      converted = GuidBytesToText(value, text);
      break;
    case lasSecurityDescriptor:
      converted = SecurityDescriptorToText(value, domainSid, guidNamer, text);
      break;
    case lasUnicodePwd:
      // Replaced without looking at the content and returned at once, so a password cannot reach
      // the readable-text fallback below. The fixed length also hides the real one.
      value = "xxxxxxxx";
      return true;
    default:
      break;
  }
  if (converted) {
    value = std::move(text);
    return false;
  }
  if (IsReadableText(value)) return false;
  value = BytesToHexLower(value);
  return true;
}

nlohmann::ordered_json AttributeValueToVariant(std::string_view value, TLdapAttributeStorage storage,
                                               const RawSid* domainSid, TAppendShortUuid guidNamer) {
  switch (storage) {
    case lasUndefined:
    case lasInteger:
      return NumberOrText(value, storage == lasUndefined);
    case lasUserAccountControl:
    case lasSystemFlags:
    case lasGroupType:
      return FlagsVariant(value, storage);
    case lasSamAccountType:
      return SamAccountTypeVariant(value);
    case lasText:
      return std::string(value);
    case lasFileTime:
      // A zero file time becomes JSON null here, whereas AttributeValueMakeReadable leaves it as
      // the text "0". Other file times continue to the default branch.
      if (value == "0") return nullptr;
      [[fallthrough]];
    default: {
      std::string text(value);
      AttributeValueMakeReadable(text, storage, domainSid, guidNamer);
      return text;
    }
  }
}

}  // namespace quarn
