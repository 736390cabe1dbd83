/*
 * Keeps directory entries in one document tree and answers lookups from it. Storing and reading
 * both turn a DN into a path and walk it with InternalRetrieveObject, which adds missing nodes, so
 * even a read of an unknown DN leaves empty nodes behind. The schema methods start from the schema
 * container's "children" and look only at that one level.
 */
#include "app/stores/ldapstorage.h"

#include <QDateTime>

#include "app/stores/docmembers.h"
#include "components/kivstrings.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_entry.h"

using quarn::TDocVariantData;

namespace {

constexpr std::string_view kChildren = "children";
constexpr std::string_view kValues = "values";
constexpr std::string_view kValue = "value";

// The "value" array of an attribute of a node, or null.
const TDocVariantData* ValueArray(const TDocVariantData& node, std::string_view attribute) {
  // Each step gives null when its member is missing, so a node with nothing stored is no special
  // case.
  const TDocVariantData* values = FindMember(node, kValues);
  const TDocVariantData* entry = values ? FindMember(*values, attribute) : nullptr;
  const TDocVariantData* array = entry ? FindMember(*entry, kValue) : nullptr;
  return array && array->is_array() ? array : nullptr;
}

// Null, an empty array and a first value that is not text all give the empty text.
std::string FirstText(const TDocVariantData* array) {
  if (!array || array->empty() || !array->front().is_string()) return {};
  return array->front().get<std::string>();
}

std::string SchemaDN(std::string_view configDN) {
  return "CN=Schema," + std::string(configDN);
}

}  // namespace

TLdapStorage::TLdapStorage() : doc_(TDocVariantData::object()) {}

TDocVariantData* TLdapStorage::InternalRetrieveObject(std::string_view dn) {
  std::string canonical;
  // A malformed DN makes the conversion throw; callers get null instead and treat it as nothing
  // found.
  try {
    canonical = quarn::DNToCN(dn);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (canonical.empty()) return nullptr;
  const std::vector<std::string> components = StrSplit(canonical, "/", false, 0);
  if (components.empty()) return nullptr;
  TDocVariantData* node = &doc_;
  // For the path example.com/Configuration/Schema the loop enters "example.com" and
  // "Configuration", each time going on into "children". The last component is added without
  // "children", which appears once something below it is stored.
  for (std::size_t i = 0; i + 1 < components.size(); ++i)
    node = &MemberOrAdd(MemberOrAdd(*node, components[i]), kChildren);
  return &MemberOrAdd(*node, components.back());
}

void TLdapStorage::AddOrUpdate(const quarn::TLdapResult* result) {
  if (!result) return;
  // An entry whose name is not a usable DN is skipped, and the rest of a list is still stored.
  if (TDocVariantData* node = InternalRetrieveObject(result->ObjectName))
    InternalAddOrUpdate(*node, result->Attributes);
}

void TLdapStorage::AddOrUpdate(const quarn::TLdapResultList& results) {
  for (int i = 0; i < results.Count(); ++i) AddOrUpdate(&results.Items(i));
}

void TLdapStorage::InternalAddOrUpdate(TDocVariantData& node, const quarn::TLdapAttributeList& attributes) {
  for (int i = 0; i < attributes.Count(); ++i) InternalAddOrUpdate(node, attributes.Items(i));
}

void TLdapStorage::InternalAddOrUpdate(TDocVariantData& node, const quarn::TLdapAttribute& attribute) {
  InternalAddOrUpdate(node, attribute.AttributeName(), attribute.GetAllReadable());
}

void TLdapStorage::InternalAddOrUpdate(TDocVariantData& node, std::string_view name, const TStrings& values) {
  TDocVariantData& entry = MemberOrAdd(MemberOrAdd(node, kValues), name);
  // The new array replaces the old values as a whole; nothing is merged.
  MemberOrAdd(entry, kValue) = TDocVariantData(values);
  MemberOrAdd(entry, "timestamp") = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
}

TLdapStorage::TStrings TLdapStorage::GetAll(std::string_view dn, std::string_view attribute) {
  const TDocVariantData* node = InternalRetrieveObject(dn);
  const TDocVariantData* array = node ? ValueArray(*node, attribute) : nullptr;
  TStrings result;
  if (!array) return result;
  // A value that is not text is given as its JSON form.
  for (const TDocVariantData& value : *array)
    result.push_back(value.is_string() ? value.get<std::string>() : value.dump());
  return result;
}

// Copies all the values to return one, so a loop over them is cheaper with GetAll.
std::string TLdapStorage::Get(std::string_view dn, std::string_view attribute, int index) {
  const TStrings values = GetAll(dn, attribute);
  if (index < 0 || index >= static_cast<int>(values.size())) return {};
  return values[index];
}

TDocVariantData* TLdapStorage::SchemaChildren(std::string_view configDN) {
  TDocVariantData* schema = InternalRetrieveObject(SchemaDN(configDN));
  // A container just created by the lookup has no "children" yet, so an empty cache gives null
  // here.
  TDocVariantData* children = schema ? FindMember(*schema, kChildren) : nullptr;
  return children && children->is_object() ? children : nullptr;
}

TLdapStorage::TStrings TLdapStorage::ListSchemaAttributeNames(std::string_view configDN,
                                                              std::string_view attribute) {
  TStrings names;
  TDocVariantData* children = SchemaChildren(configDN);
  if (!children) return names;
  // One name is added per child, even an empty one, so positions in the result match the order of
  // the children.
  for (auto& child : children->items()) {
    // Asking adds what is asked for: a child without the attribute gets an
    // empty value array for it.
    TDocVariantData& entry = MemberOrAdd(MemberOrAdd(child.value(), kValues), attribute);
    TDocVariantData& array = MemberOrAdd(entry, kValue);
    // MemberOrAdd creates a missing member as an object; it must become an array before FirstText
    // reads it.
    if (!array.is_array()) array = TDocVariantData::array();
    names.push_back(FirstText(&array));
  }
  return names;
}

void TLdapStorage::ListSchemaAttributes(std::string_view configDN, TDocVariantData& document,
                                        const TStrings& attributes) {
  TDocVariantData* children = SchemaChildren(configDN);
  if (!children) return;
  // An array passed in keeps its rows and gets the new ones after them; anything else is replaced.
  if (!document.is_array()) document = TDocVariantData::array();
  for (const auto& child : children->items()) {
    TDocVariantData row = TDocVariantData::object();
    for (const std::string& attribute : attributes) {
      const TDocVariantData* array = ValueArray(child.value(), attribute);
      // The null keeps the same members in every row.
      row[attribute] = array ? *array : TDocVariantData();
    }
    document.push_back(std::move(row));
  }
}

std::string TLdapStorage::GetSchemaObjectName(std::string_view configDN, std::string_view attribute,
                                              std::string_view value) {
  TDocVariantData* children = SchemaChildren(configDN);
  if (!children) return {};
  for (const auto& child : children->items()) {
    const TDocVariantData* array = ValueArray(child.value(), attribute);
    // Without the test for an empty array, an empty `value` would match a child that has no
    // values, such as one filled in by ListSchemaAttributeNames.
    if (array && !array->empty() && FirstText(array) == value)
      return FirstText(ValueArray(child.value(), "distinguishedName"));
  }
  return {};
}
