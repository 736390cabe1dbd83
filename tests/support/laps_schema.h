#pragma once

// The LAPS attributes, which the test controller's default schema lacks,
// added as the password solution adds them: the passwords confidential, the
// expiration times not. The controller allows schema updates; the first test
// that needs them adds them, once per controller. A schema update can crash a
// controller worker serving another client's search at that moment (seen
// with Samba 4.17): a test program that calls this runs alone.

#include <string>
#include <utility>

#include "directory/ldap/ldap_client.h"

namespace quarn::test {

struct LapsSchemaAttribute {
  const char* name;
  const char* oid;
  const char* syntax;
  const char* omSyntax;
  const char* searchFlags;  // 904: confidential
};

inline constexpr LapsSchemaAttribute kLapsAttributes[] = {
    {"ms-Mcs-AdmPwd", "1.2.840.113556.1.8000.2554.50051.45980.28112.18903.35903.6685103.1224907.2.1",
     "2.5.5.5", "19", "904"},
    {"ms-Mcs-AdmPwdExpirationTime",
     "1.2.840.113556.1.8000.2554.50051.45980.28112.18903.35903.6685103.1224907.2.2", "2.5.5.16", "65", "0"},
    {"msLAPS-PasswordExpirationTime", "1.2.840.113556.1.6.44.1.1", "2.5.5.16", "65", "0"},
    {"msLAPS-Password", "1.2.840.113556.1.6.44.1.2", "2.5.5.12", "64", "904"},
};

// Empty when the schema holds the attributes and computers may take them;
// else what the controller refused.
inline std::string ExtendSchemaWithLaps(TLdapClient& admin) {
  const std::string schema = "CN=Schema," + admin.ConfigDN();
  const auto updateNow = [&admin] {
    TLdapAttribute now("schemaUpdateNow");
    now.Add("1");
    return admin.Modify("", lmoReplace, now);
  };
  bool added = false;
  for (const LapsSchemaAttribute& a : kLapsAttributes) {
    const std::string dn = std::string("CN=") + a.name + "," + schema;
    if (admin.SearchObject(dn, "", std::vector<std::string>{"cn"})) continue;
    TLdapAttributeList entry;
    for (const auto& [name, value] : {std::pair{"objectClass", "attributeSchema"},
                                      {"lDAPDisplayName", a.name},
                                      {"attributeID", a.oid},
                                      {"attributeSyntax", a.syntax},
                                      {"oMSyntax", a.omSyntax},
                                      {"isSingleValued", "TRUE"},
                                      {"searchFlags", a.searchFlags}})
      entry.Add(name, value);
    if (!admin.Add(dn, entry) && admin.ResultCode() != 68)
      return std::string(a.name) + ": " + admin.ResultString();
    added = true;
  }
  if (!added) return {};
  if (!updateNow()) return "schemaUpdateNow: " + admin.ResultString();
  for (const LapsSchemaAttribute& a : kLapsAttributes) {
    TLdapAttribute mayContain("mayContain");
    mayContain.Add(a.name);
    if (!admin.Modify("CN=Computer," + schema, lmoAdd, mayContain) && admin.ResultCode() != 20)
      return "CN=Computer: " + admin.ResultString();
  }
  return updateNow() ? std::string() : "schemaUpdateNow: " + admin.ResultString();
}

}  // namespace quarn::test
