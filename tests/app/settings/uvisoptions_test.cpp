// The options dialog driven as a user would, on a temporary configuration
// folder and without a connection: its pages against options.ini, the
// batch written once, Cancel, and the profile files.

#include "app/settings/uvisoptions.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "app/settings/uDMMain.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tempconfig.h"
#include "tests/support/unnamed_controls.h"
#include "tests/support/window_shot.h"
#include "ui_uvisoptions.h"

namespace {

using quarn::TLogLevel;

// Counts the times a file of a folder is written whole (closed after
// writing, or renamed into place as a safe write does).
class FileWrites {
 public:
  FileWrites(const std::string& folder, std::string name)
      : fd_(inotify_init1(IN_NONBLOCK)), name_(std::move(name)) {
    inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~FileWrites() { close(fd_); }
  FileWrites(const FileWrites&) = delete;
  FileWrites& operator=(const FileWrites&) = delete;

  // The writes since the last call.
  int Take() {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && name_ == event->name) ++count;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
  std::string name_;
};

class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_.Folder());
    options_.LoadOptions();
    writes_ = std::make_unique<FileWrites>(home_.Folder(), "options.ini");
  }
  TVisOptions& Open() {
    dialog_ = std::make_unique<TVisOptions>(nullptr, &log_, options_, nullptr);
    dialog_->resize(680, 420);
    dialog_->show();
    return *dialog_;
  }
  Ui::TVisOptions& ui() { return dialog_->ui(); }
  std::string OptionsIni() const { return TempConfigHome::Read(home_.File("options.ini")); }
  QStringList ListedClasses() {
    QStringList names;
    for (int i = 0; i < ui().ListBox_TreeViewSelectedObjects->count(); ++i)
      names << ui().ListBox_TreeViewSelectedObjects->item(i)->text();
    return names;
  }
  void SelectListed(const QString& name) {
    QListWidget& list = *ui().ListBox_TreeViewSelectedObjects;
    for (int i = 0; i < list.count(); ++i) list.item(i)->setSelected(list.item(i)->text() == name);
  }
  // OK refused for the page size, with nothing written; OK with a valid page
  // size then keeps it and the filter typed.
  void ExpectPageSizeAskedThenFilterKept(const std::string& filter) {
    ui().Btn_OK->click();
    EXPECT_TRUE(dialog_->isVisible());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text,
              "The search page size must be a whole number of at least 2, and the search page number a whole "
              "number (0 loads every page).");
    EXPECT_EQ(ui().PageControl->currentWidget(), ui().TabSheet_GridView);
    EXPECT_EQ(writes_->Take(), 0);
    EXPECT_EQ(options_.ViewFilter(), "");

    ui().Edit_SearchPageSize->setText("50");
    ui().Btn_OK->click();
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(options_.SearchPageSize(), 50);
    EXPECT_EQ(options_.ViewFilter(), filter);
  }
  void AddClass(const QString& typed) {
    ui().KivSearchEdit_TreeViewObjectList->setEditText(typed);
    ui().BitBtn_TreeViewAdd->click();
  }

  TempConfigHome home_;
  TDMMain dm_;
  TOptions options_;
  std::unique_ptr<FileWrites> writes_;
  quarn::test::RecordingLog log_{TLogLevel::sllTrace, false};
  quarn::test::ScriptedConsoleUi boxes_;
  std::unique_ptr<TVisOptions> dialog_;
};

TEST_F(OptionsDialogTest, EveryPageReachesOptionsIniOnOkInOneWrite) {
  Open();
  EXPECT_EQ(ui().PageControl->currentWidget(), ui().TabSheet);
  EXPECT_EQ(ui().Edit_SearchPageSize->text(), "1000");
  EXPECT_EQ(ui().Edit_SearchPageNumber->text(), "2");
  EXPECT_EQ(ListedClasses(), (QStringList{"container", "organizationalUnit"}));

  dialog_->SelectPage(TVisOptions::pgGridView);
  EXPECT_EQ(ui().PageControl->currentWidget(), ui().TabSheet_GridView);
  ui().Edit_SearchPageSize->setText("500");
  ui().Edit_SearchPageNumber->setText("0");
  ui().Memo_Filter->setPlainText("  (cn=a*)\n");
  dialog_->SelectPage(TVisOptions::pgTreeView);
  ui().Edit_TreeViewFilter->setText(" (!(name=Test*)) ");
  SelectListed("container");
  ui().BitBtn_TreeViewDelete->click();
  AddClass("group");
  EXPECT_EQ(ListedClasses(), (QStringList{"organizationalUnit", "group"}));
  EXPECT_EQ(writes_->Take(), 0);  // nothing reaches the options before OK

  ui().Btn_OK->click();
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_EQ(writes_->Take(), 1);
  EXPECT_EQ(OptionsIni(),
            "[global]\nSearchPageSize=500\nSearchPageNumber=0\nViewFilter=(cn=a*)\n"
            "CustomTreeFilter=(!(name=Test*))\nTreeObjectClassRaw=organizationalUnit;group;\n\n");
  EXPECT_EQ(options_.TreeFilter(),
            "(&(!(name=Test*))(|(objectClass=group)(objectClass=organizationalUnit)))");
  for (const char* line : {"Create VisOptions", "Show form VisOptions", "OK", "Apply changes"})
    EXPECT_TRUE(log_.Has(TLogLevel::sllInfo, line)) << line;
}

