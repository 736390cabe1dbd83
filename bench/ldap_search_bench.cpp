// Listing one large container with paging, as the console fills its grid
// (distinguishedName, objectClass, name, description; 1000 entries a page),
// measured as the client's CPU time per entry, side by side with OpenLDAP's
// ldapsearch on the same controller in the same run.
//
// Needs the controller prepared by scripts/bench-search-data.sh, and runs
// inside its namespace:   scripts/bench-search-data.sh run build/bench/ldap_search_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "directory/ldap/ldap_client.h"

namespace {

using namespace quarn;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

const std::vector<std::string> kColumns = {"distinguishedName", "objectClass", "name", "description"};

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

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::int64_t CountEntries(const std::string& ldif) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(ldif.c_str(), "r"), std::fclose);
  std::int64_t count = 0;
  char line[4096];
  while (file && std::fgets(line, sizeof line, file.get()))
    if (std::string_view(line).starts_with("dn:")) ++count;
  return count;
}

void ReportPerEntry(benchmark::State& state, std::int64_t entries, double cpuSeconds) {
  state.counters["entries"] = static_cast<double>(entries) / static_cast<double>(state.iterations());
  state.counters["client_cpu_us_per_entry"] = entries ? cpuSeconds * 1e6 / static_cast<double>(entries) : 0;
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
    while (client->Search(base, false, "", kColumns)) {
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
  const std::string base = Env("QUARN_BENCH_BASE");
  if (base.empty() || std::system("command -v ldapsearch >/dev/null") != 0) {
    state.SkipWithError("run with scripts/bench-search-data.sh run");
    return;
  }
  const std::string output = "/tmp/quarn-ldapsearch-bench.ldif";
  const std::string command =
      "ldapsearch -x -LLL -E pr=1000/noprompt -H \"ldap://$QUARN_DC_HOST\" -D "
      "\"$QUARN_DC_ADMIN_DN\" -w \"$QUARN_DC_PASSWORD\" -s one -b '" +
      base + "' '(objectClass=*)' " + "distinguishedName objectClass name description >" + output;
  std::int64_t entries = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ldapsearch failed");
      return;
    }
    cpu += CpuSeconds(RUSAGE_CHILDREN) - before;
    state.PauseTiming();
    entries += CountEntries(output);
    state.ResumeTiming();
  }
  std::remove(output.c_str());
  ReportPerEntry(state, entries, cpu);
  state.SetItemsProcessed(entries);
}

}  // namespace

BENCHMARK(BM_TLdapClientPagedList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LdapsearchPagedList)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
