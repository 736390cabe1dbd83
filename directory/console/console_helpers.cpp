#include "directory/console/console_helpers.h"

#include <algorithm>
#include <regex>

namespace quarn {
namespace {

bool StartsWithDc(std::string_view rdn) {
  return rdn.substr(0, 3) == "DC=";
}

// Pieces of a DN between commas that are not escaped, empty ones skipped. A
// backslash escapes the character after it, so an escaped backslash before a
// comma leaves the comma a separator.
TRawUtf8DynArray SplitAtUnescapedCommas(std::string_view dn) {
  TRawUtf8DynArray pieces;
  std::string piece;
  for (std::size_t i = 0; i < dn.size(); ++i) {
    if (dn[i] == ',') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
      continue;
    }
    piece += dn[i];
    if (dn[i] == '\\' && i + 1 < dn.size()) piece += dn[++i];
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

bool Matches(std::string_view text, const std::regex& pattern) {
  return !text.empty() && std::regex_match(text.begin(), text.end(), pattern);
}

// The text with every byte of a character beyond ASCII made a word
// character: folders and shares are named after people in every language
// (\\srv\home\josé), and the patterns' \w knows ASCII only.
std::string WordsBeyondAscii(std::string_view text) {
  std::string shaped(text);
  for (char& c : shaped)
    if (static_cast<unsigned char>(c) >= 0x80) c = 'x';
  return shaped;
}

}  // namespace

std::string GetParentDN(std::string_view dn) {
  TNameValueDNs pairs;
  if (!ParseDN(dn, pairs, true)) return {};
  return JoinDNPairs(pairs, 1);
}

std::string JoinDNPairs(const TNameValueDNs& pairs, std::size_t from) {
  std::string result;
  for (std::size_t i = from; i < pairs.size(); ++i) {
    if (i > from) result += ',';
    result += pairs[i].first + '=' + pairs[i].second;
  }
  return result;
}

TRawUtf8DynArray GetDNPath(std::string_view dn) {
  TRawUtf8DynArray path = SplitAtUnescapedCommas(dn);
  // Fold each trailing DC= element into the one before it while that one is a DC= too.
  for (std::size_t i = path.size(); i-- > 1;) {
    if (!StartsWithDc(path[i - 1])) {
      path.resize(i + 1);
      break;
    }
    path[i - 1] += ',' + path[i];
  }
  return path;
}

int ObjectClassToImageIndex(std::string_view objectClass) {
  if (objectClass == "organizationalUnit") return 20;
  if (objectClass == "domain" || objectClass == "domainDNS") return 19;
  if (objectClass == "computer") return 17;
  if (objectClass == "inetOrgPerson" || objectClass == "user") return 15;
  if (objectClass == "group") return 16;
  if (objectClass == "builtinDomain" || objectClass == "container" || objectClass == "lostAndFound")
    return 21;
  if (objectClass.find("Container") != std::string_view::npos) return 21;
  return 18;
}

bool IsLocalPath(std::string_view text) {
  // Folder names of word characters, hyphens and blanks, with dots after
  // their first character (john.doe).
  static const std::regex pattern(R"(^[a-zA-Z]:[\\/]((?:[\w\-\s][\w.\-\s]*[\\/])*[\w\-\s][\w.\-\s]*)?$)");
  return Matches(WordsBeyondAscii(text), pattern);
}

bool IsServerPath(std::string_view text) {
  // A host name (labels of word characters and hyphens, separated by dots),
  // then shares and folders; a share may end with $ (a hidden share).
  static const std::regex pattern(R"(^\\\\\w[\w-]*(\.\w[\w-]*)*(\\\w[\w.-]*\$?)+$)");
  return Matches(WordsBeyondAscii(text), pattern);
}

bool ArrayContains(const TRawUtf8DynArray& values, std::string_view value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::string Last(const TRawUtf8DynArray& values) {
  return values.empty() ? std::string() : values.back();
}

std::string Join(std::string_view separator, const TRawUtf8DynArray& values) {
  std::string result;
  for (const std::string& value : values) {
    if (!result.empty()) result += separator;
    result += value;
  }
  return result;
}

}  // namespace quarn
