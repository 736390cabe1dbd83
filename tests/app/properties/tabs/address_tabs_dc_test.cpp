// The Address tab of users and contacts and the General tab of
// organisational units on the test controller: loaded values shown with
// nothing pending, the country list filled when opened, the country written
// as c, countryCode and co together, and typed edits read back.
#include "app/properties/tabs/address_tab.h"

#include "app/properties/tabs/ou_general_tab.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "ui_address_tab.h"
#include "ui_ou_general_tab.h"

namespace quarn::test {
namespace {

// Each test creates an object under ou_, opens its property window, compares the widgets with the
// stored values, then edits, applies and reads the directory again. The order matters: Diff() has
// to be empty before the first edit, pending values can be seen only between an edit and
// ApplyWithoutBox, and ReadBack proves an edit only after the apply.
class AddressTabsDcTest : public PropertyTabsDcTest {
 protected:
  // Chooses a country as the user does: the list is opened and an entry taken.
  static void ChooseCountry(QComboBox& list, const QString& name) {
    // On the Address tab the list holds one entry until its popup is shown, so findText would miss
    // other countries without this step. The entries stay after hidePopup.
    list.showPopup();
    list.hidePopup();
    // findText gives -1 for a name that is not listed, and setCurrentIndex(-1) then clears the
    // selection without an error, so a misspelt name shows up only in later expectations.
    list.setCurrentIndex(list.findText(name));
  }

