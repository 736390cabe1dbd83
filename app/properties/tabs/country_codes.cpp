/*
 * Reads an embedded JSON country table once, offers its names in a combo box and turns a chosen
 * row into three attribute values. A list position doubles as a table row number from filling to
 * commit, so a list that is sorted or given extra entries would commit the wrong country.
 */
#include "app/properties/tabs/country_codes.h"

#include <QComboBox>
#include <QFile>
#include <QSignalBlocker>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/properties/tab_fields.h"
#include "app/properties/uvisproperties.h"

using namespace quarn;

// The console's resources live in a static library: registered before the
// first read (the macro must be used outside any namespace).
static void RegisterResources() {
  Q_INIT_RESOURCE(resources);
}

namespace {

constexpr const char* kResource = ":/data/COUNTRY_CODES_EN";

TCountry CountryOf(const nlohmann::ordered_json& row) {
  const auto id = row.find("id");
  const auto alpha2 = row.find("alpha2");
  const auto name = row.find("name");
  // On a value that is not an object, find returns end() instead of throwing, so the lookups above
  // may precede this test.
  if (!row.is_object() || id == row.end() || !id->is_number_integer() || alpha2 == row.end() ||
      !alpha2->is_string() || name == row.end() || !name->is_string())
    throw std::runtime_error("Country table: a row lacks its id, alpha2 or name.");
  return {id->get<int>(), alpha2->get<std::string>(), name->get<std::string>()};
}

}  // namespace

std::vector<TCountry> ParseCountryCodes(std::string_view json) {
  // With exceptions off, a syntax error gives a discarded value, which is no array and so fails
  // the next test.
  const auto table = nlohmann::ordered_json::parse(json, nullptr, false);
  if (!table.is_array()) throw std::runtime_error("Country table: not a JSON array.");
  std::vector<TCountry> countries;
  countries.reserve(table.size());
  for (const auto& row : table) countries.push_back(CountryOf(row));
  return countries;
}

const std::vector<TCountry>& CountryCodes() {
  // If the lambda throws, the static stays uninitialised and the next call tries again.
  static const std::vector<TCountry> countries = [] {
    RegisterResources();
    QFile file(kResource);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Country table: resource missing.");
    const QByteArray text = file.readAll();
    return ParseCountryCodes(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  }();
  return countries;
}

void FillCountryList(QComboBox& list, const QString& current) {
  // Clearing and adding items move the current index, which would otherwise signal a choice the
  // user never made.
  const QSignalBlocker quiet(list);
  list.clear();
  for (const TCountry& country : CountryCodes()) list.addItem(QString::fromStdString(country.name));
  ShowCountry(list, current);
}

void ShowCountry(QComboBox& list, const QString& current) {
  const QSignalBlocker quiet(list);
  // Without a match findText returns -1, and that index deselects.
  list.setCurrentIndex(list.findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void CommitCountry(TVisProperties& window, int index) {
  const std::vector<TCountry>& countries = CountryCodes();
  if (index < 0 || static_cast<std::size_t>(index) >= countries.size()) return;
  const TCountry& country = countries[static_cast<std::size_t>(index)];
  CommitText(window, "c", country.alpha2);
  CommitText(window, "countryCode", std::to_string(country.id));
  CommitText(window, "co", country.name);
}
