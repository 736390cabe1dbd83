/*
 * Converts security descriptors between their in-memory form and SDDL text, in both directions.
 * The readers share one cursor, a view whose front is cut off as text is consumed: ReadText walks
 * the "X:" parts, NextAclFromText the entries of a list, and TSecAce::FromText the fields of an
 * entry. The first failure ends the reading and comes back as a TAceTextParse. The writers follow
 * the same nesting and append to one output string. Both directions look up the same code tables,
 * and the conditions of callback entries pass through the expression trees.
 */
#include "directory/security/sddl.h"

#include <algorithm>
#include <charconv>

#include "directory/security/conditional_ace.h"

namespace quarn {
namespace {

using Type = TSecAceType;
using Parse = TAceTextParse;
using Wks = TWellKnownSid;
using Wkr = TWellKnownRid;

// A two-letter alias and the member it stands for.
template <typename Member>
struct Alias {
  std::string_view code;
  Member member;
};
using WksAlias = Alias<Wks>;
using WkrAlias = Alias<Wkr>;

// No code is in both this table and kWkrAliases, and a new one must keep it so: SddlNextSid
// searches both, and a match in the second would replace one from the first.
constexpr std::array<WksAlias, 48> kWksAliases = {{
    {"WD", Wks::wksWorld},
    {"CO", Wks::wksCreatorOwner},
    {"CG", Wks::wksCreatorGroup},
    {"OW", Wks::wksCreatorOwnerRights},
    {"LW", Wks::wksIntegrityLow},
    {"ME", Wks::wksIntegrityMedium},
    {"MP", Wks::wksIntegrityMediumPlus},
    {"HI", Wks::wksIntegrityHigh},
    {"SI", Wks::wksIntegritySystem},
    {"SS", Wks::wksAuthenticationServiceAsserted},
    {"NU", Wks::wksNetwork},
    {"IU", Wks::wksInteractive},
    {"SU", Wks::wksService},
    {"AN", Wks::wksAnonymous},
    {"ED", Wks::wksEnterpriseControllers},
    {"PS", Wks::wksSelf},
    {"AU", Wks::wksAuthenticatedUser},
    {"RC", Wks::wksRestrictedCode},
    {"SY", Wks::wksLocalSystem},
    {"LS", Wks::wksLocalService},
    {"NS", Wks::wksNetworkService},
    {"BA", Wks::wksBuiltinAdministrators},
    {"BU", Wks::wksBuiltinUsers},
    {"BG", Wks::wksBuiltinGuests},
    {"PU", Wks::wksBuiltinPowerUsers},
    {"AO", Wks::wksBuiltinAccountOperators},
    {"SO", Wks::wksBuiltinSystemOperators},
    {"PO", Wks::wksBuiltinPrintOperators},
    {"BO", Wks::wksBuiltinBackupOperators},
    {"RE", Wks::wksBuiltinReplicator},
    {"RU", Wks::wksBuiltinPreWindows2000CompatibleAccess},
    {"RD", Wks::wksBuiltinRemoteDesktopUsers},
    {"NO", Wks::wksBuiltinNetworkConfigurationOperators},
    {"MU", Wks::wksBuiltinPerfMonitoringUsers},
    {"LU", Wks::wksBuiltinPerfLoggingUsers},
    {"IS", Wks::wksBuiltinIUsers},
    {"CY", Wks::wksBuiltinCryptoOperators},
    {"ER", Wks::wksBuiltinEventLogReadersGroup},
    {"CD", Wks::wksBuiltinCertSvcDComAccessGroup},
    {"RA", Wks::wksBuiltinRdsRemoteAccessServers},
    {"ES", Wks::wksBuiltinRdsEndpointServers},
    {"MS", Wks::wksBuiltinRdsManagementServers},
    {"HA", Wks::wksBuiltinHyperVAdmins},
    {"AA", Wks::wksBuiltinAccessControlAssistanceOperators},
    {"RM", Wks::wksBuiltinRemoteManagementUsers},
    {"WR", Wks::wksBuiltinWriteRestrictedCode},
    {"UD", Wks::wksBuiltinUserModeDriver},
    {"AC", Wks::wksBuiltinAnyPackage},
}};

// These aliases name accounts relative to a domain, so they can be read or written only when a
// domain SID is given.
constexpr std::array<WkrAlias, 18> kWkrAliases = {{
    {"RO", Wkr::wkrGroupReadOnlyEnterpriseControllers},
    {"LA", Wkr::wkrUserAdmin},
    {"LG", Wkr::wkrUserGuest},
    {"DA", Wkr::wkrGroupAdmins},
    {"DU", Wkr::wkrGroupUsers},
    {"DG", Wkr::wkrGroupGuests},
    {"DC", Wkr::wkrGroupComputers},
    {"DD", Wkr::wkrGroupControllers},
    {"CA", Wkr::wkrGroupCertPublishers},
    {"SA", Wkr::wkrGroupSchemaAdmins},
    {"EA", Wkr::wkrGroupEnterpriseAdmins},
    {"PA", Wkr::wkrGroupPolicyAdmins},
    {"CN", Wkr::wkrGroupCloneableControllers},
    {"AP", Wkr::wkrGroupProtectedUsers},
    {"KA", Wkr::wkrGroupKeyAdmins},
    {"EK", Wkr::wkrGroupEnterpriseKeyAdmins},
    {"RS", Wkr::wkrAliasRasServers},
    {"HO", Wkr::wkrRid584},
}};

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void SkipBlanks(std::string_view& cursor) {
  while (!cursor.empty() && IsBlank(cursor.front())) cursor.remove_prefix(1);
}

bool Starts(std::string_view cursor, char c) {
  return !cursor.empty() && cursor.front() == c;
}

bool StartsHex(std::string_view cursor) {
  return cursor.starts_with("0x") || cursor.starts_with("0X");
}

// Reads "0x" and a hexadecimal number of at most `limit`.
bool ReadHex(std::string_view& cursor, std::uint64_t limit, std::uint64_t& value) {
  // Callers test StartsHex first, so the two characters are there to drop. A prefix without
  // digits, or a number beyond 64 bits, comes back from from_chars as an error.
  cursor.remove_prefix(2);
  const auto [end, error] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), value, 16);
  if (error != std::errc() || value > limit) return false;
  cursor.remove_prefix(end - cursor.data());
  return true;
}

