/*
 * Shows a user's address fields and country, deferring the country list until it is first dropped
 * down. Plain fields go through the window's generic binding; the country combo starts with one
 * entry and has its own handlers. A choice is committed through the window, and edits made
 * elsewhere come back through AttributeEdited.
 */
#include "app/properties/tabs/address_tab.h"

#include "app/properties/tab_fields.h"
#include "app/properties/tabs/country_codes.h"
#include "app/properties/uvisproperties.h"
#include "directory/console/console_helpers.h"
#include "ui_address_tab.h"
#include "ui_uvisproperties.h"

TAddressTab::TAddressTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TAddressTab>()), window_(window) {
  ui_->setupUi(this);
  BindTabFields(window, *this);
  ui_->ComboBox_adr_CountryCode->addItem(QString::fromStdString(window.GetAttributeIndex("co", 0, "")));
  // Connected after the first entry is added, because adding to an empty combo selects that entry
  // and signals a change.
  connect(ui_->ComboBox_adr_CountryCode, &TDropDownComboBox::DropDown, this,
          &TAddressTab::ComboBox_adr_CountryCodeDropDown);
  connect(ui_->ComboBox_adr_CountryCode, &QComboBox::currentIndexChanged, this,
          &TAddressTab::ComboBox_adr_CountryCodeChange);
  connect(&window_, &TVisProperties::AttributeEdited, this, &TAddressTab::ShowEditedCountry);
}

TAddressTab::~TAddressTab() = default;

TAddressTab* TAddressTab::InitPanelAddress(TVisProperties& window) {
  auto* tab = new TAddressTab(window);
  window.ShowTab(*window.ui().Tab_Address, tab);
  return tab;
}

bool TAddressTab::ListsCountries() const {
  // The entry count is the only record of whether the list was filled; an extra entry would stop
  // choices from being recorded.
  return static_cast<std::size_t>(ui_->ComboBox_adr_CountryCode->count()) == CountryCodes().size();
}

// Filling the list is not a choice: it records nothing.
void TAddressTab::ComboBox_adr_CountryCodeDropDown() {
  if (ListsCountries()) return;
  // The single entry may already hold a country edited since loading, so its text is passed rather
  // than the loaded value.
  FillCountryList(*ui_->ComboBox_adr_CountryCode, ui_->ComboBox_adr_CountryCode->itemText(0));
}

// Until the list holds the table, its one entry is the loaded country.
void TAddressTab::ComboBox_adr_CountryCodeChange(int index) {
  if (ListsCountries()) CommitCountry(window_, index);
}

// Until the list holds the table, its one entry stands for the country.
void TAddressTab::ShowEditedCountry(const std::string& name) {
  if (!quarn::SameAttributeName(name, "co")) return;
  const QString country = QString::fromStdString(window_.CurrentValue("co"));
  if (ListsCountries())
    ShowCountry(*ui_->ComboBox_adr_CountryCode, country);
  else
    ui_->ComboBox_adr_CountryCode->setItemText(0, country);
}
