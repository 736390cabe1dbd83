/*
 * Sorts each committed attribute into the pending list that fits how it differs from the loaded
 * object. The comparison is with the loaded attribute, not with an earlier pending state, so
 * committing the loaded values again leaves nothing pending.
 */
#include "app/properties/ldiff.h"

namespace quarn {

namespace {

void CopyInto(TLdapAttributeList& list, const TLdapAttribute& attribute) {
  list.Add(attribute.AttributeName()) = attribute;
}

// The key is a name or an attribute type, so both Get overloads share one search order; a null
// loaded list is skipped.
template <typename Key>
TLdapAttribute* FindPending(const TLDiff& diff, const TLdapAttributeList* loaded, Key key) {
  for (const TLdapAttributeList* list : {&diff.Added, &diff.Replaced, &diff.Deleted, loaded})
    if (list)
      if (TLdapAttribute* found = list->Find(key)) return found;
  return nullptr;
}

}  // namespace

bool AttrEquals(const TLdapAttribute& a, const TLdapAttribute& b) {
  return a.AttributeName() == b.AttributeName() && a.Values() == b.Values();
}

void TLDiff::File(const TLdapAttribute* found, const TLdapAttribute& attribute) {
  if (!found) {
    // Neither loaded nor given values: there is nothing to send.
    if (attribute.Count() > 0) CopyInto(Added, attribute);
  } else if (!AttrEquals(*found, attribute)) {
    // With "a" and "b" loaded, committing "a" files "a" as replaced; committing no values files
    // "a" and "b" as deleted.
    if (attribute.Count() > 0)
      CopyInto(Replaced, attribute);
    else
      CopyInto(Deleted, *found);
  }
}

void TLDiff::Commit(const TLdapAttributeList* loaded, std::string_view name,
                    const TLdapAttribute* attribute) {
  // Revert runs before the attribute is read, so it must not point to an entry in these lists,
  // such as one Get returned.
  Revert(name);
  if (attribute) File(loaded ? loaded->Find(name) : nullptr, *attribute);
}

void TLDiff::Commit(const TLdapAttributeList* loaded, TLdapAttributeType type,
                    const TLdapAttribute* attribute) {
  Revert(type);
  if (attribute) File(loaded ? loaded->Find(type) : nullptr, *attribute);
}

TLdapAttribute* TLDiff::Get(const TLdapAttributeList* loaded, std::string_view name) const {
  return FindPending(*this, loaded, name);
}

TLdapAttribute* TLDiff::Get(const TLdapAttributeList* loaded, TLdapAttributeType type) const {
  return FindPending(*this, loaded, type);
}

void TLDiff::Clear() {
  Added.Clear();
  Replaced.Clear();
  Deleted.Clear();
}

void TLDiff::Revert(std::string_view name) {
  Added.Delete(name);
  Replaced.Delete(name);
  Deleted.Delete(name);
}

void TLDiff::Revert(TLdapAttributeType type) {
  Added.Delete(type);
  Replaced.Delete(type);
  Deleted.Delete(type);
}

}  // namespace quarn
