/*
 * Runs a search page by page and hands its entries to a callback, stopping when the cookie is
 * empty, the wanted number is reached or a page fails. The client carries the state between pages:
 * its cookie names the next page and SearchResult holds the current one, so both are read before
 * another search is made.
 */
#include "directory/ldap/ldap_paged_search.h"

#include <algorithm>
#include <cstdint>

#include "directory/ldap/ldap_paging_scope.h"
#include "directory/ldap/ldap_range_scope.h"
#include "directory/ldap/ldap_result_codes.h"

namespace quarn {
namespace {

// How many entries of a page of `count` are kept when `received` came
// before it and `wanted` are wanted (-1: no limit).
int EntriesKept(const TPagedSearch& search, int count, std::int64_t received, std::int64_t wanted) {
  if (search.cut == TPagedCut::WholePages || wanted < 0) return count;
  // With 1500 wanted and 1000 received, a page of 1000 keeps 500. The loop asks for a page only
  // while fewer than `wanted` have come, so the difference is positive.
  return static_cast<int>(std::min<std::int64_t>(count, wanted - received));
}

// One page of the search; a failed one keeps the first slices it sent.
bool SearchPage(TLdapClient& client, const TPagedSearch& search) {
  if (!search.wholeValues) return client.Search(search.baseDN, false, search.filter, search.attributes);
  TSearchRangeScope ranged(client);
  const bool ok = client.Search(search.baseDN, false, search.filter, search.attributes);
  // End's own result is not passed on: the page counts as read even if an attribute stayed
  // incomplete.
  if (ok) ranged.End();
  return ok;
}

}  // namespace

bool ReadPagedSearch(TLdapClient& client, const TPagedSearch& search,
                     const std::function<void(const TLdapResult& entry)>& entry) {
  const TSearchPagingScope paging(client, search.pageSize);
  const std::int64_t wanted = PagedEntriesWanted(search.pageSize, search.pageCount);
  std::int64_t received = 0;
  bool pageCut = false;
  do {
    const bool ok = SearchPage(client, search);
    // The entries are handed over before the failure is returned, so a page ended by a limit still
    // delivers them.
    if (ok || IsSearchLimitResult(client.ResultCode())) {
      const TLdapResultList& page = client.SearchResult;
      const int kept = EntriesKept(search, page.Count(), received, wanted);
      for (int i = 0; i < kept; ++i) entry(page.Items(i));
      received += kept;
      pageCut = kept < page.Count();
    }
    if (!ok) return false;
  } while (!client.SearchCookie.empty() && (wanted < 0 || received < wanted));
  // Left unset when a page failed. The extra search is made only if no entries were dropped and a
  // cookie remains.
  if (search.cutShort)
    *search.cutShort =
        pageCut || (!client.SearchCookie.empty() &&
                    PagedSearchHasMore(client, search.baseDN, search.filter, search.attributes));
  return true;
}

bool PagedSearchHasMore(TLdapClient& client, std::string_view baseDN, std::string_view filter,
                        const std::vector<std::string>& attributes) {
  // Copied before the new paging block begins and restored inside it, so the probe continues from
  // the caller's position.
  const std::string cookie = client.SearchCookie;
  const TSearchPagingScope paging(client, 1);
  client.SearchCookie = cookie;
  // A page may be empty and still bring a cookie, so an empty page alone does not end the probe.
  while (!client.SearchCookie.empty()) {
    if (!client.Search(baseDN, false, filter, attributes)) return false;
    if (client.SearchResult.Count() > 0) return true;
  }
  return false;
}

}  // namespace quarn
