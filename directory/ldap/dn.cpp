/*
 * Takes distinguished names apart, escapes and unescapes their values, and turns them into
 * canonical paths. SplitRdns cuts the text into views of the caller's buffer, and SplitOrRaise
 * adds the choice between returning false and throwing ELdap. Callers that need types go through
 * ReadTypedRdns, which accepts DC, OU and CN and unescapes the values, while the pair form of
 * ParseDN copies the raw parts. DNIsWithin compares the text directly without splitting it.
 */
#include "directory/ldap/dn.h"

#include <fmt/format.h>

#include "directory/base/utf8_text.h"
#include "directory/ldap/eldap.h"
#include "directory/values/ldap_attribute_type.h"

namespace quarn {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The cast keeps bytes of 0x80 and up, which a signed char holds as negative numbers, from
// counting as blanks; UTF-8 text would lose characters otherwise.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

void AppendHexEscape(unsigned char c, std::string& out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back('\\');
  out.push_back(kDigits[c >> 4]);
  out.push_back(kDigits[c & 15]);
}

struct RawRdn {
  std::string_view name;
  std::string_view value;  // as written, escapes kept
};

// Reads "name=value" pairs separated by unescaped commas. Blanks and control
// characters around names and values are dropped, except an escaped one.
bool SplitRdns(std::string_view dn, std::vector<RawRdn>& rdns) {
  std::size_t pos = 0;
  while (true) {
    while (pos < dn.size() && IsBlank(dn[pos])) ++pos;
    const std::size_t equal = dn.find('=', pos);
    if (equal == std::string_view::npos) return false;
    std::size_t nameEnd = equal;
    while (nameEnd > pos && IsBlank(dn[nameEnd - 1])) --nameEnd;
    if (nameEnd == pos) return false;
    std::size_t start = equal + 1;
    while (start < dn.size() && IsBlank(dn[start])) ++start;
    std::size_t end = start;  // just past the last character kept
    std::size_t i = start;
    for (; i < dn.size() && dn[i] != ','; ++i) {
      if (dn[i] == '\\') {
        if (++i == dn.size()) return false;  // a lone trailing backslash
        end = i + 1;
      } else if (!IsBlank(dn[i])) {
        end = i + 1;
      }
    }
    if (end == start) return false;
    rdns.push_back({dn.substr(pos, nameEnd - pos), dn.substr(start, end - start)});
    if (i == dn.size()) return true;
    pos = i + 1;
  }
}

// An empty DN sets ok to false without throwing, even when noRaise is false. On failure the list
// may hold the RDNs read so far, so callers test ok first.
std::vector<RawRdn> SplitOrRaise(std::string_view dn, bool noRaise, bool& ok) {
  std::vector<RawRdn> rdns;
  ok = !dn.empty() && SplitRdns(dn, rdns);
  if (!ok && !dn.empty() && !noRaise) throw ELdap(fmt::format("ParseDN({}): invalid Distinguished Name", dn));
  return rdns;
}

// Keeps dots and slashes inside a value apart from the separators DNToCN writes: a.b/c becomes
// a\.b\/c.
std::string EscapeForCN(const std::string& value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (char c : value) {
    if (c == '.' || c == '/' || c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

enum class RdnKind { DC, OU, CN, Other };

RdnKind KindOf(std::string_view name) {
  if (SameAttributeName(name, "DC")) return RdnKind::DC;
  if (SameAttributeName(name, "OU")) return RdnKind::OU;
  if (SameAttributeName(name, "CN")) return RdnKind::CN;
  return RdnKind::Other;
}

// The DC/OU/CN RDNs of a DN, unescaped, in DN order; false (or ELdap) for
// another attribute name.
bool ReadTypedRdns(std::string_view dn, std::vector<std::pair<RdnKind, std::string>>& typed, bool escapeForCN,
                   bool noRaise) {
  bool ok = false;
  const std::vector<RawRdn> rdns = SplitOrRaise(dn, noRaise, ok);
  if (!ok) return false;
  for (const RawRdn& rdn : rdns) {
    const RdnKind kind = KindOf(rdn.name);
    if (kind == RdnKind::Other) {
      if (noRaise) return false;
      throw ELdap(fmt::format("ParseDN({}): unexpected {}= field", dn, rdn.name));
    }
    // Unescaping comes first so that a hex escape is seen as its character: a\2Fb becomes a/b,
    // then a\/b with escapeForCN. The other order would escape the backslash instead.
    std::string value = LdapUnescape(rdn.value);
    typed.emplace_back(kind, escapeForCN ? EscapeForCN(value) : std::move(value));
  }
  return true;
}

bool IsDnSpecial(char c) {
  switch (c) {
    case ',':
    case '+':
    case '"':
    case '\\':
    case '<':
    case '>':
    case ';':
    case '=':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string LdapUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    // Hex pairs are tried before single characters, so \ab gives the byte 0xAB rather than the
    // letters. A backslash at the very end matches no branch and is dropped.
    if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
      while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
    } else if (i + 1 < text.size()) {
      out.push_back(text[++i]);
    }
  }
  return out;
}

std::string LdapEscapeDnValue(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 8);
  char32_t cp;
  for (std::size_t pos = 0; pos < value.size();) {
    const char c = value[pos];
    const auto byte = static_cast<unsigned char>(c);
    const bool edgeBlank = c == ' ' && (pos == 0 || pos + 1 == value.size());
    if (IsDnSpecial(c) || edgeBlank || (c == '#' && pos == 0)) {
      out.push_back('\\');
      out.push_back(c);
      ++pos;
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(byte, out);
      ++pos;
    } else {
      const std::size_t start = pos;
      // On success pos has moved past the whole character and its bytes are copied unchanged.
      // Otherwise one byte is escaped, such as FF as \FF.
      if (DecodeUtf8(value, pos, cp)) {
        out.append(value.substr(start, pos - start));
      } else {
        AppendHexEscape(byte, out);
        ++pos;
      }
    }
  }
  return out;
}

bool ParseDN(std::string_view dn, std::vector<std::string>& dc, std::vector<std::string>& ou,
             std::vector<std::string>& cn, bool escapeForCN, bool noRaise) {
  // Values are gathered here first, so a DN that fails part-way leaves dc, ou and cn as they were.
  // On success they are appended to what the lists hold.
  std::vector<std::pair<RdnKind, std::string>> typed;
  if (!ReadTypedRdns(dn, typed, escapeForCN, noRaise)) return false;
  for (auto& [kind, value] : typed) {
    auto& list = kind == RdnKind::DC ? dc : kind == RdnKind::OU ? ou : cn;
    list.push_back(std::move(value));
  }
  return true;
}

bool ParseDN(std::string_view dn, TNameValueDNs& pairs, bool noRaise) {
  bool ok = false;
  const std::vector<RawRdn> rdns = SplitOrRaise(dn, noRaise, ok);
  if (!ok) return false;
  for (const RawRdn& rdn : rdns) pairs.emplace_back(rdn.name, rdn.value);
  return true;
}

bool DNIsWithin(std::string_view dn, std::string_view ancestor) {
  if (ancestor.empty() || dn.size() < ancestor.size()) return false;
  if (!SameTextIgnoringCase(dn.substr(dn.size() - ancestor.size()), ancestor)) return false;
  if (dn.size() == ancestor.size()) return true;
  // The comma before the ancestor must separate RDNs: one escaped by an odd
  // run of backslashes belongs to the value of the RDN before it.
  std::size_t comma = dn.size() - ancestor.size() - 1;
  if (dn[comma] != ',') return false;
  std::size_t backslashes = 0;
  while (comma > 0 && dn[--comma] == '\\') ++backslashes;
  // An even run is made of escaped backslashes, so the comma separates: CN=a\\,DC=x lies under
  // DC=x, CN=a\,DC=x does not.
  return backslashes % 2 == 0;
}

std::string FirstRdnValue(std::string_view dn) {
  TNameValueDNs pairs;
  if (!ParseDN(dn, pairs, true) || pairs.empty()) return {};
  return LdapUnescape(pairs.front().second);
}

std::string DNToCN(std::string_view dn, bool noRaise) {
  std::vector<std::pair<RdnKind, std::string>> typed;
  if (dn.empty() || !ReadTypedRdns(dn, typed, /*escapeForCN=*/true, noRaise)) return {};
  std::string domain;
  std::string path;
  // Walking from the last RDN gives the path top down, and inserting each DC in front restores DN
  // order: CN=Bob,OU=Sales,DC=corp,DC=example gives corp.example/Sales/Bob.
  for (auto rdn = typed.rbegin(); rdn != typed.rend(); ++rdn) {
    if (rdn->first == RdnKind::DC) {
      domain.insert(0, domain.empty() ? rdn->second : rdn->second + ".");
    } else {
      path += '/';
      path += rdn->second;
    }
  }
  return domain + path;
}

}  // namespace quarn
