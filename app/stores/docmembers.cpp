/*
 * Finds members by a linear scan with SameAttributeName, so names differing only in case share one
 * member.
 */
#include "app/stores/docmembers.h"

#include <string>

#include "directory/values/ldap_attribute_type.h"

using quarn::TDocVariantData;

const TDocVariantData* FindMember(const TDocVariantData& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  for (const auto& member : object.items())
    if (quarn::SameAttributeName(member.key(), name)) return &member.value();
  return nullptr;
}

TDocVariantData* FindMember(TDocVariantData& object, std::string_view name) {
  return const_cast<TDocVariantData*>(FindMember(static_cast<const TDocVariantData&>(object), name));
}

TDocVariantData& MemberOrAdd(TDocVariantData& object, std::string_view name) {
  // Any other content, null included, is replaced here and lost.
  if (!object.is_object()) object = TDocVariantData::object();
  if (TDocVariantData* found = FindMember(object, name)) return *found;
  // The new member keeps the spelling of the caller that first added it.
  return object[std::string(name)] = TDocVariantData::object();
}
