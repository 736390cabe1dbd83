// The secrets the directory keeps for a computer (its LAPS passwords in both
// forms, a BitLocker recovery password, a value the schema marks
// confidential) as the console shows them, through the main window and the
// property windows it opens, with every level of the log kept: masked on
// the Attributes tab until the user asks for one, and then only that one;
// never in the tab's copy or export, nor in the attribute editor, while
// masked; never in the main window's grid or the search results; never in
// the log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>

#include "app/properties/tabs/attributes_tab.h"
#include "app/properties/uvisattributeeditor.h"
#include "tests/app/mainwindow/tasks_dc_fixture.h"
#include "tests/support/grid_output.h"
#include "tests/support/laps_schema.h"
#include "tests/support/secret_forms.h"
#include "tests/support/window_shot.h"
#include "ui_attributes_tab.h"
#include "ui_uvisattributeeditor.h"
#include "ui_uvisproperties.h"

namespace quarn::test {
namespace {

std::string NewSecret(const char* lead) {
  return lead + QString::number(QRandomGenerator::global()->generate64(), 36).toStdString();
}

// What the grid holds and lets out: its rows, and their copies and exports.
std::string WhatTheGridLetsOut(TKivGrid& grid) {
  return grid.Data().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         GridCopiesAndExports(grid);
}

class DirectorySecretsDcTest : public TasksDcTest {
 protected:
  // The LAPS attributes join the schema, and the console connects again to
  // read the schema they are in.
  void SetUp() override {
    TasksDcTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ExtendSchemaWithLaps(Admin()), "");
    Trigger("Action_LdapConnect");
    ASSERT_TRUE(Window().Connected());
  }

  void TearDown() override {
    QApplication::clipboard()->clear();
    TasksDcTest::TearDown();
  }

  std::string AddEntry(const std::string& dn,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    TLdapAttributeList attributes;
    for (const auto& [name, value] : values) attributes.Add(name, value);
    EXPECT_TRUE(Admin().Add(dn, attributes)) << dn << ": " << Admin().ResultString();
    return dn;
  }

  std::string AddComputer(const std::string& name,
                          std::vector<std::pair<std::string, std::string>> values = {}) {
    values.insert(values.begin(), {{"objectClass", "computer"},
                                   {"sAMAccountName", UniqueName("c").substr(0, 15) + "$"},
                                   {"dNSHostName", name + ".quarn.test"}});
    return AddEntry("CN=" + name + "," + ouDN, values);
  }

  // Opens the properties of a row of the grid as the user does.
  TVisProperties& OpenProperties(const std::string& dn) {
    ClickRow(dn);
    Trigger("Action_Properties");
    EXPECT_GT(Window().PropertiesList().Count(), 0);
    TVisProperties& window = *Window().PropertiesList().Windows(Window().PropertiesList().Count() - 1);
    window.ui().PageControl->setCurrentWidget(window.ui().Tab_Attributes);
    window.resize(560, 620);
    return window;
  }

  static TAttributesTab& AttributesOf(TVisProperties& window) { return *window.findChild<TAttributesTab*>(); }

  static TKivNode* RowOf(TAttributesTab& tab, const std::string& attribute) {
    const std::vector<TKivNode*> nodes = tab.Grid().GetNodesBy("attribute", attribute);
    return nodes.empty() ? nullptr : nodes.front();
  }

  static QString ValueCell(TAttributesTab& tab, const std::string& attribute) {
    TKivNode* node = RowOf(tab, attribute);
    return node ? tab.Grid().CellText(node, 1) : QStringLiteral("(not listed)");
  }

