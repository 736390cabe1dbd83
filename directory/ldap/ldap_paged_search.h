#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "directory/ldap/ldap_client.h"

namespace quarn {

// Where a paged read stops once the entries that its pages stand for
// (PagedEntriesWanted) have come.
enum class TPagedCut {
  // The page that reaches the number is kept whole, so a server's shorter
  // pages may give a few more entries than the number.
  WholePages,
  // The entries past the number are left out, also in the middle of a page.
  ExactCount,
};

// A paged search: `pageCount` pages of `pageSize` entries at most, however
// many shorter pages the server sends them in (0: every page).
struct TPagedSearch {
  std::string_view baseDN;
  std::string_view filter;
  const std::vector<std::string>& attributes;
  int pageSize = 1000;
  int pageCount = 0;
  TPagedCut cut = TPagedCut::WholePages;
  // Each page inside a ranged-retrieval block, so that a long multi-valued
  // attribute sent in slices arrives whole (with the values received, marked
  // Incomplete, when a slice cannot be read or a limit ended the page).
  bool wholeValues = false;
  // When given, set to whether the read stopped at the entries wanted while
  // the directory held more (the entries handed over are not all).
  bool* cutShort = nullptr;
};

// Reads the search page by page with the client's current scope, inside a
// paging block of its own, and hands each entry kept to `entry` in the
// server's order. It stops after the last page, at the entries wanted, or
// at a page that fails: that page's entries are kept when a time, size or
// administrative limit ended it (they are true entries, the list is only
// cut short), and dropped on any other failure. False when a page failed,
// the client's result members saying why (reporting it is the caller's); an
// invalid filter or a connection that cannot be brought back raises, as
// Search does. Paging is ended in every case.
bool ReadPagedSearch(TLdapClient& client, const TPagedSearch& search,
                     const std::function<void(const TLdapResult& entry)>& entry);

// Whether the paged search whose next page the client's cookie names holds
// one more entry: a server may end a full page with a cookie though nothing
// follows. Asks for pages of one entry, with the client's scope and the
// search's own arguments, until one comes or the pages end; false also when
// one is refused. The client's page size is put back, its cookie cleared.
bool PagedSearchHasMore(TLdapClient& client, std::string_view baseDN, std::string_view filter,
                        const std::vector<std::string>& attributes);

}  // namespace quarn
