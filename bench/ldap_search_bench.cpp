// Listing one large container with paging, as the console fills its grid
// (distinguishedName, objectClass, name, description; 1000 entries a page),
// measured as the client's CPU time per entry, side by side with OpenLDAP's
// ldapsearch on the same controller in the same run.
//
// Needs the controller prepared by scripts/bench-search-data.sh, and runs
// inside its namespace:   scripts/bench-search-data.sh run build/bench/ldap_search_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/search_bench_support.h"
#include "directory/ldap/ldap_client.h"

namespace {

using namespace quarn;
using bench::CpuSeconds;
using bench::Env;
using bench::kGridColumns;
using bench::ReportPerEntry;

std::unique_ptr<TLdapClient> Connect() {
  TLdapClientSettings settings;
  settings.TargetHost = Env("QUARN_DC_HOST");
  settings.UserName = Env("QUARN_DC_ADMIN_DN");
  settings.Password.assign(Env("QUARN_DC_PASSWORD"));
  settings.AllowUnsafePasswordBind = true;
  settings.Timeout = 60000;
  auto client = std::make_unique<TLdapClient>(settings);
  if (!client->Connect(lccNoDiscovery) || !client->Bind()) return nullptr;
  return client;
}

void BM_TLdapClientPagedList(benchmark::State& state) {
  const std::string base = Env("QUARN_BENCH_BASE");
  auto client = Connect();
  if (!client || base.empty()) {
    state.SkipWithError("run with scripts/bench-search-data.sh run");
    return;
  }
  client->SearchScope = lssSingleLevel;
  std::int64_t entries = 0;
  double cpu = 0;
  for (auto _ : state) {
    // This process is the client alone: the server runs in others.
    const double before = CpuSeconds(RUSAGE_SELF);
    client->SearchBegin(1000);
    while (client->Search(base, false, "", kGridColumns)) {
      entries += client->SearchResult.Count();
      if (client->SearchCookie.empty()) break;
    }
    client->SearchEnd();
    cpu += CpuSeconds(RUSAGE_SELF) - before;
  }
  ReportPerEntry(state, entries, cpu);
  state.SetItemsProcessed(entries);
}

void BM_LdapsearchPagedList(benchmark::State& state) {
  bench::LdapsearchPagedList(state);
}

}  // namespace

BENCHMARK(BM_TLdapClientPagedList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LdapsearchPagedList)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
