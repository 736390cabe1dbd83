// BER encoding and decoding of a stream of SearchResultEntry messages like a
// one-level listing of user objects sends: entries per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "directory/ldap/ber.h"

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

void BM_EncodeSearchEntries(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < ENTRIES; ++i) benchmark::DoNotOptimize(Entry(2, i));
  }
  state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_EncodeSearchEntries);

// Walks every message as the search reader does: message, entry, DN, each
// attribute's name and values.
void BM_DecodeSearchEntries(benchmark::State& state) {
  std::string stream;
  for (int i = 0; i < ENTRIES; ++i) stream += Entry(2, i);
  std::size_t values = 0;
  for (auto _ : state) {
    int pos = 1;
    std::string text;
    while (pos <= static_cast<int>(stream.size())) {
      int tag = 0, end = 0, attributesEnd = 0;
      AsnNext(pos, stream);                 // message
      AsnNextInteger(pos, stream, tag);     // message ID
      AsnNext(pos, stream, nullptr, &end);  // SearchResultEntry
      AsnNext(pos, stream, &text);          // DN
      AsnNext(pos, stream, nullptr, &attributesEnd);
      while (pos < attributesEnd) {
        int attributeEnd = 0, setEnd = 0;
        AsnNext(pos, stream, nullptr, &attributeEnd);
        AsnNext(pos, stream, &text);             // name
        AsnNext(pos, stream, nullptr, &setEnd);  // values
        while (pos < setEnd && AsnNext(pos, stream, &text) != ASN1_NULL) ++values;
      }
      pos = end;
    }
  }
  benchmark::DoNotOptimize(values);
  state.SetItemsProcessed(state.iterations() * ENTRIES);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_DecodeSearchEntries);

}  // namespace

BENCHMARK_MAIN();
