#pragma once

// The pending changes of a property window: what the user changed since the
// object was read, kept apart from the loaded attributes until Apply sends
// them with the LDAP add, delete and replace operations.

#include <string_view>

#include "directory/ldap/ldap_attribute.h"

namespace quarn {

// Same name (case-sensitive), same number of values and equal values
// position by position: the same values in another order differ.
bool AttrEquals(const TLdapAttribute& a, const TLdapAttribute& b);

// Three lists of attributes, each name in at most one of them. Entries keep
// the order in which they were committed; one committed again moves to the
// end of its list.
struct TLDiff {
  // Absent from the loaded object and given values: sent with add.
  TLdapAttributeList Added;
  // Loaded, and changed to another non-empty list: sent with replace.
  TLdapAttributeList Replaced;
  // Loaded, and left without values: holds the LOADED values, sent with
  // delete so that exactly those go.
  TLdapAttributeList Deleted;

  // Records the new state of one attribute against the loaded ones; a null
  // `attribute` only reverts. The lists keep copies.
  void Commit(const TLdapAttributeList* loaded, std::string_view name, const TLdapAttribute* attribute);
  void Commit(const TLdapAttributeList* loaded, TLdapAttributeType type, const TLdapAttribute* attribute);

  // The current state of one attribute: pending in Added, Replaced or
  // Deleted (in that order), else loaded; null when absent everywhere. An
  // attribute pending deletion reads with its loaded values.
  TLdapAttribute* Get(const TLdapAttributeList* loaded, std::string_view name) const;
  TLdapAttribute* Get(const TLdapAttributeList* loaded, TLdapAttributeType type) const;

  bool IsEmpty() const { return Added.Count() == 0 && Replaced.Count() == 0 && Deleted.Count() == 0; }
  void Clear();
  // Back to the loaded state: the attribute leaves all three lists.
  void Revert(std::string_view name);
  void Revert(TLdapAttributeType type);

 private:
  void File(const TLdapAttribute* found, const TLdapAttribute& attribute);
};

}  // namespace quarn
