#pragma once

// An entry of a listing as a packed row of the grid: the row a new entry
// makes when merged into an empty object, packed, the entry left as it is.

#include "components/kiv.ui.grid.packedrow.h"
#include "directory/ldap/ldap_entry.h"

TKivDoc PackListedRow(const quarn::TLdapResult& aEntry, TKivPackedRowWriter& aWriter);
