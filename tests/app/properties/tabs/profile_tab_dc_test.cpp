// The Profile tab on the test controller: the home folder shown in the field
// of its kind, paths checked as typed (red and not recorded when they fail),
// the switch between a local path and a connected drive, and the edits read
// back from the directory after Apply.
#include "app/properties/tabs/profile_tab.h"

#include <QComboBox>
#include <QRadioButton>

#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "ui_profile_tab.h"

namespace quarn::test {
namespace {

class ProfileTabDcTest : public PropertyTabsDcTest {
 protected:
  // Opens the user's window on its Profile tab.
  Ui::TProfileTab& OpenProfile(const std::string& dn) {
    window_ = Open(dn);
    EXPECT_NE(window_, nullptr);
    EXPECT_TRUE(TabShown(*window_, *window_->ui().Tab_Profile));
    EXPECT_TRUE(window_->Diff().IsEmpty()) << "filling the tab leaves nothing pending";
    ShowPage(*window_, *window_->ui().Tab_Profile);
    return window_->findChild<TProfileTab*>()->ui();
  }

  TVisProperties* window_ = nullptr;
};

TEST_F(ProfileTabDcTest, AConnectedDriveOpensOnItsShareAndTypedPathsAreChecked) {
  const std::string dn = AddUser("mapped", {{"homeDrive", {"H:"}},
                                            {"homeDirectory", {R"(\\file-srv.quarn.test\home$\mapped)"}},
                                            {"profilePath", {R"(\\srv\profiles\mapped)"}}});
  Ui::TProfileTab& ui = OpenProfile(dn);
  ASSERT_NE(window_, nullptr);
  SaveWindowShot(*window_, "profile_tab");
  QStringList drives;
  for (int i = 0; i < ui.ComboBox_pro_ConnectTo->count(); ++i)
    drives << ui.ComboBox_pro_ConnectTo->itemText(i);
  EXPECT_EQ(drives.size(), 22);
  EXPECT_FALSE(drives.contains("R:"));
  EXPECT_EQ(drives.front(), "D:");
  EXPECT_EQ(drives.back(), "Z:");

  EXPECT_TRUE(ui.RadioButton_pro_ConnectTo->isChecked());
  EXPECT_EQ(ui.ComboBox_pro_ConnectTo->currentText(), "H:");
  EXPECT_EQ(ui.Edit_pr0_homeDirectory->text(), R"(\\file-srv.quarn.test\home$\mapped)");
  EXPECT_FALSE(Red(*ui.Edit_pr0_homeDirectory)) << "a server name with hyphens and dots is a server path";
  EXPECT_FALSE(ui.Edit_pro_homeDirectory->isEnabled());
  EXPECT_TRUE(ui.Edit_pr0_homeDirectory->isEnabled());
  EXPECT_EQ(ui.Edit_pro_profilePath->text(), R"(\\srv\profiles\mapped)");

  ExpectTypedPaths(*window_, *ui.Edit_pr0_homeDirectory, "homeDirectory",
                   {
                       {R"(\\srv x\share)", true, std::nullopt},
                       {R"(srv\share)", true, std::nullopt},
                       {"", true, std::nullopt},
                       {R"(\\srv-2\share)", false, Values{R"(\\srv-2\share)"}},
                   });
  ui.ComboBox_pro_ConnectTo->setCurrentText("K:");
  Type(*ui.Edit_pro_scriptPath, "logon.cmd");
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "homeDirectory"), Values{R"(\\srv-2\share)"});
  EXPECT_EQ(ReadBack(dn, "homeDrive"), Values{"K:"});
  EXPECT_EQ(ReadBack(dn, "scriptPath"), Values{"logon.cmd"});
  EXPECT_EQ(ReadBack(dn, "profilePath"), Values{R"(\\srv\profiles\mapped)"});
}

