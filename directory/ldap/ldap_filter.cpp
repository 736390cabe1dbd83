/*
 * Turns the text form of an LDAP filter into BER and builds search requests around it. Translate
 * strips blanks and one outer pair of parentheses, then goes by the first character: "!", "&" and
 * "|" recurse through TakeSubFilter, and other text goes to Item, which picks the kind of
 * comparison. Values stay escaped while the text is split at parentheses and stars, and are
 * unescaped only when encoded. A step that cannot go on throws InvalidFilter, which
 * RawLdapTranslateFilter turns into ELdap or an empty result. Ready-made filters and the escaping
 * of names and values stand beside this.
 */
#include "directory/ldap/ldap_filter.h"

#include <algorithm>

#include "directory/base/utf8_text.h"
#include "directory/ldap/ber.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"

namespace quarn {

namespace {

// Each tag is the context class 0x80, the constructed bit 0x20 and the number of the filter
// choice: 0xA3 is choice 3. Presence is 0x87, without the constructed bit, because its content is
// the bare attribute name and not nested elements.
constexpr int kFilterAnd = 0xA0;
constexpr int kFilterOr = 0xA1;
constexpr int kFilterNot = 0xA2;
constexpr int kFilterEquality = 0xA3;
constexpr int kFilterSubstrings = 0xA4;
constexpr int kFilterGreaterOrEqual = 0xA5;
constexpr int kFilterLessOrEqual = 0xA6;
constexpr int kFilterPresent = 0x87;
constexpr int kFilterApprox = 0xA8;
constexpr int kFilterExtensible = 0xA9;

// The text of the translation step that failed.
struct InvalidFilter {
  std::string text;
};

// Far deeper than any filter a person writes or the console builds; the
// translation recurses once per level.
constexpr int kMaxDepth = 256;

// The part of a failing text that an error quotes: a filter pasted whole
// can be far longer than a message box can show.
constexpr std::size_t kQuotedLength = 200;

std::string Quoted(const std::string& text) {
  if (text.size() <= kQuotedLength) return text;
  // The text is longer than 200 bytes here, so text[end] exists. If a two-byte character fills
  // bytes 199 and 200, byte 200 is a continuation byte, the cut moves back to 199 and the
  // character is left out whole.
  std::size_t end = kQuotedLength;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a character
  return text.substr(0, end) + "...";
}

// Every byte up to the space counts as blank, control characters included. The unsigned cast keeps
// UTF-8 bytes from 0x80 up from comparing as negative and being trimmed. The result views the
// caller's storage.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool IsIdentifier(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Letters, digits and the "-", ";", "." and "_" of names, options and
// OIDs: a parenthesis or a star there is a filter typed wrongly.
bool IsAttributeText(std::string_view text) {
  // Empty text passes, which Extensible relies on when the type or the rule is absent; Item tests
  // for an empty attribute itself.
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ';' || c == '.' || c == '_';
  };
  return std::all_of(text.begin(), text.end(), allowed);
}

// The ")" that closes the "(" at `open`, past escaped characters; npos when
// the text ends first.
std::size_t ClosingParenthesis(std::string_view text, std::size_t open) {
  // For "(a(b)c)" from 0 the depth runs 1, 2, 1, 0 and the result is 6. The text at `open` must be
  // "(".
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;  // an escaped character never opens or closes
    else if (text[i] == '(')
      ++depth;
    else if (text[i] == ')' && --depth == 0)
      return i;
  }
  return std::string_view::npos;
}

