#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "directory/ldap/dn.h"

namespace quarn {

using TRawUtf8DynArray = std::vector<std::string>;

// The DN without its first RDN (escapes kept); empty for a single RDN and
// for a text that is not a DN.
std::string GetParentDN(std::string_view dn);
// The pairs from position `from` on, joined as name=value with ",".
std::string JoinDNPairs(const TNameValueDNs& pairs, std::size_t from = 0);

// A DN split at its unescaped commas (empty pieces skipped, escapes and
// blanks kept), with the trailing "DC=" components merged into one last
// element: CN=a,OU=b,DC=c,DC=d gives CN=a / OU=b / DC=c,DC=d.
TRawUtf8DynArray GetDNPath(std::string_view dn);

// Index of an object class's icon in the console's shared image list.
int ObjectClassToImageIndex(std::string_view objectClass);

// A drive path such as C:\Users\john (no separator at the end; C:\ passes).
bool IsLocalPath(std::string_view text);
// A share path such as \\file-srv.corp.example\share$\sub: a host name
// (word characters and hyphens, dotted), then names of word characters,
// hyphens and dots, a share possibly hidden with a final $. No blanks.
bool IsServerPath(std::string_view text);

// Exact (case-sensitive) membership.
bool ArrayContains(const TRawUtf8DynArray& values, std::string_view value);
// The last element, or the empty text.
std::string Last(const TRawUtf8DynArray& values);
// Joins the values with the separator; leading empty values leave no separator.
std::string Join(std::string_view separator, const TRawUtf8DynArray& values);

}  // namespace quarn
