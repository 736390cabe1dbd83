// The options dialog opened from the connected main window: the classes of
// the test controller's schema offered for the tree, and the tree showing
// the chosen classes after OK.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/mainwindow/quarntreeview.h"
#include "app/settings/options.h"
#include "app/settings/uvisoptions.h"
#include "components/kiv.ui.searchedit.h"
#include "tests/support/ldap_dc_helpers.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/tempconfig.h"
#include "ui_uVisMain.h"
#include "ui_uvisoptions.h"

namespace quarn::test {
namespace {

QStringList Items(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

// The chooser's expected list for a text: the names that start with it,
// then those that hold it further on (letter case ignored), each in the
// dialog's order, without the listed ones.
QStringList Expected(const std::vector<std::string>& names, const QString& text, const QStringList& listed) {
  QStringList starting;
  QStringList containing;
  for (const std::string& name : names) {
    const QString candidate = QString::fromStdString(name);
    if (listed.contains(candidate, Qt::CaseInsensitive)) continue;
    const qsizetype at = candidate.indexOf(text, 0, Qt::CaseInsensitive);
    if (at == 0) starting << candidate;
    if (at > 0) containing << candidate;
  }
  return starting + containing;
}

class OptionsDialogDcTest : public MainWindowFixture {
 protected:
  // Connects and selects the test's unit, which holds the container Box and
  // the organisational unit Child: their DNs, in that order.
  std::vector<std::string> OpenOnBoxAndChild() {
    OpenConnected();
    const std::string child = AddOu("Child", ouDN);
    const std::string box = "CN=Box," + ouDN;
    EXPECT_TRUE(Admin().Add(box, Entry({{"objectClass", "container"}}))) << Admin().ResultString();
    EXPECT_TRUE(SelectNode(ouDN));
    return {box, child};
  }
  static std::vector<std::string> Sorted(std::vector<std::string> dns) {
    std::sort(dns.begin(), dns.end());
    return dns;
  }
  std::vector<std::string> TreeChildren(const std::string& dn) {
    std::vector<std::string> children;
    const TLdapTreeNode* node = Window().ui().Tree_User->Find(dn);
    for (int i = 0; node && i < node->childCount(); ++i)
      children.push_back(node->ChildNode(i)->DistinguishedName());
    std::sort(children.begin(), children.end());
    return children;
  }
};

// Disc cleaning from the main window's Options: the box names config.ini
// with the stored configuration it holds; No keeps every file, Yes deletes.
TEST_F(OptionsDialogDcTest, DiscCleaningAsksBeforeDeletingTheStoredConfigurations) {
  OpenConnected();
  const std::string config = DataModule().GetConfigFilePath();
  const std::string stored = TempConfigHome::Read(config);
  ASSERT_NE(stored.find("[testdc]"), std::string::npos);
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::No ? "No" : "Yes");
    // The box that Delete opens is answered once this answer has returned.
    Modals().Then([](QWidget& modal) {
      auto* options = qobject_cast<TVisOptions*>(&modal);
      ASSERT_NE(options, nullptr);
      options->SelectPage(TVisOptions::pgDiscCleaning);
      QTimer::singleShot(0, options, [options] {
        options->ui().Btn_DeleteFiles->click();
        options->ui().Btn_Cancel->click();
      });
    });
    Modals().Then([this, answer](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      ASSERT_NE(box, nullptr);
      Shot(*box, "disc_cleaning_question");
      box->button(answer)->click();
    });
    Trigger("Action_Options");
    ASSERT_TRUE(Modals().AllAnswered());
    const SeenModal& question = Modals().Seen().back();
    EXPECT_EQ(question.title, "Confimation");
    EXPECT_TRUE(question.text.contains(
        QString::fromStdString("\"" + config + "\": the stored connection configurations (testdc)")))
        << question.text.toStdString();
    if (answer == QMessageBox::No) {
      EXPECT_EQ(TempConfigHome::Read(config), stored);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(config));
}

TEST_F(OptionsDialogDcTest, SchemaClassesAreOfferedAndTheTreeShowsTheChosenOnes) {
  const std::vector<std::string> both = OpenOnBoxAndChild();
  const std::string& child = both[1];
  EXPECT_EQ(TreeChildren(ouDN), both);

  Modals().Then([this](QWidget& modal) {
    auto& options = static_cast<TVisOptions&>(modal);
    Ui::TVisOptions& ui = options.ui();
    options.SelectPage(TVisOptions::pgTreeView);
    const std::vector<std::string>& names = options.ClassNames();
    for (const char* known : {"user", "group", "organizationalUnit", "container", "classSchema"})
      EXPECT_NE(std::find(names.begin(), names.end(), known), names.end()) << known;

    TKivSearchEdit& chooser = *ui.KivSearchEdit_TreeViewObjectList;
    const QStringList listed{"container", "organizationalUnit"};
    for (const QString typed : {"group", "ORGANIZATIONAL", "person"}) {
      options.KivSearchEdit_TreeViewObjectListSearch(typed);
      const QStringList items = Items(chooser);
      EXPECT_EQ(items, Expected(names, typed, listed)) << typed.toStdString();
      EXPECT_FALSE(items.isEmpty());
      EXPECT_FALSE(items.contains("organizationalUnit"));
      EXPECT_EQ(chooser.currentText(), typed);
      EXPECT_TRUE(chooser.completer()->popup()->isVisible());
    }
    options.KivSearchEdit_TreeViewObjectListSearch("group");
    const QStringList groups = Items(chooser);
    EXPECT_LT(groups.indexOf("group"), groups.indexOf("posixGroup"));  // starting with the text comes first
    Shot(options, "options_tree_view_classes");
    Shot(*chooser.completer()->popup(), "options_tree_view_class_list");

    // Only organisational units: both listed classes go, one comes back from the chooser.
    ui.ListBox_TreeViewSelectedObjects->selectAll();
    ui.BitBtn_TreeViewDelete->click();
    options.KivSearchEdit_TreeViewObjectListSearch("organizationalunit");
    ASSERT_GE(chooser.count(), 1);
    chooser.setEditText(chooser.itemText(0));
    ui.BitBtn_TreeViewAdd->click();
    ASSERT_EQ(ui.ListBox_TreeViewSelectedObjects->count(), 1);
    EXPECT_EQ(ui.ListBox_TreeViewSelectedObjects->item(0)->text(), "organizationalUnit");
    ui.Btn_OK->click();
  });
  Trigger("Action_Options");
  EXPECT_TRUE(Modals().AllAnswered());

  EXPECT_EQ(Window().Options().TreeFilter(), "(&(|(objectClass=organizationalUnit)))");
  EXPECT_EQ(Window().ui().Tree_User->Filter(), Window().Options().TreeFilter());
  EXPECT_NE(
      TempConfigHome::Read(Window().Options().FileName()).find("TreeObjectClassRaw=organizationalUnit;\n"),
      std::string::npos);
  // The refresh after OK read the selected node's children again.
  EXPECT_EQ(TreeChildren(ouDN), (std::vector<std::string>{child}));
}

// Filter opens the dialog on its grid page, but its tree page is one click
// away: what is applied there shows in the tree at once, not only after a
// restart. Cancel leaves the tree as it was.
TEST_F(OptionsDialogDcTest, TreeOptionsAppliedFromFilterShowInTheTreeAtOnce) {
  const std::vector<std::string> both = OpenOnBoxAndChild();
  const std::string& child = both[1];
  ASSERT_EQ(TreeChildren(ouDN), both);

  struct Case {
    bool ok;
    std::vector<std::string> children;
  };
  const Case cases[] = {{false, both}, {true, {child}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ok ? "OK" : "Cancel");
    Modals().Then([&c](QWidget& modal) {
      auto& options = static_cast<TVisOptions&>(modal);
      options.SelectPage(TVisOptions::pgTreeView);
      options.ui().Edit_TreeViewFilter->setText("(!(name=Box))");
      (c.ok ? options.ui().Btn_OK : options.ui().Btn_Cancel)->click();
    });
    Trigger("Action_Filter");
    EXPECT_TRUE(Modals().AllAnswered());
    EXPECT_EQ(Window().ui().Tree_User->Filter(), Window().Options().TreeFilter());
    EXPECT_EQ(TreeChildren(ouDN), c.children);
  }
  EXPECT_EQ(Window().Options().CustomTreeFilter(), "(!(name=Box))");
}

// A tree filter and a class changed in the options show at once in the
// whole tree: nodes beside the selected one lose or gain children without
// being selected again; a selected node the filter leaves out hands the
// selection to its parent, whose objects the grid lists.
TEST_F(OptionsDialogDcTest, TreeFilterAndClassesChangedShowInTheWholeTreeAtOnce) {
  OpenConnected();
  const std::string sales = AddOu("Sales", ouDN);
  const std::string engineering = AddOu("Engineering", ouDN);
  const std::string team = "CN=Team," + ouDN;
  ASSERT_TRUE(
      Admin().Add(team, Entry({{"objectClass", "group"}, {"sAMAccountName", UniqueName("g").substr(0, 15)}})))
      << Admin().ResultString();
  ASSERT_TRUE(SelectNode(ouDN));
  ASSERT_TRUE(SelectNode(engineering));
  ASSERT_EQ(TreeChildren(ouDN), Sorted({engineering, sales}));
  const auto apply = [this](const QString& filter, const QString& addedClass) {
    Modals().Then([filter, addedClass](QWidget& modal) {
      auto& options = static_cast<TVisOptions&>(modal);
      options.SelectPage(TVisOptions::pgTreeView);
      options.ui().Edit_TreeViewFilter->setText(filter);
      if (!addedClass.isEmpty()) {
        options.ui().KivSearchEdit_TreeViewObjectList->setEditText(addedClass);
        options.ui().BitBtn_TreeViewAdd->click();
      }
      options.ui().Btn_OK->click();
    });
    Trigger("Action_Options");
    EXPECT_TRUE(Modals().AllAnswered());
  };
  const auto selected = [this] {
    const TLdapTreeNode* node = Window().ui().Tree_User->Selected();
    return node ? node->DistinguishedName() : std::string();
  };

  apply("(!(name=Sales))", "group");
  EXPECT_EQ(TreeChildren(ouDN), Sorted({engineering, team}));
  EXPECT_EQ(selected(), engineering);
  Shot(Window(), "main_window_tree_after_options");

  apply("(!(name=Engineering))", "");
  EXPECT_EQ(TreeChildren(ouDN), Sorted({sales, team}));
  EXPECT_EQ(selected(), ouDN);
  ASSERT_TRUE(WaitForListing());
  std::vector<std::string> listed = GridDNs();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, Sorted({engineering, sales, team}));
}

TEST_F(OptionsDialogDcTest, FileOptionsAndFilterOpenTheDialogOnTheirPages) {
  OpenConnected();
  EXPECT_TRUE(Window().ui().MenuItem_File->actions().contains(Window().ui().Action_Options));
  struct Case {
    const char* action;
    int page;
  };
  const Case cases[] = {{"Action_Options", TVisOptions::pgDiscCleaning},
                        {"Action_Filter", TVisOptions::pgGridView}};
  for (const Case& c : cases) {
    int shownPage = -1;
    Modals().Then([&shownPage](QWidget& modal) {
      auto* options = qobject_cast<TVisOptions*>(&modal);
      ASSERT_NE(options, nullptr) << modal.metaObject()->className();
      shownPage = options->ui().PageControl->currentIndex();
      options->reject();
    });
    Trigger(c.action);
    EXPECT_EQ(shownPage, c.page) << c.action;
  }
  EXPECT_TRUE(Window().Connected());
}

}  // namespace
}  // namespace quarn::test
