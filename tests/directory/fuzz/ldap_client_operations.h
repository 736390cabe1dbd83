#pragma once

// What the client asks in the LDAP client's fuzz target, and in the capture
// of its seeds from the test controller: each operation binds first, then
// makes its requests, so that a seed recorded from the controller replays
// the same exchange message for message.

#include <string>
#include <vector>

#include "directory/documents/ldap_documents.h"
#include "directory/documents/quarn_ldap_client.h"

namespace quarn::fuzz {

enum TClientOperation {
  coPagedSearch,
  coDocuments,
  coInformation,
  coModifications,
  coSimpleBind,
  coDigestBind,
  coOperationCount
};

inline const char* ClientOperationName(int operation) {
  static const char* const names[] = {"paged_search",  "documents",   "information",
                                      "modifications", "simple_bind", "digest_bind"};
  return names[operation];
}

inline const std::string kFuzzBase = "DC=quarn,DC=test";

// Two entries a page, four pages at most, ranged attributes collected.
inline void PagedSearch(TQuarnLdapClient& client) {
  client.SearchSDFlags = 7;
  client.SearchBegin(2);
  client.SearchRangeBegin();
  for (int page = 0; page < 4; ++page)
    if (!client.Search(kFuzzBase, false, "(objectClass=*)",
                       {"member", "objectSid", "nTSecurityDescriptor"}) ||
        client.SearchCookie.empty())
      break;
  client.SearchRangeEnd();
  client.SearchEnd();
  TDocVariantData rows;
  LdapResultListToDocVariantList(client.SearchResult, rows, true, true);
}

// The console's searches into documents, with readable values.
inline void Documents(TQuarnLdapClient& client) {
  client.SearchScope = lssSingleLevel;
  const std::string users = "CN=Users," + kFuzzBase;
  TDocVariantData rows = TDocVariantData::array();
  LdapSearchToDocVariantList(rows, client, "", std::vector<std::string>{}, users, 1, true, false);
  TDocVariantData keyed;
  client.SearchBegin(5);
  client.SearchPagingBegin(3);
  client.SearchAllDocPaged(keyed, users, false, "",
                           {"objectClass", "objectSid", "objectGUID", "whenChanged", "userAccountControl",
                            "pwdLastSet", "memberOf"});
  client.SearchPagingEnd();
  client.SearchEnd();
}

inline void Information(TQuarnLdapClient& client) {
  client.RootDse();
  client.DomainSid();
  client.WellKnownObject(lkoUsers);
  client.NetbiosDN();
}

// Changes of entries that do not exist: the answers are refusals.
inline void Modifications(TQuarnLdapClient& client) {
  client.Modify("CN=fuzz-none," + kFuzzBase, lmoReplace, atDescription, "x");
  client.ModifyDN("CN=fuzz-none," + kFuzzBase, "CN=fuzz-other", "OU=fuzz-none," + kFuzzBase);
  client.Delete("OU=fuzz-none," + kFuzzBase, true);
}

// Runs one operation; true when its bind succeeded.
inline bool RunClientOperation(TQuarnLdapClient& client, int operation) {
  if (operation == coDigestBind) return client.BindSaslDigest(daMD5_Sess);
  if (!client.Bind()) return false;
  switch (operation) {
    case coPagedSearch:
      PagedSearch(client);
      break;
    case coDocuments:
      Documents(client);
      break;
    case coInformation:
      Information(client);
      break;
    case coModifications:
      Modifications(client);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace quarn::fuzz