// A change of the grid filter alone is kept; Apply writes the batch once,
// even without edits, and then stores the classes in reverse order (the
// filter built from them selects the same objects).
TEST_F(OptionsDialogTest, AFilterAloneIsAppliedAndEachApplyWritesOnce) {
  Open();
  EXPECT_FALSE(ui().Action_ApplyGridView->isEnabled());
  ui().Memo_Filter->setPlainText("name=a*");
  EXPECT_TRUE(ui().Action_ApplyGridView->isEnabled());
  ui().Btn_Apply->click();
  EXPECT_EQ(writes_->Take(), 1);
  EXPECT_EQ(options_.ViewFilter(), "name=a*");
  EXPECT_EQ(options_.TreeObjectClass, (std::vector<std::string>{"organizationalUnit", "container"}));
  EXPECT_FALSE(ui().Action_ApplyGridView->isEnabled());

  ui().Btn_Apply->click();
  EXPECT_EQ(writes_->Take(), 1);
  EXPECT_EQ(options_.TreeObjectClass, (std::vector<std::string>{"organizationalUnit", "container"}));
  EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(OptionsDialogTest, PageNumbersThatAreNoValidNumbersAreRefused) {
  struct Case {
    const char* size;
    const char* count;
    bool gridApply;
  };
  const Case cases[] = {
      {"1", "2", false}, {"", "2", false}, {"1000", "", false}, {"2", "2", true}, {"1000", "0", true},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + "/" + c.count);
    ui().Edit_SearchPageSize->setText(c.size);
    ui().Edit_SearchPageNumber->setText(c.count);
    EXPECT_EQ(ui().Action_ApplyGridView->isEnabled(), c.gridApply);
  }
  // Only digits can be typed.
  ui().Edit_SearchPageSize->clear();
  QTest::keyClicks(ui().Edit_SearchPageSize, "-5a0");
  EXPECT_EQ(ui().Edit_SearchPageSize->text(), "50");

  ui().Edit_SearchPageSize->setText("1");
  ui().Memo_Filter->setPlainText("name=b*");
  ExpectPageSizeAskedThenFilterKept("name=b*");
}

// A page size out of range in options.ini (0, say, which a missing key gives) is
// shown as it is; a grid filter typed beside it is not dropped at OK in
// silence: the page size is asked for, then both are kept.
TEST_F(OptionsDialogTest, AGridFilterBesideAPageSizeOutOfRangeIsNotDropped) {
  for (const char* size : {"1", "0", "-5"}) {
    SCOPED_TRACE(size);
    TempConfigHome::Write(home_.File("options.ini"),
                          std::string("[global]\nViewFilter=\nSearchPageSize=") + size + "\n");
    options_.LoadOptions();
    boxes_.shown.clear();
    writes_->Take();
    Open();
    EXPECT_EQ(ui().Edit_SearchPageSize->text(), size);
    ui().Memo_Filter->setPlainText("name=d*");
    ExpectPageSizeAskedThenFilterKept("name=d*");
  }
}