// A word up to a blank, ")", ";" or the end.
std::string_view NextWord(std::string_view& cursor) {
  // Without a delimiter the search gives npos and substr takes all that is left. The delimiter
  // itself stays on the cursor, for the caller to check.
  const std::size_t end = cursor.find_first_of(" \t\r\n);");
  const std::string_view word = cursor.substr(0, end);
  cursor.remove_prefix(word.size());
  return word;
}

// The domain RID alias of a SID, when it is a domain account of `domainSid`.
std::string_view DomainAlias(std::string_view sid, std::string_view domainSid) {
  TSid read, domain;
  // An account SID is the domain's four sub-authorities plus one more: S-1-5-21-1-2-3-512 belongs
  // to the domain S-1-5-21-1-2-3, and 512 is then looked up. The two counts are tested before the
  // comparison, so only sub-authorities that are really present are compared.
  if (!RawToSid(sid, read) || !RawToSid(domainSid, domain) || read.Revision != 1 || read.Authority() != 5 ||
      read.SubAuthorityCount != 5 || domain.SubAuthorityCount < 4 ||
      !std::equal(read.SubAuthority.begin(), read.SubAuthority.begin() + 4, domain.SubAuthority.begin()))
    return {};
  for (const WkrAlias& alias : kWkrAliases)
    if (WellKnownRidValue(alias.member) == read.SubAuthority[4]) return alias.code;
  return {};
}

// Codes come out from the lowest bit up: 0x03 gives "OICI".
void AppendFlags(std::string& out, TSecAceFlags flags) {
  for (int bit = 0; bit < 8; ++bit)
    if (flags & (1u << bit)) out += SAF_SDDL[bit];
}

