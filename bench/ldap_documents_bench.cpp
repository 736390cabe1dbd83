// Turning a large page of search results into grid rows.
#include <benchmark/benchmark.h>

#include <string>

#include "directory/documents/ldap_documents.h"
#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

TLdapResultList Contacts(int count) {
  TLdapResultList list;
  for (int i = 0; i < count; ++i) {
    const std::string dn = "CN=contact" + std::to_string(i) + ",OU=Contacts,DC=quarn,DC=test";
    TLdapResult& entry = list.Add(dn);
    entry.Attributes.Add("distinguishedName", dn);
    for (const char* objectClass : {"top", "person", "organizationalPerson", "contact"})
      entry.Attributes.Add("objectClass", objectClass);
    entry.Attributes.Add("name", "contact" + std::to_string(i));
    entry.Attributes.Add("description", "an external contact");
  }
  return list;
}

void BM_ResultListToRows(benchmark::State& state) {
  const TLdapResultList list = Contacts(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TDocVariantData rows;
    LdapResultListToDocVariantList(list, rows, true, false);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResultListToRows)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn

BENCHMARK_MAIN();
