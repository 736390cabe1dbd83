#pragma once

// What the benchmarks of a large listing share: the environment of the
// benchmark controller (scripts/bench-search-data.sh run), the client's CPU
// time and memory, the figures per entry, and OpenLDAP's ldapsearch listing
// the same container with the same attributes as the baseline.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::bench {

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The columns of the main window's object grid.
inline const std::vector<std::string> kGridColumns = {"distinguishedName", "objectClass", "name",
                                                      "description"};

inline double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in bytes (VmRSS, VmHWM), 0 when unknown.
inline std::int64_t StatusBytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::atoll(line.c_str() + field.size() + 1) * 1024;
  return 0;
}

// Starts a new peak of the resident memory (VmHWM) from the current size.
inline void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

inline std::int64_t CountEntries(const std::string& ldif) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(ldif.c_str(), "r"), std::fclose);
  std::int64_t count = 0;
  char line[4096];
  while (file && std::fgets(line, sizeof line, file.get()))
    if (std::string_view(line).starts_with("dn:")) ++count;
  return count;
}

inline void ReportPerEntry(benchmark::State& state, std::int64_t entries, double cpuSeconds) {
  state.counters["entries"] = static_cast<double>(entries) / static_cast<double>(state.iterations());
  state.counters["client_cpu_us_per_entry"] = entries ? cpuSeconds * 1e6 / static_cast<double>(entries) : 0;
}

// ldapsearch -LLL -E pr=1000/noprompt over the container, its output to a
// file; the CPU time is the child's. Its peak memory is reported whole: it
// streams, so none of it is per entry.
inline void LdapsearchPagedList(benchmark::State& state) {
  const std::string base = Env("QUARN_BENCH_BASE");
  if (base.empty() || std::system("command -v ldapsearch >/dev/null") != 0) {
    state.SkipWithError("run with scripts/bench-search-data.sh run");
    return;
  }
  // Its own file: another benchmark may be running ldapsearch at the same time.
  const std::string output = "/tmp/quarn-ldapsearch-bench-" + std::to_string(getpid()) + ".ldif";
  std::string columns;
  for (const std::string& column : kGridColumns) columns += " " + column;
  const std::string command =
      "ldapsearch -x -LLL -E pr=1000/noprompt -H \"ldap://$QUARN_DC_HOST\" -D "
      "\"$QUARN_DC_ADMIN_DN\" -w \"$QUARN_DC_PASSWORD\" -s one -b '" +
      base + "' '(objectClass=*)'" + columns + " >" + output;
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
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  state.counters["peak_rss_kib"] = static_cast<double>(children.ru_maxrss);
  state.SetItemsProcessed(entries);
}

}  // namespace quarn::bench