// Stops on the ";" without consuming it. Bits are added to those already in `flags`, so the caller
// starts with a cleared field; "OICI" adds 1 and 2, giving 0x03.
Parse ReadFlags(std::string_view& cursor, TSecAceFlags& flags) {
  for (;;) {
    SkipBlanks(cursor);
    if (cursor.empty() || cursor.front() == ';') return Parse::tpSuccess;
    if (cursor.size() < 2 || !IsUpper(cursor[0]) || !IsUpper(cursor[1])) return Parse::tpInvalidFlags;
    const auto found = std::find(SAF_SDDL.begin(), SAF_SDDL.end(), cursor.substr(0, 2));
    if (found != SAF_SDDL.end()) flags |= static_cast<TSecAceFlags>(1u << (found - SAF_SDDL.begin()));
    cursor.remove_prefix(2);
  }
}

Parse ReadType(std::string_view& cursor, TSecAce& ace) {
  SkipBlanks(cursor);
  if (StartsHex(cursor)) {
    std::uint64_t code = 0;
    // Only a code whose entry could be read back from the binary form.
    if (!ReadHex(cursor, 0xFF, code) || code == 0 || !IsReadableAceCode(static_cast<std::uint16_t>(code)))
      return Parse::tpInvalidType;
    // A type given as a number stays satUnknown with the number in `raw`, whether or not that code
    // also has letters.
    ace.type = Type::satUnknown;
    ace.raw = static_cast<std::uint16_t>(code);
  } else {
    const std::string_view word = NextWord(cursor);
    // Types without letters have an empty string in the table. An empty word would match one of
    // them, so it is turned away before the search.
    const auto found = word.empty() ? SAT_SDDL.end() : std::find(SAT_SDDL.begin() + 1, SAT_SDDL.end(), word);
    if (found == SAT_SDDL.end()) return Parse::tpInvalidType;
    ace.type = static_cast<Type>(found - SAT_SDDL.begin());
    // Entry 0 of the table is not a binary type, so the binary code is the index less one: "OA" is
    // at index 6 and gets 5.
    ace.raw = static_cast<std::uint16_t>(found - SAT_SDDL.begin() - 1);
  }
  if (!Starts(cursor, ';')) return Parse::tpInvalidType;
  cursor.remove_prefix(1);
  return Parse::tpSuccess;
}

// An empty field is valid and leaves `guid` untouched. The closing ";" is required and consumed,
// and so are blanks after it, which puts the cursor on the next field.
Parse ReadGuid(std::string_view& cursor, TShortToUuid uuid, TGuid& guid) {
  const std::string_view word = NextWord(cursor);
  SkipBlanks(cursor);
  if (!Starts(cursor, ';') || (!word.empty() && !uuid(word, guid))) return Parse::tpInvalidGuid;
  cursor.remove_prefix(1);
  SkipBlanks(cursor);
  return Parse::tpSuccess;
}

// The text of a conditional expression: from the "(" at the cursor to the
// ")" that closes the entry, exclusive.
Parse CutExpression(std::string_view& cursor, std::string_view& expression) {
  // The depth counts the expression's own parentheses. In "(a || (b)))" it rises to 2, falls back
  // to 0 at the second last ")", and the last one takes it to -1: that one closes the entry and
  // stays on the cursor.
  int depth = 0;
  for (std::size_t i = 0; i < cursor.size(); ++i) {
    const char c = cursor[i];
    if (c == '"') {
      // Jumping to the closing quote keeps parentheses inside a string out of the count.
      i = cursor.find('"', i + 1);
      if (i == std::string_view::npos) return Parse::tpUnterminatedString;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      expression = cursor.substr(0, i);
      cursor.remove_prefix(i);
      return Parse::tpSuccess;
    }
  }
  return Parse::tpUnterminatedString;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // "#" is accepted as another way to write the digit 0, so "1#" is the byte 0x10.
  if (c == '#') return 0;
  return -1;
}

Parse ReadHexOpaque(std::string_view& cursor, std::string& opaque) {
  // The bytes reach to the ")" of the entry, or to the end of the text if there is none. Blanks
  // are not skipped here: one inside the digits makes the field invalid. No digits at all give an
  // empty result.
  const std::string_view hex = cursor.substr(0, cursor.find(')'));
  if (hex.size() % 2 != 0) return Parse::tpInvalidText;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return Parse::tpInvalidText;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  // Assigned only once every pair has been read, so a bad digit leaves `opaque` and the cursor
  // unchanged.
  opaque = std::move(bytes);
  cursor.remove_prefix(hex.size());
  return Parse::tpSuccess;
}

