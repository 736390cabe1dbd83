#include "directory/console/console_log.h"
#include "directory/console/ldap_error_message.h"
#include "directory/documents/ldap_documents.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_paging_scope.h"

namespace quarn {
namespace {
constexpr int kPageSize = 1000;
}  // namespace

bool LdapSearchToDocVariantList(TDocVariantData& document, TLdapClient& client, std::string_view filter,
                                const std::vector<std::string>& attributes, std::string_view baseDN,
                                int pageLimit, bool readable, bool arrays) {
  const std::string base = client.DefaultDN(baseDN);
  TSearchPagingScope paging(client, kPageSize);
  int pagesLeft = pageLimit;
  for (;;) {
    if (!client.Search(base, false, filter, attributes)) {
      LdapErrorMessage(client, ConsoleLog());
      return false;
    }
    LdapResultListToDocVariantList(client.SearchResult, document, readable, arrays);
    --pagesLeft;
    if (client.SearchCookie.empty() || pagesLeft == 0) return true;
  }
}

bool LdapSearchToDocVariantList(TDocVariantData& document, TLdapClient& client, std::string_view filter,
                                TLdapAttributeTypes attributes, std::string_view baseDN, int pageLimit,
                                bool readable, bool arrays) {
  return LdapSearchToDocVariantList(document, client, filter, ToText(attributes), baseDN, pageLimit, readable,
                                    arrays);
}

}  // namespace quarn
