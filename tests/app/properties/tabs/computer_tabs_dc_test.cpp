// The tabs of computers and shared folders on the test controller, and the
// tab sets of each class: the computer's names, role and site, its
// operating system and location, a volume's checked UNC name, and the edits
// read back from the directory after Apply.
#include "app/properties/tabs/computer_general_tab.h"

#include <QPushButton>

#include "app/properties/tabs/location_tab.h"
#include "app/properties/tabs/operating_system_tab.h"
#include "app/properties/tabs/volume_general_tab.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "ui_computer_general_tab.h"
#include "ui_location_tab.h"
#include "ui_operating_system_tab.h"
#include "ui_volume_general_tab.h"

namespace quarn::test {
namespace {

// Opens property windows on directory entries and checks both what the tabs show and what Apply
// leaves in the directory. A test adds an entry under ou_ (or takes the controller's own), opens
// it with Open, reaches a tab's widgets through TabOf, types into them, applies, and compares with
// values fetched again by ReadBack instead of trusting the window. The message boxes raised on the
// way collect in boxes_.shown, so a test that expects a box clears the list before a later step
// that expects none. AddComputer supplies the computer entries, whose account names must be
// unique.
class ComputerTabsDcTest : public PropertyTabsDcTest {
 protected:
  // The account name joins the first eight characters of `cn`, up to five digits of the process id
  // and the `$` that ends computer accounts: "ws01" in process 1234567 gives "ws0134567$".
  // sAMAccountName must be unique in the whole domain, not just under ou_, so two computers in one
  // run need names that differ within their first eight characters.
  std::string AddComputer(const std::string& cn, Attributes attributes = {}) {
    const std::string dn = "CN=" + cn + "," + ou_;
    const std::string account = cn.substr(0, 8) + std::to_string(getpid() % 100000) + "$";
    // These two go in front of whatever the caller passed. A caller that passes one of them as
    // well puts it in the list twice.
    attributes.insert(attributes.begin(), {{"objectClass", {"computer"}}, {"sAMAccountName", {account}}});
    Add(dn, attributes);
    return dn;
  }
};

TEST_F(ComputerTabsDcTest, EachClassOpensOnItsGeneralTabWithItsTabsAndNothingPending) {
  const std::string user = AddUser("someone", {{"l", {"Paris"}}, {"homeDirectory", {R"(C:\home)"}}});
  const std::string computer = AddComputer("ws01", {{"location", {"Room 4"}}});
  const std::string unit = "OU=unit," + ou_;
  Add(unit, {{"objectClass", {"organizationalUnit"}}, {"l", {"Oslo"}}});
  const std::string volume = "CN=share," + ou_;
  Add(volume, {{"objectClass", {"volume"}}, {"uNCName", {R"(\\srv\share)"}}});
  const std::string contact = "CN=someone else," + ou_;
  Add(contact, {{"objectClass", {"contact"}}, {"title", {"Buyer"}}});
  using Sheet = QWidget* Ui::TVisProperties::*;
  // Sheets are held as pointers to members because the table is built before any window exists.
  // Each pointer is resolved with `ui.*sheet` against the window opened for that row.
  const struct {
    std::string dn;
    Sheet general;
    std::vector<Sheet> shown;
    std::vector<Sheet> hidden;
  } cases[] = {
      {user,
       &Ui::TVisProperties::Tab_UserGeneral,
       {&Ui::TVisProperties::Tab_Address, &Ui::TVisProperties::Tab_Profile,
        &Ui::TVisProperties::Tab_Organization},
       {&Ui::TVisProperties::Tab_ManagedBy, &Ui::TVisProperties::Tab_Location}},
      {computer,
       &Ui::TVisProperties::Tab_ComputerGeneral,
       {&Ui::TVisProperties::Tab_OperatingSystem, &Ui::TVisProperties::Tab_Location,
        &Ui::TVisProperties::Tab_ManagedBy},
       {&Ui::TVisProperties::Tab_Address, &Ui::TVisProperties::Tab_Profile}},
      {unit,
       &Ui::TVisProperties::Tab_OUGeneral,
       {&Ui::TVisProperties::Tab_ManagedBy},
       {&Ui::TVisProperties::Tab_Address, &Ui::TVisProperties::Tab_Organization}},
      {volume,
       &Ui::TVisProperties::Tab_VolumeGeneral,
       {&Ui::TVisProperties::Tab_ManagedBy},
       {&Ui::TVisProperties::Tab_Address, &Ui::TVisProperties::Tab_Location}},
      {contact,
       &Ui::TVisProperties::Tab_UserGeneral,
       {&Ui::TVisProperties::Tab_Address, &Ui::TVisProperties::Tab_Organization},
       {&Ui::TVisProperties::Tab_Profile, &Ui::TVisProperties::Tab_ManagedBy}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dn);
    TVisProperties* window = Open(c.dn);
    ASSERT_NE(window, nullptr);
    Ui::TVisProperties& ui = window->ui();
    // The test has chosen no page at this point, so this is the page the window opens on.
    EXPECT_EQ(ui.PageControl->currentWidget(), ui.*c.general);
    for (Sheet sheet : c.shown)
      EXPECT_TRUE(TabShown(*window, *(ui.*sheet))) << (ui.*sheet)->objectName().toStdString();
    for (Sheet sheet : c.hidden)
      EXPECT_FALSE(TabShown(*window, *(ui.*sheet))) << (ui.*sheet)->objectName().toStdString();
    // Filling the tabs sets the same widgets a user edits, so a tab that mistook its own loading
    // for typing would show up here as a pending change or an enabled Apply.
    EXPECT_TRUE(window->Diff().IsEmpty());
    EXPECT_FALSE(ui.Btn_BottomApply->isEnabled());
    window->close();
  }
}

TEST_F(ComputerTabsDcTest, AComputersFieldsAreShownAndItsEditsReachTheDirectory) {
  const std::string dn = AddComputer("ws02", {{"userAccountControl", {"4096"}},
                                              {"dNSHostName", {"ws02.quarn.test"}},
                                              {"description", {"front desk"}},
                                              {"operatingSystem", {"Debian GNU/Linux"}},
                                              {"operatingSystemVersion", {"12"}},
                                              {"operatingSystemServicePack", {"bookworm"}},
                                              {"location", {"Room 4"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Diff().IsEmpty());
  EXPECT_TRUE(boxes_.shown.empty());
  Ui::TComputerGeneralTab& general = TabOf<TComputerGeneralTab>(*window).ui();
  EXPECT_EQ(general.Edit_cmp_cn->text(), "ws02");
  // The expected name comes from the directory because AddComputer derives it from the process id.
  // Dereferencing ReadBack relies on the attribute being there, which AddComputer ensures.
  EXPECT_EQ(general.Edit_cmp_sAMAccountName->text().toStdString(), ReadBack(dn, "sAMAccountName")->front());
  EXPECT_EQ(general.Edit_cmp_dNSHostName->text(), "ws02.quarn.test");
  EXPECT_EQ(general.Edit_cmp_dcType->text(), "Workstation or server");
  EXPECT_EQ(general.Edit_cmp_site->text(), "") << "a member has no server entry";
  EXPECT_EQ(general.Edit_cmp_description->text(), "front desk");
  for (QLineEdit* readOnly :
       {general.Edit_cmp_cn, general.Edit_cmp_dNSHostName, general.Edit_cmp_dcType, general.Edit_cmp_site})
    EXPECT_TRUE(readOnly->isReadOnly()) << readOnly->objectName().toStdString();
  window->resize(460, 620);
  SaveWindowShot(*window, "computer_general_tab");

  Ui::TOperatingSystemTab& system = TabOf<TOperatingSystemTab>(*window).ui();
  EXPECT_EQ(system.Edit_ops_operatingSystem->text(), "Debian GNU/Linux");
  EXPECT_EQ(system.Edit_ops_operatingSystemVersion->text(), "12");
  EXPECT_EQ(system.Edit_ops_operatingSystemServicePack->text(), "bookworm");
  EXPECT_TRUE(system.Edit_ops_operatingSystem->isReadOnly());
  // The fields above could be read while another page was in front. The page is brought forward
  // for the picture.
  ShowPage(*window, *window->ui().Tab_OperatingSystem);
  SaveWindowShot(*window, "operating_system_tab");

  Ui::TLocationTab& location = TabOf<TLocationTab>(*window).ui();
  EXPECT_EQ(location.Edit_loc_location->text(), "Room 4");
  ShowPage(*window, *window->ui().Tab_Location);
  SaveWindowShot(*window, "location_tab");

  // The new name differs from the one AddComputer made, so it counts as an edit, and it carries
  // the process id again to stay unique in the domain.
  const std::string account = "WS02NEW" + std::to_string(getpid() % 100000) + "$";
  Type(*general.Edit_cmp_sAMAccountName, QString::fromStdString(account));
  Type(*general.Edit_cmp_description, "back office");
  // Emptying the field removes the attribute, which is why the last read gives nullopt and not an
  // empty string.
  Type(*location.Edit_loc_location, "");
  // A single Apply has to gather the edits of two tabs, General and Location.
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "sAMAccountName"), Values{account});
  EXPECT_EQ(ReadBack(dn, "description"), Values{"back office"});
  EXPECT_EQ(ReadBack(dn, "location"), std::nullopt);
}

TEST_F(ComputerTabsDcTest, ADomainControllerShowsItsRoleAndSite) {
  // This entry belongs to the controller and is not created by the test, so it is only read here.
  // The test needs a controller named DC1 that sits in the default site.
  const std::string dn = "CN=DC1,OU=Domain Controllers," + dc_.baseDn;
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TComputerGeneralTab& general = TabOf<TComputerGeneralTab>(*window).ui();
  EXPECT_EQ(general.Edit_cmp_dcType->text(), "Domain controller");
  EXPECT_EQ(general.Edit_cmp_site->text(), "Default-First-Site-Name");
  EXPECT_EQ(general.Edit_cmp_dNSHostName->text().toStdString(), dc_.host);
  EXPECT_TRUE(window->Diff().IsEmpty());
  EXPECT_TRUE(boxes_.shown.empty());
}

// The connection goes as soon as the computer is read: the site search that
// follows fails, and the tab still shows the description.
TEST_F(ComputerTabsDcTest, AFailedSiteSearchIsReportedAndTheDescriptionStaysShown) {
  const std::string dn = AddComputer("ws03", {{"description", {"lab bench"}}});
  std::unique_ptr<TQuarnLdapClient> lost = Connect(dc_.adminDn, dc_.password);
  ASSERT_TRUE(lost);
  lost->DefaultDN();
  // The closing quote makes the prefix match a search on exactly this DN, so a search with another
  // base does not close the connection.
  const std::string objectRead = "Search dn=\"" + dn + "\"";
  // The hook captures `lost` by reference and closes the client from inside its own logging. The
  // entry's read still delivers its attributes, as the description checked below shows.
  lost->Log = [&lost, objectRead](TLdapLogLevel, std::string_view text) {
    if (text.starts_with(objectRead)) lost->Close();
  };
  // client_ borrows the pointer while `lost` keeps ownership, so the window must be gone before
  // this test returns.
  client_ = lost.get();
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  // Asserted, not merely expected, because the next line indexes the first box.
  ASSERT_FALSE(boxes_.shown.empty());
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  Ui::TComputerGeneralTab& general = TabOf<TComputerGeneralTab>(*window).ui();
  EXPECT_EQ(general.Edit_cmp_description->text(), "lab bench");
  // An ordinary member shows an empty site too, so the box checked above is what tells a failed
  // search from one that found nothing.
  EXPECT_EQ(general.Edit_cmp_site->text(), "");
  EXPECT_TRUE(window->Diff().IsEmpty());
  window->close();
  // Carries out deletions that closing has posted while the client still exists. Left to a later
  // event loop, they would run after `lost` is destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The hook reaches the client through `lost`, so it is removed before that pointer is torn down.
  lost->Log = nullptr;
}

TEST_F(ComputerTabsDcTest, AVolumesUncNameIsCheckedAsTypedAndOnlyAValidOneIsWritten) {
  const std::string dn = "CN=docs," + ou_;
  Add(dn, {{"objectClass", {"volume"}}, {"uNCName", {R"(\\srv\docs)"}}, {"description", {"team docs"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Diff().IsEmpty());
  Ui::TVolumeGeneralTab& ui = TabOf<TVolumeGeneralTab>(*window).ui();
  EXPECT_EQ(ui.Edit_vlm_cn->text(), "docs");
  EXPECT_EQ(ui.Edit_vlm_uNCName->text(), R"(\\srv\docs)");
  EXPECT_FALSE(Red(*ui.Edit_vlm_uNCName));
  window->resize(460, 620);
  SaveWindowShot(*window, "volume_general_tab");

  // The three refused names are a share with a space in it, a path without the leading
  // backslashes, and an empty name, although emptying the location field of a computer is a valid
  // edit. The accepted name stands last because it is what the field must hold when Apply runs
  // below.
  ExpectTypedPaths(*window, *ui.Edit_vlm_uNCName, "uNCName",
                   {
                       {R"(\\file-srv.quarn.test\team docs)", true, std::nullopt},
                       {R"(srv\share)", true, std::nullopt},
                       {"", true, std::nullopt},
                       {R"(\\file-srv.quarn.test\docs$)", false, Values{R"(\\file-srv.quarn.test\docs$)"}},
                   });
  Type(*ui.Edit_vlm_description, "all docs");
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "uNCName"), Values{R"(\\file-srv.quarn.test\docs$)"});
  EXPECT_EQ(ReadBack(dn, "description"), Values{"all docs"});
}

// A UNC name the tab refuses is not written, and Apply says so instead of
// writing the rest as if all were saved: nothing reaches the directory
// until the name is corrected, and then everything does, once. A refused
// name the directory already held withholds nothing.
TEST_F(ComputerTabsDcTest, ARefusedUncNameStopsApplyUntilItIsCorrected) {
  const std::string dn = "CN=files," + ou_;
  Add(dn, {{"objectClass", {"volume"}}, {"uNCName", {R"(\\srv\files)"}}, {"description", {"old"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TVolumeGeneralTab& ui = TabOf<TVolumeGeneralTab>(*window).ui();
  Type(*ui.Edit_vlm_uNCName, "files01");
  EXPECT_TRUE(Red(*ui.Edit_vlm_uNCName));
  // A refused name stays out of Diff, yet Apply is enabled on the next line, so the button cannot
  // depend on Diff alone.
  EXPECT_TRUE(window->Diff().IsEmpty());
  EXPECT_TRUE(window->ui().Btn_BottomApply->isEnabled()) << "the name typed is not saved";
  Type(*ui.Edit_vlm_description, "new");
  window->resize(460, 620);
  SaveWindowShot(*window, "volume_general_tab_refused");
  // Apply and OK are both tried, as either one could otherwise write the valid description and
  // drop the name.
  ExpectApplyRefused(*window, *window->ui().Btn_BottomApply, "files01");
  ExpectApplyRefused(*window, *window->ui().Btn_BottomOK, "files01");
  EXPECT_EQ(ReadBack(dn, "uNCName"), Values{R"(\\srv\files)"});
  EXPECT_EQ(ReadBack(dn, "description"), Values{"old"});
  // With the description put back, the name alone still holds Apply, and
  // closing asks first.
  Type(*ui.Edit_vlm_description, "old");
  EXPECT_TRUE(window->Diff().IsEmpty());
  ExpectApplyRefused(*window, *window->ui().Btn_BottomApply, "files01");
  // The answer is set before close() because the question is asked during that call. No keeps the
  // window open with its edits, which the rest of the test goes on using.
  boxes_.answers = {TModalResult::mrNo};
  window->close();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "There are unsaved changes.\r\nAre you sure you want to quit?");
  // Cleared so that the check for no boxes after the final close does not count this question.
  boxes_.shown.clear();
  EXPECT_TRUE(window->isVisible());

  Type(*ui.Edit_vlm_description, "new");
  Type(*ui.Edit_vlm_uNCName, R"(\\files01\share)");
  EXPECT_FALSE(Red(*ui.Edit_vlm_uNCName));
  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "uNCName"), Values{R"(\\files01\share)"});
  EXPECT_EQ(ReadBack(dn, "description"), Values{"new"});
  EXPECT_FALSE(window->ui().Btn_BottomApply->isEnabled());
  // With everything saved, closing asks nothing, in contrast to the close above.
  window->close();
  EXPECT_TRUE(boxes_.shown.empty());

  // Another tool wrote a name the tab refuses: shown red, it holds nothing back.
  TLdapAttribute written("uNCName");
  // Written over admin_ while no window is open on the entry, so the next Open loads this name as
  // the stored value.
  written.Add("files01");
  ASSERT_TRUE(admin_->Modify(dn, lmoReplace, written)) << admin_->ResultString();
  window = Open(dn);
  ASSERT_NE(window, nullptr);
  Ui::TVolumeGeneralTab& again = TabOf<TVolumeGeneralTab>(*window).ui();
  EXPECT_TRUE(Red(*again.Edit_vlm_uNCName));
  // Red alone does not enable Apply. The same text "files01" did so earlier because it had been
  // typed and differed from the stored name.
  EXPECT_FALSE(window->ui().Btn_BottomApply->isEnabled());
  Type(*again.Edit_vlm_description, "newer");
  ApplyWithoutBox(*window);
  // Applying the description leaves the unaccepted name as it was, neither rewritten nor removed.
  EXPECT_EQ(ReadBack(dn, "uNCName"), Values{"files01"});
  EXPECT_EQ(ReadBack(dn, "description"), Values{"newer"});
}

}  // namespace
}  // namespace quarn::test
