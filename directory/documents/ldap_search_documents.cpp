/*
 * Runs a paged search and turns each entry into a row as it arrives, without first collecting the
 * entries in a list. The overload taking attribute types converts them to names and calls the
 * other.
 */
#include "directory/console/console_log.h"
#include "directory/console/ldap_error_message.h"
#include "directory/documents/ldap_documents.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_paged_search.h"

namespace quarn {
namespace {
constexpr int kPageSize = 1000;
}  // namespace

bool LdapSearchToDocVariantList(TDocVariantData& document, TLdapClient& client, std::string_view filter,
                                const std::vector<std::string>& attributes, std::string_view baseDN,
                                int pageLimit, bool readable, bool arrays) {
  // Comes first so that an object document throws before any search is sent. The callback below
  // appends through this reference, so rows go straight into the caller's document.
  TDocVariantData& rows = DocVariantList(document);
  const std::string base = client.DefaultDN(baseDN);
  const TPagedSearch search{base, filter, attributes, kPageSize, pageLimit, TPagedCut::WholePages};
  const bool ok = ReadPagedSearch(client, search, [&rows, readable, arrays](const TLdapResult& entry) {
    LdapResultToDocVariantList(entry, rows, readable, arrays);
  });
  // Only reports the failure; rows already appended are not taken back.
  if (!ok) LdapErrorMessage(client, ConsoleLog());
  return ok;
}

bool LdapSearchToDocVariantList(TDocVariantData& document, TLdapClient& client, std::string_view filter,
                                TLdapAttributeTypes attributes, std::string_view baseDN, int pageLimit,
                                bool readable, bool arrays) {
  return LdapSearchToDocVariantList(document, client, filter, ToText(attributes), baseDN, pageLimit, readable,
                                    arrays);
}

}  // namespace quarn
