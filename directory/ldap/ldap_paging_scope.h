#pragma once

#include "directory/ldap/ldap_client.h"

namespace quarn {

// A SearchBegin/SearchEnd block that ends with the scope, so the client's
// paging state is reset also when a search fails or raises.
class TSearchPagingScope {
 public:
  TSearchPagingScope(TLdapClient& client, int pageSize) : client_(client) { client_.SearchBegin(pageSize); }
  ~TSearchPagingScope() { client_.SearchEnd(); }
  TSearchPagingScope(const TSearchPagingScope&) = delete;
  TSearchPagingScope& operator=(const TSearchPagingScope&) = delete;

 private:
  TLdapClient& client_;
};

}  // namespace quarn
