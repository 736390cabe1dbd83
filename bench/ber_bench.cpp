// BER encoding and decoding of a stream of SearchResultEntry messages like a
// one-level listing of user objects sends: entries per second. The decoding
// the client really does (each message's envelope, then the entry into the
// search result, every value copied once) is measured side by side with
// OpenLDAP's liblber decoding the same bytes, with copies (values into
// berval arrays, as a client of libldap gets them) and without (bervals
// pointing into the message); and the walk without copies against the
// latter.
#include <benchmark/benchmark.h>
#include <lber.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_entry.h"

namespace {

using namespace quarn;

std::string Attribute(std::string_view name, const std::vector<std::string>& values) {
  return AsnSeq({AsnTyped(name, ASN1_OCTSTR), Asn(0x31, [&] {
                   std::vector<std::string> encoded;
                   for (const std::string& value : values) encoded.push_back(AsnTyped(value, ASN1_OCTSTR));
                   return encoded;
                 }())});
}

std::string Entry(int id, int index) {
  const std::string cn = "User " + std::to_string(index);
  const std::string dn = "CN=" + cn + ",OU=Staff,OU=Departments,DC=quarn,DC=test";
  const std::vector<std::string> attributes = {
      Attribute("objectClass", {"top", "person", "organizationalPerson", "user"}),
      Attribute("cn", {cn}),
      Attribute("name", {cn}),
      Attribute("description", {"Member of the staff, account number " + std::to_string(index * 7919)}),
      Attribute("distinguishedName", {dn}),
      Attribute("whenCreated", {"20240115093000.0Z"}),
      Attribute("userAccountControl", {"512"}),
      Attribute("objectGUID", {std::string(16, static_cast<char>(index))}),
      Attribute("objectSid", {std::string(28, static_cast<char>(index >> 3))}),
  };
  return AsnSeq({Asn(id), Asn(0x64, {AsnTyped(dn, ASN1_OCTSTR), AsnSeq(attributes)})});
}

constexpr int ENTRIES = 1000;

// The messages of one page, each as it lies in the receive buffer. Their
// message ID is 0, the one a client that sent nothing expects.
struct TPage {
  std::string stream;
  std::vector<std::string_view> messages;
  TPage() {
    std::vector<std::size_t> sizes;
    for (int i = 0; i < ENTRIES; ++i) {
      const std::string message = Entry(0, i);
      sizes.push_back(message.size());
      stream += message;
    }
    std::size_t at = 0;
    for (const std::size_t size : sizes) {
      messages.push_back(std::string_view(stream).substr(at, size));
      at += size;
    }
  }
};

const TPage& Page() {
  static const TPage page;
  return page;
}

// The decoders compared are each run in repetitions, reported with their
// fastest and median run.
void SideBySide(benchmark::internal::Benchmark* benchmark) {
  benchmark->Repetitions(9)->ComputeStatistics(
      "min", [](const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); });
}

void Report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * ENTRIES);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Page().stream.size()));
}

void BM_EncodeSearchEntries(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < ENTRIES; ++i) benchmark::DoNotOptimize(Entry(2, i));
  }
  state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_EncodeSearchEntries);

// A page as a search reads it: the envelope of each message, then its entry
// into the result list.
void DecodePage(TLdapClient& client, TLdapResultList& result) {
  for (const std::string_view message : Page().messages) {
    int position = 1;
    DecodeSearchEntry(client.DecodeResponse(position, message), result);
  }
  result.Trim();
  benchmark::DoNotOptimize(result.Count());
}

// Page after page into the search's result list, which each page clears
// (keeping its entries' memory for the next to reuse) and trims at its end.
void BM_DecodeSearchEntries(benchmark::State& state) {
  TLdapClient client;
  TLdapResultList result;
  for (auto _ : state) {
    result.Clear();
    DecodePage(client, result);
  }
  Report(state);
}
BENCHMARK(BM_DecodeSearchEntries)->Apply(SideBySide);

// The first page of a search: a list that has held no page before (nothing
// to reuse), freed at the end like liblber's bervals.
void BM_DecodeSearchEntriesFirstPage(benchmark::State& state) {
  TLdapClient client;
  for (auto _ : state) {
    TLdapResultList result;
    DecodePage(client, result);
  }
  Report(state);
}
BENCHMARK(BM_DecodeSearchEntriesFirstPage)->Apply(SideBySide);

