// The Attributes tab of a real property window on the test controller: the
// attributes the schema allows for a user and an organisational unit, the
// filter menu, values edited per syntax through the attribute editor, applied
// and read back, and bad input that never reaches the directory.
#include "app/properties/tabs/attributes_tab.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/properties/tabs/account_tab.h"
#include "app/properties/tabs/address_tab.h"
#include "app/properties/tabs/general_tabs.h"
#include "app/properties/tabs/managed_by_tab.h"
#include "app/properties/tabs/members_tab.h"
#include "app/properties/tabs/membership_rows.h"
#include "app/properties/tabs/organization_tab.h"
#include "app/properties/tabs/ou_general_tab.h"
#include "app/properties/tabs/profile_tab.h"
#include "app/properties/tabs/published_certificates_tab.h"
#include "app/properties/uvisattributeeditor.h"
#include "app/properties/uvisproperties.h"
#include "app/stores/quarnstorage.h"
#include "components/kiv.ui.grid.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/dn.h"
#include "directory/security/security_descriptor.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_certificates.h"
#include "tests/support/testdc_env.h"
#include "tests/support/window_shot.h"
#include "ui_account_tab.h"
#include "ui_address_tab.h"
#include "ui_attributes_tab.h"
#include "ui_group_general_tab.h"
#include "ui_managed_by_tab.h"
#include "ui_members_tab.h"
#include "ui_organization_tab.h"
#include "ui_ou_general_tab.h"
#include "ui_profile_tab.h"
#include "ui_published_certificates_tab.h"
#include "ui_uvisattributeeditor.h"
#include "ui_uvisproperties.h"

namespace quarn {
namespace {

using Values = std::vector<std::string>;
using TLook = TAttributesTab::TValueLook;

// An administrator's client with the main window's descriptor flags, the
// schema loaded into a console store of the test's own, a fresh OU removed at
// the end, and boxes answered by the test.
class AttributesTabDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::LoadTestDc(dc)) << "run this test with scripts/testdc.sh exec";
    admin_ = test::ConnectAs<TQuarnLdapClient>(dc, dc.adminDn, dc.password);
    ASSERT_TRUE(admin_ && admin_->Connected());
    admin_->SearchSDFlags = sdiOwner | sdiGroup | sdiDacl;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ouDN = "OU=" + std::string(info->name()).substr(0, 40) + "-" + std::to_string(getpid()) + "," + dc.baseDn;
    TLdapAttributeList ou;
    ou.Add("objectClass", "organizationalUnit");
    ASSERT_TRUE(admin_->Add(ouDN, ou)) << admin_->ResultString();
    storage_ = std::make_unique<TQuarnStorage>((home_.path() + "/options.ini").toStdString());
    storage_->SetLdap(admin_.get());
  }

  void TearDown() override {
    delete window_;
    QApplication::processEvents();
    if (storage_) storage_->SetLdap(nullptr);
    if (admin_ && admin_->Connected()) admin_->Delete(ouDN, true);
  }

  TLdapClient& Admin() { return *admin_; }

  std::string AddUser(const std::string& cn, const std::vector<std::pair<std::string, Values>>& more = {}) {
    const std::string dn = "CN=" + cn + "," + ouDN;
    TLdapAttributeList attributes;
    attributes.Add("objectClass", "user");
    attributes.Add("sAMAccountName", cn.substr(0, 8) + std::to_string(getpid() % 100000));
    for (const auto& [name, values] : more)
      for (const std::string& value : values) attributes.Add(name, value);
    EXPECT_TRUE(Admin().Add(dn, attributes)) << dn << ": " << Admin().ResultString();
    return dn;
  }

  // The window's own tab has no console store here: the test puts one on
  // its sheet that reads the test's store.
  TAttributesTab* Open(const std::string& dn) {
    window_ = TVisProperties::Create(nullptr, nullptr, *admin_, dn, dc.baseDn);
    if (!window_) return nullptr;
    delete window_->findChild<TAttributesTab*>();
    auto* tab = new TAttributesTab(*window_, [this] { return storage_.get(); });
    window_->ShowTab(*window_->ui().Tab_Attributes, tab);
    tab->UpdatePanelAttributes();
    window_->ui().PageControl->setCurrentWidget(window_->ui().Tab_Attributes);
    return tab;
  }

  // Opens the window of `dn` as Open does and gives its tab of class Tab;
  // null, with a failure, when either is missing.
  template <typename Tab>
  Tab* OpenWith(const std::string& dn, TAttributesTab*& tab) {
    tab = Open(dn);
    Tab* other = tab ? window_->findChild<Tab*>() : nullptr;
    EXPECT_NE(other, nullptr) << dn;
    return other;
  }

  static QString Shot(QWidget& widget, const QString& name) { return test::SaveWindowShot(widget, name); }

  static std::vector<std::string> Listed(TAttributesTab& tab) {
    std::vector<std::string> names;
    for (TKivNode* node : tab.Grid().VisibleNodes())
      names.push_back((*tab.Grid().GetNodeAsPDocVariantData(node, false))["attribute"]);
    return names;
  }

  static const TDocVariantData* Row(TAttributesTab& tab, const std::string& name) {
    for (const auto& row : tab.Grid().Data())
      if (row["attribute"] == name) return &row;
    return nullptr;
  }

  static bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  static void Toggle(TAttributesTab& tab, const char* actionName) {
    auto* action = tab.findChild<QAction*>(actionName);
    ASSERT_NE(action, nullptr) << actionName;
    action->trigger();
  }

  static void Type(QLineEdit& edit, const QString& text) {
    edit.clear();
    edit.insert(text);  // keyClicks cannot type beyond ASCII
  }

  // Opens the editor on a row with Modify and lets `use` work in it.
  void Modify(TAttributesTab& tab, const std::string& name, std::function<void(TVisAttributeEditor&)> use) {
    const TDocVariantData* row = Row(tab, name);
    ASSERT_NE(row, nullptr) << name << " is not listed";
    tab.Grid().SetFocusedRow(row);
    bool used = false;
    QTimer::singleShot(0, [&] {
      auto* editor = qobject_cast<TVisAttributeEditor*>(QApplication::activeModalWidget());
      if (!editor) return;
      used = true;
      use(*editor);
      if (editor->isVisible()) editor->reject();
    });
    tab.ui().BitBtn_AttributeModify->click();
    EXPECT_TRUE(used) << name;
  }

  static void SetSingle(TVisAttributeEditor& editor, const QString& text) {
    Type(*editor.ui().Edit_String, text);
    editor.ui().BitBtn_OK->click();
  }

  static void AddToList(TVisAttributeEditor& editor, const QStringList& texts) {
    for (const QString& text : texts) {
      Type(*editor.ui().Edit1, text);
      editor.ui().BitBtn_Add->click();
    }
    editor.ui().BitBtn_OK->click();
  }

  // One text for a single-valued attribute, else values added to the list.
  static void Enter(TVisAttributeEditor& editor, const QStringList& texts) {
    if (editor.IsSingleValued() == "TRUE")
      SetSingle(editor, texts[0]);
    else
      AddToList(editor, texts);
  }

  // The pending values of an attribute (none when it is not pending).
  Values ReadBackPending(const std::string& name) const {
    const TLdapAttribute* pending = window_->Diff().Get(nullptr, name);
    return pending ? pending->Values() : Values{};
  }

  Values ReadBack(const std::string& dn, const std::string& attribute) {
    const TLdapAttribute* found = Admin().SearchObject(dn, "", attribute);
    return found ? found->Values() : Values{};
  }

  test::TestDc dc;
  std::string ouDN;
  test::ScriptedConsoleUi boxes_;
  TVisProperties* window_ = nullptr;

 private:
  QTemporaryDir home_;
  std::unique_ptr<TQuarnLdapClient> admin_;
  std::unique_ptr<TQuarnStorage> storage_;
};

