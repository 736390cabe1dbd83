#pragma once

// Gives a test's user rights on an object: entries in SDDL added to the
// object's DACL by an administrator's client, in canonical order.

#include <gtest/gtest.h>

#include <string>

#include "directory/ldap/ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "directory/security/guid.h"
#include "directory/security/sddl.h"
#include "directory/security/sid.h"

namespace quarn::test {

// The SID of an object in text form (empty when it cannot be read).
inline std::string SidOf(TLdapClient& admin, const std::string& dn) {
  const TLdapAttribute* sid = admin.SearchObject(dn, "", "objectSid");
  return sid && sid->Count() > 0 ? RawSidToText(sid->Values().front()) : std::string();
}

// Adds the entries ("(D;;RC;;;%S)...", "%S" standing for the trustee's SID)
// to the object's DACL and writes it; a test failure when that fails.
inline void AddDaclEntries(TLdapClient& admin, const std::string& dn, std::string entries,
                           const std::string& trusteeDN) {
  const std::string sid = SidOf(admin, trusteeDN);
  for (std::size_t at; (at = entries.find("%S")) != std::string::npos;) entries.replace(at, 2, sid);
  TSecurityDescriptor sd;
  ASSERT_EQ(ReadSecurityDescriptor(admin, dn, sd), TSdRead::sdrOk) << dn;
  TSecurityDescriptor added;
  ASSERT_EQ(added.FromText("D:" + entries), TAceTextParse::tpSuccess) << entries;
  sd.dacl.insert(sd.dacl.begin(), added.dacl.begin(), added.dacl.end());
  OrderAcl(admin, dn, "", sd.dacl);
  ASSERT_TRUE(WriteSecurityDescriptor(admin, dn, sd)) << admin.ResultString();
}

// Whether the DACL holds explicit object entries of that type giving or
// denying Self and Everyone the change-password right.
inline bool ChangePasswordEntries(const TSecurityDescriptor& sd, TSecAceType type) {
  const TGuid& right = KnownAttributeUuid(TAdsKnownAttribute::kaUserChangePassword);
  for (TWellKnownSid who : {TWellKnownSid::wksSelf, TWellKnownSid::wksWorld})
    if (SecDescFindAce(sd, type, KnownRawSid(who), 0x100, &right, 0, nullptr) < 0) return false;
  return true;
}

}  // namespace quarn::test