TEST_F(ProfileTabDcTest, LocalPathsAreCheckedAndAnEmptiedPathKeepsTheLoadedOne) {
  const std::string dn = AddUser("local", {{"homeDirectory", {R"(C:\Users\local)"}}});
  Ui::TProfileTab& ui = OpenProfile(dn);
  ASSERT_NE(window_, nullptr);
  EXPECT_TRUE(ui.RadioButton_pro_homeDirectory->isChecked());
  EXPECT_EQ(ui.ComboBox_pro_ConnectTo->currentIndex(), -1);
  EXPECT_FALSE(ui.ComboBox_pro_ConnectTo->isEnabled());
  EXPECT_FALSE(ui.Label_pro_ConnectTo->isEnabled());
  EXPECT_EQ(ui.Edit_pro_homeDirectory->text(), R"(C:\Users\local)");

  Type(*ui.Edit_pro_homeDirectory, R"(D:\home\local\)");
  EXPECT_TRUE(Red(*ui.Edit_pro_homeDirectory));
  EXPECT_TRUE(window_->Diff().IsEmpty());
  Type(*ui.Edit_pro_homeDirectory, R"(D:\home\local)");
  EXPECT_FALSE(Red(*ui.Edit_pro_homeDirectory));
  EXPECT_EQ(PendingValues(*window_, "homeDirectory"), Values{R"(D:\home\local)"});
  Type(*ui.Edit_pro_homeDirectory, "");
  EXPECT_TRUE(Red(*ui.Edit_pro_homeDirectory));
  EXPECT_TRUE(window_->Diff().IsEmpty()) << "an emptied path does not remove homeDirectory";

  // Folders named after people in other languages, with dots, are paths.
  const char* named = "D:\\home\\jos\xc3\xa9.m\xc3\xbcller";
  Type(*ui.Edit_pro_homeDirectory, QString::fromUtf8(named));
  EXPECT_FALSE(Red(*ui.Edit_pro_homeDirectory));
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "homeDirectory"), Values{named});
}

// A drive letter names the same drive in either case: one stored in lower
// case (as scripts often write it) opens as that drive, on its share, and
// stays as stored when only the share is changed.
TEST_F(ProfileTabDcTest, ADriveStoredInLowerCaseOpensAsThatDrive) {
  const std::string dn =
      AddUser("lowdrive", {{"homeDrive", {"h:"}}, {"homeDirectory", {R"(\\srv\home\lowdrive)"}}});
  Ui::TProfileTab& ui = OpenProfile(dn);
  ASSERT_NE(window_, nullptr);
  EXPECT_TRUE(ui.RadioButton_pro_ConnectTo->isChecked());
  EXPECT_EQ(ui.ComboBox_pro_ConnectTo->currentText(), "H:");
  EXPECT_EQ(ui.Edit_pr0_homeDirectory->text(), R"(\\srv\home\lowdrive)");
  EXPECT_FALSE(Red(*ui.Edit_pr0_homeDirectory));
  EXPECT_TRUE(ui.Edit_pro_homeDirectory->text().isEmpty());

  Type(*ui.Edit_pr0_homeDirectory, R"(\\srv\home\moved)");
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(dn, "homeDrive"), Values{"h:"});
  EXPECT_EQ(ReadBack(dn, "homeDirectory"), Values{R"(\\srv\home\moved)"});
}

