#include "app/stores/uSidCache.h"

#include <exception>
#include <unordered_set>
#include <utility>

#include "components/kivstrings.h"
#include "directory/console/console_log.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_paging_scope.h"

namespace quarn {

namespace {

constexpr int kDefaultPageSize = 1000;

// The name of a well-known SID text, or the empty text.
std::string KnownName(std::string_view sidText) {
  TWellKnownSid known = SidTextToKnown(sidText);
  if (known == TWellKnownSid::wksNull) return {};
  return WELL_KNOWN_SID_NAMES()[static_cast<int>(known)];
}

// Only well-formed SID texts reach a filter: nothing else can change it.
bool IsSidText(std::string_view sidText) {
  RawSid raw;
  return TextToRawSid(sidText, raw);
}

std::string SidTerm(std::string_view sidText) {
  return "(objectSid=" + std::string(sidText) + ")";
}

}  // namespace

TSidCache::TSidCache(TLdapClient& client, std::string baseDN, int pageSize)
    : client_(client), baseDN_(std::move(baseDN)) {
  SetPageSize(pageSize);
}

void TSidCache::SetPageSize(int pageSize) {
  pageSize_ = pageSize < 1 ? kDefaultPageSize : pageSize;
}

std::string TSidCache::Key(std::string_view sidText) {
  return StrUpperAscii(sidText);
}

const std::string* TSidCache::Cached(std::string_view sidText) const {
  auto found = cache_.find(Key(sidText));
  return found == cache_.end() ? nullptr : &found->second;
}

void TSidCache::Store(std::string_view sidText, std::string name) {
  cache_[Key(sidText)] = std::move(name);
}

bool TSidCache::SearchName(std::string_view sidText, std::string& name) {
  name.clear();
  if (!IsSidText(sidText)) return true;
  try {
    client_.SearchScope = lssWholeSubtree;
    if (!client_.Search(client_.DefaultDN(baseDN_), false, SidTerm(sidText), {"name"})) return false;
  } catch (const std::exception&) {  // the connection lost: this name cannot be known now
    return false;
  }
  if (client_.SearchResult.Count() > 0) name = client_.SearchResult.Items(0).Attributes.GetByName("name");
  return true;
}

std::string TSidCache::SidNameFromRawSid(std::string_view sid) {
  std::string key = RawSidToText(sid);
  if (const std::string* name = Cached(key); name && !name->empty()) return *name;
  std::string name = KnownName(key);
  // A search that failed says nothing of the SID: its text stands in for
  // the name this time, and the next call asks again.
  if (name.empty() && !SearchName(key, name)) return key;
  if (name.empty()) name = key;
  Store(key, name);
  return name;
}

std::vector<std::string> TSidCache::SidsNamesFromRawSids(const std::vector<RawSid>& sids) {
  std::vector<std::string> texts;
  texts.reserve(sids.size());
  for (const RawSid& sid : sids) texts.push_back(RawSidToText(sid));
  return SidsNamesFromSids(texts);
}

TSidCache::TNames TSidCache::SearchNames(const std::string& filter) {
  TNames found;
  TSearchPagingScope paging(client_, pageSize_);
  client_.SearchScope = lssWholeSubtree;
  std::string base = client_.DefaultDN(baseDN_);
  do {
    if (!client_.Search(base, false, filter, {"name", "objectSid"})) throw ELdap(client_.ResultString());
    for (int i = 0; i < client_.SearchResult.Count(); ++i) {
      const TLdapAttributeList& attributes = client_.SearchResult.Items(i).Attributes;
      // An object whose name the account may not read comes without it: its
      // SID stays missing and so is shown as its text, not as a blank.
      std::string sidText = attributes.GetByName("objectSid");
      std::string name = attributes.GetByName("name");
      if (!sidText.empty() && !name.empty()) found[Key(sidText)] = std::move(name);
    }
  } while (!client_.SearchCookie.empty());
  return found;
}

std::vector<std::string> TSidCache::SidsNamesFromSids(const std::vector<std::string>& sids) {
  ILog* log = ConsoleLog();
  TLogScope trace(log, "SidsNamesFromRawSids");
  std::string filter = "(|";
  std::unordered_set<std::string> missing;
  for (const std::string& sid : sids) {
    if (Cached(sid)) continue;
    if (std::string known = KnownName(sid); !known.empty()) {
      Store(sid, std::move(known));
    } else if (IsSidText(sid) && missing.insert(Key(sid)).second) {
      LogLine(log, TLogLevel::sllDebug, "Missing sid: " + sid);
      filter += SidTerm(sid);
    }
  }
  filter += ")";
  if (filter != "(|)") cache_.merge(SearchNames(filter));
  LogLine(log, TLogLevel::sllDebug, "Retrieve from cache.");
  std::vector<std::string> names;
  names.reserve(sids.size());
  for (const std::string& sid : sids) {
    if (!Cached(sid)) Store(sid, sid);
    names.push_back(*Cached(sid));
  }
  return names;
}

}  // namespace quarn