// Reads an optional "P", "AR" and "AI" after a list prefix.
TSecControls ReadAclFlags(std::string_view& cursor, TSecAceScope scope) {
  const bool dacl = scope == TSecAceScope::sasDacl;
  TSecControls flags = 0;
  const std::pair<std::string_view, TSecControls> known[] = {
      {"P", dacl ? scDaclProtected : scSaclProtected},
      {"AR", dacl ? scDaclAutoInheritReq : scSaclAutoInheritReq},
      {"AI", dacl ? scDaclAutoInherit : scSaclAutoInherit}};
  // Each code is tried once, in the order AclToText writes them, so "PAI" is read whole.
  for (const auto& [code, bit] : known) {
    SkipBlanks(cursor);
    if (cursor.starts_with(code)) {
      flags |= bit;
      cursor.remove_prefix(code.size());
    }
  }
  SkipBlanks(cursor);
  return flags;
}

// A list without entries ends where the text, the descriptor or the part
// does: at the end, on the end character, or before the next "X:" part.
bool AtPartEnd(std::string_view cursor, char endChar) {
  // The ":" test is what tells the "S:" of a following part from more text of this list, as in
  // "D:AIS:".
  return cursor.empty() || (endChar && cursor.front() == endChar) || (cursor.size() >= 2 && cursor[1] == ':');
}

}  // namespace

// Indexed by TSecAceType. An empty string marks a type without letters, which AppendAsText writes
// as a number.
const std::array<std::string_view, kSecAceTypeCount> SAT_SDDL = {
    "",   "A", "D",  "AU", "AL", "", "OA", "OD", "OU", "OL", "XA", "XD",
    "ZA", "",  "XU", "",   "",   "", "ML", "RA", "SP", "TL", "FL"};
// The index is the bit number: "ID" is at 4 and stands for 0x10.
const std::array<std::string_view, 8> SAF_SDDL = {"OI", "CI", "NP", "IO", "ID", "", "SA", "FA"};
// The index is the bit number, as in "SD" at 16 for 0x10000. Empty strings are bits without a
// code.
const std::array<std::string_view, 32> SAM_SDDL = {
    "CC", "DC", "LC", "SW", "RP", "WP", "DT", "LO", "CR", "", "", "", "",   "",   "",   "",
    "SD", "RC", "WD", "WO", "",   "",   "",   "",   "",   "", "", "", "GA", "GX", "GW", "GR"};
// Names for whole masks, matched by position with SAR_MASK. KR and KX share one value, and the
// writer takes the first match, so a mask read from "KX" is written as "KR".
const std::array<std::string_view, 8> SAR_SDDL = {"FA", "FR", "FW", "FX", "KA", "KR", "KW", "KX"};
const std::array<TSecAccessMask, 8> SAR_MASK = {0x1F01FF, 0x120089, 0x120116, 0x1200A0,
                                                0xF003F,  0x20019,  0x20006,  0x20019};

std::string_view AceTextParseName(TAceTextParse result) {
  // The names are in the order of the enumeration, whose value is the index. A new result needs
  // its name at the same place, and a value past the end gives "?".
  static constexpr std::array<std::string_view, 21> kNames = {
      "tpSuccess",          "tpInvalidOwner", "tpInvalidGroup",       "tpInvalidType",
      "tpInvalidFlags",     "tpInvalidMask",  "tpInvalidGuid",        "tpInvalidCondition",
      "tpTooManyNodes",     "tpTooDeep",      "tpMissingParenthesis", "tpUnterminatedString",
      "tpTokenTooLong",     "tpMissingValue", "tpInvalidBinaryToken", "tpUnexpectedToken",
      "tpInvalidComposite", "tpInvalidUtf8",  "tpInvalidSid",         "tpInvalidOctetString",
      "tpInvalidText"};
  const auto index = static_cast<std::size_t>(result);
  return index < kNames.size() ? kNames[index] : "?";
}

// Members without an alias give an empty view, which SddlAppendSid takes as the sign to use
// another form.
std::string_view SddlAlias(TWellKnownSid member) {
  for (const WksAlias& alias : kWksAliases)
    if (alias.member == member) return alias.code;
  return {};
}