  void ExpectCountry(const std::string& dn, const char* c, const char* code, const char* co) {
    // Whole value lists are compared, so a missing attribute fails as well as a wrong or
    // additional value.
    EXPECT_EQ(ReadBack(dn, "c"), Values{c});
    EXPECT_EQ(ReadBack(dn, "countryCode"), Values{code});
    EXPECT_EQ(ReadBack(dn, "co"), Values{co});
  }
};

TEST_F(AddressTabsDcTest, AUsersAddressIsShownAndEditedWithItsCountry) {
  const std::string dn = AddUser("addr", {{"streetAddress", {"1 Main Street\r\nBuilding B"}},
                                          {"postOfficeBox", {"PO 12"}},
                                          {"l", {"Lyon"}},
                                          {"st", {"Rhône"}},
                                          {"postalCode", {"69001"}},
                                          {"c", {"fr"}},
                                          {"countryCode", {"250"}},
                                          {"co", {"France"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(TabShown(*window, *window->ui().Tab_Address));
  // The street is stored with \r\n but shown with \n, so this also proves that the line break
  // conversion alone does not count as an edit.
  EXPECT_TRUE(window->Diff().IsEmpty()) << "the postal code field names its attribute in another case";
  Ui::TAddressTab& ui = TabOf<TAddressTab>(*window).ui();
  EXPECT_EQ(ui.Memo_adr_streetAddress->toPlainText(), "1 Main Street\nBuilding B");
  EXPECT_EQ(ui.Edit_adr_postOfficeBox->text(), "PO 12");
  EXPECT_EQ(ui.Edit_adr_st->text(), "Rhône");
  EXPECT_EQ(ui.Edit_adr_PostalCode->text(), "69001");
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->count(), 1) << "the loaded country alone until opened";
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->currentText(), "France");
  ShowPage(*window, *window->ui().Tab_Address);
  SaveWindowShot(*window, "address_tab");

  // Filling replaces the single entry with the full list, so France has to be selected again at
  // its new position without becoming a pending change.
  ui.ComboBox_adr_CountryCode->showPopup();
  ui.ComboBox_adr_CountryCode->hidePopup();
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->count(), 249);
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->currentText(), "France");
  EXPECT_TRUE(window->Diff().IsEmpty()) << "opening the list chooses nothing";
  ChooseCountry(*ui.ComboBox_adr_CountryCode, "France");
  EXPECT_TRUE(window->Diff().IsEmpty()) << "the loaded country again";

  ChooseCountry(*ui.ComboBox_adr_CountryCode, "Germany");
  // One choice in the list has to yield all three values before anything is applied: Germany gives
  // de, 276 and Germany.
  EXPECT_EQ(PendingValues(*window, "c"), Values{"de"});
  EXPECT_EQ(PendingValues(*window, "countryCode"), Values{"276"});
  EXPECT_EQ(PendingValues(*window, "co"), Values{"Germany"});
  Type(*ui.Edit_adr_PostalCode, "10115");
  Type(*ui.Edit_adr_l, "Berlin");
  // Emptying a field removes the attribute: st reads back as nullopt below, not as an empty
  // string.
  Type(*ui.Edit_adr_st, "");
  Type(*ui.Edit_adr_postOfficeBox, "PO 7");
  // The \n typed here has to reach the directory as \r\n, the reverse of the conversion on
  // loading.
  ui.Memo_adr_streetAddress->setPlainText("Unter den Linden 1\nFloor 2");
  ApplyWithoutBox(*window);
  ExpectCountry(dn, "de", "276", "Germany");
  EXPECT_EQ(ReadBack(dn, "postalCode"), Values{"10115"});
  EXPECT_EQ(ReadBack(dn, "l"), Values{"Berlin"});
  EXPECT_EQ(ReadBack(dn, "st"), std::nullopt);
  EXPECT_EQ(ReadBack(dn, "postOfficeBox"), Values{"PO 7"});
  EXPECT_EQ(ReadBack(dn, "streetAddress"), Values{"Unter den Linden 1\r\nFloor 2"});
}

TEST_F(AddressTabsDcTest, AContactWithoutCountryGetsAllThreeAttributes) {
  const std::string dn = "CN=nocountry," + ou_;
  Add(dn, {{"objectClass", {"contact"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TAddressTab& ui = TabOf<TAddressTab>(*window).ui();
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->count(), 1);
  // Before opening, "no country" is a single blank entry at index 0. Once filled, the list has no
  // blank entry, so the index must become -1; staying at 0 would select the first country unasked.
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->currentIndex(), 0);
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->currentText(), "");
  ui.ComboBox_adr_CountryCode->showPopup();
  ui.ComboBox_adr_CountryCode->hidePopup();
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->count(), 249);
  EXPECT_EQ(ui.ComboBox_adr_CountryCode->currentIndex(), -1);
  ChooseCountry(*ui.ComboBox_adr_CountryCode, "France");
  // None of the three attributes existed, so each must be pending as an addition; the streamed
  // name tells which one is missing.
  for (const char* name : {"c", "countryCode", "co"}) EXPECT_TRUE(window->Diff().Added.Find(name)) << name;
  ApplyWithoutBox(*window);
  ExpectCountry(dn, "fr", "250", "France");
}

TEST_F(AddressTabsDcTest, AnOrganisationalUnitsAddressAndCountryReachTheDirectory) {
  const std::string dn = "OU=branch," + ou_;
  // Only co is set, so the list has to find its entry by the country's name, and loading must not
  // add the missing c and countryCode as pending changes.
  Add(dn, {{"objectClass", {"organizationalUnit"}},
           {"description", {"the branch"}},
           {"street", {"2 Quay Road\r\nDock 4"}},
           {"postalCode", {"E14"}},
           {"co", {"United Kingdom of Great Britain and Northern Ireland"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ui().PageControl->currentWidget(), window->ui().Tab_OUGeneral);
  for (QWidget* sheet : {window->ui().Tab_OUGeneral, window->ui().Tab_ManagedBy})
    EXPECT_TRUE(TabShown(*window, *sheet)) << sheet->objectName().toStdString();
  // The unit's address is on its general tab and uses street, where the user above has
  // streetAddress.
  EXPECT_FALSE(TabShown(*window, *window->ui().Tab_Address));
  EXPECT_TRUE(window->Diff().IsEmpty()) << "a country without c and countryCode stays as loaded";
  Ui::TOUGeneralTab& ui = TabOf<TOUGeneralTab>(*window).ui();
  EXPECT_EQ(ui.Edit_ogu_name->text(), "branch");
  EXPECT_TRUE(ui.Edit_ogu_name->isReadOnly());
  EXPECT_EQ(ui.Memo_ogu_street->toPlainText(), "2 Quay Road\nDock 4");
  EXPECT_EQ(ui.Edit_ogu_postalCode->text(), "E14");
  // Unlike the list on the Address tab, this one is full before any popup, which is why the choice
  // below does without ChooseCountry.
  EXPECT_EQ(ui.ComboBox_ogu_co->count(), 249);
  EXPECT_EQ(ui.ComboBox_ogu_co->currentText(), "United Kingdom of Great Britain and Northern Ireland");
  window->resize(460, 620);
  SaveWindowShot(*window, "ou_general_tab");

  // findText compares the whole text by default, so "Ireland" does not stop at the United Kingdom
  // entry, whose name ends in the same word.
  ui.ComboBox_ogu_co->setCurrentIndex(ui.ComboBox_ogu_co->findText("Ireland"));
  Type(*ui.Edit_ogu_l, "Dublin");
  Type(*ui.Edit_ogu_st, "Leinster");
  Type(*ui.Edit_ogu_description, "");
  ui.Memo_ogu_street->setPlainText("3 Grand Canal Street");
  ApplyWithoutBox(*window);
  // c and countryCode are created here while the loaded co is replaced, so a unit that began with
  // the name alone ends with three matching values.
  ExpectCountry(dn, "ie", "372", "Ireland");
  EXPECT_EQ(ReadBack(dn, "l"), Values{"Dublin"});
  EXPECT_EQ(ReadBack(dn, "st"), Values{"Leinster"});
  EXPECT_EQ(ReadBack(dn, "description"), std::nullopt);
  EXPECT_EQ(ReadBack(dn, "street"), Values{"3 Grand Canal Street"});
}

}  // namespace
}  // namespace quarn::test