TEST_F(AttributesTabDcTest, ListsTheAttributesTheSchemaAllowsAndFollowsTheFilters) {
  const std::string dn = AddUser("lister", {{"displayName", {"Lister One"}}, {"otherTelephone", {"1", "2"}}});
  TAttributesTab* tab = Open(dn);
  ASSERT_NE(tab, nullptr);
  std::vector<std::string> names = Listed(*tab);
  for (const char* name : {"objectClass", "cn", "sAMAccountName", "displayName", "otherTelephone",
                           "objectSid", "whenCreated", "userAccountControl"})
    EXPECT_TRUE(Has(names, name)) << name;
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "each name once";
  for (const std::string& name : names) EXPECT_NE(window_->Attributes().Find(name), nullptr) << name;
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()))
      << "sorted by attribute: " << fmt::format("{}", fmt::join(names, " "));
  EXPECT_EQ((*Row(*tab, "displayName"))["value"], nlohmann::ordered_json(Values{"Lister One"}));
  EXPECT_EQ(tab->ValueText(*Row(*tab, "otherTelephone")), "1; 2");
  const QString sid = tab->ValueText(*Row(*tab, "objectSid"));
  EXPECT_TRUE(sid.startsWith("S-1-5-21-")) << sid.toStdString();

  // Attributes the object lacks join with the first filter off.
  Toggle(*tab, "Action_AttributesShowValues");
  names = Listed(*tab);
  ASSERT_TRUE(Has(names, "pager"));
  EXPECT_EQ(Row(*tab, "pager")->count("value"), 0u);
  EXPECT_EQ(tab->ValueText(*Row(*tab, "pager")), "");

  // Mandatory only: objectSid comes from the user's system auxiliary class.
  Toggle(*tab, "Action_AttributesShowValues");
  Toggle(*tab, "Action_AttributesOptional");
  names = Listed(*tab);
  EXPECT_TRUE(Has(names, "objectSid"));
  EXPECT_TRUE(Has(names, "objectClass"));
  EXPECT_FALSE(Has(names, "displayName"));
  Toggle(*tab, "Action_AttributesMandatory");
  EXPECT_TRUE(Listed(*tab).empty());

  // Without the schema the object's own attributes are listed, whatever the filters.
  TAttributesTab bare(*window_, [] { return nullptr; });
  bare.UpdatePanelAttributes();
  EXPECT_EQ(static_cast<int>(bare.Grid().Data().size()), window_->Attributes().Count());
}