std::string_view SddlAlias(TWellKnownRid member) {
  for (const WkrAlias& alias : kWkrAliases)
    if (alias.member == member) return alias.code;
  return {};
}

// Reads one SID, either written out or as a two-letter alias, and skips the blanks around it. On
// an unknown alias `sid` and the cursor's alias stay as they were. What follows is left for the
// caller: in "BAG:SY" only "BA" is taken.
bool SddlNextSid(std::string_view& cursor, RawSid& sid, std::string_view domainSid) {
  SkipBlanks(cursor);
  if (cursor.starts_with("S-1-")) {
    TSid read;
    if (!TextToSid(cursor, read)) return false;
    sid = ToRawSid(read);
    SkipBlanks(cursor);
    return true;
  }
  if (cursor.size() < 2 || !IsUpper(cursor[0])) return false;
  const std::string_view code = cursor.substr(0, 2);
  RawSid found;
  for (const WksAlias& alias : kWksAliases)
    if (alias.code == code) found = KnownRawSid(alias.member);
  // Without a domain SID these aliases find nothing, and the call fails rather than produce an
  // incomplete SID.
  for (const WkrAlias& alias : kWkrAliases)
    if (alias.code == code && !domainSid.empty()) found = KnownRidSid(alias.member, domainSid);
  if (found.empty()) return false;
  sid = std::move(found);
  cursor.remove_prefix(2);
  SkipBlanks(cursor);
  return true;
}

// Tries the shortest form first: a well-known alias, then an alias relative to the domain, then
// the numeric "S-1-..." text. An empty SID writes nothing.
void SddlAppendSid(std::string& out, std::string_view sid, std::string_view domainSid) {
  if (sid.empty()) return;
  const TWellKnownSid known = RawSidToKnown(sid);
  std::string_view alias = SddlAlias(known);
  // The domain is consulted only for a SID that is not a well-known one, since a known SID without
  // an alias could not be a domain account either way.
  if (alias.empty() && known == Wks::wksNull && !domainSid.empty()) alias = DomainAlias(sid, domainSid);
  if (!alias.empty()) {
    out += alias;
    return;
  }
  TSid read;
  if (RawToSid(sid, read)) SidAppendShort(read, out);
}

// Reads codes up to the ";" and combines them: "CCDC" gives 1 | 2 = 3. False is also the answer
// for a field that is empty or amounts to 0, which is why TSecAce::FromText handles the empty
// field itself.
bool SddlNextMask(std::string_view& cursor, TSecAccessMask& mask) {
  mask = 0;
  SkipBlanks(cursor);
  while (!cursor.empty() && cursor.front() != ';') {
    if (StartsHex(cursor)) {
      std::uint64_t value = 0;
      if (!ReadHex(cursor, 0xFFFFFFFF, value)) return false;
      SkipBlanks(cursor);
      // Nothing but the end of the field may follow the number.
      if (!cursor.empty() && cursor.front() != ';') return false;
      mask = static_cast<TSecAccessMask>(value);
      break;
    }
    if (cursor.size() < 2 || !IsUpper(cursor[0]) || !IsUpper(cursor[1])) return false;
    const std::string_view code = cursor.substr(0, 2);
    // Names of whole masks are looked up before single rights; no code is in both tables.
    if (const auto r = std::find(SAR_SDDL.begin(), SAR_SDDL.end(), code); r != SAR_SDDL.end())
      mask |= SAR_MASK[r - SAR_SDDL.begin()];
    else if (const auto m = std::find(SAM_SDDL.begin(), SAM_SDDL.end(), code); m != SAM_SDDL.end())
      mask |= 1u << (m - SAM_SDDL.begin());
    else
      return false;
    cursor.remove_prefix(2);
    SkipBlanks(cursor);
  }
  return mask != 0;
}