// Each "(" of a value closed by a later ")", and no "\" left without the
// character it escapes.
bool IsWellFormedValue(std::string_view value) {
  // The depth is tested at each ")" because a final count alone would accept ")(", which opens and
  // closes equally often.
  int depth = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      if (++i == value.size()) return false;
    } else if (value[i] == '(') {
      ++depth;
    } else if (value[i] == ')' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

// The first "*" of the value from `start` that is not escaped.
std::size_t FindStar(std::string_view value, std::size_t start) {
  // The index returned counts from the front of the value, not from `start`.
  for (std::size_t i = start; i < value.size(); ++i) {
    if (value[i] == '\\')
      ++i;
    else if (value[i] == '*')
      return i;
  }
  return std::string_view::npos;
}

std::string Translate(std::string_view text, int depth);

// Takes the parenthesised sub-filter at the front of `rest`.
std::string TakeSubFilter(std::string_view& rest, std::string_view whole, int depth) {
  // Members of a set need their own parentheses, although the outermost filter does not. A close
  // at 1 is "()", with nothing inside.
  const std::size_t close = rest.starts_with('(') ? ClosingParenthesis(rest, 0) : std::string_view::npos;
  if (close == std::string_view::npos || close < 2) throw InvalidFilter{std::string(whole)};
  const std::string_view inner = rest.substr(1, close - 1);
  // Moves the caller's view past this sub-filter and the blanks after it, so the next call starts
  // at the next "(". `inner` still points into the same text.
  rest = Trim(rest.substr(close + 1));
  std::string filter = Translate(inner, depth + 1);
  // Translate gives an empty result for blank text, as in "( )". That is acceptable for a whole
  // filter but not for an operand.
  if (filter.empty()) throw InvalidFilter{std::string(inner)};
  return filter;
}

std::string SubFilterSet(std::string_view rest, std::string_view whole, int tag, int depth) {
  std::string content;
  // Each round either shortens `rest` or throws, so the loop ends. An operator without operands is
  // accepted and leaves the content empty.
  for (rest = Trim(rest); !rest.empty();) content += TakeSubFilter(rest, whole, depth);
  return AsnTyped(content, tag);
}

std::string OctetString(std::string_view text) {
  return AsnTyped(text, ASN1_OCTSTR);
}

std::string Extensible(std::string_view attribute, std::string_view value, std::string_view whole) {
  // The attribute still carries the colon that stood before "=". For "cn:dn:1.2.3:=x" it is
  // "cn:dn:1.2.3:"; dropping the last colon and ":dn" leaves "cn:1.2.3", hence type "cn", rule
  // "1.2.3" and dnAttributes true.
  std::string matchRule(attribute.substr(0, attribute.size() - 1));
  if (Trim(matchRule).empty()) throw InvalidFilter{std::string(whole)};
  bool dnAttributes = false;
  for (std::size_t at; (at = matchRule.find(":dn")) != std::string::npos; dnAttributes = true)
    matchRule.erase(at, 3);
  const std::size_t colon = matchRule.find(':');
  const std::string_view type = Trim(std::string_view(matchRule).substr(0, colon));
  const std::string_view rule =
      colon == std::string::npos ? std::string_view() : Trim(std::string_view(matchRule).substr(colon + 1));
  // This also refuses a further colon left in the rule, since a colon is not attribute text.
  if (!IsAttributeText(type) || !IsAttributeText(rule)) throw InvalidFilter{std::string(whole)};
  std::string content;
  if (!rule.empty()) content += AsnTyped(rule, 0x81);
  if (!type.empty()) content += AsnTyped(type, 0x82);
  content += AsnTyped(LdapUnescape(value), 0x83);
  // Written only when true: false is the default, and LDAP leaves default values out of the
  // encoding.
  if (dnAttributes) content += AsnTyped("\xFF", 0x84);
  return AsnTyped(content, kFilterExtensible);
}

// Splits at the unescaped stars, so there is one piece more than there are stars. "a*b*c" gives a
// as 0x80 (initial), b as 0x81 (any) and c as 0x82 (final); "*b*" gives only b as 0x81, as empty
// pieces are skipped.
std::string Substrings(std::string_view attribute, std::string_view value) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t star = FindStar(value, start);
    pieces.push_back(
        value.substr(start, star == std::string_view::npos ? std::string_view::npos : star - start));
    if (star == std::string_view::npos) break;
    start = star + 1;
  }
  std::string content;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    // Trimming comes before unescaping, so a blank written as "\20" is kept. The last piece is not
    // trimmed here.
    const std::string_view piece = Trim(pieces[i]);
    if (!piece.empty()) content += AsnTyped(LdapUnescape(piece), i == 0 ? 0x80 : 0x81);
  }
  if (!pieces.back().empty()) content += AsnTyped(LdapUnescape(pieces.back()), 0x82);
  // Stars and blanks only: any value. A substrings filter must hold a piece.
  if (content.empty()) return AsnTyped(attribute, kFilterPresent);
  return Asn(kFilterSubstrings, {OctetString(attribute), AsnSeq({content})});
}