TEST_F(AttributesTabDcTest, AnOrganizationalUnitListsItsValuesAndTheTabIsShown) {
  TAttributesTab* tab = Open(ouDN);
  ASSERT_NE(tab, nullptr);
  const std::string name = ouDN.substr(3, ouDN.find(',') - 3);
  EXPECT_EQ(tab->ValueText(*Row(*tab, "ou")).toStdString(), name);
  EXPECT_EQ(tab->ValueText(*Row(*tab, "objectClass")), "top; organizationalUnit");
  EXPECT_TRUE(Has(Listed(*tab), "objectGUID"));
  EXPECT_FALSE(Has(Listed(*tab), "displayName"));

  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  EXPECT_FALSE(Shot(*window_, "properties_attributes_tab_ou").isEmpty());
  // The filter menu pops up under its button, with the hidden items hidden.
  tab->ui().BitBtn_AttributesFilter->click();
  QMenu& menu = tab->FilterMenu();
  ASSERT_TRUE(menu.isVisible());
  EXPECT_EQ(menu.pos(), tab->ui().BitBtn_AttributesFilter->mapToGlobal(
                            tab->ui().BitBtn_AttributesFilter->rect().bottomLeft()));
  QStringList shown;
  for (QAction* action : menu.actions())
    if (action->isVisible() && !action->isSeparator()) shown << action->text();
  EXPECT_EQ(shown, (QStringList{"Show only attributes that have values", "Show attributes:", "Mandatory",
                                "Optional"}));
  EXPECT_FALSE(test::SaveWindowShot(menu, "properties_attributes_filter_menu").isEmpty());
  menu.close();
}

// Each common syntax, single- and multi-valued: typed in the editor, kept
// pending (bold italic), applied and read back from the directory.
TEST_F(AttributesTabDcTest, EditsEachSyntaxAppliesAndReadsBack) {
  const std::string dn = AddUser("editor", {{"otherTelephone", {"1"}}});
  TAttributesTab* tab = Open(dn);
  ASSERT_NE(tab, nullptr);
  Toggle(*tab, "Action_AttributesShowValues");  // list absent attributes too

  const struct {
    const char* name;
    QStringList typed;  // one text for a single-valued attribute, else the values added
    Values stored;
  } edits[] = {
      {"displayName", {"Zoë Editor"}, {"Zoë Editor"}},
      {"countryCode", {"56"}, {"56"}},
      {"showInAdvancedViewOnly", {"true"}, {"TRUE"}},
      {"accountExpires", {"2030-01-01"}, {"135379296000000000"}},
      {"msTSExpireDate", {"2030-02-03T04:05:06"}, {"20300203040506.0Z"}},
      {"manager", {QString::fromStdString(dc.adminDn)}, {dc.adminDn}},
      {"thumbnailPhoto", {"00ff10"}, {std::string("\x00\xff\x10", 3)}},
      {"otherTelephone", {"555 0100"}, {"1", "555 0100"}},
      {"x121Address", {"123", "456"}, {"123", "456"}},
      {"seeAlso", {QString::fromStdString(ouDN)}, {ouDN}},
      {"jpegPhoto", {"0102", "ff"}, {"\x01\x02", "\xff"}},
  };
  for (const auto& edit : edits)
    Modify(*tab, edit.name, [&](TVisAttributeEditor& editor) { Enter(editor, edit.typed); });
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
  for (const auto& edit : edits)
    EXPECT_EQ(tab->ValueLook(*Row(*tab, edit.name)), TLook::vlChanged) << edit.name;
  EXPECT_EQ(tab->ValueText(*Row(*tab, "otherTelephone")), "1; 555 0100");
  EXPECT_EQ(tab->ValueText(*Row(*tab, "accountExpires")), "2030-01-01");

  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  EXPECT_FALSE(Shot(*window_, "properties_attributes_tab_pending").isEmpty());

  ASSERT_TRUE(window_->Apply());
  for (const auto& edit : edits) EXPECT_EQ(ReadBack(dn, edit.name), edit.stored) << edit.name;
}

// pwdLastSet takes 0 (change the password at next logon) and -1 (the
// password counts as set now) and nothing else: a date is refused by the
// directory at Apply, and -1 typed after it is what the directory takes.
TEST_F(AttributesTabDcTest, PasswordLastSetTakesMinusOneAfterARefusedDate) {
  const std::string dn = AddUser("pwdreset");
  ASSERT_EQ(ReadBack(dn, "pwdLastSet"), Values{"0"});
  TAttributesTab* tab = Open(dn);
  ASSERT_NE(tab, nullptr);
  Modify(*tab, "pwdLastSet", [](TVisAttributeEditor& editor) { SetSingle(editor, "2030-01-01"); });
  EXPECT_FALSE(window_->Apply());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  boxes_.shown.clear();
  EXPECT_EQ(ReadBack(dn, "pwdLastSet"), Values{"0"});

  Modify(*tab, "pwdLastSet", [](TVisAttributeEditor& editor) {
    SetSingle(editor, "-1");
    EXPECT_FALSE(editor.isVisible());
  });
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
  EXPECT_EQ(ReadBackPending("pwdLastSet"), Values{"-1"});
  ASSERT_TRUE(window_->Apply());
  const Values stored = ReadBack(dn, "pwdLastSet");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_GT(std::stoll(stored[0]), 0) << "set to the time of the change";
  EXPECT_TRUE(window_->Diff().IsEmpty());
}