  // Focuses the value cell of the attribute's row, as a click does.
  static void Focus(TAttributesTab& tab, const std::string& attribute) {
    TKivNode* node = RowOf(tab, attribute);
    ASSERT_NE(node, nullptr) << attribute << " is not listed";
    tab.Grid().selectionModel()->setCurrentIndex(
        tab.Grid().IndexOf(node, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  static void ExpectNoSecretIn(const std::string& text, const std::vector<std::string>& secrets,
                               const char* where) {
    for (const std::string& secret : secrets) EXPECT_EQ(SecretFoundIn(text, secret), "") << where;
  }

  // Shows the computer's children in the tree, as the options' tree
  // classes do once the user adds "computer" to them.
  void ShowComputersInTheTree() {
    Window().Options().TreeObjectClass.push_back("computer");
    Window().ui().Tree_User->SetFilter(Window().Options().TreeFilter());
    Trigger("Action_Refresh");
  }
};

TEST_F(DirectorySecretsDcTest, ComputerSecretsAreMaskedOnTheAttributesTabUntilAskedAndNeverLeakUnasked) {
  const std::string legacy = NewSecret("Legacy-");
  const std::string json = NewSecret("Json-");
  const std::string tpm = NewSecret("Tpm-");
  const std::string computer =
      AddComputer("ws-laps", {{"ms-Mcs-AdmPwd", legacy},
                              {"ms-Mcs-AdmPwdExpirationTime", "133801632000000000"},
                              {"msLAPS-Password", R"({"n":"LocalAdmin","p":")" + json + "\"}"},
                              {"msTPM-OwnerInformation", tpm},
                              {"description", "plain text"}});
  const std::vector<std::string> secrets = {legacy, json, tpm};
  const RecordingLog log;
  ASSERT_TRUE(SelectNode(ouDN));
  ASSERT_TRUE(WaitForListing());
  TVisProperties& window = OpenProperties(computer);
  TAttributesTab& tab = AttributesOf(window);
  Ui::TAttributesTab& ui = tab.ui();

  // Masked, the schema's confidential value as well as the ones known by name.
  for (const char* name : {"ms-Mcs-AdmPwd", "msLAPS-Password", "msTPM-OwnerInformation"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ValueCell(tab, name), "********");
    Focus(tab, name);
    EXPECT_TRUE(ui.BitBtn_AttributesShowValue->isEnabled());
    EXPECT_EQ(ui.BitBtn_AttributesShowValue->text(), "Show value");
  }
  EXPECT_EQ(ValueCell(tab, "description"), "plain text");
  EXPECT_EQ(ValueCell(tab, "ms-Mcs-AdmPwdExpirationTime"), "2025-01-01") << "an expiration time is no secret";
  Focus(tab, "description");
  EXPECT_FALSE(ui.BitBtn_AttributesShowValue->isEnabled());
  SaveWindowShot(window, "attributes_tab_secrets_masked");

  const std::string out = WhatTheGridLetsOut(tab.Grid());
  EXPECT_NE(out.find("plain text"), std::string::npos) << "the rows were copied and exported";
  ExpectNoSecretIn(out, secrets, "the grid's copy or export");
  Focus(tab, "ms-Mcs-AdmPwd");
  tab.Grid().DoCopyCellToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), "********");

  // Modify opens the editor with the value masked; left as it was, nothing
  // is pending.
  Modals().Then([&legacy](QWidget& modal) {
    auto* editor = qobject_cast<TVisAttributeEditor*>(&modal);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ui().Edit_String->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor->ui().Edit_String->displayText().toStdString().find(legacy), std::string::npos);
    SaveWindowShot(*editor, "attribute_editor_secret");
    editor->ui().BitBtn_OK->click();
  });
  ui.BitBtn_AttributeModify->click();
  EXPECT_TRUE(window.Diff().IsEmpty());

  // Asked for, one value shows, and only that one leaves the grid.
  ui.BitBtn_AttributesShowValue->click();
  EXPECT_EQ(ValueCell(tab, "ms-Mcs-AdmPwd").toStdString(), legacy);
  EXPECT_EQ(ui.BitBtn_AttributesShowValue->text(), "Hide value");
  EXPECT_EQ(ValueCell(tab, "msLAPS-Password"), "********");
  SaveWindowShot(window, "attributes_tab_secret_shown");
  const std::string shown = WhatTheGridLetsOut(tab.Grid());
  EXPECT_NE(shown.find(legacy), std::string::npos);
  ExpectNoSecretIn(shown, {json, tpm}, "the copy after one value was shown");
  // It stays shown when the list is built again, until the user hides it.
  ui.Action_AttributesOptional->trigger();
  ui.Action_AttributesOptional->trigger();
  EXPECT_EQ(ValueCell(tab, "ms-Mcs-AdmPwd").toStdString(), legacy);
  Focus(tab, "ms-Mcs-AdmPwd");
  ui.BitBtn_AttributesShowValue->click();
  EXPECT_EQ(ValueCell(tab, "ms-Mcs-AdmPwd"), "********");
  ExpectNoSecretIn(WhatTheGridLetsOut(tab.Grid()), secrets, "the copy once hidden again");

