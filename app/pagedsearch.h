#pragma once

#include "directory/ldap_client.h"

// Brackets a paged search: SearchBegin on construction, SearchEnd when the
// scope ends, also when a search raised, so that the client's paging state is
// always reset.
class TPagedSearch {
 public:
  TPagedSearch(quarn::TLdapClient& client, int pageSize) : client_(client) { client_.SearchBegin(pageSize); }
  ~TPagedSearch() { client_.SearchEnd(); }
  TPagedSearch(const TPagedSearch&) = delete;
  TPagedSearch& operator=(const TPagedSearch&) = delete;

 private:
  quarn::TLdapClient& client_;
};
