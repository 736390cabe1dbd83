/*
 * Converts SIDs between packed bytes, the TSid record and the "S-1-..." text, with the record as
 * the middle step between bytes and text. Well-known SIDs come from one constant table, built on
 * first use by expanding compact runs; an array in it serves lookup by member and a sorted copy
 * serves lookup by SID. Domain SIDs are checked by shape, then given a fifth sub-authority that
 * holds the RID. Input that does not read gives false, an empty string or wksNull.
 */
#include "directory/security/sid.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

namespace quarn {
namespace {

using Wks = TWellKnownSid;

// Indexed by the ordinal of TWellKnownRid, so the order must match the enum: wkrGroupAdmins has
// ordinal 4 and finds 512.
constexpr std::array<std::uint32_t, kWellKnownRidCount> kRids = {498, 500, 501, 502, 512, 513, 514, 515,
                                                                 516, 517, 518, 519, 520, 521, 522, 525,
                                                                 526, 527, 553, 571, 572, 584};

// A run of well-known SIDs: `count` members from `first`, sharing the
// authority and the leading sub-authorities, the last sub-authority counting
// up from `last` (or taken from `values` when given).
struct Run {
  Wks first;
  int count;
  std::uint8_t authority;
  std::vector<std::uint32_t> prefix;
  std::uint32_t last;
  // When given, it needs at least `count` numbers, because Known() indexes it by position; `last`
  // is then ignored.
  std::vector<std::uint32_t> values;
};

// Members of a run must be neighbours in the enum, in the order of their numbers: wksDialup with
// count 4 and last 1 covers S-1-5-1 to S-1-5-4, ending at wksInteractive. Reordering the enum
// would give members the wrong SIDs.
std::vector<Run> Runs() {
  return {
      {Wks::wksWorld, 1, 1, {}, 0, {}},
      {Wks::wksLocal, 2, 2, {}, 0, {}},
      {Wks::wksCreatorOwner, 5, 3, {}, 0, {}},
      {Wks::wksIntegrityUntrusted, 8, 16, {}, 0, {0, 4096, 8192, 8448, 12288, 16384, 20480, 28672}},
      {Wks::wksAuthenticationAuthorityAsserted, 6, 18, {}, 1, {}},
      {Wks::wksDialup, 4, 5, {}, 1, {}},
      {Wks::wksService, 10, 5, {}, 6, {}},
      {Wks::wksIisUser, 4, 5, {}, 17, {}},
      {Wks::wksLocalAccount, 2, 5, {}, 113, {}},
      {Wks::wksBuiltinDomain, 1, 5, {}, 32, {}},
      {Wks::wksBuiltinAdministrators, 19, 5, {32}, 544, {}},
      {Wks::wksBuiltinIUsers, 16, 5, {32}, 568, {}},
      {Wks::wksBuiltinWriteRestrictedCode, 1, 5, {}, 33, {}},
      {Wks::wksBuiltinUserModeDriver, 1, 5, {84, 0, 0, 0, 0}, 0, {}},
      {Wks::wksCapabilityInternetClient, 12, 15, {3}, 1, {}},
      {Wks::wksBuiltinAnyPackage, 2, 15, {2}, 1, {}},
      {Wks::wksNtlmAuthentication, 3, 5, {64}, 0, {10, 14, 21}},
  };
}

void AppendLe32(RawSid& raw, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) raw.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t ReadLe32(const unsigned char* p) {
  // The top byte is cast before its shift because a value of 128 or more would reach the sign bit
  // of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

RawSid MakeRawSid(std::uint64_t authority, const std::vector<std::uint32_t>& subs) {
  TSid sid;
  sid.SetAuthority(authority);
  sid.SubAuthorityCount = static_cast<std::uint8_t>(subs.size());
  std::copy(subs.begin(), subs.end(), sid.SubAuthority.begin());
  return ToRawSid(sid);
}

struct KnownTable {
  std::array<RawSid, kWellKnownSidCount> sids;
  std::vector<std::pair<RawSid, Wks>> sorted;  // for the reverse lookup
};

const KnownTable& Known() {
  // A static local is initialized once, even when threads race to the first call.
  static const KnownTable table = [] {
    KnownTable t;
    // Set apart from the runs because it has no sub-authority, while a run always appends one.
    t.sids[static_cast<int>(Wks::wksNtAuthority)] = MakeRawSid(5, {});
    for (const Run& run : Runs()) {
      for (int i = 0; i < run.count; ++i) {
        std::vector<std::uint32_t> subs = run.prefix;
        // The fourth integrity member (i = 3) takes 8448 from `values`; wksBuiltinGuests (i = 2)
        // gets 544 + 2 = 546.
        subs.push_back(run.values.empty() ? run.last + i : run.values[i]);
        t.sids[static_cast<int>(run.first) + i] = MakeRawSid(run.authority, subs);
      }
    }
    // Starts at 1 to keep wksNull, whose string stays empty, out of the reverse lookup.
    for (int i = 1; i < kWellKnownSidCount; ++i) t.sorted.emplace_back(t.sids[i], static_cast<Wks>(i));
    std::sort(t.sorted.begin(), t.sorted.end());
    return t;
  }();
  return table;
}

// Reads a decimal number of at most `bits` bits at the front of the cursor.
bool ReadNumber(std::string_view& cursor, std::uint64_t limit, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), value);
  // 4294967296 parses in 64 bits and is then refused by a 32-bit limit. The cursor moves only on
  // success.
  if (error != std::errc() || value > limit) return false;
  cursor.remove_prefix(end - cursor.data());
  return true;
}

// At most twelve digits (48 bits): the text form writes exactly twelve, and
// what follows them (such as the "D:" of a descriptor) is not part of it.
bool ReadHexAuthority(std::string_view& cursor, std::uint64_t& value) {
  // The caller has already matched the "0x" prefix.
  cursor.remove_prefix(2);
  const char* begin = cursor.data();
  const auto [end, error] =
      std::from_chars(begin, begin + std::min<std::size_t>(cursor.size(), 12), value, 16);
  if (error != std::errc()) return false;
  cursor.remove_prefix(end - begin);
  return true;
}

void SkipSeparators(std::string_view& cursor) {
  while (!cursor.empty() && (cursor.front() == ' ' || cursor.front() == '-' || cursor.front() == '.'))
    cursor.remove_prefix(1);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::uint64_t TSid::Authority() const {
  std::uint64_t value = 0;
  for (std::uint8_t b : IdentifierAuthority) value = (value << 8) | b;
  return value;
}

void TSid::SetAuthority(std::uint64_t authority) {
  // Fills from the last byte backwards, so 5 is stored as 0, 0, 0, 0, 0, 5; bits above the 48th
  // are dropped.
  for (int i = 5; i >= 0; --i, authority >>= 8) IdentifierAuthority[i] = authority & 0xFF;
}

bool IsValidRawSid(std::string_view raw) {
  // The first test makes raw[1] readable. The count goes through an unsigned byte because a plain
  // char may be negative from 128 up. Two sub-authorities need exactly 16 bytes; the revision is
  // not checked.
  return raw.size() >= 8 && raw.size() == 8 + 4 * static_cast<std::size_t>(static_cast<std::uint8_t>(raw[1]));
}

// On failure `sid` is untouched. On success only the counted sub-authorities are written, so later
// slots keep their old values.
bool RawToSid(std::string_view raw, TSid& sid) {
  if (!IsValidRawSid(raw)) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
  sid.Revision = p[0];
  sid.SubAuthorityCount = p[1];
  std::copy(p + 2, p + 8, sid.IdentifierAuthority.begin());
  for (int i = 0; i < sid.SubAuthorityCount; ++i) sid.SubAuthority[i] = ReadLe32(p + 8 + 4 * i);
  return true;
}

RawSid ToRawSid(const TSid& sid) {
  RawSid raw;
  raw.reserve(8 + 4 * sid.SubAuthorityCount);
  raw.push_back(static_cast<char>(sid.Revision));
  raw.push_back(static_cast<char>(sid.SubAuthorityCount));
  for (std::uint8_t b : sid.IdentifierAuthority) raw.push_back(static_cast<char>(b));
  for (int i = 0; i < sid.SubAuthorityCount; ++i) AppendLe32(raw, sid.SubAuthority[i]);
  return raw;
}

void SidAppendShort(const TSid& sid, std::string& text) {
  if (sid.Revision != 1) return;
  text += "S-1-";
  // Two zero top bytes mean the authority fits 32 bits, the limit TextToSid sets for decimal.
  if (sid.IdentifierAuthority[0] == 0 && sid.IdentifierAuthority[1] == 0) {
    text += std::to_string(sid.Authority());
  } else {
    static constexpr char kHex[] = "0123456789ABCDEF";
    text += "0x";
    for (std::uint8_t b : sid.IdentifierAuthority) {
      text += kHex[b >> 4];
      text += kHex[b & 15];
    }
  }
  for (int i = 0; i < sid.SubAuthorityCount; ++i) {
    text += '-';
    text += std::to_string(sid.SubAuthority[i]);
  }
}

std::string SidToText(const TSid& sid) {
  std::string text;
  SidAppendShort(sid, text);
  return text;
}

std::string RawSidToText(std::string_view raw) {
  TSid sid;
  return RawToSid(raw, sid) ? SidToText(sid) : std::string();
}

// "S-1-5-32-544)" gives authority 5, sub-authorities 32 and 544, and leaves the cursor on ")".
bool TextToSid(std::string_view& cursor, TSid& sid) {
  std::string_view text = cursor;
  if (!text.starts_with("S-1-") || text.size() < 5 || !IsDigit(text[4])) return false;
  text.remove_prefix(4);
  TSid read;
  std::uint64_t authority = 0;
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (!(hex ? ReadHexAuthority(text, authority) : ReadNumber(text, 0xFFFFFFFF, authority))) return false;
  read.SetAuthority(authority);
  SkipSeparators(text);
  while (!text.empty() && IsDigit(text.front())) {
    std::uint64_t value = 0;
    // The count is tested before it grows: a 256th entry would overrun the array and wrap the
    // one-byte count.
    if (read.SubAuthorityCount == 255 || !ReadNumber(text, 0xFFFFFFFF, value)) return false;
    read.SubAuthority[read.SubAuthorityCount++] = static_cast<std::uint32_t>(value);
    SkipSeparators(text);
  }
  // Assigned only here, so a failed read leaves both `sid` and the cursor unchanged.
  sid = read;
  cursor = text;
  return true;
}

bool TextToRawSid(std::string_view text, RawSid& raw) {
  raw.clear();
  TSid sid;
  if (!TextToSid(text, sid) || !text.empty()) return false;
  raw = ToRawSid(sid);
  return true;
}

bool SidIsDomain(const TSid& sid) {
  return sid.Revision == 1 && sid.Authority() == 5 && sid.SubAuthorityCount >= 4 &&
         sid.SubAuthorityCount <= 5 && sid.SubAuthority[0] == 21;
}

bool RawSidIsDomain(std::string_view raw) {
  TSid sid;
  return RawToSid(raw, sid) && SidIsDomain(sid);
}

bool TryDomainTextToSid(std::string_view text, RawSid& raw) {
  raw.clear();
  if (text.empty()) return true;
  TSid sid;
  if (!TextToSid(text, sid) || !text.empty() || !SidIsDomain(sid)) return false;
  // Both S-1-5-21-1-2-3 and S-1-5-21-1-2-3-1104 become S-1-5-21-1-2-3-0, so one domain has one
  // form.
  sid.SubAuthorityCount = 5;
  sid.SubAuthority[4] = 0;
  raw = ToRawSid(sid);
  return true;
}

std::uint32_t WellKnownRidValue(TWellKnownRid member) {
  return kRids[static_cast<int>(member)];
}

const RawSid& KnownRawSid(TWellKnownSid member) {
  return Known().sids[static_cast<int>(member)];
}

void KnownSid(TWellKnownSid member, TSid& sid) {
  // Reset first because wksNull has no bytes to read and would otherwise leave the old contents.
  sid = TSid();
  RawToSid(KnownRawSid(member), sid);
}

RawSid KnownRidSid(TWellKnownRid member, std::string_view domainSid) {
  TSid sid;
  // Only the size and a count of at least four are tested, not the domain shape. A fifth
  // sub-authority is overwritten and further ones are cut off.
  if (!RawToSid(domainSid, sid) || sid.SubAuthorityCount < 4) return RawSid();
  sid.SubAuthorityCount = 5;
  sid.SubAuthority[4] = WellKnownRidValue(member);
  return ToRawSid(sid);
}

TWellKnownSid RawSidToKnown(std::string_view raw) {
  if (!IsValidRawSid(raw)) return Wks::wksNull;
  const auto& sorted = Known().sorted;
  const auto found =
      std::lower_bound(sorted.begin(), sorted.end(), raw,
                       [](const auto& entry, std::string_view key) { return entry.first < key; });
  // lower_bound may stop at the next greater SID, so equality is still tested.
  return found != sorted.end() && found->first == raw ? found->second : Wks::wksNull;
}

TWellKnownSid SidToKnown(const TSid& sid) {
  // Skips building bytes for SIDs the table cannot hold: run authorities are one byte, and the
  // longest entry, wksBuiltinUserModeDriver, has six sub-authorities. A longer run would need a
  // higher limit.
  if (sid.Revision != 1 || sid.Authority() > 255 || sid.SubAuthorityCount > 6) return Wks::wksNull;
  return RawSidToKnown(ToRawSid(sid));
}

TWellKnownSid SidTextToKnown(std::string_view text) {
  RawSid raw;
  return TextToRawSid(text, raw) ? RawSidToKnown(raw) : Wks::wksNull;
}

}  // namespace quarn
