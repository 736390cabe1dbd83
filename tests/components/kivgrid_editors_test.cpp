// The in-place editors: one per data type, values typed, emptied, refused
// and cancelled, local time round trips, the hooks, MultiEdit and the keys.
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <ctime>

#include "components/kiv.ui.grid.editors.h"
#include "components/kiv.ui.grid.numberedit.h"
#include "components/kiv.ui.searchedit.h"
#include "tests/components/kivgrid_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/window_shot.h"

namespace {

using Type = TKivColumnDataType;

class KivGridEditorsTest : public KivGridTest {
 protected:
  // Local time is five and a half hours east of UTC.
  static void SetUpTestSuite() {
    qputenv("TZ", "XYZ-5:30");
    tzset();
  }

  void MakeEditableGrid(const std::vector<std::string>& aMembers, const char* aRows) {
    MakeGrid(aMembers);
    TKivStringTreeOptions options = FGrid->TreeOptions();
    options.MiscOptions |= TKivMiscOption::toEditable;
    FGrid->SetTreeOptions(options);
    Load(aRows);
    FGrid->setFocus();
  }

  // Opens the editor of a cell with F2; none when the cell has none.
  QWidget* Open(int aRow, int aColumn) {
    FCell = FGrid->model()->index(aRow, aColumn);
    FGrid->setCurrentIndex(FCell);
    QTest::keyClick(FGrid.get(), Qt::Key_F2);
    return FGrid->indexWidget(FCell);
  }

  // The widget of an editor that takes the keys (a spin box's text field).
  static QWidget* KeyTarget(QWidget* aEditor) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(aEditor)) return spin->findChild<QLineEdit*>();
    return aEditor;
  }

  void Press(QWidget* aEditor, Qt::Key aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    QTest::keyClick(KeyTarget(aEditor), aKey, aModifiers);
    QApplication::processEvents();
  }

  // Replaces the editor's text and ends the edit with Enter.
  void TypeAndEnter(QWidget* aEditor, const QString& aText) {
    QWidget* target = KeyTarget(aEditor);
    if (auto* line = qobject_cast<QLineEdit*>(target)) line->clear();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) memo->clear();
    QTest::keyClicks(target, aText);
    Press(aEditor, Qt::Key_Return);
  }

  bool Editing() const { return FGrid->indexWidget(FCell) != nullptr; }

  QModelIndex FCell;
};

struct EditCase {
  Type DataType;
  const char* Before;  // JSON of the member "v"
  const char* Typed;   // replaces the editor's text; "" empties it
  const char* After;   // JSON of "v" afterwards
};

TEST_F(KivGridEditorsTest, EachTypeWritesTypedAndEmptyValues) {
  const EditCase cases[] = {
      {Type::cdtString, R"("old")", "  word  ", R"("word")"},
      {Type::cdtString, R"("old")", "", "null"},
      {Type::cdtJson, R"("old")", "[1, 2]", R"("[1, 2]")"},  // a text cell keeps text
      {Type::cdtJson, "1", "[1, 2]", "[1,2]"},
      {Type::cdtPassword, R"("old")", "s3cret", R"("s3cret")"},
      {Type::cdtInteger, "5", "42", "42"},
      {Type::cdtInteger, "5", "", "null"},
      {Type::cdtInteger, "5", "-9007199254740993", "-9007199254740993"},  // 64 bits, exactly
      {Type::cdtInteger, "null", "7", "7"},
      {Type::cdtFloat, "1.5", "2.25", "2.25"},
      {Type::cdtFloat, "1.5", "", "null"},
      {Type::cdtMemo, R"("one")", "two", R"("two")"},
  };
  for (const EditCase& test : cases) {
    MakeEditableGrid({"v"}, (std::string(R"([{"v":)") + test.Before + "}]").c_str());
    FGrid->FindColumnByIndex(0)->DataType = test.DataType;
    QWidget* editor = Open(0, 0);
    ASSERT_NE(editor, nullptr) << test.Typed;
    TypeAndEnter(editor, test.Typed);
    EXPECT_FALSE(Editing()) << test.Typed;
    EXPECT_EQ(FGrid->Data()[0]["v"], TKivDoc::parse(test.After)) << test.Typed;
  }
}

