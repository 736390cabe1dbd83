/*
 * Turns directory entries into JSON objects and gathers these as rows of an array.
 * LdapResultToDocVariant builds one object through AddDocMember, which keeps member names unique;
 * the list functions append such objects to an array that DocVariantList has prepared. The
 * readable and arrays flags pass unchanged down to the helpers that pick the values.
 */
#include "directory/documents/ldap_documents.h"

#include <strings.h>

#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

constexpr std::string_view kDistinguishedName = "distinguishedName";

// The sizes are compared first because a string_view need not end in a zero byte; strncasecmp then
// stays inside both texts.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Every value as an array of texts, each moved into its place.
TDocVariantData ArrayOf(std::vector<std::string> values) {
  TDocVariantData array = TDocVariantData::array();
  auto& items = array.get_ref<TDocVariantData::array_t&>();
  items.reserve(values.size());
  for (std::string& value : values) items.emplace_back(std::move(value));
  return array;
}

TDocVariantData AllValues(const TLdapAttribute& attribute, bool readable) {
  return ArrayOf(readable ? attribute.GetAllReadable() : attribute.Values());
}

// The last value alone (the empty text without value).
std::string LastValue(const TLdapAttribute& attribute, bool readable) {
  if (attribute.Count() == 0) return {};
  return readable ? attribute.GetReadable(attribute.Count() - 1) : attribute.Values().back();
}

TDocVariantData TextOrArray(std::string text, bool arrays) {
  return arrays ? ArrayOf({std::move(text)}) : TDocVariantData(std::move(text));
}

}  // namespace

// A null document, or one of another kind, is replaced by an empty object. The scan makes each
// addition linear in the members present, and a duplicate throws before anything is appended.
void AddDocMember(TDocVariantData& object, std::string_view name, TDocVariantData value) {
  if (!object.is_object()) object = TDocVariantData::object();
  for (const auto& member : object.items())
    if (SameName(member.key(), name)) throw EDocVariant(FormatUtf8("AddValue: Duplicated [%] name", name));
  object.get_ref<TDocVariantData::object_t&>().emplace_back(std::string(name), std::move(value));
}

void LdapResultToDocVariant(const TLdapResult& result, TDocVariantData& document, bool readable,
                            bool arrays) {
  const TLdapAttributeList& attributes = result.Attributes;
  document = TDocVariantData::object();
  // Two more than the attributes, for distinguishedName and dnName.
  document.get_ref<TDocVariantData::object_t&>().reserve(static_cast<std::size_t>(attributes.Count()) + 2);
  TRawUtf8DynArray path = GetDNPath(result.ObjectName);
  AddDocMember(document, kDistinguishedName, TextOrArray(result.ObjectName, arrays));
  AddDocMember(document, "dnName",
               TextOrArray(path.empty() ? std::string() : std::move(path.front()), arrays));
  for (int i = 0; i < attributes.Count(); ++i) {
    const TLdapAttribute& attribute = attributes.Items(i);
    // The DN is the first member already. Compared without regard to case,
    // as a server may echo the name as it was asked for.
    if (SameName(attribute.AttributeName(), kDistinguishedName)) continue;
    // An attribute without value differs by mode: as text it still gets a member, the empty text,
    // while with arrays it gets none.
    if (!arrays)
      AddDocMember(document, attribute.AttributeName(), LastValue(attribute, readable));
    else if (attribute.Count() > 0)
      AddDocMember(document, attribute.AttributeName(), AllValues(attribute, readable));
  }
}

TDocVariantData& DocVariantList(TDocVariantData& document) {
  // Tested before anything is assigned, so an object document keeps its members when this throws.
  if (document.is_object()) throw EDocVariant("AddItem: the document is an object, not a list");
  if (!document.is_array()) document = TDocVariantData::array();
  return document;
}

void LdapResultToDocVariantList(const TLdapResult& result, TDocVariantData& list, bool readable,
                                bool arrays) {
  // The row is built apart and appended only when complete, so a duplicate name that throws leaves
  // no half-filled row in the list.
  TDocVariantData row;
  LdapResultToDocVariant(result, row, readable, arrays);
  list.push_back(std::move(row));
}

void LdapResultListToDocVariantList(const TLdapResultList& list, TDocVariantData& document, bool readable,
                                    bool arrays) {
  TDocVariantData& rows = DocVariantList(document);
  // Rows are appended one by one, so those before an entry that throws remain in the document.
  for (int i = 0; i < list.Count(); ++i) LdapResultToDocVariantList(list.Items(i), rows, readable, arrays);
}

}  // namespace quarn
