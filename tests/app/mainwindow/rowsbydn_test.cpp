#include "app/mainwindow/rowsbydn.h"

#include <gtest/gtest.h>

#include "components/kiv.ui.grid.packedrow.h"

namespace {

// Every name has one hash: a look-up must tell the names apart by the rows.
std::size_t OneHash(std::string_view) {
  return 42;
}

TKivDoc RowOf(const std::string& aDN) {
  return {{"distinguishedName", aDN}, {"description", "entry " + aDN}};
}

// Every name under one hash or the standard hash; rows as objects or packed.
class RowsByDNTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {
 protected:
  static bool OneHashForAll() { return std::get<0>(GetParam()); }

  // Appends a row and notes it under aDN, as the listing does with a new entry.
  void Append(const TKivDoc& aRow, const std::string& aDN) {
    rows.push_back(std::get<1>(GetParam()) ? PackRow(aRow) : aRow);
    index.Add(rows, aDN, static_cast<std::uint32_t>(rows.size() - 1));
  }

  TRowsByDN index = OneHashForAll() ? TRowsByDN(&OneHash) : TRowsByDN();
  TKivDoc rows = TKivDoc::array();
};

TEST_P(RowsByDNTest, EveryNameFindsItsOwnRow) {
  const std::vector<std::string> dns = {"CN=a,DC=test", "CN=b,DC=test", "CN=A,DC=test", "OU=a,DC=test"};
  for (const std::string& dn : dns) Append(RowOf(dn), dn);
  for (std::uint32_t row = 0; row < dns.size(); ++row) EXPECT_EQ(index.Find(rows, dns[row]), row) << dns[row];
  EXPECT_EQ(index.Find(rows, "CN=c,DC=test"), std::nullopt);
}

// A listing that does not ask for distinguishedName: the rows cannot tell
// their names, so the index keeps the names of those rows itself.
TEST_P(RowsByDNTest, RowsWithoutTheirNameAreFoundByTheWholeName) {
  Append({{"name", "a"}}, "CN=a,DC=test");
  Append(RowOf("CN=b,DC=test"), "CN=b,DC=test");
  Append({{"name", "c"}}, "CN=c,DC=test");
  EXPECT_EQ(index.Find(rows, "CN=a,DC=test"), 0u);
  EXPECT_EQ(index.Find(rows, "CN=b,DC=test"), 1u);
  EXPECT_EQ(index.Find(rows, "CN=c,DC=test"), 2u);
  EXPECT_EQ(index.Find(rows, "CN=d,DC=test"), std::nullopt);
}

// Enough rows for the index to grow several times, one name met twice.
TEST_P(RowsByDNTest, EveryRowIsFoundAfterTheIndexGrew) {
  const int count = OneHashForAll() ? 300 : 5000;
  const auto dnOf = [](int i) { return "CN=contact" + std::to_string(i) + ",OU=bench,DC=test"; };
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(index.Find(rows, dnOf(i)), std::nullopt) << i;
    Append(RowOf(dnOf(i)), dnOf(i));
  }
  for (int i = 0; i < count; ++i) ASSERT_EQ(index.Find(rows, dnOf(i)), static_cast<std::uint32_t>(i)) << i;
  EXPECT_EQ(index.Find(rows, dnOf(count)), std::nullopt);
}

TEST_P(RowsByDNTest, ClearedOrMissingRowsFindNothing) {
  Append(RowOf("CN=a,DC=test"), "CN=a,DC=test");
  EXPECT_EQ(index.Find(TKivDoc::array(), "CN=a,DC=test"), std::nullopt);
  EXPECT_EQ(index.Find(TKivDoc::object(), "CN=a,DC=test"), std::nullopt);
  index.Clear();
  EXPECT_EQ(index.Find(rows, "CN=a,DC=test"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(HashesAndRows, RowsByDNTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()), [](const auto& aInfo) {
                           return std::string(std::get<0>(aInfo.param) ? "AllNamesOneHash" : "StandardHash") +
                                  (std::get<1>(aInfo.param) ? "Packed" : "Objects");
                         });

}  // namespace
