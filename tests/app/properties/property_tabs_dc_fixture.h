#pragma once

// What the tests of the property tabs on the test controller share: an
// administrator's console client reading owner, group and DACL (as the main
// window sets it), a fresh unit of the test's own, property windows opened
// through the list as the main window opens them, boxes answered by the
// test, and the values the directory holds after Apply.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/properties/uvisproperties.h"
#include "app/properties/uvispropertieslist.h"
#include "components/kiv.ui.grid.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/security/security_descriptor.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/header_menu.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/scripted_console.h"
#include "tests/support/testdc_env.h"
#include "tests/support/window_shot.h"
#include "ui_uvisproperties.h"

namespace quarn::test {

using Values = std::vector<std::string>;
using Attributes = std::vector<std::pair<std::string, Values>>;

class PropertyTabsDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadTestDc(dc_)) << "run this test with scripts/testdc.sh exec";
    admin_ = Connect(dc_.adminDn, dc_.password);
    ASSERT_TRUE(admin_ && admin_->Connected());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ou_ = "OU=" + std::string(info->name()) + "-" + std::to_string(getpid()) + "," + dc_.baseDn;
    Add(ou_, {{"objectClass", {"organizationalUnit"}}});
    client_ = admin_.get();
    list_ = std::make_unique<TVisPropertiesList>(nullptr, &menu_, [this] { return client_; });
  }

  void TearDown() override {
    list_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (admin_ && admin_->Connected()) admin_->Delete(ou_, true);
  }

  std::unique_ptr<TQuarnLdapClient> Connect(const std::string& user, const std::string& password) {
    auto client = ConnectAs<TQuarnLdapClient>(dc_, user, password);
    if (client) client->SearchSDFlags = sdiOwner | sdiGroup | sdiDacl;
    return client;
  }

  void Add(const std::string& dn, const Attributes& attributes, const std::string& password = {}) {
    TLdapAttributeList list;
    for (const auto& [name, values] : attributes)
      for (const std::string& value : values) list.Add(name, value);
    if (!password.empty()) list.AddUnicodePwd(SpiUtf8(password));
    ASSERT_TRUE(admin_->Add(dn, list)) << dn << ": " << admin_->ResultString();
  }

  // A user of the test's unit (its pre-2000 name is unique among the runs);
  // with a password when one is given.
  std::string AddUser(const std::string& cn, Attributes attributes = {}, const std::string& password = {}) {
    const std::string dn = "CN=" + cn + "," + ou_;
    const std::string account = cn.substr(0, 12) + "-" + std::to_string(getpid() % 100000);
    attributes.insert(attributes.begin(), {{"objectClass", {"user"}}, {"sAMAccountName", {account}}});
    Add(dn, attributes, password);
    return dn;
  }

  // A password the domain's complexity rules accept, new for each run.
  static std::string NewPassword() {
    return "Pw" + std::to_string(QRandomGenerator::global()->generate()) + "xY";
  }

  // The values the directory holds now (none when the attribute is absent).
  std::optional<Values> ReadBack(const std::string& dn, const std::string& attribute) {
    const TLdapAttribute* found = admin_->SearchObject(dn, "", attribute);
    if (!found || found->Count() == 0) return std::nullopt;
    return found->Values();
  }

  // Windows opened from now on read and write over a connection of their
  // own: the test's administrator connection then changes the directory
  // under them as another administrator would.
  void OpenOverAConnectionOfTheirOwn() {
    console_ = Connect(dc_.adminDn, dc_.password);
    ASSERT_TRUE(console_ && console_->Connected());
    client_ = console_.get();
  }

  // Closes the window as the user does, discarding what is pending.
  void Discard(TVisProperties& window) {
    if (!window.Diff().IsEmpty()) boxes_.answers = {TModalResult::mrYes};
    window.close();
    boxes_.shown.clear();
  }

  // Opens a window as the Properties action does (a window closed before is
  // gone first).
  TVisProperties* Open(const std::string& dn) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int before = list_->Count();
    EXPECT_TRUE(list_->Open(dn.substr(3, dn.find(',') - 3), dn));
    return list_->Count() > before ? list_->Windows(list_->Count() - 1) : nullptr;
  }

  // Opens a window as Open does, over a connection the test can lose, which
  // reads security descriptors as the main window's does.
  TVisProperties* OpenThrough(DroppableConnection<TQuarnLdapClient>& connection, const std::string& dn) {
    connection.client()->SearchSDFlags = sdiOwner | sdiGroup | sdiDacl;
    client_ = connection.client();
    return Open(dn);
  }

  // The pending value of an attribute: its values in Added or Replaced,
  // an empty list when it is pending deletion, nothing when not pending.
  static std::optional<Values> PendingValues(TVisProperties& window, const std::string& name) {
    const TLDiff& diff = window.Diff();
    for (const TLdapAttributeList* list : {&diff.Added, &diff.Replaced})
      if (const TLdapAttribute* found = list->Find(name)) return found->Values();
    if (diff.Deleted.Find(name)) return Values{};
    return std::nullopt;
  }

  // Applies as the user does, and expects no box.
  void ApplyWithoutBox(TVisProperties& window) {
    ASSERT_TRUE(window.ui().Btn_BottomApply->isEnabled());
    QTest::mouseClick(window.ui().Btn_BottomApply, Qt::LeftButton);
    EXPECT_TRUE(boxes_.shown.empty()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
    EXPECT_TRUE(window.Diff().IsEmpty());
  }

  // Presses Apply (or OK) as the user does while a field holds a text the
  // window refuses: one box says which text is not valid, nothing leaves the
  // pending changes, and the window stays with its edits.
  void ExpectApplyRefused(TVisProperties& window, QPushButton& button, const std::string& typed) {
    ASSERT_TRUE(button.isEnabled()) << "offered, so that it can say what is not saved";
    const int pending =
        window.Diff().Added.Count() + window.Diff().Deleted.Count() + window.Diff().Replaced.Count();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, "Invalid value");
    EXPECT_EQ(
        boxes_.shown[0].text.rfind("Nothing was applied: \"" + typed + "\" is not a valid value for ", 0), 0u)
        << boxes_.shown[0].text;
    boxes_.shown.clear();
    EXPECT_EQ(window.Diff().Added.Count() + window.Diff().Deleted.Count() + window.Diff().Replaced.Count(),
              pending);
    EXPECT_TRUE(window.isVisible()) << "the window stays open";
    EXPECT_TRUE(window.ui().Btn_BottomApply->isEnabled());
  }

  // Types over the field's text; text beyond ASCII, which the test keyboard
  // cannot type, is entered as an input method would.
  static void Type(QLineEdit& edit, const QString& text) {
    edit.selectAll();
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (text.isEmpty())
      QTest::keyClick(&edit, Qt::Key_Delete);
    else if (ascii)
      QTest::keyClicks(&edit, text);
    else
      edit.insert(text);
  }

  static void ShowPage(TVisProperties& window, QWidget& sheet) {
    window.ui().PageControl->setCurrentWidget(&sheet);
    window.resize(460, 620);
  }

  static bool TabShown(TVisProperties& window, QWidget& sheet) {
    return window.ui().PageControl->isTabVisible(window.ui().PageControl->indexOf(&sheet));
  }

  // The window's tab of that class (a test failure when it has none).
  template <typename Tab>
  static Tab& TabOf(TVisProperties& window) {
    Tab* tab = window.findChild<Tab*>();
    EXPECT_NE(tab, nullptr);
    return *tab;
  }

  // A text typed into a field checked as it is typed: whether the field
  // then shows it in red, and what is pending for its attribute.
  struct TypedPath {
    const char* typed;
    bool red;
    std::optional<Values> pending;
  };
  static void ExpectTypedPaths(TVisProperties& window, QLineEdit& edit, const std::string& attribute,
                               std::initializer_list<TypedPath> cases) {
    for (const TypedPath& c : cases) {
      SCOPED_TRACE(c.typed);
      Type(edit, c.typed);
      EXPECT_EQ(Red(edit), c.red);
      EXPECT_EQ(PendingValues(window, attribute), c.pending);
    }
  }
  static bool Red(const QLineEdit& edit) { return edit.palette().color(QPalette::Text) == QColor(Qt::red); }

  // A tab's grid lists what the window read, as its form set it up: none of
  // its columns is offered for removal, and "Restore default columns" in
  // its header menu gives back the widths and the shown columns the user
  // changed.
  static void ExpectDefaultColumnsRestored(TKivGrid& grid) {
    EXPECT_THROW(FindMenuItem(OpenHeaderMenu(grid, 0), "Remove custom column"), std::runtime_error);
    TKivGridColumns& columns = grid.Columns();
    std::vector<std::pair<int, bool>> defaults;  // width, shown
    const TKivGridColumn* lastShown = nullptr;
    for (int i = 0; i < columns.Count(); ++i) {
      const TKivGridColumn& column = *columns.Items(i);
      defaults.emplace_back(column.Width(), column.Visible());
      if (!column.Visible()) continue;
      if (i > 0) lastShown = &column;
      grid.Header().resizeSection(i, column.Width() + 40);
    }
    if (lastShown) {
      const QString item = lastShown->Text() + " (" + QString::fromStdString(lastShown->PropertyName()) + ")";
      ChooseInHeaderMenu(grid, 0, {"Show/hide columns", item});
      EXPECT_FALSE(lastShown->Visible());
    }
    ChooseInHeaderMenu(grid, 0, {"Restore default columns"});
    for (int i = 0; i < columns.Count(); ++i)
      EXPECT_EQ(std::pair(columns.Items(i)->Width(), columns.Items(i)->Visible()), defaults[i]) << i;
  }

  TestDc dc_;
  std::unique_ptr<TQuarnLdapClient> admin_;
  std::unique_ptr<TQuarnLdapClient> console_;  // the windows' own, when a test asks for one
  TQuarnLdapClient* client_ = nullptr;         // the client the windows use
  std::string ou_;
  QMenu menu_;
  std::unique_ptr<TVisPropertiesList> list_;
  ScriptedConsoleUi boxes_;
};

}  // namespace quarn::test
