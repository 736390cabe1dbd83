// The workstations editor and the multi-valued list editor: sorted lists,
// Add, Edit (through the "Rename" input box) and Remove, the values handed
// back on OK only, and the checks that keep a list the directory can take.
#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/properties/editors/uvislistother.h"
#include "app/properties/editors/uvislogonworkstation.h"
#include "tests/app/properties/editor_drivers.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/scripted_console.h"
#include "tests/support/window_shot.h"
#include "ui_uvislistother.h"
#include "ui_uvislogonworkstation.h"

namespace quarn::test {
namespace {

// Keystrokes are appended to what the box already holds, so callers rely on it being empty. They
// also pass through the line edit's own length limit, as a user's typing would.
void TypeAndAdd(QLineEdit& edit, QPushButton& add, const QString& text) {
  QTest::keyClicks(&edit, text);
  QTest::mouseClick(&add, Qt::LeftButton);
}

// The stored text is split at its commas and the empty part between ",," is kept as an entry. It
// sorts first, so the text joined on OK starts with a comma: "srv9,Alpha,,beta" becomes
// ",Alpha,beta,srv9".
TEST(LogonWorkstationEditor, OpensOnTheStoredNamesSortedAndHandsThemBackJoined) {
  std::string text = "srv9,Alpha,,beta";
  TVisLogonWorkstation dialog(nullptr, text);
  auto& ui = dialog.ui();
  EXPECT_TRUE(ui.RadioButton_Following->isChecked());
  EXPECT_TRUE(ui.GroupBox_Following->isEnabled());
  EXPECT_EQ(Entries(*ui.ListBox_Names), (QStringList{"", "Alpha", "beta", "srv9"}));
  ui.Btn_OK->click();
  EXPECT_EQ(text, ",Alpha,beta,srv9");
}

// An empty text opens as "All computers" with no entries at all, not with one empty name. In the
// other direction, choosing that button makes OK hand back the empty text, although pc1 and pc2
// are still in the list.
TEST(LogonWorkstationEditor, AllComputersIsTheEmptyTextWhateverTheListHolds) {
  std::string empty;
  TVisLogonWorkstation none(nullptr, empty);
  EXPECT_TRUE(none.ui().RadioButton_All->isChecked());
  EXPECT_FALSE(none.ui().GroupBox_Following->isEnabled());
  EXPECT_TRUE(Entries(*none.ui().ListBox_Names).isEmpty());

  std::string text = "pc1,pc2";
  TVisLogonWorkstation dialog(nullptr, text);
  dialog.show();
  dialog.ui().RadioButton_All->click();
  EXPECT_FALSE(dialog.ui().GroupBox_Following->isEnabled());
  dialog.ui().Btn_OK->click();
  EXPECT_EQ(text, "");
}

TEST(LogonWorkstationEditor, AddEditAndRemoveKeepTheListSortedAndCancelChangesNothing) {
  std::string text;
  TVisLogonWorkstation dialog(nullptr, text);
  dialog.show();
  auto& ui = dialog.ui();
  ui.RadioButton_Following->click();
  // With nothing typed, OK is the default button and Return would close the dialog. Typing makes
  // Add the default, and adding empties the box, which gives the default back to OK.
  EXPECT_TRUE(ui.Btn_OK->isDefault());
  QTest::keyClicks(ui.Edit_Name, "pc2");
  EXPECT_TRUE(ui.Btn_Add->isDefault()) << "Return adds a typed name";
  QTest::keyClick(ui.Edit_Name, Qt::Key_Return);
  EXPECT_TRUE(ui.Edit_Name->text().isEmpty());
  EXPECT_TRUE(ui.Btn_OK->isDefault());
  EXPECT_FALSE(dialog.isHidden()) << "Return added the name and kept the dialog open";
  // This works because the previous Add emptied the box; otherwise the keystrokes would make
  // "pc2pc1".
  TypeAndAdd(*ui.Edit_Name, *ui.Btn_Add, "pc1");
  TypeAndAdd(*ui.Edit_Name, *ui.Btn_Add, "pc3");
  EXPECT_EQ(Entries(*ui.ListBox_Names), (QStringList{"pc1", "pc2", "pc3"}));
  // The entry just added becomes the selected one.
  EXPECT_EQ(SelectedEntry(*ui.ListBox_Names), "pc3");

  // Renamed to a name that sorts last, the first entry moves to the end.
  ModalAnswerer modals;
  QString offered;
  SelectEntry(*ui.ListBox_Names, "pc1");
  // The answer has to be queued before the click: the input box is modal, so the click returns
  // only once the box is closed.
  AnswerRename(modals, "zz-last", &offered);
  QTest::mouseClick(ui.Btn_Edit, Qt::LeftButton);
  EXPECT_EQ(offered, "pc1");
  EXPECT_EQ(Entries(*ui.ListBox_Names), (QStringList{"pc2", "pc3", "zz-last"}));
  EXPECT_EQ(SelectedEntry(*ui.ListBox_Names), "zz-last");
  // An empty answer makes AnswerRename reject the box. The renamed entry is still selected, so
  // Edit has something to work on, and the cancelled rename must leave the list as it was.
  AnswerRename(modals, "", &offered);
  QTest::mouseClick(ui.Btn_Edit, Qt::LeftButton);
  EXPECT_EQ(Entries(*ui.ListBox_Names), (QStringList{"pc2", "pc3", "zz-last"}));

  SelectEntry(*ui.ListBox_Names, "pc2");
  QTest::mouseClick(ui.Btn_Remove, Qt::LeftButton);
  EXPECT_EQ(Entries(*ui.ListBox_Names), (QStringList{"pc3", "zz-last"}));
  // This editor selects nothing after a removal, so Edit and Remove are disabled until the user
  // picks an entry. The multi-valued editor selects its first value instead.
  EXPECT_TRUE(SelectedEntry(*ui.ListBox_Names).isEmpty());
  EXPECT_FALSE(ui.Btn_Edit->isEnabled());
  EXPECT_FALSE(ui.Btn_Remove->isEnabled());
  EXPECT_TRUE(modals.AllAnswered());

  ui.Btn_Cancel->click();
  // The list still holds pc3 and zz-last, but the caller's string is written only on OK.
  EXPECT_EQ(text, "");
}

// A name with a comma would come back as two names, a name with a blank
// (two names typed apart, or one pasted with a space) is no computer's and
// would keep the user from every computer, and a name listed twice is one
// too many: each is refused with a box and the list stays.
TEST(LogonWorkstationEditor, RefusesANameWithACommaOrABlankAndANameAlreadyListed) {
  ScriptedConsoleUi boxes;
  std::string text = "pc1";
  TVisLogonWorkstation dialog(nullptr, text);
  auto& ui = dialog.ui();
  // "pc2 " shows that a trailing blank is refused rather than trimmed away. "pc1" has to stay
  // last, because the check after the loop reads the box that the last round left.
  for (const char* typed : {"pc2,pc3", "pc2 pc3", "pc2 ", "pc1"}) {
    SCOPED_TRACE(typed);
    boxes.shown.clear();
    // setText replaces the refused name left from the round before, where simulated typing would
    // add to it.
    ui.Edit_Name->setText(typed);
    ui.Btn_Add->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Invalid value");
    EXPECT_EQ(Entries(*ui.ListBox_Names), QStringList{"pc1"});
    EXPECT_EQ(ui.Edit_Name->text(), typed) << "the typed name stays to be corrected";
  }
  EXPECT_EQ(boxes.shown[0].text, "\"pc1\" is already one of the values.");
}

// A value typed but never added is not dropped unseen by OK: the dialog
// stays open, says so, and hands back nothing until the box is emptied or
// the value added. Under "All computers" the typed name does not count.
TEST(ListEditors, OkDoesNotDropAValueTypedButNotAdded) {
  ScriptedConsoleUi boxes;
  std::string text = "pc1";
  TVisLogonWorkstation workstations(nullptr, text);
  std::vector<std::string> values = {"0100"};
  TVisListOther others(nullptr, "otherTelephone", values, 64);
  // The two dialogs name their widgets differently, so each row binds the box and the buttons that
  // play the same part, and one loop checks both.
  const struct {
    QDialog& dialog;
    QLineEdit& edit;
    QPushButton& add;
    QPushButton& ok;
  } cases[] = {
      {workstations, *workstations.ui().Edit_Name, *workstations.ui().Btn_Add, *workstations.ui().Btn_OK},
      {others, *others.ui().Edit_NewValue, *others.ui().BitBtn_Add, *others.ui().Btn_BottomOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog.metaObject()->className());
    boxes.shown.clear();
    c.dialog.show();
    c.edit.setText("pc2");
    c.ok.click();
    EXPECT_TRUE(c.dialog.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "\"pc2\" is typed but not added: press Add to add it, or empty the box.");
    // The value is still in the box after the refusal, so Add takes it and empties the box, and
    // the second OK has nothing left to object to.
    c.add.click();
    c.ok.click();
    EXPECT_FALSE(c.dialog.isVisible());
    EXPECT_EQ(c.dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(text, "pc1,pc2");
  EXPECT_EQ(values, (std::vector<std::string>{"0100", "pc2"}));

  std::string all = "pc1";
  // The name is left in the box while the other button is chosen, and OK accepts at once with the
  // empty text.
  TVisLogonWorkstation everywhere(nullptr, all);
  everywhere.ui().Edit_Name->setText("pc2");
  everywhere.ui().RadioButton_All->setChecked(true);
  everywhere.ui().Btn_OK->click();
  // A dialog's result starts out as Rejected, so Accepted shows that OK went through.
  EXPECT_EQ(everywhere.result(), QDialog::Accepted);
  EXPECT_EQ(all, "");
}

// The last constructor argument limits the length of a typed value: of 70 digits typed, 64 arrive.
// The list shows the values sorted, but the caller's vector keeps its own order until OK.
TEST(ListOtherEditor, CaptionLimitAndValuesHandedBackSortedOnOk) {
  std::vector<std::string> values = {"555-0199", "555-0100"};
  TVisListOther dialog(nullptr, "otherTelephone", values, 64);
  auto& ui = dialog.ui();
  EXPECT_EQ(dialog.windowTitle(), "otherTelephone (Other)");
  EXPECT_EQ(Entries(*ui.ListBox_Current), (QStringList{"555-0100", "555-0199"}));
  EXPECT_TRUE(ui.Btn_BottomOK->isDefault());
  EXPECT_FALSE(ui.BitBtn_Add->isEnabled());
  dialog.show();
  QTest::keyClicks(ui.Edit_NewValue, QString(70, QLatin1Char('7')));
  EXPECT_EQ(ui.Edit_NewValue->text().size(), 64) << "a longer value cannot be typed";
  EXPECT_TRUE(ui.BitBtn_Add->isDefault());
  QTest::keyClick(ui.Edit_NewValue, Qt::Key_Return);
  EXPECT_FALSE(dialog.isHidden()) << "Return added the typed value and kept the dialog open";
  EXPECT_EQ(SelectedEntry(*ui.ListBox_Current), QString(64, QLatin1Char('7')));
  EXPECT_TRUE(ui.Btn_BottomOK->isDefault());
  ui.Btn_BottomCancel->click();
  EXPECT_EQ(values, (std::vector<std::string>{"555-0199", "555-0100"})) << "Cancel hands back nothing";

  // A limit of 0 means none, not a box that takes no characters. The vector still has its unsorted
  // order here, since the dialog before was cancelled; this OK writes it back sorted with the new
  // value.
  TVisListOther url(nullptr, "url", values, 0);
  QTest::keyClicks(url.ui().Edit_NewValue, QString(3000, QLatin1Char('u')));
  EXPECT_EQ(url.ui().Edit_NewValue->text().size(), 3000) << "no limit";
  url.ui().BitBtn_Add->click();
  url.ui().Btn_BottomOK->click();
  EXPECT_EQ(values, (std::vector<std::string>{"555-0100", "555-0199", std::string(3000, 'u')}));
}

// A loaded value longer than the limit is renamed from its whole text; a
// typed one still stops at the limit.
TEST(ListOtherEditor, RenameOffersALongLoadedValueWhole) {
  const std::string loaded(80, 'l');
  std::vector<std::string> values = {loaded};
  TVisListOther dialog(nullptr, "otherTelephone", values, 64);
  dialog.show();
  SelectEntry(*dialog.ui().ListBox_Current, QString::fromStdString(loaded));
  ModalAnswerer modals;
  QString offered;
  int limit = 0;
  // The box is answered by hand instead of through AnswerRename, because the test also needs the
  // length limit of the line edit inside it.
  modals.Then([&offered, &limit](QWidget& modal) {
    auto& box = dynamic_cast<QInputDialog&>(modal);
    offered = box.textValue();
    limit = box.findChild<QLineEdit*>()->maxLength();
    box.accept();
  });
  dialog.ui().BitBtn_Edit->click();
  EXPECT_TRUE(modals.AllAnswered());
  EXPECT_EQ(offered.toStdString(), loaded);
  // The limit is raised to the value's own 80 characters. A line edit cuts its text to its maximum
  // length, so at 64 accepting the box untouched would lose 16 characters.
  EXPECT_EQ(limit, 80);
  dialog.ui().Btn_BottomOK->click();
  EXPECT_EQ(values, std::vector<std::string>{loaded});
}

// Removing b from a, b, c selects a, so pressing Remove again takes a and then c without another
// choice. Clicks on a disabled button do nothing, so the run depends on that selection.
TEST(ListOtherEditor, RemovingSelectsTheFirstValueUntilNoneIsLeft) {
  std::vector<std::string> values = {"b", "a", "c"};
  TVisListOther dialog(nullptr, "otherPager", values, 64);
  auto& ui = dialog.ui();
  SelectEntry(*ui.ListBox_Current, "b");
  ui.BitBtn_Remove->click();
  EXPECT_EQ(Entries(*ui.ListBox_Current), (QStringList{"a", "c"}));
  EXPECT_EQ(SelectedEntry(*ui.ListBox_Current), "a");
  ui.BitBtn_Remove->click();
  ui.BitBtn_Remove->click();
  EXPECT_TRUE(Entries(*ui.ListBox_Current).isEmpty());
  EXPECT_FALSE(ui.BitBtn_Edit->isEnabled());
  EXPECT_FALSE(ui.BitBtn_Remove->isEnabled());
  ui.Btn_BottomOK->click();
  // Removing the last value is allowed, and OK then hands back an empty vector.
  EXPECT_TRUE(values.empty());
}

TEST(ListEditors, Screenshots) {
  std::string text = "WKS-ACCOUNTING-01,wks-hr-02,laptop-17";
  TVisLogonWorkstation workstations(nullptr, text);
  workstations.show();
  SelectEntry(*workstations.ui().ListBox_Names, "wks-hr-02");
  EXPECT_FALSE(SaveWindowShot(workstations, "logon_workstations_editor").isEmpty());

  std::vector<std::string> values = {"+1 555 0100", "+1 555 0199", "+44 20 7946 0000"};
  TVisListOther other(nullptr, "otherTelephone", values, 64);
  other.show();
  // The text is left typed but not added, so the picture shows the box filled; OK is not pressed
  // here.
  other.ui().Edit_NewValue->setText("+33 1 23 45 67 89");
  EXPECT_FALSE(SaveWindowShot(other, "list_other_editor").isEmpty());
}

}  // namespace
}  // namespace quarn::test
