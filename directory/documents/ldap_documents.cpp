#include "directory/documents/ldap_documents.h"

#include <strings.h>

#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

constexpr std::string_view kDistinguishedName = "distinguishedName";

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::vector<std::string> ValuesOf(const TLdapAttribute& attribute, bool readable) {
  return readable ? attribute.GetAllReadable() : attribute.Values();
}

TDocVariantData TextOrArray(std::string text, bool arrays) {
  return arrays ? TDocVariantData::array({std::move(text)}) : TDocVariantData(std::move(text));
}

}  // namespace

void AddDocMember(TDocVariantData& object, std::string_view name, TDocVariantData value) {
  if (!object.is_object()) object = TDocVariantData::object();
  for (const auto& member : object.items())
    if (SameName(member.key(), name)) throw EDocVariant(FormatUtf8("AddValue: Duplicated [%] name", name));
  object.emplace(std::string(name), std::move(value));
}

void LdapResultToDocVariant(const TLdapResult& result, TDocVariantData& document, bool readable,
                            bool arrays) {
  document = TDocVariantData::object();
  const TRawUtf8DynArray path = GetDNPath(result.ObjectName);
  AddDocMember(document, kDistinguishedName, TextOrArray(result.ObjectName, arrays));
  AddDocMember(document, "dnName", TextOrArray(path.empty() ? std::string() : path.front(), arrays));
  const TLdapAttributeList& attributes = result.Attributes;
  for (int i = 0; i < attributes.Count(); ++i) {
    const TLdapAttribute& attribute = attributes.Items(i);
    // The DN is the first member already. Compared without regard to case,
    // as a server may echo the name as it was asked for.
    if (SameName(attribute.AttributeName(), kDistinguishedName)) continue;
    std::vector<std::string> values = ValuesOf(attribute, readable);
    if (arrays) {
      if (!values.empty())
        AddDocMember(document, attribute.AttributeName(), TDocVariantData(std::move(values)));
    } else {
      AddDocMember(document, attribute.AttributeName(),
                   values.empty() ? std::string() : std::move(values.back()));
    }
  }
}

void LdapResultListToDocVariantList(const TLdapResultList& list, TDocVariantData& document, bool readable,
                                    bool arrays) {
  if (document.is_object()) throw EDocVariant("AddItem: the document is an object, not a list");
  if (!document.is_array()) document = TDocVariantData::array();
  for (int i = 0; i < list.Count(); ++i) {
    TDocVariantData row;
    LdapResultToDocVariant(list.Items(i), row, readable, arrays);
    document.push_back(std::move(row));
  }
}

}  // namespace quarn
