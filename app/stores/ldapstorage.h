#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "directory/documents/ldap_documents.h"

namespace quarn {
class TLdapAttribute;
class TLdapAttributeList;
class TLdapResult;
class TLdapResultList;
}  // namespace quarn

// A cache of directory objects: one document tree keyed by the canonical path
// of each object's DN (domain, then each RDN value from the top down). A node
// holds "children" (the next path components) and, once an object is stored
// there, "values": per attribute its readable values ("value") and when they
// were stored ("timestamp"). Member names match without regard to ASCII case.
// The console keeps the schema partition in one per connection.
class TLdapStorage {
 public:
  using TStrings = std::vector<std::string>;

  TLdapStorage();

  // Stores every attribute of the entry under its DN; attributes stored
  // before and absent now are kept. Null is ignored.
  void AddOrUpdate(const quarn::TLdapResult* result);
  void AddOrUpdate(const quarn::TLdapResultList& results);

  // Value number `index` of GetAll; empty when out of range.
  std::string Get(std::string_view dn, std::string_view attribute, int index);
  // The stored values; empty for an unknown DN or attribute.
  TStrings GetAll(std::string_view dn, std::string_view attribute);

  // Per child of the schema container ("CN=Schema," + configDN), in order,
  // the first value of the attribute or the empty text.
  TStrings ListSchemaAttributeNames(std::string_view configDN, std::string_view attribute);
  // Appends per schema child one object with a member per asked attribute:
  // its value array, or null when the child lacks it.
  void ListSchemaAttributes(std::string_view configDN, quarn::TDocVariantData& document,
                            const TStrings& attributes);
  // The distinguishedName of the first schema child whose attribute's first
  // value equals `value` (case-sensitive); empty when none does.
  std::string GetSchemaObjectName(std::string_view configDN, std::string_view attribute,
                                  std::string_view value);

  void ToDocVariantData(quarn::TDocVariantData& document) const { document = doc_; }

  // The node of a DN, created with its path when missing; null for a DN
  // that is not one.
  quarn::TDocVariantData* InternalRetrieveObject(std::string_view dn);

 private:
  void InternalAddOrUpdate(quarn::TDocVariantData& node, const quarn::TLdapAttributeList& attributes);
  void InternalAddOrUpdate(quarn::TDocVariantData& node, const quarn::TLdapAttribute& attribute);
  void InternalAddOrUpdate(quarn::TDocVariantData& node, std::string_view name, const TStrings& values);
  // The "children" object of the schema container, or null without any.
  quarn::TDocVariantData* SchemaChildren(std::string_view configDN);

  quarn::TDocVariantData doc_;
};
