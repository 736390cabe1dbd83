#pragma once

#include <cstdint>

#include "directory/ldap/ldap_client.h"

namespace quarn {

// The entries that `pageCount` pages of `pageSize` stand for, however many
// shorter pages a server sends them in (Active Directory sends at most
// 1,000 entries a page); -1, no limit, unless both are positive.
inline std::int64_t PagedEntriesWanted(int pageSize, int pageCount) {
  return pageSize > 0 && pageCount > 0 ? std::int64_t{pageSize} * pageCount : -1;
}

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