TEST_F(KivGridEditorsTest, EachTypeShowsTheCellValue) {
  MakeEditableGrid({"s", "n", "f", "b", "m"}, R"([{"s":"abc","n":-3,"f":0.1,"b":true,"m":"a\nb"}])");
  const Type types[] = {Type::cdtString, Type::cdtInteger, Type::cdtFloat, Type::cdtBoolean, Type::cdtMemo};
  for (int i = 0; i < 5; ++i) FGrid->FindColumnByIndex(i)->DataType = types[i];
  EXPECT_EQ(qobject_cast<QLineEdit*>(Open(0, 0))->text(), "abc");
  Press(FGrid->indexWidget(FCell), Qt::Key_Escape);
  EXPECT_EQ(qobject_cast<TKivNumberEdit*>(Open(0, 1))->IntegerValue(), -3);
  Press(FGrid->indexWidget(FCell), Qt::Key_Escape);
  EXPECT_EQ(qobject_cast<TKivNumberEdit*>(Open(0, 2))->text(), "0.1");
  Press(FGrid->indexWidget(FCell), Qt::Key_Escape);
  auto* box = qobject_cast<QCheckBox*>(Open(0, 3));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  box->setChecked(false);
  Press(box, Qt::Key_Return);
  EXPECT_EQ(FGrid->Data()[0]["b"], false);
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(Open(0, 4))->toPlainText(), "a\nb");
  Press(FGrid->indexWidget(FCell), Qt::Key_Escape);
  EXPECT_EQ(FGrid->Data()[0], TKivDoc::parse(R"({"s":"abc","n":-3,"f":0.1,"b":false,"m":"a\nb"})"));
}

TEST_F(KivGridEditorsTest, EscapeAndARequiredColumnKeepTheValue) {
  MakeEditableGrid({"v"}, R"([{"v":5}])");
  TKivGridColumn& column = *FGrid->FindColumnByIndex(0);
  column.DataType = Type::cdtInteger;
  QWidget* editor = Open(0, 0);
  QTest::keyClicks(KeyTarget(editor), "99");
  Press(editor, Qt::Key_Escape);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(FGrid->Data()[0]["v"], 5);
  column.Required = true;
  TypeAndEnter(Open(0, 0), "");
  EXPECT_EQ(FGrid->Data()[0]["v"], 5);
}

// A value the column can not take keeps the cell and tells the user, from
// an editor of the form's and from text written through the model.
TEST_F(KivGridEditorsTest, ValueThatDoesNotConvertIsRefusedAndReported) {
  MakeEditableGrid({"v"}, R"([{"v":5}])");
  FGrid->FindColumnByIndex(0)->DataType = Type::cdtInteger;
  FGrid->OnCustomEditor = [](TKivGrid& aGrid, TKivNode*, TKivGridColumn*,
                             std::unique_ptr<TKivGridControl>& aControl) {
    aControl = std::make_unique<TKivGridEditControl>(aGrid);
  };
  int edited = 0;
  QObject::connect(FGrid.get(), &TKivGrid::Edited, [&] { ++edited; });
  quarn::test::ModalAnswerer modals;
  modals.ThenClick("OK");
  modals.ThenClick("OK");
  TypeAndEnter(Open(0, 0), "letters");
  ASSERT_TRUE(QTest::qWaitFor([&] { return modals.Seen().size() == 1; }));
  EXPECT_EQ(modals.Seen()[0].title, "Invalid value");
  EXPECT_TRUE(modals.Seen()[0].text.contains("letters"));
  EXPECT_EQ(FGrid->Data()[0]["v"], 5);
  EXPECT_EQ(edited, 0);

  EXPECT_TRUE(FGrid->model()->setData(FCell, QStringLiteral("12abc")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return modals.Seen().size() == 2; }));
  EXPECT_TRUE(modals.Seen()[1].text.contains("12abc"));
  EXPECT_EQ(FGrid->Data()[0]["v"], 5);
  TypeAndEnter(Open(0, 0), "6");
  EXPECT_EQ(FGrid->Data()[0]["v"], 6);
  EXPECT_EQ(edited, 1);
}