// A tree filter the client cannot send is refused at OK with the reason, on
// its page, and nothing reaches the options; a valid one is then applied.
TEST_F(OptionsDialogTest, TreeFiltersThatAreNoValidLdapFiltersAreRefused) {
  struct Case {
    const char* filter;
    bool valid;
  };
  const Case cases[] = {
      {"name=Test*", false},
      {"(name=Test*", false},
      {"(!(name=Test*)", false},
      {"(=x)", false},
      {"", true},
      {"(!(name=Test*))", true},
      {"(cn=a)(cn=b)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    boxes_.shown.clear();
    Open().SelectPage(TVisOptions::pgDiscCleaning);
    ui().Edit_TreeViewFilter->setText(c.filter);
    ui().Btn_OK->click();
    if (c.valid) {
      EXPECT_EQ(dialog_->result(), QDialog::Accepted);
      EXPECT_TRUE(boxes_.shown.empty());
      EXPECT_EQ(options_.CustomTreeFilter(), c.filter);
      continue;
    }
    EXPECT_TRUE(dialog_->isVisible());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, std::string("The tree filter \"") + c.filter +
                                        "\" is not a valid LDAP filter: each condition is written in "
                                        "parentheses, as (name=Test*) or (!(name=Test*)).");
    EXPECT_EQ(ui().PageControl->currentWidget(), ui().TabSheet_TreeView);
    EXPECT_EQ(ui().Edit_TreeViewFilter->text(), c.filter);  // kept for the user to mend
    EXPECT_EQ(writes_->Take(), 0);
    EXPECT_EQ(options_.CustomTreeFilter(), "");  // the refused cases come first
  }
}

// A folder where options.ini belongs: OK says the file was not written and
// keeps the dialog open; once the file can be written, OK writes it.
TEST_F(OptionsDialogTest, AnOptionsFileThatCannotBeWrittenIsReportedAndOkTriedAgain) {
  const std::string file = home_.File("options.ini");
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  Open();
  ui().Memo_Filter->setPlainText("name=c*");
  ui().Btn_OK->click();
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_NE(dialog_->result(), QDialog::Accepted);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "File error");
  EXPECT_EQ(boxes_.shown[0].text.rfind("Cannot write the file \"" + file + "\": ", 0), 0u)
      << boxes_.shown[0].text;
  EXPECT_EQ(options_.ViewFilter(), "name=c*");  // kept for this run

  std::filesystem::remove(file);
  ui().Btn_OK->click();
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_NE(OptionsIni().find("ViewFilter=name=c*\n"), std::string::npos) << OptionsIni();
}

TEST_F(OptionsDialogTest, CancelPutsEveryControlBackAndWritesNothing) {
  Open();
  ui().Edit_SearchPageSize->setText("42");
  ui().Edit_SearchPageNumber->setText("7");
  ui().Memo_Filter->setPlainText("name=x*");
  ui().Edit_TreeViewFilter->setText("(cn=y)");
  AddClass("user");
  ui().Btn_Cancel->click();
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
  EXPECT_EQ(ui().Edit_SearchPageSize->text(), "1000");
  EXPECT_EQ(ui().Edit_SearchPageNumber->text(), "2");
  EXPECT_EQ(ui().Memo_Filter->toPlainText(), "");
  EXPECT_EQ(ui().Edit_TreeViewFilter->text(), "");
  EXPECT_EQ(ListedClasses(), (QStringList{"container", "organizationalUnit"}));
  EXPECT_TRUE(log_.Has(TLogLevel::sllInfo, "Cancel changes"));
  EXPECT_EQ(writes_->Take(), 0);
  EXPECT_EQ(options_.SearchPageSize(), 1000);
}