// Writes two digits for each byte in use and at least one byte: 0 gives "00" and 0x200 gives
// "0200". The bound of 8 also keeps the shift below the 64 bits of the value.
void AppendHexWholeBytes(std::string& out, std::uint64_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  int bytes = 1;
  while (bytes < 8 && (value >> (8 * bytes)) != 0) ++bytes;
  for (int i = bytes - 1; i >= 0; --i) {
    const unsigned b = (value >> (8 * i)) & 0xFF;
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

void SddlAppendMask(std::string& out, TSecAccessMask mask) {
  if (mask == 0) return;
  // An exact match with a named mask wins, so 0x1F01FF becomes "FA" and not a row of single codes.
  // Numbers are used when a bit lies outside SamWithSddl, as the codes alone would lose it; 3 is
  // written as "CCDC".
  if (const auto r = std::find(SAR_MASK.begin(), SAR_MASK.end(), mask); r != SAR_MASK.end()) {
    out += SAR_SDDL[r - SAR_MASK.begin()];
  } else if (mask & ~SamWithSddl) {
    out += "0x";
    AppendHexWholeBytes(out, mask);
  } else {
    for (int bit = 0; bit < 32; ++bit)
      if (mask & (1u << bit)) out += SAM_SDDL[bit];
  }
}

// Reads the last field of an entry into `opaque`. Old contents are cleared first, so they do not
// survive a failure.
TAceTextParse SddlNextOpaque(std::string_view& cursor, TSecAce& ace, std::string_view domainSid) {
  ace.opaque.clear();
  SkipBlanks(cursor);
  if (cursor.empty()) return Parse::tpSuccess;
  // Only a callback entry whose field opens with "(" holds an expression. A callback entry may
  // also carry plain digits, the form SddlAppendOpaque falls back to.
  if (!IsCallbackAceType(ace.LayoutType()) || cursor.front() != '(') return ReadHexOpaque(cursor, ace.opaque);
  std::string_view expression;
  if (const Parse cut = CutExpression(cursor, expression); cut != Parse::tpSuccess) return cut;
  TAceTextTree tree;
  if (tree.FromText(expression) != Parse::tpSuccess) return tree.Error();
  ace.opaque = tree.ToBinary(domainSid);
  // ToBinary signals failure by an empty string, and the reason is then in the tree.
  return ace.opaque.empty() ? tree.Error() : Parse::tpSuccess;
}

void SddlAppendOpaque(std::string& out, const TSecAce& ace, std::string_view domainSid) {
  if (IsCallbackAceType(ace.LayoutType())) {
    TAceBinaryTree tree;
    // A separate string is needed because ToText may leave partial text behind when it fails.
    // `out` then gets only the hexadecimal bytes.
    std::string text;
    if (tree.FromBinary(ace.opaque) && tree.ToText(domainSid, text)) {
      out += text;
      return;
    }
  }
  AppendHexBytes(out, ace.opaque);
}

std::string TSecAce::SidText(std::string_view domainSid) const {
  std::string text;
  SddlAppendSid(text, sid, domainSid);
  return text;
}

// Writes type, flags, rights, two GUIDs and SID, with a further field only when there are opaque
// bytes. A null `uuid` selects the 36-character form.
void TSecAce::AppendAsText(std::string& out, std::string_view domainSid, TAppendShortUuid uuid) const {
  if (!uuid) uuid = AppendShortUuid;
  out += '(';
  const std::string_view code = SAT_SDDL[static_cast<int>(type)];
  if (code.empty()) {
    out += "0x";
    // A listed type without letters gets its binary code, the index less one; an unknown one gets
    // the number kept in `raw`.
    AppendHexWholeBytes(out, type == Type::satUnknown ? raw : static_cast<int>(type) - 1);
  } else {
    out += code;
  }
  out += ';';
  AppendFlags(out, flags);
  out += ';';
  SddlAppendMask(out, mask);
  out += ';';
  if (IsObjectAceType(LayoutType())) {
    // The announced bits decide what is written, not the GUID values, so a null GUID that is
    // announced appears in full. Both separators are written in either case, as the reader counts
    // fields by them.
    const std::uint32_t announced = ObjectFlagsWord();
    for (auto [bit, guid] :
         {std::pair{kAceObjectTypePresent, &obj}, std::pair{kAceInheritedObjectTypePresent, &inh}}) {
      if (announced & bit) uuid(*guid, out);
      out += ';';
    }
  } else {
    out += ";;";
  }
  SddlAppendSid(out, sid, domainSid);
  if (!opaque.empty()) {
    out += ';';
    SddlAppendOpaque(out, *this, domainSid);
  }
  out += ')';
}

bool TSecAce::SidParse(std::string_view& cursor, std::string_view domainSid) {
  return SddlNextSid(cursor, sid, domainSid);
}

bool TSecAce::MaskParse(std::string_view& cursor) {
  return SddlNextMask(cursor, mask);
}

// Passes no domain SID, so an expression with a domain alias in it fails here. FromText calls
// SddlNextOpaque directly to hand its domain over.
TAceTextParse TSecAce::ConditionalExpressionParse(std::string_view& cursor) {
  return SddlNextOpaque(cursor, *this);
}

// Expects the cursor just past the "(" and on success leaves it on the closing ")". It adds to
// `flags` and leaves absent GUIDs alone, so it is meant for a newly made entry. In
// "A;OICI;FA;;;WD)" the mask becomes 0x1F01FF and both GUIDs stay null.
TAceTextParse TSecAce::FromText(std::string_view& cursor, std::string_view domainSid, TShortToUuid uuid) {
  if (!uuid) uuid = ShortToUuid;
  if (const Parse r = ReadType(cursor, *this); r != Parse::tpSuccess) return r;
  if (const Parse r = ReadFlags(cursor, flags); r != Parse::tpSuccess) return r;
  if (!Starts(cursor, ';')) return Parse::tpInvalidFlags;
  cursor.remove_prefix(1);
  // An empty rights field is what the writer gives for a mask of 0, the
  // mask a resource-attribute entry must have.
  SkipBlanks(cursor);
  if (Starts(cursor, ';'))
    mask = 0;
  else if (!MaskParse(cursor) || !Starts(cursor, ';'))
    return Parse::tpInvalidMask;
  cursor.remove_prefix(1);
  SkipBlanks(cursor);
  for (auto [bit, guid] :
       {std::pair{kAceObjectTypePresent, &obj}, std::pair{kAceInheritedObjectTypePresent, &inh}}) {
    // A null GUID written out still limits an object entry to it.
    const bool given = !Starts(cursor, ';');
    if (const Parse r = ReadGuid(cursor, uuid, *guid); r != Parse::tpSuccess) return r;
    if (given && guid->IsNull() && IsObjectAceType(LayoutType())) objectFlags |= bit;
  }
  if (!SidParse(cursor, domainSid)) return Parse::tpInvalidSid;
  if (Starts(cursor, ';')) {
    cursor.remove_prefix(1);
    if (const Parse r = SddlNextOpaque(cursor, *this, domainSid); r != Parse::tpSuccess) return r;
  }
  // Anything left before the ")" is an error, so extra fields are not silently dropped.
  return Starts(cursor, ')') ? Parse::tpSuccess : Parse::tpMissingParenthesis;
}

TAceTextParse TSecurityDescriptor::NextAclFromText(std::string_view& cursor, std::string_view domainSid,
                                                   TShortToUuid uuid, TSecAceScope scope) {
  // The present bit is set before any entry is read, and flags are added so that those of the
  // other list are kept.
  flags |= ReadAclFlags(cursor, scope) | (scope == TSecAceScope::sasDacl ? scDaclPresent : scSaclPresent);
  if (!Starts(cursor, '(')) return Parse::tpMissingParenthesis;
  TSecAcl& list = Acl(scope);
  while (Starts(cursor, '(')) {
    cursor.remove_prefix(1);
    // The entry is parsed in place at the end of the list. After an error the list therefore still
    // holds the entries read so far and the incomplete one.
    if (const Parse r = list.emplace_back().FromText(cursor, domainSid, uuid); r != Parse::tpSuccess)
      return r;
    cursor.remove_prefix(1);  // the entry's ")"
  }
  return Parse::tpSuccess;
}

TAceTextParse TSecurityDescriptor::ReadText(std::string_view& cursor, std::string_view domainSid,
                                            TShortToUuid uuid, char endChar) {
  // Clearing comes first, so the old contents are gone even when the text turns out to be invalid.
  Clear();
  if (cursor.empty()) return Parse::tpMissingValue;
  for (;;) {
    SkipBlanks(cursor);
    // Every part starts with one letter and ":". The parts may come in whatever order, and each
    // leaves the cursor on the next: "O:BAG:SY" reads "BA" as owner and then finds "G:".
    if (cursor.size() < 2 || cursor[1] != ':') return Parse::tpMissingValue;
    const char part = cursor.front();
    cursor.remove_prefix(2);
    Parse result = Parse::tpSuccess;
    if (part == 'O') {
      if (!SddlNextSid(cursor, owner, domainSid)) return Parse::tpInvalidOwner;
    } else if (part == 'G') {
      if (!SddlNextSid(cursor, group, domainSid)) return Parse::tpInvalidGroup;
    } else if (part == 'D' || part == 'S') {
      const TSecAceScope scope = part == 'D' ? TSecAceScope::sasDacl : TSecAceScope::sasSacl;
      // Looks ahead on a copy, because NextAclFromText reads the list flags itself and needs the
      // cursor still in front of them.
      std::string_view probe = cursor;
      ReadAclFlags(probe, scope);
      if (AtPartEnd(probe, endChar)) {
        // A list without entries: present, and it grants nothing.
        result = Parse::tpSuccess;
        flags |= ReadAclFlags(cursor, scope) | (part == 'D' ? scDaclPresent : scSaclPresent);
      } else {
        result = NextAclFromText(cursor, domainSid, uuid, scope);
      }
    } else {
      return Parse::tpInvalidText;
    }
    if (result != Parse::tpSuccess) return result;
    SkipBlanks(cursor);
    // A nonzero `endChar` ends the text early and stays on the cursor; 0 means that only the end
    // of the text counts.
    if (cursor.empty() || (endChar && cursor.front() == endChar)) return Parse::tpSuccess;
  }
}

TAceTextParse TSecurityDescriptor::FromText(std::string_view text, std::string_view domainText,
                                            TShortToUuid uuid) {
  RawSid domain;
  if (!TryDomainTextToSid(domainText, domain)) {
    // The descriptor is emptied here too, so a bad domain has the same effect on old contents as a
    // bad text.
    Clear();
    return Parse::tpInvalidSid;
  }
  return ReadText(text, domain, uuid);
}

// A list that is present but has no entries still writes its "D:" or "S:", and the reader restores
// it as present. An absent list writes nothing, which keeps the two cases apart.
void TSecurityDescriptor::AclToText(std::string& out, std::string_view domainSid, TAppendShortUuid uuid,
                                    TSecAceScope scope) const {
  if (!IsPresent(scope)) return;
  const bool dacl = scope == TSecAceScope::sasDacl;
  out += dacl ? "D:" : "S:";
  if (flags & (dacl ? scDaclProtected : scSaclProtected)) out += 'P';
  if (flags & (dacl ? scDaclAutoInheritReq : scSaclAutoInheritReq)) out += "AR";
  if (flags & (dacl ? scDaclAutoInherit : scSaclAutoInherit)) out += "AI";
  for (const TSecAce& ace : Acl(scope)) ace.AppendAsText(out, domainSid, uuid);
}

// Owner and group are left out when empty. The domain is a binary SID here, while ToText takes it
// as text and converts it.
void TSecurityDescriptor::AppendAsText(std::string& out, std::string_view domainSid,
                                       TAppendShortUuid uuid) const {
  if (!owner.empty()) {
    out += "O:";
    SddlAppendSid(out, owner, domainSid);
  }
  if (!group.empty()) {
    out += "G:";
    SddlAppendSid(out, group, domainSid);
  }
  AclToText(out, domainSid, uuid, TSecAceScope::sasDacl);
  AclToText(out, domainSid, uuid, TSecAceScope::sasSacl);
}

// The result is empty when the domain text cannot be converted, and equally for a descriptor with
// no parts.
std::string TSecurityDescriptor::ToText(std::string_view domainText, TAppendShortUuid uuid) const {
  RawSid domain;
  std::string text;
  if (TryDomainTextToSid(domainText, domain)) AppendAsText(text, domain, uuid);
  return text;
}

bool SecurityDescriptorToText(std::string_view binary, std::string& text, std::string_view domainSid,
                              TAppendShortUuid uuid) {
  TSecurityDescriptor sd;
  // `text` is replaced only after the binary form has been read, so a failure leaves the caller's
  // string alone.
  if (!sd.FromBinary(binary)) return false;
  text.clear();
  sd.AppendAsText(text, domainSid, uuid);
  return true;
}

}  // namespace quarn
