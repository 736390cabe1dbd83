// The schema cache: storing a schema partition of the size a domain holds
// (about 1,700 objects) and answering the lookups the windows make.
#include <benchmark/benchmark.h>

#include <string>

#include "app/stores/ldapstorage.h"
#include "directory/ldap/ldap_entry.h"

namespace {

// The DNs end in this string and the lookups pass the same one, so both must change together.
const std::string kConfig = "CN=Configuration,DC=quarn,DC=test";

// Every fifth object is a class, the others are attributes: 1,700 objects give 340 classes and
// 1,360 attributes. Each carries top as well as its own class.
quarn::TLdapResultList Schema(int count) {
  quarn::TLdapResultList list;
  for (int i = 0; i < count; ++i) {
    const std::string dn = "CN=Schema-Object-" + std::to_string(i) + ",CN=Schema," + kConfig;
    quarn::TLdapResult& entry = list.Add(dn);
    entry.FindOrAdd("distinguishedName").Add(dn);
    entry.FindOrAdd("lDAPDisplayName").Add("schemaObject" + std::to_string(i));
    entry.FindOrAdd("objectClass").Add("top");
    entry.FindOrAdd("objectClass").Add(i % 5 == 0 ? "classSchema" : "attributeSchema");
    entry.FindOrAdd("attributeSyntax").Add("2.5.5.12");
    entry.FindOrAdd("isSingleValued").Add("TRUE");
  }
  return list;
}

void BM_StoreSchema(benchmark::State& state) {
  // The entries are built once, outside the timing, and passed to each round unchanged.
  const quarn::TLdapResultList schema = Schema(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new storage for each round makes every call fill an empty cache instead of updating a full
    // one. Its construction and destruction are part of the measured time.
    TLdapStorage storage;
    storage.AddOrUpdate(schema);
    benchmark::DoNotOptimize(storage);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreSchema)->Arg(1700)->Unit(benchmark::kMillisecond);

// The storage is filled before the loop, so only lookups are timed. The name sought, number 1650,
// lies near the end of the 1,700 and belongs to a class, since 1650 % 5 is 0.
void BM_SchemaObjectName(benchmark::State& state) {
  TLdapStorage storage;
  storage.AddOrUpdate(Schema(1700));
  for (auto _ : state)
    benchmark::DoNotOptimize(storage.GetSchemaObjectName(kConfig, "lDAPDisplayName", "schemaObject1650"));
}
BENCHMARK(BM_SchemaObjectName)->Unit(benchmark::kMicrosecond);

void BM_ListSchemaAttributeNames(benchmark::State& state) {
  TLdapStorage storage;
  storage.AddOrUpdate(Schema(1700));
  for (auto _ : state) benchmark::DoNotOptimize(storage.ListSchemaAttributeNames(kConfig, "lDAPDisplayName"));
}
BENCHMARK(BM_ListSchemaAttributeNames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
