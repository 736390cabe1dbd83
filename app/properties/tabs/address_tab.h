#pragma once

// The Address tab of users and contacts: street, post-office box, city,
// state, postal code and country. The country list holds the loaded
// country alone until it is first opened; a country chosen there writes
// c, countryCode and co together.

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TAddressTab;
}
class TVisProperties;

class TAddressTab : public QWidget {
  Q_OBJECT

 public:
  explicit TAddressTab(TVisProperties& window);
  ~TAddressTab() override;
  // Shows the tab on the window's Tab_Address sheet, filled.
  static TAddressTab* InitPanelAddress(TVisProperties& window);
  Ui::TAddressTab& ui() { return *ui_; }

  void ComboBox_adr_CountryCodeDropDown();
  void ComboBox_adr_CountryCodeChange(int index);
  // The country set in the attribute editor is the one the list shows.
  void ShowEditedCountry(const std::string& name);

 private:
  bool ListsCountries() const;

  std::unique_ptr<Ui::TAddressTab> ui_;
  TVisProperties& window_;
};
