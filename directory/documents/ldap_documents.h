#pragma once

// Directory entries as documents: the rows of the console's grids and its
// lookup tables.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "directory/values/ldap_attribute_type.h"

namespace quarn {

class TLdapClient;
class TLdapResult;
class TLdapResultList;

using TDocVariantData = nlohmann::ordered_json;

// A document refused a member (a second member of the same name).
class EDocVariant : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Adds a member to an object document; names are unique without regard to
// case, so a second one raises EDocVariant "AddValue: Duplicated [name] name".
void AddDocMember(TDocVariantData& object, std::string_view name, TDocVariantData value);

// One entry as an object: distinguishedName, dnName (the first element of
// GetDNPath), then one member per attribute in server order. With `arrays`
// every member is an array of texts (an attribute without value is left
// out); else each is a text (the last value; the empty text without value).
// Values are raw or readable (SID, GUID, time texts ...).
void LdapResultToDocVariant(const TLdapResult& result, TDocVariantData& document, bool readable, bool arrays);

// The document as an array to append entries to: a document that is not
// yet an array or object becomes an empty array; an object document raises
// EDocVariant and is left as it was.
TDocVariantData& DocVariantList(TDocVariantData& document);
// Appends the entry as one object (LdapResultToDocVariant) to an array.
void LdapResultToDocVariantList(const TLdapResult& result, TDocVariantData& list, bool readable, bool arrays);
// Appends one object per entry to the document made an array
// (DocVariantList).
void LdapResultListToDocVariantList(const TLdapResultList& list, TDocVariantData& document, bool readable,
                                    bool arrays);

// A paged search (1000 entries a page, at most pageLimit pages of 1000
// entries however many shorter pages the server sends them in, 0 = every
// page) with the client's current scope, appending each entry to the
// document made an array (DocVariantList). An empty base is the default
// naming context. A page that fails is reported through LdapErrorMessage
// and gives false; entries of earlier pages stay, and so do those a page
// sent before a time, size or administrative limit ended it. Paging is
// ended in every case.
bool LdapSearchToDocVariantList(TDocVariantData& document, TLdapClient& client, std::string_view filter,
                                const std::vector<std::string>& attributes, std::string_view baseDN,
                                int pageLimit, bool readable, bool arrays);
bool LdapSearchToDocVariantList(TDocVariantData& document, TLdapClient& client, std::string_view filter,
                                TLdapAttributeTypes attributes, std::string_view baseDN, int pageLimit,
                                bool readable, bool arrays);

}  // namespace quarn
