// Decoding, SDDL writing and encoding of real security descriptors, in
// descriptors per second. The descriptors come from the test domain:
//   scripts/testdc.sh start
//   scripts/testdc.sh exec /usr/bin/python3 scripts/sd_corpus.py /tmp/sd_corpus.tsv --flags 15
//   QUARN_SD_CORPUS=/tmp/sd_corpus.tsv build/bench/security_descriptor_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "directory/security/sddl.h"
#include "tests/support/security_test_util.h"

namespace {

// The decoded input that the benchmarks share. The SID in domain goes to both AppendAsText and
// ReadText, so SDDL is written and read back against the same domain.
struct Corpus {
  quarn::RawSid domain;
  std::vector<std::string> descriptors;
  std::size_t bytes = 0;
};

// Lines "DN <tab> base64 [<tab> ...]" after a "# domain-sid <tab> SID" line.
const Corpus& LoadCorpus() {
  // The static is filled on the first call, so the file is read once, outside the timed loops, and
  // later callers get the same object.
  static const Corpus corpus = [] {
    Corpus c;
    const char* path = std::getenv("QUARN_SD_CORPUS");
    // A file that can't be opened ends the read loop at once and leaves the corpus empty, which
    // the benchmarks report as a skip.
    std::ifstream in(path ? path : "sd_corpus.tsv");
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const std::size_t end = line.find('\t', tab + 1);
      // For "DN<tab>AAAA<tab>x", tab is 2 and end is 7, so four characters from index 3 are taken;
      // without a second tab, npos takes the rest of the line.
      const std::string second = line.substr(tab + 1, end == std::string::npos ? end : end - tab - 1);
      // The header line has a tab too, so it must be caught here, before its SID is decoded as
      // Base64.
      if (line.starts_with("# domain-sid")) {
        quarn::TryDomainTextToSid(second, c.domain);
        continue;
      }
      c.descriptors.push_back(quarn::test::Unbase64(second));
      c.bytes += c.descriptors.back().size();
    }
    return c;
  }();
  return corpus;
}

template <typename Step>
void RunOverCorpus(benchmark::State& state, Step step) {
  const Corpus& corpus = LoadCorpus();
  if (corpus.descriptors.empty()) {
    state.SkipWithError("no corpus: set QUARN_SD_CORPUS (see the top of this file)");
    return;
  }
  for (auto _ : state)
    for (const std::string& raw : corpus.descriptors) step(corpus, raw);
  // Counted after the loop, when iterations() is final: 3 passes over 1000 descriptors give 3000
  // items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus.descriptors.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.bytes));
}

// What the console does with a descriptor it shows and writes back.
void BM_DecodeSddlEncode(benchmark::State& state) {
  RunOverCorpus(state, [](const Corpus& corpus, const std::string& raw) {
    quarn::TSecurityDescriptor sd;
    if (!sd.FromBinary(raw)) std::abort();
    std::string text;
    sd.AppendAsText(text, corpus.domain);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(sd.ToBinary());
  });
}
BENCHMARK(BM_DecodeSddlEncode);

void BM_Decode(benchmark::State& state) {
  RunOverCorpus(state, [](const Corpus&, const std::string& raw) {
    quarn::TSecurityDescriptor sd;
    benchmark::DoNotOptimize(sd.FromBinary(raw));
  });
}
BENCHMARK(BM_Decode);

// The texts are made before the timed loop, so only parsing and encoding are measured.
void BM_SddlToBinary(benchmark::State& state) {
  const Corpus& corpus = LoadCorpus();
  std::vector<std::string> texts;
  for (const std::string& raw : corpus.descriptors) {
    quarn::TSecurityDescriptor sd;
    // emplace_back runs only after a successful decode, so a descriptor that fails leaves no empty
    // text behind.
    if (sd.FromBinary(raw)) sd.AppendAsText(texts.emplace_back(), corpus.domain);
  }
  if (texts.empty()) {
    state.SkipWithError("no corpus: set QUARN_SD_CORPUS (see the top of this file)");
    return;
  }
  for (auto _ : state) {
    for (const std::string& text : texts) {
      quarn::TSecurityDescriptor sd;
      std::string_view cursor = text;
      if (sd.ReadText(cursor, corpus.domain) != quarn::TAceTextParse::tpSuccess) std::abort();
      benchmark::DoNotOptimize(sd.ToBinary());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_SddlToBinary);

}  // namespace

BENCHMARK_MAIN();