TEST_F(AttributesTabDcTest, BadInputIsRefusedAndNothingIsSent) {
  const std::string dn = AddUser("refused", {{"countryCode", {"250"}}});
  TAttributesTab* tab = Open(dn);
  ASSERT_NE(tab, nullptr);
  Toggle(*tab, "Action_AttributesShowValues");
  Modify(*tab, "countryCode", [&](TVisAttributeEditor& editor) {
    SetSingle(editor, "70000");
    EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
    EXPECT_FALSE(Shot(editor, "attribute_editor_single").isEmpty());
    editor.ui().BitBtn_Cancel->click();
  });
  // The refused value is not listed, so OK says so and the editor stays
  // open until the user corrects or empties it (here: Cancel).
  Modify(*tab, "x121Address", [&](TVisAttributeEditor& editor) {
    AddToList(editor, {"12a"});
    EXPECT_TRUE(editor.isVisible());
  });
  ASSERT_EQ(boxes_.shown.size(), 3u);
  EXPECT_EQ(boxes_.shown[0].title, "Invalid value");
  EXPECT_EQ(boxes_.shown[0].text,
            "\"70000\" is not a valid value for countryCode: it must be a whole number from 0 to 65535.");
  EXPECT_EQ(boxes_.shown[1].text,
            "\"12a\" is not a valid value for x121Address: it must be digits and spaces only.");
  EXPECT_EQ(boxes_.shown[2].text, "\"12a\" is typed but not added: press Add to add it, or empty the box.");
  EXPECT_TRUE(window_->Diff().IsEmpty());
  EXPECT_FALSE(window_->ui().Btn_BottomApply->isEnabled());
  EXPECT_EQ(ReadBack(dn, "countryCode"), (Values{"250"}));
  EXPECT_TRUE(ReadBack(dn, "x121Address").empty());
}

TEST_F(AttributesTabDcTest, PendingValuesAreShownAndMarked) {
  Values eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back(fmt::format("{:02}", i));
  const Values ten(eleven.begin(), eleven.end() - 1);
  const std::string dn = AddUser("pending", {{"otherTelephone", eleven}, {"otherPager", ten}});
  TAttributesTab* tab = Open(dn);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->ValueText(*Row(*tab, "otherTelephone")), "01; range=0-11");
  EXPECT_EQ(tab->ValueText(*Row(*tab, "otherPager")), "01; 02; 03; 04; 05; 06; 07; 08; 09; 10");

  // Values shown in another form than stored, confirmed unchanged.
  for (const char* name :
       {"objectSid", "objectGUID", "whenCreated", "accountExpires", "nTSecurityDescriptor"})
    Modify(*tab, name, [](TVisAttributeEditor& editor) { editor.ui().BitBtn_OK->click(); });
  EXPECT_TRUE(window_->Diff().IsEmpty());

  // Every value removed: a pending deletion, drawn struck out.
  Modify(*tab, "otherPager", [](TVisAttributeEditor& editor) {
    while (editor.ui().ListBox_StringList->count() > 0) {
      editor.ui().ListBox_StringList->item(0)->setSelected(true);
      editor.ui().BitBtn_Delete->click();
    }
    editor.ui().BitBtn_OK->click();
  });
  EXPECT_EQ(tab->ValueLook(*Row(*tab, "otherPager")), TLook::vlDeleted);
  EXPECT_EQ(tab->ValueText(*Row(*tab, "otherPager")), "01; 02; 03; 04; 05; 06; 07; 08; 09; 10");

  // An absent attribute given a value shows it; with the first filter back
  // on its row goes, the addition staying pending.
  Toggle(*tab, "Action_AttributesShowValues");
  Modify(*tab, "pager", [](TVisAttributeEditor& editor) { Enter(editor, {"7"}); });
  EXPECT_EQ(tab->ValueText(*Row(*tab, "pager")), "7");
  EXPECT_EQ(tab->ValueLook(*Row(*tab, "pager")), TLook::vlChanged);
  Toggle(*tab, "Action_AttributesShowValues");
  EXPECT_EQ(Row(*tab, "pager"), nullptr);
  ASSERT_NE(window_->Diff().Get(nullptr, "pager"), nullptr);

  ASSERT_TRUE(window_->Apply());
  EXPECT_TRUE(ReadBack(dn, "otherPager").empty());
  EXPECT_EQ(ReadBack(dn, "pager"), (Values{"7"}));
  EXPECT_EQ(ReadBack(dn, "otherTelephone"), eleven);
}

// A photo of 20,000 bytes is 40,000 hexadecimal digits, more than a line
// edit holds unless told otherwise: confirmed unchanged it leaves nothing
// pending, and an Apply of another value leaves its bytes as they were.
TEST_F(AttributesTabDcTest, ALargePhotoConfirmedUnchangedStaysAsStored) {
  std::string photo(20000, '\0');
  for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>(i * 7);
  const std::string dn = AddUser("photo", {{"thumbnailPhoto", {photo}}});
  TAttributesTab* tab = Open(dn);
  ASSERT_NE(tab, nullptr);
  Modify(*tab, "thumbnailPhoto", [](TVisAttributeEditor& editor) {
    editor.ui().BitBtn_OK->click();
    EXPECT_FALSE(editor.isVisible());
  });
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
  EXPECT_TRUE(window_->Diff().IsEmpty());
  Toggle(*tab, "Action_AttributesShowValues");
  Modify(*tab, "description", [](TVisAttributeEditor& editor) { Enter(editor, {"with photo"}); });
  ASSERT_TRUE(window_->Apply());
  EXPECT_EQ(ReadBack(dn, "thumbnailPhoto"), Values{photo});
  EXPECT_EQ(ReadBack(dn, "description"), Values{"with photo"});
}