TEST_F(OptionsDialogTest, ThePageListFiltersItsItemsAndShowsTheChosenPage) {
  Open();
  QTreeWidget& pages = *ui().TreeView1;
  ASSERT_EQ(pages.topLevelItemCount(), 3);
  struct Case {
    const char* typed;
    std::vector<bool> visible;
  };
  const Case cases[] = {{"Grid", {false, true, false}},
                        {"grid", {false, false, false}},  // the match is case-sensitive
                        {"View", {false, false, true}},
                        {"", {true, true, true}}};
  for (const Case& c : cases) {
    dialog_->KivSearchEdit1Search(c.typed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(!pages.topLevelItem(i)->isHidden(), c.visible[i]) << c.typed << i;
  }
  const QWidget* const shown[] = {ui().TabSheet, ui().TabSheet_GridView, ui().TabSheet_TreeView};
  const char* const shots[] = {"options_disc_cleaning", "options_grid_view", "options_tree_view"};
  for (int i = 2; i >= 0; --i) {
    pages.setCurrentItem(pages.topLevelItem(i));
    EXPECT_EQ(ui().PageControl->currentWidget(), shown[i]);
    quarn::test::SaveWindowShot(*dialog_, shots[i]);
  }
}

TEST_F(OptionsDialogTest, ProfileFilesShowTheirSizeAndAreDeleted) {
  struct SizeCase {
    std::uint64_t bytes;
    const char* text;
  };
  const SizeCase sizes[] = {{0, "0 "},
                            {999, "999 "},
                            {1000, "1 K"},
                            {1536, "1.536 K"},
                            {1500000, "1.5 M"},
                            {2000000000, "2 G"},
                            {5000000000000, "5000 G"}};
  for (const SizeCase& c : sizes) EXPECT_EQ(TVisOptions::FilesSizeText(c.bytes), c.text) << c.bytes;

  const std::string config = dm_.GetConfigFilePath();
  const std::string queries = dm_.GetQueriesPath();
  const std::string sections = "[global]\nLastConfig=lab\n\n[lab]\nTargetHost=dc.lab.test\n\n[prod]\n";
  const std::string configText =
      sections + "TargetHost=" + std::string(1000 - sections.size() - 12, 'c') + "\n";
  ASSERT_EQ(configText.size(), 1000u);
  TempConfigHome::Write(config, configText);
  TempConfigHome::Write(queries, std::string(536, 'q'));
  Open();
  EXPECT_EQ(ui().Edit_FilesSize->text(), "1.536 K");  // shown as the dialog opens on its page

  // The stored connection configurations go with config.ini: the user is
  // asked first, told which files go and what they hold; No deletes nothing.
  const std::string question = "These files will be deleted for good:\n\"" + queries +
                               "\": the saved queries\n\"" + config +
                               "\": the stored connection configurations (lab, prod), with the automatic "
                               "connection and the theme\n\nDelete them?";
  boxes_.answers = {quarn::TModalResult::mrNo};
  ui().Btn_DeleteFiles->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Confimation");
  EXPECT_EQ(boxes_.shown[0].text, question);
  EXPECT_EQ(boxes_.shown[0].buttons, quarn::mbYes | quarn::mbNo);
  EXPECT_EQ(TempConfigHome::Read(config), configText);
  EXPECT_EQ(TempConfigHome::Read(queries), std::string(536, 'q'));
  EXPECT_EQ(ui().Edit_FilesSize->text(), "1.536 K");
  EXPECT_FALSE(log_.Has(TLogLevel::sllInfo, "Delete files"));

  boxes_.answers = {quarn::TModalResult::mrYes};
  ui().Btn_DeleteFiles->click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].text, question);
  EXPECT_FALSE(std::filesystem::exists(config));
  EXPECT_FALSE(std::filesystem::exists(queries));
  EXPECT_TRUE(std::filesystem::exists(home_.File("options.ini")));
  EXPECT_EQ(ui().Edit_FilesSize->text(), "0 ");
  EXPECT_TRUE(log_.Has(TLogLevel::sllInfo, "Delete files"));
  EXPECT_TRUE(log_.Has(TLogLevel::sllTrace, "Delete file: " + queries));
  EXPECT_TRUE(log_.Has(TLogLevel::sllTrace, "Delete file: " + config));
  EXPECT_FALSE(log_.Has(TLogLevel::sllWarning, "File does not exists."));

  // Nothing left to delete: nothing to ask.
  log_.lines.clear();
  ui().Btn_DeleteFiles->click();
  EXPECT_EQ(boxes_.shown.size(), 2u);
  int missing = 0;
  for (const quarn::test::LoggedLine& line : log_.lines)
    missing += line.level == TLogLevel::sllWarning && line.text == "File does not exists.";
  EXPECT_EQ(missing, 2);
}

}  // namespace
// Each page is reached from the page list by the arrow keys; Tab then goes
// from the list through the page's fields to the buttons, out of the filter
// box too (the filter keeps no tab typed), and every field has a name.
TEST_F(OptionsDialogTest, EachPageIsWalkedByTheKeys) {
  const struct {
    int downs;                      // Down arrows in the page list
    std::vector<std::string> walk;  // the focus after each Tab
  } cases[] = {
      {0, {"Edit_FilesSize", "Btn_DeleteFiles", "Btn_OK", "Btn_Cancel", "Btn_Apply"}},
      {1,
       {"Edit_SearchPageSize", "Edit_SearchPageNumber", "Memo_Filter", "Btn_OK", "Btn_Cancel", "Btn_Apply"}},
      {2,
       {"Edit_TreeViewFilter", "KivSearchEdit_TreeViewObjectList", "BitBtn_TreeViewAdd",
        "ListBox_TreeViewSelectedObjects", "Btn_OK", "Btn_Cancel", "Btn_Apply"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.downs);
    TVisOptions& dialog = Open();
    QApplication::setActiveWindow(&dialog);
    ui().TreeView1->setFocus();
    for (int i = 0; i < c.downs; ++i) QTest::keyClick(dialog.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(ui().PageControl->currentIndex(), c.downs);
    std::vector<std::string> walk;
    for (std::size_t i = 0; i < c.walk.size(); ++i) {
      QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
      walk.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                 : "");
    }
    EXPECT_EQ(walk, c.walk);
    EXPECT_FALSE(ui().Memo_Filter->toPlainText().contains('\t'));
    EXPECT_EQ(quarn::test::UnnamedControls(dialog), std::vector<std::string>{});
    dialog_.reset();
  }
}

namespace {

// Pending edits answered from the keyboard: Escape cancels them and writes
// nothing, Enter in a one-line field is OK, Enter in the filter memo starts a
// new line, in a search box searches, and on a focused button presses that
// button; what Apply already wrote stays when Escape follows.
TEST_F(OptionsDialogTest, PendingEditsAreAnsweredByEnterAndEscape) {
  // A key pressed where the focus is; with a text, that text typed over a
  // line's selected text.
  struct Key {
    Qt::Key key;
    const char* typed = nullptr;
  };
  const Key tab{Qt::Key_Tab}, back{Qt::Key_Backtab}, enter{Qt::Key_Return}, escape{Qt::Key_Escape},
      space{Qt::Key_Space};
  auto type = [](const char* aText) { return Key{Qt::Key_unknown, aText}; };
  // The classes as stored, and as Apply stores them again (reversed).
  const std::vector<std::string> stored{"container", "organizationalUnit"};
  const std::vector<std::string> applied{"organizationalUnit", "container"};
  const struct {
    const char* name;
    int downs;  // Down arrows in the page list, then Tab to the page's first field
    std::vector<Key> keys;
    QStringList listed;  // when the dialog stays open; else empty
    int writes;
    int pageSize;
    std::string treeFilter;
    std::vector<std::string> classes;
  } cases[] = {
      {"page size, Escape", 1, {type("500"), escape}, {}, 0, 1000, "", stored},
      {"page size, Enter", 1, {type("500"), enter}, {}, 1, 500, "", applied},
      {"memo, Enter",
       1,
       {tab, tab, type("name=a*"), enter},
       {"container", "organizationalUnit"},
       0,
       1000,
       "",
       stored},
      {"memo, Enter, Escape", 1, {tab, tab, type("name=a*"), enter, escape}, {}, 0, 1000, "", stored},
      {"tree filter, Enter", 2, {type("(cn=x)"), enter}, {}, 1, 1000, "(cn=x)", applied},
      {"class, Enter on Add",
       2,
       {tab, type("group"), tab, enter},
       {"container", "organizationalUnit", "group"},
       0,
       1000,
       "",
       stored},
      {"class chooser, Enter",
       2,
       {tab, type("group"), enter},
       {"container", "organizationalUnit"},
       0,
       1000,
       "",
       stored},
      {"page search, Enter",
       0,
       {back, back, type("Grid"), enter},
       {"container", "organizationalUnit"},
       0,
       1000,
       "",
       stored},
      {"class, Enter on Add, Escape", 2, {tab, type("group"), tab, enter, escape}, {}, 0, 1000, "", stored},
      {"Apply, then Escape",
       1,
       {type("500"), tab, tab, tab, tab, tab, space, back, back, back, back, back, type("9"), escape},
       {},
       1,
       500,
       "",
       applied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVisOptions& dialog = Open();
    QApplication::setActiveWindow(&dialog);
    ui().TreeView1->setFocus();
    for (int i = 0; i < c.downs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (const Key& key : c.keys) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      if (key.typed == nullptr) {
        QTest::keyClick(focused, key.key);
        continue;
      }
      if (auto* line = qobject_cast<QLineEdit*>(focused)) line->selectAll();
      QTest::keyClicks(focused, key.typed);
    }
    EXPECT_EQ(dialog.isVisible(), !c.listed.isEmpty());
    if (c.listed.isEmpty()) {
      const bool ok = c.keys.back().key == Qt::Key_Return;
      EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    } else {
      EXPECT_EQ(ListedClasses(), c.listed);
    }
    EXPECT_EQ(writes_->Take(), c.writes);
    EXPECT_EQ(options_.SearchPageSize(), c.pageSize);
    EXPECT_EQ(options_.ViewFilter(), "");
    EXPECT_EQ(options_.CustomTreeFilter(), c.treeFilter);
    EXPECT_EQ(options_.TreeObjectClass, c.classes);
    dialog_.reset();
    std::filesystem::remove(home_.File("options.ini"));
    options_.LoadOptions();
    writes_->Take();
  }
}

}  // namespace
