#pragma once

// The country table embedded in the executable (COUNTRY_CODES_EN): the
// countries the address and organisational-unit tabs offer, and the three
// attributes a chosen country writes.

#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QString;
class TVisProperties;

struct TCountry {
  int id = 0;          // ISO 3166-1 numeric code
  std::string alpha2;  // two-letter code, lower case
  std::string name;    // English name, as written to `co`
};

// The rows of a table text: a JSON array of {"id", "alpha2", "name"}
// objects. Anything else raises std::runtime_error.
std::vector<TCountry> ParseCountryCodes(std::string_view json);

// The embedded table, read and checked once. A missing or malformed table
// (a broken build) raises std::runtime_error.
const std::vector<TCountry>& CountryCodes();

// Fills a list with every country's name in table order (list index i is
// table row i) and selects the one named `current`, none when none is.
// No change handler runs.
void FillCountryList(QComboBox& list, const QString& current);

// Selects the country named `current` in a list filled by FillCountryList,
// none when none is. No change handler runs.
void ShowCountry(QComboBox& list, const QString& current);

// Records the country of table row `index` as c, countryCode and co, in
// that order; nothing for an index out of the table.
void CommitCountry(TVisProperties& window, int index);