// A changed list of more than ten values is drawn as a change, not as a
// deletion; an attribute pending deletion opens without values, so OK keeps
// it deleted; after Apply the list shows what the directory holds.
TEST_F(AttributesTabDcTest, ChangesDeletionsAndAppliedValuesAreShownAsTheyAre) {
  Values eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back(fmt::format("{:02}", i));
  const std::string dn = AddUser("shown", {{"otherTelephone", eleven}, {"otherPager", {"1", "2"}}});
  TAttributesTab* tab = Open(dn);
  ASSERT_NE(tab, nullptr);

  // The sixth value replaced: eleven values still, the first one unchanged.
  Modify(*tab, "otherTelephone", [](TVisAttributeEditor& editor) {
    editor.ui().ListBox_StringList->item(5)->setSelected(true);
    editor.ui().BitBtn_Delete->click();
    AddToList(editor, {"99"});
  });
  EXPECT_EQ(tab->ValueLook(*Row(*tab, "otherTelephone")), TLook::vlChanged);
  EXPECT_EQ(tab->ValueText(*Row(*tab, "otherTelephone")), "01; range=0-11");

  const auto emptyList = [](TVisAttributeEditor& editor) {
    QListWidget& list = *editor.ui().ListBox_StringList;
    while (list.count() > 0) {
      list.item(0)->setSelected(true);
      editor.ui().BitBtn_Delete->click();
    }
    editor.ui().BitBtn_OK->click();
  };
  Modify(*tab, "otherPager", emptyList);
  EXPECT_EQ(tab->ValueLook(*Row(*tab, "otherPager")), TLook::vlDeleted);
  Modify(*tab, "otherPager", [](TVisAttributeEditor& editor) {
    EXPECT_EQ(editor.ui().ListBox_StringList->count(), 0) << "a pending deletion opens empty";
    editor.ui().BitBtn_OK->click();
  });
  EXPECT_NE(window_->Diff().Deleted.Find("otherPager"), nullptr) << "OK keeps the deletion";

  ASSERT_TRUE(window_->Apply());
  Values expected = eleven;
  expected.erase(expected.begin() + 5);
  expected.push_back("99");
  const Values stored = ReadBack(dn, "otherTelephone");
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()),
            std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_TRUE(ReadBack(dn, "otherPager").empty());
  ASSERT_NE(Row(*tab, "otherTelephone"), nullptr);
  EXPECT_EQ((*Row(*tab, "otherTelephone"))["value"], nlohmann::ordered_json(stored)) << "the values applied";
  EXPECT_EQ(tab->ValueLook(*Row(*tab, "otherTelephone")), TLook::vlNormal);
  EXPECT_EQ(Row(*tab, "otherPager"), nullptr) << "no values left to show";
}

// The attribute editor and the group's other tabs edit the same attributes
// one after the other before Apply: each tab shows what the editor left
// pending and edits from it, and the directory ends with every edit.
TEST_F(AttributesTabDcTest, EditsInTheEditorAreWhatTheGroupsOtherTabsShowAndEditFrom) {
  const std::string ada = AddUser("ada"), bob = AddUser("bob"), carl = AddUser("carl"),
                    dave = AddUser("dave");
  const std::string before = AddUser("mgr1"), after = AddUser("mgr2");
  const std::string group = "CN=team," + ouDN;
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "group");
  for (const std::string& member : {ada, bob}) attributes.Add("member", member);
  attributes.Add("description", "old");
  attributes.Add("managedBy", before);
  ASSERT_TRUE(Admin().Add(group, attributes)) << Admin().ResultString();
  TAttributesTab* tab = Open(group);
  ASSERT_NE(tab, nullptr);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  auto* members = window_->findChild<TMembersTab*>();
  auto* general = window_->findChild<TGroupGeneralTab*>();
  auto* managedBy = window_->findChild<TManagedByTab*>();
  ASSERT_TRUE(members && general && managedBy);
  const auto listed = [members] {
    const Values dns = membership::RowDNs(members->Grid().Data());
    return std::set<std::string>(dns.begin(), dns.end());
  };
  const auto replaceList = [](const QStringList& texts) {
    return [texts](TVisAttributeEditor& editor) {
      QListWidget& list = *editor.ui().ListBox_StringList;
      while (list.count() > 0) {
        list.item(0)->setSelected(true);
        editor.ui().BitBtn_Delete->click();
      }
      AddToList(editor, texts);
    };
  };

  // Members: a member added in the editor is listed, and a row deleted next
  // keeps it; one added in the editor after that is listed too.
  Modify(*tab, "member",
         [&](TVisAttributeEditor& editor) { AddToList(editor, {QString::fromStdString(carl)}); });
  EXPECT_EQ(listed(), (std::set<std::string>{ada, bob, carl}));
  window_->ui().PageControl->setCurrentWidget(window_->ui().Tab_Member);
  TKivGrid& grid = members->Grid();
  for (TKivNode* node : grid.VisibleNodes())
    if (membership::RowDN(*grid.GetNodeAsPDocVariantData(node, false)) == bob)
      QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.IndexOf(node, 1)).center());
  boxes_.answers = {TModalResult::mrYes};
  QTest::mouseClick(members->ui().Btn_mem_delete, Qt::LeftButton);
  EXPECT_EQ(listed(), (std::set<std::string>{ada, carl}));
  window_->ui().PageControl->setCurrentWidget(window_->ui().Tab_Attributes);
  Modify(*tab, "member",
         [&](TVisAttributeEditor& editor) { AddToList(editor, {QString::fromStdString(dave)}); });
  EXPECT_EQ(listed(), (std::set<std::string>{ada, carl, dave}));

  // A field shows the value left in the editor and is typed over from it.
  Modify(*tab, "description", replaceList({"new"}));
  EXPECT_EQ(general->ui().Edit_grp_description->text(), "new");
  general->ui().Edit_grp_description->insert(" text");
  EXPECT_EQ(ReadBackPending("description"), Values{"new text"});

  // The scope chosen after the editor made the group a distribution group
  // keeps that type.
  Modify(*tab, "groupType", [](TVisAttributeEditor& editor) { SetSingle(editor, "2"); });
  EXPECT_TRUE(general->ui().RadioBtn_Distribution->isChecked());
  general->ui().RadioBtn_Universal->click();
  EXPECT_EQ(ReadBackPending("groupType"), Values{"8"});

  // The Managed By tab shows the manager named in the editor.
  Modify(*tab, "managedBy",
         [&](TVisAttributeEditor& editor) { SetSingle(editor, QString::fromStdString(after)); });
  EXPECT_EQ(managedBy->Manager().GetByName("distinguishedName"), after);
  EXPECT_EQ(managedBy->ui().Edit_man_managedBy->text().toStdString(), DNToCN(after, true));
  window_->ui().PageControl->setCurrentWidget(window_->ui().Tab_ManagedBy);
  EXPECT_FALSE(Shot(*window_, "edits_across_tabs").isEmpty());

  ASSERT_TRUE(window_->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  const Values stored = ReadBack(group, "member");
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), (std::set<std::string>{ada, carl, dave}));
  EXPECT_EQ(ReadBack(group, "description"), Values{"new text"});
  EXPECT_EQ(ReadBack(group, "groupType"), Values{"8"});
  EXPECT_EQ(ReadBack(group, "managedBy"), Values{after});
}