std::string Item(std::string_view text) {
  // The first "=" divides the item, so "a=b=c" has the value "b=c". In "n>=5" the ">" ends up as
  // the last character of the attribute, which is how the operator is recognised below.
  const std::size_t equal = text.find('=');
  if (equal == std::string_view::npos) throw InvalidFilter{std::string(text)};
  std::string_view attribute = Trim(text.substr(0, equal));
  const std::string_view value = text.substr(equal + 1);
  // The test for an empty attribute must precede back(), which needs at least one character.
  if (attribute.empty() || !IsWellFormedValue(value)) throw InvalidFilter{std::string(text)};
  const char last = attribute.back();
  if (last == ':') return Extensible(attribute, value, text);
  if (last == '<' || last == '>' || last == '~') attribute = Trim(attribute.substr(0, attribute.size() - 1));
  // Tested again because taking off the operator can leave nothing, as in "<=5".
  if (attribute.empty() || !IsAttributeText(attribute)) throw InvalidFilter{std::string(text)};
  if (last == '<' || last == '>' || last == '~') {
    const int tag = last == '<' ? kFilterLessOrEqual : last == '>' ? kFilterGreaterOrEqual : kFilterApprox;
    return Asn(tag, {OctetString(attribute), OctetString(LdapUnescape(value))});
  }
  if (value == "*") return AsnTyped(attribute, kFilterPresent);
  // Reached only for a plain "=". An escaped star is not found here, so such a value goes on to
  // equality and is matched literally.
  if (FindStar(value, 0) != std::string_view::npos) return Substrings(attribute, value);
  return Asn(kFilterEquality, {OctetString(attribute), OctetString(LdapUnescape(value))});
}

// One filter, with or without its outer parentheses; nothing may follow
// them but blanks.
std::string Translate(std::string_view text, int depth) {
  std::string_view t = Trim(text);
  if (t.empty()) return {};
  // The top level is 0, so 256 is still translated and 257 throws.
  if (depth > kMaxDepth) throw InvalidFilter{std::string(text)};
  if (t.front() == '(') {
    // The first "(" must close at the very end: in "(a=1)(b=2)" it closes at 4 and "(b=2)" is left
    // over, so the text is refused.
    const std::size_t close = ClosingParenthesis(t, 0);
    if (close == std::string_view::npos || !Trim(t.substr(close + 1)).empty())
      throw InvalidFilter{std::string(text)};
    // Only one pair comes off. "((a=b))" reaches Item as "(a=b)", whose value "b)" has an
    // unmatched parenthesis and is refused.
    t = Trim(t.substr(1, close - 1));
    if (t.empty()) throw InvalidFilter{std::string(text)};
  }
  if (t == "*") return AsnTyped("*", kFilterPresent);
  switch (t.front()) {
    case '!': {
      std::string_view rest = Trim(t.substr(1));
      // Negation takes exactly one operand; anything left in `rest` afterwards makes the filter
      // invalid.
      std::string filter = TakeSubFilter(rest, t, depth);
      if (!rest.empty()) throw InvalidFilter{std::string(t)};
      return AsnTyped(filter, kFilterNot);
    }
    case '&':
      return SubFilterSet(t.substr(1), t, kFilterAnd, depth);
    case '|':
      return SubFilterSet(t.substr(1), t, kFilterOr, depth);
    default:
      return Item(t);
  }
}

}  // namespace

