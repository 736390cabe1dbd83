#pragma once

// TSidCache: display names of security identifiers for one connection.
// Names come from the cache, then the well-known SID table, then the
// directory (the object whose objectSid is the SID), and otherwise the SID's
// own text. Every answer of the directory is remembered, so each SID costs at
// most one lookup that succeeds.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "directory/security/sid.h"

namespace quarn {

class TLdapClient;

class TSidCache {
 public:
  // The client is not owned and must outlive the cache. Searches are rooted
  // at the client's DefaultDN(baseDN). `pageSize` is the page size of the
  // batch search (the view options' search page size).
  TSidCache(TLdapClient& client, std::string baseDN, int pageSize = 1000);

  // The page size of the batch search; values below 1 mean 1000.
  void SetPageSize(int pageSize);
  int PageSize() const { return pageSize_; }

  // The name of one binary SID; never fails (a SID the directory does not
  // know, or a failed search, yields its text form). Only the answers of the
  // directory are remembered: a failed search is made again next time.
  std::string SidNameFromRawSid(std::string_view sid);
  // The names of several binary SIDs, one per input in order.
  std::vector<std::string> SidsNamesFromRawSids(const std::vector<RawSid>& sids);
  // The names of several SIDs in text form, one per input in order, with
  // at most one paged search for all those missing. A text that is not a SID
  // is its own name and is never searched for. A failed search raises ELdap
  // with the client's ResultString and keeps nothing it found.
  std::vector<std::string> SidsNamesFromSids(const std::vector<std::string>& sids);

 private:
  using TNames = std::unordered_map<std::string, std::string>;
  static std::string Key(std::string_view sidText);
  const std::string* Cached(std::string_view sidText) const;
  void Store(std::string_view sidText, std::string name);
  // False when the search failed; else the name of the object carrying the
  // SID, empty when none does.
  bool SearchName(std::string_view sidText, std::string& name);
  TNames SearchNames(const std::string& filter);

  TNames cache_;  // upper-cased SID text -> name
  TLdapClient& client_;
  std::string baseDN_;
  int pageSize_ = 1000;
};

}  // namespace quarn