// A user's logon names and account flags set in the editor are what the
// Account tab shows and edits from: a name typed there next keeps the
// suffix set in the editor, a box toggled next acts on the flags it shows.
TEST_F(AttributesTabDcTest, AccountValuesSetInTheEditorAreWhatTheAccountTabEditsFrom) {
  const std::string dn = AddUser("logon", {{"userPrincipalName", {"logon@quarn.test"}}});
  TAttributesTab* tab = nullptr;
  auto* account = OpenWith<TAccountTab>(dn, tab);
  ASSERT_NE(account, nullptr);
  const std::string account2000 = "other" + std::to_string(getpid() % 100000);
  Modify(*tab, "userPrincipalName",
         [](TVisAttributeEditor& editor) { SetSingle(editor, "renamed@elsewhere.test"); });
  Modify(*tab, "sAMAccountName",
         [&](TVisAttributeEditor& editor) { SetSingle(editor, QString::fromStdString(account2000)); });
  EXPECT_EQ(account->ui().Edit_acc_Name->text(), "renamed");
  EXPECT_EQ(account->ui().ComboBox_acc_Domain->currentText(), "@elsewhere.test");
  EXPECT_EQ(account->ui().Edit_acc_sAMAccountName->text().toStdString(), account2000);
  account->ui().Edit_acc_Name->insert("2");
  EXPECT_EQ(ReadBackPending("userPrincipalName"), Values{"renamed2@elsewhere.test"});

  // The account enabled in the editor shows so; the box checked next
  // disables it again, as the user sees it.
  ASSERT_EQ(ReadBack(dn, "userAccountControl"), Values{"546"}) << "made disabled, no password required";
  Modify(*tab, "userAccountControl", [](TVisAttributeEditor& editor) { SetSingle(editor, "544"); });
  QCheckBox& disabled = *account->ui().CheckBox_acc_opt_Disabled;
  EXPECT_FALSE(disabled.isChecked());
  disabled.click();
  EXPECT_EQ(window_->Diff().Get(nullptr, "userAccountControl"), nullptr) << "disabled again, as loaded";
  Modify(*tab, "userAccountControl", [](TVisAttributeEditor& editor) { SetSingle(editor, "66080"); });
  EXPECT_FALSE(disabled.isChecked());
  EXPECT_TRUE(account->ui().CheckBox_acc_opt_NeverExpires->isChecked());

  ASSERT_TRUE(window_->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  EXPECT_EQ(ReadBack(dn, "userPrincipalName"), Values{"renamed2@elsewhere.test"});
  EXPECT_EQ(ReadBack(dn, "sAMAccountName"), Values{account2000});
  EXPECT_EQ(ReadBack(dn, "userAccountControl"), Values{"66080"});
}

// A home folder and drive set in the editor are what the Profile tab shows,
// so that a path typed there next starts from them.
TEST_F(AttributesTabDcTest, AHomeFolderSetInTheEditorIsWhatTheProfileTabEditsFrom) {
  const std::string dn = AddUser("home", {{"homeDirectory", {"C:\\home"}}});
  TAttributesTab* tab = nullptr;
  auto* profile = OpenWith<TProfileTab>(dn, tab);
  ASSERT_NE(profile, nullptr);
  ASSERT_TRUE(profile->ui().RadioButton_pro_homeDirectory->isChecked()) << "a local path";
  Toggle(*tab, "Action_AttributesShowValues");  // lists homeDrive, which the user lacks
  Modify(*tab, "homeDirectory", [](TVisAttributeEditor& editor) { SetSingle(editor, "\\\\srv\\users"); });
  Modify(*tab, "homeDrive", [](TVisAttributeEditor& editor) { SetSingle(editor, "K:"); });
  EXPECT_TRUE(profile->ui().RadioButton_pro_ConnectTo->isChecked());
  EXPECT_EQ(profile->ui().ComboBox_pro_ConnectTo->currentText(), "K:");
  EXPECT_EQ(profile->ui().Edit_pr0_homeDirectory->text(), "\\\\srv\\users");
  EXPECT_TRUE(profile->ui().Edit_pro_homeDirectory->text().isEmpty());
  profile->ui().Edit_pr0_homeDirectory->insert("\\ann");
  ASSERT_TRUE(window_->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  EXPECT_EQ(ReadBack(dn, "homeDirectory"), Values{"\\\\srv\\users\\ann"});
  EXPECT_EQ(ReadBack(dn, "homeDrive"), Values{"K:"});
}

// The manager named in the editor is the one the Organization tab names.
TEST_F(AttributesTabDcTest, AManagerNamedInTheEditorIsNamedInTheOrganizationTab) {
  const std::string first = AddUser("boss1"), second = AddUser("boss2");
  const std::string dn = AddUser("worker", {{"manager", {first}}});
  TAttributesTab* tab = nullptr;
  auto* organization = OpenWith<TOrganizationTab>(dn, tab);
  ASSERT_NE(organization, nullptr);
  QLineEdit& manager = *organization->ui().Edit_org_manager;
  ASSERT_EQ(manager.text(), "boss1");
  Modify(*tab, "manager",
         [&](TVisAttributeEditor& editor) { SetSingle(editor, QString::fromStdString(second)); });
  EXPECT_EQ(manager.text(), "boss2");
  ASSERT_TRUE(window_->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  EXPECT_EQ(ReadBack(dn, "manager"), Values{second});
}

// The street and the country set in the editor are what the organisational
// unit's General tab shows: a street typed there next starts from the
// editor's text instead of bringing back the loaded one.
TEST_F(AttributesTabDcTest, AStreetAndACountrySetInTheEditorAreWhatTheOUGeneralTabEditsFrom) {
  const std::string dn = "OU=branch," + ouDN;
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "organizationalUnit");
  attributes.Add("street", "1 Old Road");
  attributes.Add("co", "Germany");
  ASSERT_TRUE(Admin().Add(dn, attributes)) << Admin().ResultString();
  TAttributesTab* tab = nullptr;
  auto* general = OpenWith<TOUGeneralTab>(dn, tab);
  ASSERT_NE(general, nullptr);
  Modify(*tab, "street", [](TVisAttributeEditor& editor) { Enter(editor, {"2 New Road"}); });
  Modify(*tab, "co", [](TVisAttributeEditor& editor) { Enter(editor, {"France"}); });
  QPlainTextEdit& street = *general->ui().Memo_ogu_street;
  EXPECT_EQ(street.toPlainText(), "2 New Road");
  EXPECT_EQ(general->ui().ComboBox_ogu_co->currentText(), "France");
  street.moveCursor(QTextCursor::End);
  street.insertPlainText(", Dock 4");
  window_->ui().PageControl->setCurrentWidget(window_->ui().Tab_OUGeneral);
  EXPECT_FALSE(Shot(*window_, "ou_general_after_editor").isEmpty());
  ASSERT_TRUE(window_->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  EXPECT_EQ(ReadBack(dn, "street"), Values{"2 New Road, Dock 4"});
  EXPECT_EQ(ReadBack(dn, "co"), Values{"France"});
}

// The country set in the editor is the one the Address tab's list names,
// before the list is first opened (its one entry) and after.
TEST_F(AttributesTabDcTest, ACountrySetInTheEditorIsTheOneTheAddressTabNames) {
  const std::string dn = AddUser("mover", {{"co", {"Germany"}}});
  TAttributesTab* tab = nullptr;
  auto* address = OpenWith<TAddressTab>(dn, tab);
  ASSERT_NE(address, nullptr);
  QComboBox& country = *address->ui().ComboBox_adr_CountryCode;
  Modify(*tab, "co", [](TVisAttributeEditor& editor) { Enter(editor, {"France"}); });
  EXPECT_EQ(country.currentText(), "France");
  country.showPopup();
  country.hidePopup();
  EXPECT_EQ(country.currentText(), "France") << "the list opened on the editor's country";
  Modify(*tab, "co", [](TVisAttributeEditor& editor) { Enter(editor, {"Spain"}); });
  EXPECT_EQ(country.currentText(), "Spain");
  ASSERT_TRUE(window_->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  EXPECT_EQ(ReadBack(dn, "co"), Values{"Spain"});
}

// A certificate deleted in the editor leaves the Published Certificates
// tab too, so that removing the other one there leaves none.
TEST_F(AttributesTabDcTest, CertificatesDeletedInTheEditorAreGoneFromTheirTab) {
  const std::string jane = test::MakeCertificateDer({"Jane Doe", "Quarn CA", "", "20310517102030Z"});
  const std::string mail = test::MakeCertificateDer({"Mail Gateway", "Quarn CA", "", "20290101000000Z"});
  ASSERT_FALSE(jane.empty() || mail.empty());
  const std::string dn = AddUser("certs", {{"userCertificate", {jane, mail}}});
  TAttributesTab* tab = nullptr;
  auto* certificates = OpenWith<TPublishedCertificatesTab>(dn, tab);
  ASSERT_NE(certificates, nullptr);
  ASSERT_EQ(certificates->Grid().Data().size(), 2u);
  Modify(*tab, "userCertificate", [](TVisAttributeEditor& editor) {
    editor.ui().ListBox_StringList->item(0)->setSelected(true);
    editor.ui().BitBtn_Delete->click();
    editor.ui().BitBtn_OK->click();
  });
  ASSERT_EQ(ReadBackPending("userCertificate").size(), 1u);
  ASSERT_EQ(certificates->Grid().Data().size(), 1u);
  certificates->Grid().SetFocusedRow(&certificates->Grid().Data()[0]);
  certificates->ui().BitBtn_cer_remove->click();
  EXPECT_NE(window_->Diff().Deleted.Find("userCertificate"), nullptr) << "none left";
  ASSERT_TRUE(window_->Apply()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
  EXPECT_TRUE(ReadBack(dn, "userCertificate").empty());
}

// Members typed in lower case are written, then a new name that another
// administrator took meanwhile is refused. The members join the loaded
// values as the directory stored them (their objects' DNs), so a later
// addition is compared with those and written, not refused as a change
// someone else made.
TEST_F(AttributesTabDcTest, WhatWasWrittenBeforeARefusalIsComparedAsStored) {
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  const auto held = [this](const std::string& dn) {
    const Values values = ReadBack(dn, "member");
    return std::set<std::string>(values.begin(), values.end());
  };
  const std::string ada = AddUser("ada");
  const std::string bob = AddUser("bob");
  const std::string carl = AddUser("carl");
  const std::string group = "CN=crew," + ouDN;
  TLdapAttributeList attributes;
  attributes.Add("objectClass", "group");
  attributes.Add("sAMAccountName", "crew" + std::to_string(getpid() % 100000));
  ASSERT_TRUE(Admin().Add(group, attributes)) << Admin().ResultString();
  TAttributesTab* tab = Open(group);
  ASSERT_NE(tab, nullptr);
  Toggle(*tab, "Action_AttributesShowValues");
  Modify(*tab, "member", [&](TVisAttributeEditor& editor) {
    AddToList(editor, {QString::fromStdString(lower(ada)), QString::fromStdString(lower(bob))});
  });
  const std::string taken = "taken" + std::to_string(getpid() % 100000);
  Modify(*tab, "sAMAccountName",
         [&](TVisAttributeEditor& editor) { SetSingle(editor, QString::fromStdString(taken)); });
  const auto other = test::ConnectAs<TQuarnLdapClient>(dc, dc.adminDn, dc.password);
  ASSERT_TRUE(other && other->Connected());
  TLdapAttributeList user;
  user.Add("objectClass", "user");
  user.Add("sAMAccountName", taken);
  ASSERT_TRUE(other->Add("CN=taker," + ouDN, user)) << other->ResultString();

  EXPECT_FALSE(window_->Apply());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "LDAP Error");
  boxes_.shown.clear();
  EXPECT_EQ(held(group), (std::set<std::string>{ada, bob}));
  EXPECT_EQ(ReadBack(group, "sAMAccountName"), attributes.Find("sAMAccountName")->Values());

  Modify(*tab, "member",
         [&](TVisAttributeEditor& editor) { AddToList(editor, {QString::fromStdString(carl)}); });
  Modify(*tab, "sAMAccountName", [&](TVisAttributeEditor& editor) { SetSingle(editor, "crew-renamed"); });
  EXPECT_TRUE(window_->Apply());
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text;
  EXPECT_EQ(held(group), (std::set<std::string>{ada, bob, carl}));
  EXPECT_EQ(ReadBack(group, "sAMAccountName"), Values{"crew-renamed"});
  EXPECT_EQ(ReadBack("CN=taker," + ouDN, "sAMAccountName"), Values{taken});
}

// memberOf is computed from the groups' members: the tab shows it, but an
// edit of it is never turned into changes of the groups.
TEST_F(AttributesTabDcTest, MemberOfIsShownButNeverEdited) {
  const std::string dn = AddUser("joiner");
  Values groups;
  for (const char* cn : {"g1", "g2", "g3"}) {
    groups.push_back("CN=" + std::string(cn) + "," + ouDN);
    TLdapAttributeList group;
    group.Add("objectClass", "group");
    group.Add("member", dn);
    ASSERT_TRUE(Admin().Add(groups.back(), group)) << Admin().ResultString();
  }
  TAttributesTab* tab = Open(dn);
  ASSERT_NE(tab, nullptr);
  Modify(*tab, "memberOf", [&](TVisAttributeEditor& editor) {
    QListWidget& list = *editor.ui().ListBox_StringList;
    ASSERT_EQ(list.count(), 3);
    EXPECT_TRUE(editor.ui().Label_ReadOnly->isVisible());
    EXPECT_FALSE(editor.ui().Edit1->isVisible());
    // The user selects g3, presses Delete, then OK.
    for (int i = 0; i < list.count(); ++i)
      list.item(i)->setSelected(list.item(i)->text().startsWith("CN=g3"));
    editor.ui().BitBtn_Delete->click();
    EXPECT_EQ(list.count(), 3);
    EXPECT_FALSE(Shot(editor, "attribute_editor_memberof").isEmpty());
    editor.ui().BitBtn_OK->click();
  });
  EXPECT_TRUE(window_->Diff().IsEmpty());
  EXPECT_FALSE(window_->ui().Btn_BottomApply->isEnabled());
  EXPECT_TRUE(boxes_.shown.empty());
  for (const std::string& group : groups) EXPECT_EQ(ReadBack(group, "member"), Values{dn}) << group;
}

}  // namespace
}  // namespace quarn