const std::string& ObjectFilter(TObjectFilter filter) {
  // Indexed by the enumerator's value, so the strings must stay in the order of TObjectFilter. The
  // last one leaves out accountExpires 0 and 9223372036854775807, the two values that mean an
  // account never expires.
  static const std::string filters[] = {
      "",
      "(objectClass=*)",
      "(sAMAccountType=805306368)",
      "(objectCategory=group)",
      "(objectClass=contact)",
      "(objectCategory=computer)",
      "(objectCategory=organizationalUnit)",
      "(objectCategory=container)",
      "(objectCategory=builtinDomain)",
      "(objectCategory=domain)",
      "(objectClass=trustedDomain)",
      "(objectCategory=groupPolicyContainer)",
      "(objectClass=serviceConnectionPoint)",
      "(&(sAMAccountType=805306368)(accountExpires>=1)(accountExpires<=9223372036854775806))",
  };
  return filters[filter];
}

bool LdapValidName(std::string_view name) {
  return !name.empty() && name.find_first_of("*\\") == std::string_view::npos && IsValidUtf8(name);
}

bool LdapEscapeName(std::string_view name, std::string& escaped) {
  if (!LdapValidName(name)) return false;
  // `escaped` is written only for a valid name; after false it holds what it held before. "a&b"
  // becomes "a\26b".
  escaped = IsIdentifier(name) ? std::string(name) : LdapEscapeFilterValue(name);
  return true;
}

std::string LdapEscapeName(std::string_view name) {
  std::string escaped;
  if (!LdapEscapeName(name, escaped)) throw ELdap("Invalid input name: " + std::string(name));
  return escaped;
}

std::string LdapEscapeFilterValue(std::string_view value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  static constexpr std::string_view kSpecial = "!&()*/<=>\\|~";
  std::string escaped;
  escaped.reserve(value.size());
  for (char c : value) {
    // As an unsigned value, a UTF-8 byte is not mistaken for a control character and both halves
    // index kDigits within 0 to 15. "*" is 0x2A and becomes "\2A".
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || kSpecial.find(c) != std::string_view::npos) {
      escaped += '\\';
      escaped += kDigits[byte >> 4];
      escaped += kDigits[byte & 15];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string RawLdapTranslateFilter(std::string_view filter, bool noRaise) {
  try {
    return Translate(filter, 0);
  } catch (const InvalidFilter& invalid) {
    // With noRaise, blank and invalid text both come back empty, and the caller cannot tell them
    // apart. Exceptions other than InvalidFilter pass through either way.
    if (noRaise) return {};
    throw ELdap("Invalid Expression: " + Quoted(invalid.text));
  }
}

std::string RawLdapSearch(std::string_view baseDN, bool typesOnly, std::string_view filter,
                          const std::vector<std::string>& attributes, int scope, int aliases, int sizeLimit,
                          int timeLimit) {
  std::string encodedFilter = RawLdapTranslateFilter(filter.empty() ? "(objectClass=*)" : filter);
  // Blank but not empty text, such as a single space, misses the default above and translates to
  // nothing; the null value then takes the filter's place in the request.
  if (encodedFilter.empty()) encodedFilter = ASN1_NULL_VALUE;
  // The order of the elements is fixed by the LDAP SearchRequest, where they are told apart by
  // position.
  return Asn(LDAP_ASN1_SEARCH_REQUEST, {OctetString(baseDN), Asn(scope, ASN1_ENUM), Asn(aliases, ASN1_ENUM),
                                        Asn(sizeLimit), Asn(timeLimit), ASN1_BOOLEAN_VALUE[typesOnly ? 1 : 0],
                                        encodedFilter, AsnSeq({AsnArr(attributes, ASN1_OCTSTR)})});
}

}  // namespace quarn