TEST_F(ProfileTabDcTest, SwitchingTheKindOfHomeFolderEmptiesAndRefillsTheFields) {
  const std::string none = AddUser("nohome");
  Ui::TProfileTab& ui = OpenProfile(none);
  ASSERT_NE(window_, nullptr);
  ui.RadioButton_pro_ConnectTo->click();
  EXPECT_EQ(ui.ComboBox_pro_ConnectTo->currentText(), "Z:");
  EXPECT_TRUE(ui.Edit_pr0_homeDirectory->isEnabled());
  EXPECT_FALSE(ui.Edit_pro_homeDirectory->isEnabled());
  EXPECT_EQ(PendingValues(*window_, "homeDrive"), Values{"Z:"});
  EXPECT_TRUE(window_->Diff().Added.Find("homeDrive"));
  EXPECT_EQ(PendingValues(*window_, "homeDirectory"), std::nullopt) << "both fields are empty";
  ui.RadioButton_pro_homeDirectory->click();
  EXPECT_TRUE(window_->Diff().IsEmpty()) << "back to the loaded state";
  window_->close();

  const std::string mapped =
      AddUser("mapped2", {{"homeDrive", {"H:"}}, {"homeDirectory", {R"(\\srv\home\mapped2)"}}});
  Ui::TProfileTab& mappedUi = OpenProfile(mapped);
  ASSERT_NE(window_, nullptr);
  mappedUi.RadioButton_pro_homeDirectory->click();
  EXPECT_TRUE(mappedUi.Edit_pro_homeDirectory->text().isEmpty()) << "a share is not shown as a local path";
  EXPECT_EQ(mappedUi.ComboBox_pro_ConnectTo->currentIndex(), -1);
  EXPECT_EQ(PendingValues(*window_, "homeDrive"), Values{});
  EXPECT_EQ(PendingValues(*window_, "homeDirectory"), Values{});
  mappedUi.RadioButton_pro_ConnectTo->click();
  EXPECT_EQ(mappedUi.ComboBox_pro_ConnectTo->currentText(), "H:");
  EXPECT_EQ(mappedUi.Edit_pr0_homeDirectory->text(), R"(\\srv\home\mapped2)");
  EXPECT_TRUE(window_->Diff().IsEmpty());
  mappedUi.RadioButton_pro_homeDirectory->click();
  ApplyWithoutBox(*window_);
  EXPECT_EQ(ReadBack(mapped, "homeDrive"), std::nullopt);
  EXPECT_EQ(ReadBack(mapped, "homeDirectory"), std::nullopt);
}

// A home folder the tab refuses, in either field, emptied or mistyped, is
// not written, and Apply says so instead of writing the rest: nothing
// reaches the directory until the path is corrected or put back.
TEST_F(ProfileTabDcTest, ARefusedHomeFolderStopsApplyUntilItIsPutRight) {
  using Field = QLineEdit* Ui::TProfileTab::*;
  const struct {
    const char* name;
    Attributes home;
    Field field;
    const char* refused;
    const char* corrected;
  } cases[] = {
      {"local",
       {{"homeDirectory", {R"(C:\Users\local)"}}},
       &Ui::TProfileTab::Edit_pro_homeDirectory,
       R"(D:\home\)",
       R"(C:\Users\local)"},
      {"emptied",
       {{"homeDirectory", {R"(C:\Users\emptied)"}}},
       &Ui::TProfileTab::Edit_pro_homeDirectory,
       "",
       R"(D:\home)"},
      {"share",
       {{"homeDrive", {"H:"}}, {"homeDirectory", {R"(\\srv\home\share)"}}},
       &Ui::TProfileTab::Edit_pr0_homeDirectory,
       R"(srv\home)",
       R"(\\srv2\home)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dn = AddUser(c.name, c.home);
    const std::string loaded = c.home.back().second.front();
    Ui::TProfileTab& ui = OpenProfile(dn);
    ASSERT_NE(window_, nullptr);
    QLineEdit& field = *(ui.*c.field);
    Type(field, c.refused);
    EXPECT_TRUE(Red(field));
    Type(*ui.Edit_pro_scriptPath, "logon.cmd");
    ExpectApplyRefused(*window_, *window_->ui().Btn_BottomApply, c.refused);
    EXPECT_EQ(ReadBack(dn, "homeDirectory"), Values{loaded});
    EXPECT_EQ(ReadBack(dn, "scriptPath"), std::nullopt);

    Type(field, c.corrected);
    EXPECT_FALSE(Red(field));
    ApplyWithoutBox(*window_);
    EXPECT_EQ(ReadBack(dn, "homeDirectory"), Values{c.corrected});
    EXPECT_EQ(ReadBack(dn, "scriptPath"), Values{"logon.cmd"});
    window_->close();
    EXPECT_TRUE(boxes_.shown.empty());
  }
}

}  // namespace
}  // namespace quarn::test
