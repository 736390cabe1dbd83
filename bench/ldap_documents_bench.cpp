// Turning a large page of search results into grid rows: the shape the
// search dialogs take (each value copied, a text per attribute), rows made
// with the values moved from the entries into one object each, and the
// packed rows the main window's listing makes. Each reports the heap a row
// holds afterwards.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "app/mainwindow/packedlistedrow.h"
#include "directory/documents/ldap_documents.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

// Contacts as the benchmark controller lists them for the main window.
TLdapResultList Contacts(int count) {
  TLdapResultList list;
  for (int i = 0; i < count; ++i) {
    const std::string dn = "CN=contact" + std::to_string(10000 + i) + ",OU=bench20k,DC=quarn,DC=test";
    TLdapResult& entry = list.Add(dn);
    entry.Attributes.Add("distinguishedName", dn);
    for (const char* objectClass : {"top", "person", "organizationalPerson", "contact"})
      entry.Attributes.Add("objectClass", objectClass);
    entry.Attributes.Add("name", "contact" + std::to_string(10000 + i));
    entry.Attributes.Add("description", "benchmark contact " + std::to_string(i));
  }
  return list;
}

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// The heap the rows hold, per row, beside the entries they came from.
template <typename MakeRows>
void ReportRowHeap(benchmark::State& state, MakeRows makeRows) {
  const int count = static_cast<int>(state.range(0));
  TLdapResultList list = Contacts(count);
  const std::size_t before = HeapInUse();
  TDocVariantData rows = TDocVariantData::array();
  makeRows(list, rows);
  state.counters["heap_bytes_per_row"] = static_cast<double>(HeapInUse() - before) / count;
}

void BM_ResultListToRows(benchmark::State& state) {
  const auto makeRows = [](TLdapResultList& list, TDocVariantData& rows) {
    LdapResultListToDocVariantList(list, rows, true, false);
  };
  const TLdapResultList list = Contacts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TDocVariantData rows;
    LdapResultListToDocVariantList(list, rows, true, false);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ReportRowHeap(state, makeRows);
}
BENCHMARK(BM_ResultListToRows)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A row per entry, the values moved out of the entries (the page they came
// in is decoded anew for each round, outside the timing).
void BM_EntriesMergedIntoRows(benchmark::State& state) {
  const auto makeRows = [](TLdapResultList& list, TDocVariantData& rows) {
    for (int i = 0; i < list.Count(); ++i) {
      rows.push_back(TDocVariantData::object());
      MergeEntryInto(list.Items(i), rows.back());
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    TLdapResultList list = Contacts(static_cast<int>(state.range(0)));
    TDocVariantData rows = TDocVariantData::array();
    state.ResumeTiming();
    makeRows(list, rows);
    benchmark::DoNotOptimize(rows);
    state.PauseTiming();
    rows = nullptr;
    list.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ReportRowHeap(state, makeRows);
}
BENCHMARK(BM_EntriesMergedIntoRows)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A packed row per entry, the entries left as they are (as the listing's
// pages reuse their memory).
void BM_EntriesPackedIntoRows(benchmark::State& state) {
  TKivPackedRowWriter writer;
  const auto makeRows = [&writer](TLdapResultList& list, TDocVariantData& rows) {
    for (int i = 0; i < list.Count(); ++i) rows.push_back(PackListedRow(list.Items(i), writer));
  };
  TLdapResultList list = Contacts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TDocVariantData rows = TDocVariantData::array();
    makeRows(list, rows);
    benchmark::DoNotOptimize(rows);
    state.PauseTiming();
    rows = nullptr;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ReportRowHeap(state, makeRows);
}
BENCHMARK(BM_EntriesPackedIntoRows)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn

BENCHMARK_MAIN();
