// The search side of TLdapClient: SearchRequest with its controls, the
// reading of entries, references and the final result, paging with the
// paged-results control, and ranged retrieval of long multi-valued
// attributes.
#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_range_scope.h"
#include "directory/ldap/ldap_search_settings_scope.h"
#include "directory/net/socket.h"

namespace quarn {

namespace {

constexpr std::string_view kPagedResultsOid = "1.2.840.113556.1.4.319";
constexpr std::string_view kSdFlagsOid = "1.2.840.113556.1.4.801";
constexpr int kControlsTag = 0xA0;

std::string Control(std::string_view oid, std::string_view value) {
  return AsnSeq({AsnTyped(oid, ASN1_OCTSTR), ASN1_BOOLEAN_VALUE[0], AsnTyped(value, ASN1_OCTSTR)});
}

// Gives a variable a value while it lives, then the one it had.
template <typename T>
class TValueScope {
 public:
  TValueScope(T& variable, T value)
      : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
  ~TValueScope() { variable_ = std::move(saved_); }
  TValueScope(const TValueScope&) = delete;
  TValueScope& operator=(const TValueScope&) = delete;

 private:
  T& variable_;
  T saved_;
};

}  // namespace

bool TLdapClient::Search(std::string_view baseDN, bool typesOnly, std::string_view filter,
                         const std::vector<std::string>& attributes) {
  if (!EnsureConnected("Search")) return false;
  const auto start = std::chrono::steady_clock::now();
  SearchResult.Clear();
  referrals_.clear();
  // A first page starts a sequence; the pages after it count against its limits.
  if (!readingSlices_ && (searchPageSize_ == 0 || SearchCookie.empty())) sequence_ = {};
  if (++sequence_.pages > SearchMaxPages) {
    SearchCookie.clear();
    SetUnknownError(fmt::format("Search: the server's pages go on past {} pages", SearchMaxPages));
    return false;
  }
  // An invalid filter raises here, before anything is sent.
  std::string request = RawLdapSearch(baseDN, typesOnly, filter, attributes, SearchScope, SearchAliases,
                                      SearchSizeLimit, SearchTimeLimit);
  std::string controls;
  if (searchPageSize_ > 0)
    controls +=
        Control(kPagedResultsOid, AsnSeq({Asn(searchPageSize_), AsnTyped(SearchCookie, ASN1_OCTSTR)}));
  if (SearchSDFlags != 0) controls += Control(kSdFlagsOid, AsnSeq({Asn(SearchSDFlags)}));
  if (!controls.empty()) request += AsnTyped(controls, kControlsTag);
  const std::uint64_t sent = BytesSent();
  const std::uint64_t received = BytesReceived();
  SendPacket(request);
  bool result = false;
  for (bool more = true; more;) {
    const std::string_view response = ReceiveResponse();
    if (SearchLimitReached(response)) break;
    int position = 1;
    const std::string_view content = DecodeResponse(position, response);
    switch (responseTag_) {
      case LDAP_ASN1_SEARCH_ENTRY:
        more = !SearchMemoryReached(DecodeSearchEntry(content, SearchResult), response.size());
        break;
      case LDAP_ASN1_SEARCH_REFERENCE: {
        int at = 1;
        std::string uri;
        while (AsnNext(at, content, &uri) == ASN1_OCTSTR) referrals_.push_back(uri);
        break;
      }
      case LDAP_ASN1_SEARCH_DONE:
        ReadSearchDone(content);
        result = resultCode_ == 0;
        more = false;
        break;
      default:  // an undecodable response, where DecodeResponse set the result
        if (responseTag_ >= 0) UnexpectedResponse();
        more = false;
    }
  }
  SearchResult.Trim();
  if (result && rangeCollector_) SearchResult.ExtractPagedAttributes(*rangeCollector_);
  if (!searchPageSizes_.empty()) searchPagedTotal_ += SearchResult.Count();
  SearchResult.ElapsedMicroseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  SearchResult.Sent = BytesSent() - sent;
  SearchResult.Recv = BytesReceived() - received;
  if (result)
    WriteLog(TLdapLogLevel::Trace,
             fmt::format("Search dn=\"{}\" filter=\"{}\" {} entries", baseDN, filter, SearchResult.Count()));
  else
    WriteLog(TLdapLogLevel::Error,
             fmt::format("Search dn=\"{}\" filter=\"{}\" failed as {}", baseDN, filter, resultString_));
  return result;
}

// True (with the error set and the connection closed, since the rest of the
// answer is still on its way) when the response takes the search past
// SearchMaxBytes.
bool TLdapClient::SearchLimitReached(std::string_view response) {
  sequence_.bytes += response.size();
  if (sequence_.bytes <= SearchMaxBytes) return false;
  CutSearchShort(fmt::format("Search: the answer is larger than the {} bytes accepted", SearchMaxBytes));
  return true;
}

// As SearchLimitReached, when the entry takes what the search's entries hold
// in memory past SearchMaxMemory; the entries received are let go.
bool TLdapClient::SearchMemoryReached(const TLdapResult& entry, std::size_t encodedSize) {
  sequence_.memory += SearchEntryFootprint(entry, encodedSize);
  if (sequence_.memory <= SearchMaxMemory) return false;
  SearchResult.Clear();
  CutSearchShort(fmt::format("Search: the answer's entries take more than the {} bytes of memory accepted",
                             SearchMaxMemory));
  return true;
}

void TLdapClient::CutSearchShort(std::string reason) {
  if (socket_) socket_->Close();
  SearchCookie.clear();
  SetUnknownError(std::move(reason));
}

void TLdapClient::ReadSearchDone(std::string_view rest) {
  // Without a paged-results control there is no further page: asking again
  // with the old cookie would repeat the same page forever.
  std::string cookie;
  int position = 1;
  int controlsEnd = 0;
  if (!rest.empty() && AsnNext(position, rest, nullptr, &controlsEnd) == kControlsTag) {
    while (position < controlsEnd) {
      int controlEnd = 0;
      std::string oid, value;
      if (AsnNext(position, rest, nullptr, &controlEnd) != ASN1_SEQ) break;
      AsnNext(position, rest, &oid);
      int tag = AsnNext(position, rest, &value);
      if (tag == ASN1_BOOLEAN) tag = AsnNext(position, rest, &value);  // criticality
      if (oid == kPagedResultsOid && tag == ASN1_OCTSTR) {
        int at = 1;
        std::string size;
        if (AsnNext(at, value, nullptr) == ASN1_SEQ && AsnNext(at, value, &size) == ASN1_INT)
          AsnNext(at, value, &cookie);
      }
      position = controlEnd;
    }
  }
  SearchCookie = std::move(cookie);
}

bool TLdapClient::Search(TLdapAttributeTypes types, std::string_view filter, std::string_view baseDN,
                         bool typesOnly) {
  return Search(DefaultDN(baseDN), typesOnly, filter, ToText(types));
}

TLdapResult* TLdapClient::SearchFirst(std::string_view baseDN, std::string_view filter,
                                      const std::vector<std::string>& attributes) {
  if (!Search(baseDN, false, filter, attributes) || SearchResult.Count() == 0) return nullptr;
  return &SearchResult.Items(0);
}

TLdapResult* TLdapClient::SearchObject(std::string_view objectDN, std::string_view filter,
                                       const std::vector<std::string>& attributes, TLdapSearchScope scope) {
  TLdapSearchSettingsScope restore(SearchScope, SearchCookie, searchPageSize_);
  SearchScope = scope;
  return SearchFirst(objectDN, filter, attributes);
}

TLdapAttribute* TLdapClient::SearchObject(std::string_view objectDN, std::string_view filter,
                                          std::string_view attribute, TLdapSearchScope scope) {
  TLdapResult* entry =
      SearchObject(objectDN, filter, std::vector<std::string>{std::string(attribute)}, scope);
  return entry ? entry->Find(attribute) : nullptr;
}

TLdapResult* TLdapClient::SearchObjectWhole(std::string_view objectDN, std::string_view filter,
                                            const std::vector<std::string>& attributes, bool& complete) {
  TSearchRangeScope ranged(*this);
  if (!SearchObject(objectDN, filter, attributes)) return nullptr;
  complete = ranged.End();
  // The completed entry is in SearchResult, under the DN as the server
  // spells it.
  TLdapResult* entry = SearchResult.Find(objectDN);
  return entry || SearchResult.Count() == 0 ? entry : &SearchResult.Items(0);
}

TLdapAttribute* TLdapClient::SearchObject(TLdapAttributeType type, std::string_view objectDN,
                                          std::string_view filter, TLdapSearchScope scope) {
  if (type == atUndefined) return nullptr;
  return SearchObject(objectDN, filter, AttributeTypeName(type), scope);
}

void TLdapClient::SearchBegin(int pageSize) {
  SearchCookie.clear();
  searchPageSizes_.push_back(searchPageSize_);
  searchPageSize_ = pageSize;
  searchPagedTotal_ = 0;
}

void TLdapClient::SearchEnd() {
  if (searchPageSizes_.empty())
    throw ELdap(fmt::format("Unexpected {}.SearchEnd with no SearchBegin", ClassName()));
  SearchCookie.clear();
  searchPageSize_ = searchPageSizes_.back();
  searchPageSizes_.pop_back();
}

void TLdapClient::SearchRangeBegin() {
  if (rangeCollector_) throw ELdap(fmt::format("{}.SearchRangeBegin: missing SearchRangeEnd", ClassName()));
  rangeCollector_ = std::make_unique<TLdapResultList>();
}

bool TLdapClient::SearchRangeEnd() {
  if (!rangeCollector_) throw ELdap(fmt::format("{}.SearchRangeEnd: missing SearchRangeBegin", ClassName()));
  const std::unique_ptr<TLdapResultList> collector = std::move(rangeCollector_);
  if (collector->Count() == 0) return true;
  collector->Sent = SearchResult.Sent;
  collector->Recv = SearchResult.Recv;
  collector->ElapsedMicroseconds = SearchResult.ElapsedMicroseconds;
  TLdapResultList kept = std::move(SearchResult);
  SearchResult = TLdapResultList();
  bool complete = true;
  {
    // The slices are read by unpaged base searches of each entry, all of them
    // one sequence under the limits of a sequence of pages (slices that never
    // end stop there); the caller's sequence then goes on where it was.
    TLdapSearchSettingsScope restore(SearchScope, SearchCookie, searchPageSize_);
    const TValueScope<TSearchSequence> sequence(sequence_, {});
    const TValueScope<bool> slices(readingSlices_, true);
    SearchScope = lssBaseObject;
    searchPageSize_ = 0;
    for (int e = 0; e < collector->Count(); ++e) {
      const TLdapResult& collected = collector->Items(e);
      TLdapResult& target = kept.FindOrAdd(collected.ObjectName);
      for (int a = 0; a < collected.Attributes.Count(); ++a)
        if (!CompleteRange(target, collected.Attributes.Items(a), *collector)) complete = false;
    }
  }
  kept.Sent = collector->Sent;
  kept.Recv = collector->Recv;
  kept.ElapsedMicroseconds = collector->ElapsedMicroseconds;
  SearchResult = std::move(kept);
  return complete;
}

void TLdapClient::SearchRangeAbandon() noexcept {
  try {
    const std::unique_ptr<TLdapResultList> collector = std::move(rangeCollector_);
    if (!collector) return;
    for (int e = 0; e < collector->Count(); ++e) {
      const TLdapResult& collected = collector->Items(e);
      TLdapResult& target = SearchResult.FindOrAdd(collected.ObjectName);
      for (int a = 0; a < collected.Attributes.Count(); ++a) {
        const TLdapAttribute& first = collected.Attributes.Items(a);
        TLdapAttribute& partial = target.FindOrAdd(first.AttributeName());
        partial.AddFrom(first);
        partial.SetIncomplete(true);
      }
    }
  } catch (...) {  // out of memory: what was collected is gone, the block ends all the same
  }
}

// Appends the collected first slice to the entry's attribute, then asks for
// the next slices, each of the first slice's size, until the server answers
// with the last one ("...-*"). The searches' costs add to `counters`. False,
// with the attribute marked incomplete, when a slice cannot be read.
bool TLdapClient::CompleteRange(TLdapResult& target, const TLdapAttribute& collected,
                                TLdapResultList& counters) {
  const std::string& name = collected.AttributeName();
  TLdapAttribute& complete = target.FindOrAdd(name);
  complete.AddFrom(collected);
  const int slice = collected.Count();
  for (int next = slice, received = slice;;) {
    // An empty slice that is not the last would ask for the same one again.
    if (received == 0) {
      SetUnknownError(fmt::format("{}: the server sent an empty slice of {} at {}", ClassName(), name, next));
      break;
    }
    const TLdapAttribute* answer = SearchSlice(target.ObjectName, name, next, slice);
    if (!answer) break;
    complete.AddFrom(*answer);
    received = answer->Count();
    next += received;
    counters.Sent += SearchResult.Sent;
    counters.Recv += SearchResult.Recv;
    counters.ElapsedMicroseconds += SearchResult.ElapsedMicroseconds;
    if (answer->AttributeName().ends_with('*')) return true;
  }
  complete.SetIncomplete(true);
  return false;
}

// The slice [first, first + count) of an entry's attribute; null, with the
// reason in ResultString, when the search fails or raises (a connection
// lost) or its answer holds no slice of the attribute.
const TLdapAttribute* TLdapClient::SearchSlice(const std::string& dn, const std::string& name, int first,
                                               int count) {
  const std::string ranged = fmt::format("{};range={}-{}", name, first, first + count - 1);
  try {
    if (!Search(dn, false, "", {ranged})) return nullptr;
  } catch (const std::exception& error) {
    SetUnknownError(fmt::format("{}: reading {} of {} failed: {}", ClassName(), ranged, dn, error.what()));
    return nullptr;
  }
  const TLdapAttribute* answer = SearchResult.Count() > 0 ? SearchResult.Items(0).Find(name, true) : nullptr;
  if (!answer) SetUnknownError(fmt::format("{}: the server sent no {} of {}", ClassName(), ranged, dn));
  return answer;
}

}  // namespace quarn
