#pragma once

#include <string_view>

#include "directory/documents/ldap_documents.h"

// Members of object documents looked up without regard to ASCII case, as the
// console's caches and saved tree states name them.

// The member, or null (also when the document is no object).
quarn::TDocVariantData* FindMember(quarn::TDocVariantData& object, std::string_view name);
const quarn::TDocVariantData* FindMember(const quarn::TDocVariantData& object, std::string_view name);
// The member, appended as an empty object when missing; a document that is
// not an object becomes an empty object first.
quarn::TDocVariantData& MemberOrAdd(quarn::TDocVariantData& object, std::string_view name);