// Shown and edited in local time (UTC+05:30), stored in UTC: an edit
// left unchanged writes back the very same text.
TEST_F(KivGridEditorsTest, DateTimesRoundTripThroughLocalTime) {
  const Type types[] = {Type::cdtDateTime, Type::cdtDate, Type::cdtTime};
  for (const Type type : types) {
    MakeEditableGrid({"v"}, R"([{"v":"2024-01-02T20:04:05"}])");
    FGrid->FindColumnByIndex(0)->DataType = type;
    auto* picker = qobject_cast<QDateTimeEdit*>(Open(0, 0));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dateTime().toString("yyyy-MM-dd hh:mm:ss"), "2024-01-03 01:34:05");
    Press(picker, Qt::Key_Return);
    EXPECT_EQ(FGrid->Data()[0]["v"], "2024-01-02T20:04:05") << static_cast<int>(type);
  }
  MakeEditableGrid({"v"}, R"([{"v":"2024-01-02T20:04:05"}])");
  FGrid->FindColumnByIndex(0)->DataType = Type::cdtDateTime;
  auto* picker = qobject_cast<QDateTimeEdit*>(Open(0, 0));
  picker->setDateTime(picker->dateTime().addSecs(3600));
  Press(picker, Qt::Key_Return);
  EXPECT_EQ(FGrid->Data()[0]["v"], "2024-01-02T21:04:05");
}

// Enter in an editor whose value the user left alone ends the edit and
// writes nothing, also where the editor can not show the cell exactly (a
// text in a date or number cell, a date with milliseconds, a fraction in a
// whole-number cell, a number beyond 64 bits, blanks around a text).
TEST_F(KivGridEditorsTest, AnUnchangedEditLeavesTheCellAsItWas) {
  const std::pair<Type, const char*> cases[] = {
      {Type::cdtDateTime, R"("Never expires")"},
      {Type::cdtDateTime, R"("2024-01-02T20:04:05.123")"},
      {Type::cdtDateTime, "0"},
      {Type::cdtInteger, R"("abc")"},
      {Type::cdtInteger, "1.5"},
      {Type::cdtInteger, "18446744073709551615"},
      {Type::cdtFloat, R"("x")"},
      {Type::cdtBoolean, R"("maybe")"},
      {Type::cdtString, R"(" padded ")"},
      {Type::cdtMemo, R"("a\r\nb")"},
  };
  for (const auto& [type, value] : cases) {
    MakeEditableGrid({"v"}, (std::string(R"([{"v":)") + value + "}]").c_str());
    FGrid->FindColumnByIndex(0)->DataType = type;
    int edited = 0;
    QObject::connect(FGrid.get(), &TKivGrid::Edited, [&] { ++edited; });
    QWidget* editor = Open(0, 0);
    ASSERT_NE(editor, nullptr) << value;
    Press(editor, Qt::Key_Return);
    EXPECT_FALSE(Editing()) << value;
    EXPECT_EQ(FGrid->Data()[0]["v"], TKivDoc::parse(value)) << value;
    EXPECT_EQ(edited, 0) << value;
  }
}