// Every element of every message visited, nothing copied.
void BM_WalkSearchEntries(benchmark::State& state) {
  std::vector<std::string_view> values;
  for (auto _ : state) {
    for (const std::string_view message : Page().messages) {
      values.clear();
      int pos = 1, tag = 0, attributesEnd = 0;
      std::string_view text;
      AsnNext(pos, message);                           // message
      AsnNextInteger(pos, message, tag);               // message ID
      AsnNext(pos, message, nullptr);                  // SearchResultEntry
      AsnNextView(pos, message, text);                 // DN
      AsnNext(pos, message, nullptr, &attributesEnd);  // attributes
      while (pos < attributesEnd) {
        int attributeEnd = 0, setEnd = 0;
        AsnNext(pos, message, nullptr, &attributeEnd);
        AsnNextView(pos, message, text);  // name
        values.push_back(text);
        AsnNext(pos, message, nullptr, &setEnd);
        while (pos < setEnd && AsnNextView(pos, message, text) != ASN1_NULL) values.push_back(text);
      }
      benchmark::DoNotOptimize(values.data());
    }
  }
  Report(state);
}
BENCHMARK(BM_WalkSearchEntries)->Apply(SideBySide);

// liblber over one message in place (its buffer is not copied).
class TLberMessage {
 public:
  TLberMessage() : ber_(ber_alloc_t(LBER_USE_DER)) {}
  TLberMessage(const TLberMessage&) = delete;
  TLberMessage& operator=(const TLberMessage&) = delete;
  ~TLberMessage() { ber_free(ber_, 0); }
  BerElement* Open(std::string_view message) {
    berval bytes{message.size(), const_cast<char*>(message.data())};
    ber_init2(ber_, &bytes, LBER_USE_DER);
    return ber_;
  }

 private:
  BerElement* ber_;
};

// As a client of libldap gets an entry: the DN, each attribute's name and
// its values copied out (a berval array), and all freed for the next page.
void BM_LiblberDecodeSearchEntries(benchmark::State& state) {
  TLberMessage lber;
  std::vector<berval> dns(ENTRIES);
  std::vector<std::pair<berval, BerVarray>> attributes;
  for (auto _ : state) {
    for (int m = 0; m < ENTRIES; ++m) {
      BerElement* ber = lber.Open(Page().messages[m]);
      ber_int_t id = 0;
      if (ber_scanf(ber, "{i{o", &id, &dns[m]) == LBER_ERROR) state.SkipWithError("liblber: no entry");
      ber_len_t length = 0;
      char* last = nullptr;
      for (ber_tag_t tag = ber_first_element(ber, &length, &last); tag != LBER_DEFAULT;
           tag = ber_next_element(ber, &length, last)) {
        attributes.emplace_back();
        if (ber_scanf(ber, "{o[W]}", &attributes.back().first, &attributes.back().second) == LBER_ERROR)
          state.SkipWithError("liblber: no attribute");
      }
    }
    for (berval& dn : dns) ber_memfree(dn.bv_val);
    for (auto& [name, values] : attributes) {
      ber_memfree(name.bv_val);
      ber_bvarray_free(values);
    }
    attributes.clear();
  }
  Report(state);
}
BENCHMARK(BM_LiblberDecodeSearchEntries)->Apply(SideBySide);

// The same walk with bervals pointing into the message.
void BM_LiblberWalkSearchEntries(benchmark::State& state) {
  TLberMessage lber;
  std::vector<berval> values;
  for (auto _ : state) {
    for (const std::string_view message : Page().messages) {
      values.clear();
      BerElement* ber = lber.Open(message);
      ber_int_t id = 0;
      berval text{};
      ber_scanf(ber, "{i{m", &id, &text);
      ber_len_t length = 0;
      char *last = nullptr, *setLast = nullptr;
      for (ber_tag_t tag = ber_first_element(ber, &length, &last); tag != LBER_DEFAULT;
           tag = ber_next_element(ber, &length, last)) {
        ber_scanf(ber, "{m", &text);
        values.push_back(text);
        for (ber_tag_t value = ber_first_element(ber, &length, &setLast); value != LBER_DEFAULT;
             value = ber_next_element(ber, &length, setLast)) {
          ber_scanf(ber, "m", &text);
          values.push_back(text);
        }
      }
      benchmark::DoNotOptimize(values.data());
    }
  }
  Report(state);
}
BENCHMARK(BM_LiblberWalkSearchEntries)->Apply(SideBySide);

}  // namespace

BENCHMARK_MAIN();