  // A value typed in the editor for a masked secret is masked too; applied,
  // the directory holds it.
  const std::string typed = NewSecret("Typed-");
  Focus(tab, "msTPM-OwnerInformation");
  Modals().Then([&typed](QWidget& modal) {
    auto* editor = qobject_cast<TVisAttributeEditor*>(&modal);
    ASSERT_NE(editor, nullptr);
    editor->ui().Edit_String->setText(QString::fromStdString(typed));
    editor->ui().BitBtn_OK->click();
  });
  ui.BitBtn_AttributeModify->click();
  EXPECT_EQ(ValueCell(tab, "msTPM-OwnerInformation"), "********");
  ExpectNoSecretIn(WhatTheGridLetsOut(tab.Grid()), {typed}, "the copy of a pending secret");
  window.findChild<QAction*>("Action_Apply")->trigger();
  EXPECT_TRUE(window.Diff().IsEmpty()) << SeenText();
  EXPECT_EQ(Value(computer, "msTPM-OwnerInformation"), typed);
  EXPECT_EQ(ValueCell(tab, "msTPM-OwnerInformation"), "********");
  window.close();

  EXPECT_NE(log.Text().find("Open new view"), std::string::npos) << "the log was kept";
  ExpectNoSecretIn(log.Text(), {legacy, json, tpm, typed}, "the log");
}

TEST_F(DirectorySecretsDcTest, ARecoveryPasswordIsNotInTheMainGridNorTheSearchResultsAndMaskedOnItsTab) {
  const std::string secret = "111111-222222-333333-444444-555555-666666-777777-888888";
  const std::string computer = AddComputer("ws-locked");
  const std::string recovery =
      AddEntry("CN=2024-01-15T10:20:30-08:00{4F7E2C11-8A3B-4C2D-9E1F-0A1B2C3D4E5F}," + computer,
               {{"objectClass", "msFVE-RecoveryInformation"},
                {"msFVE-RecoveryPassword", secret},
                {"msFVE-RecoveryGuid", std::string(16, '\x11')}});
  const RecordingLog log;
  ShowComputersInTheTree();
  ASSERT_TRUE(SelectNode(ouDN));
  ASSERT_TRUE(WaitForListing());
  ASSERT_TRUE(Window().ui().Tree_User->Select(computer)) << "the computer is a node of its unit";
  ASSERT_TRUE(WaitForListing());
  ASSERT_EQ(GridDNs(), std::vector<std::string>{recovery});
  Shot(Window(), "TVisMain_recovery_entries");
  ExpectNoSecretIn(WhatTheGridLetsOut(Grid()), {secret}, "the main window's grid");

  auto* search = new TVisSearch(&Window(), *Window().Ldap(), dc.baseDn);
  search->ui().Edit_Path->setText(QString::fromStdString(ouDN));
  search->show();
  search->ui().PageControl_Search->setCurrentWidget(search->ui().TabSheet_Expert);
  search->ui().Memo_ExpFilter->setPlainText("(objectClass=msFVE-RecoveryInformation)");
  search->ui().BitBtn_Search->click();
  ASSERT_EQ(search->ui().KivGrid_Result->Data().size(), 1u);
  ExpectNoSecretIn(WhatTheGridLetsOut(*search->ui().KivGrid_Result), {secret}, "the search results");
  search->close();

  TVisProperties& window = OpenProperties(recovery);
  TAttributesTab& tab = AttributesOf(window);
  EXPECT_EQ(ValueCell(tab, "msFVE-RecoveryPassword"), "********");
  ExpectNoSecretIn(WhatTheGridLetsOut(tab.Grid()), {secret}, "the recovery entry's Attributes tab");
  Focus(tab, "msFVE-RecoveryPassword");
  tab.ui().BitBtn_AttributesShowValue->click();
  EXPECT_EQ(ValueCell(tab, "msFVE-RecoveryPassword").toStdString(), secret);
  window.close();
  ExpectNoSecretIn(log.Text(), {secret}, "the log");
}

}  // namespace
}  // namespace quarn::test