TEST_F(KivGridEditorsTest, NoEditorForReadOnlyColumnsDocumentsOrParentNodes) {
  MakeEditableGrid({"a", "b", "c"}, R"([{"a":"x","b":[1,2],"c":"z"},{"b":"y"}])");
  FGrid->FindColumnByIndex(2)->ReadOnly = true;
  EXPECT_NE(Open(0, 0), nullptr);
  Press(FGrid->indexWidget(FCell), Qt::Key_Escape);
  EXPECT_EQ(Open(0, 1), nullptr);  // an array
  EXPECT_EQ(Open(0, 2), nullptr);  // read-only
  EXPECT_EQ(Open(1, 0), nullptr);  // the row has no member "a"

  MakeEditableGrid({"name", "value"}, R"([{"s":{"t":1}}])");
  FGrid->NodeOptions().ShowChildren = true;
  FGrid->LoadData();
  EXPECT_EQ(Open(0, 1), nullptr);  // a node with children
  FCell = FGrid->model()->index(0, 1, FGrid->model()->index(0, 0));
  FGrid->setCurrentIndex(FCell);
  QTest::keyClick(FGrid.get(), Qt::Key_F2);
  EXPECT_TRUE(Editing());  // the member "t" below it
}

struct EditableCase {
  const char* Name;
  bool Editable;
  bool ReadOnly;
  bool ShowChildren;
  bool Opens;
};

// Only an editable grid that is not read-only opens editors, with member
// nodes shown as without them: F2 on a value then neither opens one nor
// lets typed keys change the row.
TEST_F(KivGridEditorsTest, EditorsOnlyInAnEditableGridThatIsNotReadOnly) {
  const EditableCase cases[] = {
      {"editable", true, false, false, true},
      {"read-only", true, true, false, false},
      {"not editable", false, false, false, false},
      {"editable, member nodes", true, false, true, true},
      {"read-only, member nodes", false, true, true, false},
      {"read-only and editable, member nodes", true, true, true, false},
      {"not editable, member nodes", false, false, true, false},
  };
  for (const EditableCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeGrid({"name", "value"});
    TKivStringTreeOptions options = FGrid->TreeOptions();
    options.MiscOptions.setFlag(TKivMiscOption::toEditable, c.Editable);
    options.MiscOptions.setFlag(TKivMiscOption::toReadOnly, c.ReadOnly);
    FGrid->SetTreeOptions(options);
    FGrid->NodeOptions().ShowChildren = c.ShowChildren;
    const char* const rows = R"([{"name":"a","value":"x"}])";
    Load(rows);
    FGrid->setFocus();
    // The value of the row, or of its member "value" below it.
    FCell = c.ShowChildren ? FGrid->model()->index(1, 1, FGrid->model()->index(0, 0))
                           : FGrid->model()->index(0, 1);
    FGrid->setCurrentIndex(FCell);
    QTest::keyClick(FGrid.get(), Qt::Key_F2);
    EXPECT_EQ(Editing(), c.Opens);
    if (Editing()) {
      TypeAndEnter(FGrid->indexWidget(FCell), "y");
    } else {
      QTest::keyClicks(FGrid.get(), "z");
      QTest::keyClick(FGrid.get(), Qt::Key_Return);
      EXPECT_FALSE(Editing());
    }
    EXPECT_EQ(FGrid->Data(), TKivDoc::parse(c.Opens ? R"([{"name":"a","value":"y"}])" : rows));
  }
}

struct UnchangedCase {
  const char* Name;
  Type DataType;
  bool MultiEdit;
  const char* Rows;
  const char* After;  // every row selected, the first edited and confirmed as shown
};

