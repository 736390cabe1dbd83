// The embedded country table: its rows as the address tabs offer them, the
// list filled from it, and table texts that are refused.
#include "app/properties/tabs/country_codes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <stdexcept>

namespace {

// Checks the country table from three sides: the rows CountryCodes returns, the texts
// ParseCountryCodes rejects, and the combo box FillCountryList fills. The combo box indexes are
// row numbers of the same table, so 76 means France in the first and the last test.
TEST(CountryCodesTest, TheEmbeddedTableHoldsEveryCountryInNameOrder) {
  const std::vector<TCountry>& countries = CountryCodes();
  ASSERT_EQ(countries.size(), 249u);
  const struct {
    std::size_t row;
    int id;
    const char* alpha2;
    const char* name;
  } rows[] = {
      {0, 4, "af", "Afghanistan"},
      {1, 248, "ax", "Åland Islands"},
      {26, 68, "bo", "Plurinational State of Bolivia"},
      {51, 180, "cd", "Democratic Republic of the Congo"},
      {76, 250, "fr", "France"},
      {98, 336, "va", "Holy See"},
      {186, 654, "sh", "Ascension and Tristan da Cunha Saint Helena"},
      {234, 826, "gb", "United Kingdom of Great Britain and Northern Ireland"},
      {243, 850, "vi", "Virgin Islands (U.S.)"},
      {248, 716, "zw", "Zimbabwe"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(countries[r.row].id, r.id);
    EXPECT_EQ(countries[r.row].alpha2, r.alpha2);
    EXPECT_EQ(countries[r.row].name, r.name);
  }
  EXPECT_EQ(&CountryCodes(), &countries) << "read once";
}

TEST(CountryCodesTest, MalformedTablesAreRefused) {
  // In order: no text, an object instead of an array, an element that is no object, a missing
  // name, a text id, a fractional id, an unclosed array.
  const char* tables[] = {
      "",
      "{}",
      "[1]",
      R"([{"id": 4, "alpha2": "af"}])",
      R"([{"id": "4", "alpha2": "af", "name": "Afghanistan"}])",
      R"([{"id": 4.5, "alpha2": "af", "name": "Afghanistan"}])",
      R"([{"id": 4, "alpha2": "af", "name": "Afghanistan"})",
  };
  for (const char* table : tables) EXPECT_THROW(ParseCountryCodes(table), std::runtime_error) << table;
  const std::vector<TCountry> one =
      ParseCountryCodes(R"([{"id": 4, "alpha2": "af", "name": "Afghanistan"}])");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].name, "Afghanistan");
}

TEST(CountryCodesTest, TheListSelectsTheExactNameWithoutFiringItsHandler) {
  QComboBox list;
  QSignalSpy changes(&list, &QComboBox::currentIndexChanged);
  // One list serves all cases, so "france" must also clear the selection of row 76, silently, and
  // a count still at 249 shows that refilling replaces the rows.
  const std::pair<QString, int> cases[] = {{"France", 76}, {"france", -1}, {"", -1}, {"Atlantis", -1}};
  for (const auto& [name, index] : cases) {
    FillCountryList(list, name);
    EXPECT_EQ(list.count(), 249);
    EXPECT_EQ(list.currentIndex(), index) << name.toStdString();
  }
  EXPECT_TRUE(changes.isEmpty());
}

}  // namespace