// With MultiEdit, a value confirmed as the editor shows it reaches every
// other selected row, validated once; the edited cell keeps the value it
// holds (an editor may not show it exactly, as blanks around a text).
TEST_F(KivGridEditorsTest, MultiEditSpreadsAValueConfirmedUnchanged) {
  const UnchangedCase cases[] = {
      {"text", Type::cdtString, true, R"([{"v":"a"},{"v":"b"},{"v":"c"}])",
       R"([{"v":"a"},{"v":"a"},{"v":"a"}])"},
      {"number", Type::cdtInteger, true, R"([{"v":5},{"v":7},{"v":null}])", R"([{"v":5},{"v":5},{"v":5}])"},
      {"text shown trimmed", Type::cdtString, true, R"([{"v":" a "},{"v":"b"}])",
       R"([{"v":" a "},{"v":"a"}])"},
      {"without MultiEdit", Type::cdtString, false, R"([{"v":"a"},{"v":"b"}])", R"([{"v":"a"},{"v":"b"}])"},
  };
  for (const UnchangedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditableGrid({"v"}, c.Rows);
    FGrid->FindColumnByIndex(0)->DataType = c.DataType;
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->NodeOptions().MultiEdit = c.MultiEdit;
    int validations = 0;
    FGrid->OnEditValidated = [&](TKivGrid&, TKivNode*, TKivGridColumn*, const TKivDoc&, TKivDoc&, bool&) {
      ++validations;
    };
    FGrid->selectAll();
    FCell = FGrid->model()->index(0, 0);
    FGrid->selectionModel()->setCurrentIndex(FCell, QItemSelectionModel::NoUpdate);
    QTest::keyClick(FGrid.get(), Qt::Key_F2);
    ASSERT_TRUE(Editing());
    Press(FGrid->indexWidget(FCell), Qt::Key_Return);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(FGrid->Data(), TKivDoc::parse(c.After));
    EXPECT_EQ(validations, c.MultiEdit ? 1 : 0);
  }
}

TEST_F(KivGridEditorsTest, HooksValidateAndMultiEditWritesEverySelectedRow) {
  MakeEditableGrid({"v"}, R"([{"v":"a"},{"v":"b"},{"v":"c"},{"v":"d"}])");
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FGrid->NodeOptions().MultiEdit = true;
  bool abort = true;
  int validations = 0;
  FGrid->OnEditValidated = [&](TKivGrid&, TKivNode*, TKivGridColumn*, const TKivDoc& aCurrent, TKivDoc& aNew,
                               bool& aAbort) {
    ++validations;
    EXPECT_EQ(aCurrent, "a");
    aNew = aNew.get<std::string>() + "!";
    aAbort = abort;
  };
  FGrid->SetSelectedRows(TKivDoc::parse(R"([{"v":"a"},{"v":"b"},{"v":"d"}])"));
  TypeAndEnter(Open(0, 0), "z");
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"v":"a"},{"v":"b"},{"v":"c"},{"v":"d"}])"));
  abort = false;
  FGrid->SetSelectedRows(TKivDoc::parse(R"([{"v":"a"},{"v":"b"},{"v":"d"}])"));
  FGrid->selectionModel()->setCurrentIndex(FGrid->model()->index(0, 0), QItemSelectionModel::NoUpdate);
  QTest::keyClick(FGrid.get(), Qt::Key_F2);
  TypeAndEnter(FGrid->indexWidget(FGrid->model()->index(0, 0)), "z");
  EXPECT_EQ(FGrid->Data(), TKivDoc::parse(R"([{"v":"z!"},{"v":"z!"},{"v":"c"},{"v":"z!"}])"));
  EXPECT_EQ(validations, 2);  // once per edit, not per row
}

TEST_F(KivGridEditorsTest, LookupEditorWritesTheChosenKey) {
  MakeEditableGrid({"country"}, R"([{"country":250}])");
  FGrid->FindColumnByIndex(0)->DataType = Type::cdtInteger;
  FGrid->OnEditorLookup = [](TKivGrid&, TKivNode*, TKivGridColumn*, TKivSearchEdit& aBox, bool& aHandled) {
    aBox.Data() = TKivDoc::parse(R"([{"id":250,"name":"France"},{"id":276,"name":"Germany"}])");
    aBox.LookupKeyField = "id";
    aBox.LookupDisplayField = "name";
    aBox.LoadData();
    aHandled = true;
  };
  auto* box = qobject_cast<TKivSearchEdit*>(Open(0, 0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentText(), "France");
  box->SetItemIndex(1);
  Press(box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(FGrid->Data()[0]["country"], 276);
}

TEST_F(KivGridEditorsTest, KeysOfTheEditors) {
  MakeEditableGrid({"t", "m"}, R"([{"t":"a","m":"x"},{"t":"b","m":"y"}])");
  FGrid->FindColumnByIndex(1)->DataType = Type::cdtMemo;
  // Shift+Enter is a new line in a memo, Down moves its caret, Enter ends it.
  auto* memo = qobject_cast<QPlainTextEdit*>(Open(0, 1));
  ASSERT_NE(memo, nullptr);
  memo->moveCursor(QTextCursor::End);
  Press(memo, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(memo, "z");
  Press(memo, Qt::Key_Down);
  EXPECT_TRUE(Editing());
  Press(memo, Qt::Key_Return);
  EXPECT_EQ(FGrid->Data()[0]["m"], "x\nz");
  // Down in a text box ends the edit and moves to the next row.
  QWidget* text = Open(0, 0);
  QTest::keyClicks(text, "c");
  Press(text, Qt::Key_Down);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(FGrid->Data()[0]["t"], "c");
  EXPECT_EQ(FGrid->currentIndex().row(), 1);
}

// Leaving for another control or clicking another row.
TEST_F(KivGridEditorsTest, LeavingTheEditorAcceptsOrDiscardsAsTheOptionsSay) {
  for (const bool accept : {true, false}) {
    MakeEditableGrid({"t"}, R"([{"t":"a"},{"t":"b"}])");
    TKivStringTreeOptions options = FGrid->TreeOptions();
    options.StringOptions.setFlag(TKivStringOption::toAutoAcceptEditChange, accept);
    FGrid->SetTreeOptions(options);
    QLineEdit other(FGrid->window());
    other.show();
    QTest::keyClicks(Open(0, 0), "new");
    other.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(Editing());
    EXPECT_EQ(FGrid->Data()[0]["t"], accept ? "new" : "a");

    QTest::keyClicks(Open(1, 0), "other");
    QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {},
                      FGrid->visualRect(FGrid->model()->index(0, 0)).center());
    QApplication::processEvents();
    EXPECT_FALSE(Editing());
    EXPECT_EQ(FGrid->Data()[1]["t"], accept ? "other" : "b");
  }
}

// A window closed in the middle of an edit takes its grid down while the
// editor still has the focus: the edit goes with the grid, and no hook of
// the owner (perhaps gone already) is called.
TEST_F(KivGridEditorsTest, AGridTakenDownWhileEditingWritesNothing) {
  MakeEditableGrid({"t"}, R"([{"t":"a"}])");
  int validations = 0;
  FGrid->OnEditValidated = [&](TKivGrid&, TKivNode*, TKivGridColumn*, const TKivDoc&, TKivDoc&, bool&) {
    ++validations;
  };
  QTest::keyClicks(Open(0, 0), "typed");
  ASSERT_TRUE(Editing());
  FGrid.reset();
  QApplication::processEvents();
  EXPECT_EQ(validations, 0);
}

TEST_F(KivGridEditorsTest, ShotsOfTheEditors) {
  MakeEditableGrid({"name", "count", "when", "note"},
                   R"([{"name":"alice","count":3,"when":"2024-01-02T20:04:05","note":"a note"},
                       {"name":"bob","count":12,"when":"2024-03-04T08:00:00","note":"line one\nline two"}])");
  FGrid->FindColumnByIndex(1)->DataType = Type::cdtInteger;
  FGrid->FindColumnByIndex(2)->DataType = Type::cdtDateTime;
  FGrid->FindColumnByIndex(2)->SetWidth(170);
  FGrid->FindColumnByIndex(3)->DataType = Type::cdtMemo;
  FGrid->resize(640, 240);
  const char* names[] = {"kivgrid_editor_text", "kivgrid_editor_integer", "kivgrid_editor_datetime",
                         "kivgrid_editor_memo"};
  for (int column = 0; column < 4; ++column) {
    ASSERT_NE(Open(0, column), nullptr);
    EXPECT_FALSE(quarn::test::SaveWindowShot(*FGrid, names[column]).isEmpty());
    Press(FGrid->indexWidget(FCell), Qt::Key_Escape);
  }
}

}  // namespace
