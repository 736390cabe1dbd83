// Cell texts of every data type, write-back of typed values, and editing
// started from the keyboard.
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <ctime>

#include "components/kiv.ui.grid.datetime.h"
#include "tests/components/kivgrid_fixture.h"

namespace {

using Type = TKivColumnDataType;

// Fixes the time zone for the whole suite, so that expected local times can be written as
// constants.
class KivGridCellsTest : public KivGridTest {
 protected:
  // Local time is two hours east of UTC, with no daylight saving.
  static void SetUpTestSuite() {
    // In POSIX notation the number is what must be added to local time to get UTC, so -2 means
    // UTC+2; naming no second zone means no daylight saving.
    qputenv("TZ", "XYZ-2");
    tzset();
  }

  // Works on column 0 and dereferences it unchecked, so MakeGrid must have created a column first.
  TKivGridColumn& Bind(Type aType) {
    TKivGridColumn& column = *FGrid->FindColumnByIndex(0);
    column.DataType = aType;
    return column;
  }
};

struct TextCase {
  Type DataType;
  const char* Value;  // JSON of the member "v"
  const char* Expected;
  bool Iso = false;  // show ISO 8601 in UTC instead of the system format in local time
};

// Null shows as nothing in a string column but as the word in a JSON column. Password marks follow
// the length in bytes: "true" gives four, "é1" gives three because é takes two. A date text that
// can't be parsed shows as the zero date, 1899-12-30.
TEST_F(KivGridCellsTest, ShowsEachTypeAsText) {
  const TextCase cases[] = {
      {Type::cdtString, R"("abc")", "abc"},
      {Type::cdtString, "null", ""},
      {Type::cdtJson, "null", "null"},
      {Type::cdtString, "true", "true"},
      {Type::cdtBoolean, "false", "false"},
      {Type::cdtInteger, "-42", "-42"},
      {Type::cdtFloat, "1.5", "1.5"},
      {Type::cdtMemo, R"("a\nb")", "a\nb"},
      {Type::cdtJson, "12", "12"},
      {Type::cdtJson, "[1,2]", ""},  // documents show nothing by themselves
      {Type::cdtPassword, "true", "****"},
      {Type::cdtPassword, R"("é1")", "***"},  // one mark per byte
      {Type::cdtHtml, R"("<b>x</b>")", ""},
      {Type::cdtDateTime, R"("2024-01-02T03:04:05")", "2024-01-02T03:04:05", true},
      {Type::cdtDate, R"("2024-01-02T03:04:05")", "2024-01-02", true},
      {Type::cdtTime, R"("2024-01-02T03:04:05")", "T03:04:05", true},
      {Type::cdtDateTime, R"("not a date")", "1899-12-30T00:00:00", true},
  };
  for (const TextCase& test : cases) {
    MakeGrid({"v"});
    TKivGridColumn& column = Bind(test.DataType);
    // An Iso case turns both flags off, so the stored 03:04:05 appears unshifted.
    column.DataTypeOptions.DateTimeOptions.ShowAsDateTime = !test.Iso;
    column.DataTypeOptions.DateTimeOptions.ShowAsLocal = !test.Iso;
    Load((std::string(R"([{"v":)") + test.Value + "}]").c_str());
    EXPECT_EQ(Cell(0, 0).toStdString(), test.Expected)
        << test.Value << " as " << static_cast<int>(test.DataType);
  }
}

TEST_F(KivGridCellsTest, DateTimesShowInLocalTimeAndSystemFormat) {
  MakeGrid({"v"});
  TKivGridColumn& column = Bind(Type::cdtDateTime);
  // Two hours are added for display: 03:04:05 becomes 05:04:05, and 22:00 on 1 January becomes
  // 00:00 on 2 January, which is the midnight case.
  Load(R"([{"v":"2024-01-02T03:04:05"},{"v":"2024-01-01T22:00:00"}])");
  const QLocale locale = QLocale::system();
  EXPECT_EQ(Cell(0, 0), locale.toString(QDateTime(QDate(2024, 1, 2), QTime(5, 4, 5)), QLocale::ShortFormat));
  // Local midnight shows the date alone.
  EXPECT_EQ(Cell(1, 0), locale.toString(QDate(2024, 1, 2), QLocale::ShortFormat));
  column.DataTypeOptions.DateTimeOptions.CustomFormat = "yyyy/MM/dd hh:mm";
  // No reload is needed after the format changes, since the cell text follows the column's current
  // options.
  EXPECT_EQ(Cell(0, 0), "2024/01/02 05:04");
}

TEST_F(KivGridCellsTest, HandlersSupplyTextForDocumentsAndMissingMembers) {
  MakeGrid({"objectClass", "missing"});
  // The handler leaves aText alone unless the member exists and is a non-empty array; back() on an
  // empty array would be undefined.
  FGrid->OnGetText = [](TKivGrid& aGrid, TKivNode*, const TKivDoc& aRow, int aColumn, TVSTTextType,
                        QString& aText) {
    const auto it = aRow.find(aGrid.FindColumnByIndex(aColumn)->PropertyName());
    if (it != aRow.end() && it->is_array() && !it->empty())
      aText = QString::fromStdString(it->back().get<std::string>());
  };
  FGrid->OnCalcAttributes = [](TKivGrid&, TKivNode*, int aColumn, TKivDoc& aValue, bool& aHandled) {
    // aValue is set for both columns, but it counts just where aHandled is true. Column 0
    // therefore still shows "user" from the text handler, and column 1 shows 7 although the row
    // has no such member.
    aHandled = aColumn == 1;
    aValue = 7;
  };
  Load(R"([{"objectClass":["top","person","user"]}])");
  EXPECT_EQ(Cell(0, 0), "user");
  EXPECT_EQ(Cell(0, 1), "7");
}

TEST_F(KivGridCellsTest, HtmlCellsRenderTheirTemplate) {
  MakeGrid({"v"});
  TKivGridColumn& column = Bind(Type::cdtHtml);
  // The template lines are joined with a line break. The double braces escape "<" to "&lt;", and
  // the section repeats for each tag with the dot as the current item, giving [x][y].
  column.DataTypeOptions.HtmlOptions.MustacheTemplate = {"<b>{{name}}</b>", "{{#tags}}[{{.}}]{{/tags}}"};
  column.SetPropertyName("absent");  // a cell without a member renders from the whole row
  Load(R"([{"name":"a<b","tags":["x","y"]}])");
  EXPECT_EQ(FGrid->DoBeforeHtmlRendering(FGrid->VisibleNodes().front(), 0), "<b>a&lt;b</b>\n[x][y]");
}

struct WriteCase {
  Type DataType;
  const char* Before;  // the row
  const char* Typed;   // the text written into the cell of member "v"
  const char* After;   // the row afterwards
};

// A JSON column stores what parses as JSON and falls back to text for "abc", while a string column
// keeps "5" as text even over a number. Dates go back by two hours: local midnight of 2 January is
// stored as 22:00 on 1 January.
TEST_F(KivGridCellsTest, WritesTypedTextBackByType) {
  const WriteCase cases[] = {
      {Type::cdtJson, R"({"v":0})", "12", R"({"v":12})"},
      {Type::cdtJson, R"({"v":0})", "abc", R"({"v":"abc"})"},
      {Type::cdtJson, R"({"v":0})", "[1,2]", R"({"v":[1,2]})"},
      {Type::cdtInteger, R"({"v":0})", " 17 ", R"({"v":17})"},
      {Type::cdtFloat, R"({"v":0})", "2.5", R"({"v":2.5})"},
      {Type::cdtBoolean, R"({"v":false})", "true", R"({"v":true})"},
      {Type::cdtString, R"({"v":1})", "5", R"({"v":"5"})"},
      {Type::cdtPassword, R"({"v":"a"})", "secret", R"({"v":"secret"})"},
      // Typed in local time (UTC+2), stored in UTC.
      {Type::cdtDateTime, R"({"v":""})", "2024-01-02T05:04:05", R"({"v":"2024-01-02T03:04:05"})"},
      {Type::cdtDate, R"({"v":""})", "2024-01-02", R"({"v":"2024-01-01T22:00:00"})"},
      // A member the row lacks stays absent.
      {Type::cdtString, R"({"w":1})", "x", R"({"w":1})"},
  };
  for (const WriteCase& test : cases) {
    MakeGrid({"v"});
    Bind(test.DataType);
    Load((std::string("[") + test.Before + "]").c_str());
    // setData reports success even for the row without "v", so the comparison of the whole row
    // below is what proves that no member was added.
    ASSERT_TRUE(FGrid->model()->setData(FGrid->model()->index(0, 0), QString(test.Typed)));
    EXPECT_EQ(FGrid->Data()[0], TKivDoc::parse(test.After)) << test.Typed;
  }
}

// Each refused write aims at the same value 3, so one comparison after them covers them all. A
// failed conversion throws; null into a required column, a write to a read-only column and an
// unknown column index are ignored silently.
TEST_F(KivGridCellsTest, RefusedWritesLeaveTheCell) {
  MakeGrid({"v"});
  TKivGridColumn& column = Bind(Type::cdtInteger);
  Load(R"([{"v":3}])");
  TKivNode* node = FGrid->VisibleNodes().front();
  EXPECT_THROW(FGrid->NodeAdapter().SetValue(node, "letters", 0, false), EKivVariantConversion);
  column.Required = true;
  FGrid->NodeAdapter().SetValue(node, nullptr, 0, false);
  column.Required = false;
  column.ReadOnly = true;
  FGrid->NodeAdapter().SetValue(node, 4, 0, false);
  FGrid->NodeAdapter().SetValue(node, 5, 9, false);  // no such column
  EXPECT_EQ(FGrid->Data()[0], TKivDoc::parse(R"({"v":3})"));
  column.ReadOnly = false;
  // With both flags off again null is accepted: the member stays in the row and holds null.
  FGrid->NodeAdapter().SetValue(node, nullptr, 0, false);
  EXPECT_EQ(FGrid->Data()[0], TKivDoc::parse(R"({"v":null})"));
}

// Typed text nested deeper than any row could be is kept as the text it is.
TEST_F(KivGridCellsTest, DeeplyNestedTypedJsonIsKeptAsText) {
  MakeGrid({"v"});
  Bind(Type::cdtJson);
  Load(R"([{"v":0}])");
  // Gives 400000 characters of balanced brackets, valid JSON in form, so it is the depth that
  // keeps it from being stored as an array.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  ASSERT_TRUE(FGrid->model()->setData(FGrid->model()->index(0, 0), QString::fromStdString(deep)));
  EXPECT_EQ(FGrid->Data()[0], (TKivDoc{{"v", deep}}));
  // The cell shows the full text; an array stored in a JSON column would show nothing.
  EXPECT_EQ(Cell(0, 0).size(), 400000);
}

// What a member holds decides how typed JSON is stored. "s" holds text, so "[1]" stays a string;
// "n" holds a number, so "[2]" becomes an array. The child nodes follow the members, "s" at index
// 0 and "n" at index 1, and column 1 is the one that carries the value.
TEST_F(KivGridCellsTest, MemberNodeHoldingTextKeepsTypedJsonAsText) {
  MakeGrid({"name", "value"});
  FGrid->FindColumnByIndex(1)->DataType = Type::cdtJson;
  FGrid->NodeOptions().ShowChildren = true;
  Load(R"([{"s":"text","n":1}])");
  const QModelIndex row = FGrid->model()->index(0, 0);
  FGrid->model()->setData(FGrid->model()->index(0, 1, row), "[1]");
  FGrid->model()->setData(FGrid->model()->index(1, 1, row), "[2]");
  EXPECT_EQ(FGrid->Data()[0], TKivDoc::parse(R"({"s":"[1]","n":[2]})"));
}

TEST_F(KivGridCellsTest, KeysStartEditingTheFocusedCell) {
  MakeGrid({"a", "b"});
  // Options are read as a copy, so a change takes effect when the copy is set back.
  TKivStringTreeOptions options = FGrid->TreeOptions();
  options.MiscOptions |= TKivMiscOption::toEditable;
  FGrid->SetTreeOptions(options);
  Load(R"([{"a":"one","b":"two"}])");
  FGrid->setFocus();
  const QModelIndex cell = FGrid->model()->index(0, 1);
  FGrid->setCurrentIndex(cell);
  // Looks the editor up on each call, because every edit opens a new widget and the old one goes
  // away when it closes.
  auto editor = [&] { return qobject_cast<QLineEdit*>(FGrid->indexWidget(cell)); };

  QTest::keyClick(FGrid.get(), Qt::Key_Q, Qt::ControlModifier);
  // A key pressed with Control is a command, not text, and must not open an editor.
  EXPECT_EQ(editor(), nullptr);
  QTest::keyClick(FGrid.get(), Qt::Key_Q, Qt::ShiftModifier);
  ASSERT_NE(editor(), nullptr);
  // The typed character replaces the old text "two"; F2 further down opens the editor with the
  // cell's text kept.
  EXPECT_EQ(editor()->text(), "q");
  QTest::keyClicks(editor(), "rs");
  QTest::keyClick(editor(), Qt::Key_Return);
  QApplication::processEvents();  // the editor commits and closes queued
  EXPECT_EQ(FGrid->Data()[0]["b"], "qrs");

  QTest::keyClick(FGrid.get(), Qt::Key_F2);
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), "qrs");
  // Escape leaves the cell as it is and closes the editor, so that the read-only part starts with
  // none open.
  QTest::keyClick(editor(), Qt::Key_Escape);
  QApplication::processEvents();

  // A grid that can not be edited hands typed text on (type-ahead).
  options.MiscOptions |= TKivMiscOption::toReadOnly;
  // toEditable is still set here, so this also shows that toReadOnly wins over it.
  FGrid->SetTreeOptions(options);
  QString typed;
  QObject::connect(FGrid.get(), &TKivGrid::KeyPress, [&](const QString& aText) { typed += aText; });
  QTest::keyClicks(FGrid.get(), "b2");
  EXPECT_EQ(typed, "b2");
  EXPECT_EQ(editor(), nullptr);
}

TEST(KivColumnTest, CaptionsAndPropertyNames) {
  EXPECT_EQ(TKivColumnDataTypeAdapter::CaptionToEnum("JSON"), Type::cdtJson);
  // Captions are matched with regard to case, and an unknown one falls back to the string type.
  EXPECT_EQ(TKivColumnDataTypeAdapter::CaptionToEnum("json"), Type::cdtString);
  EXPECT_EQ(TKivColumnDataTypeAdapter::EnumToRawUtf8(Type::cdtDateTime), "DateTime");
  QStringList captions;
  TKivColumnDataTypeAdapter::EnumsToStrings(captions, {Type::cdtPassword, Type::cdtDate});
  // The result doesn't follow the order in which the types were passed.
  EXPECT_EQ(captions, QStringList({"Date", "Password"}));

  TKivGrid grid;
  // A column added without a caption takes its title from the property name and follows it when it
  // changes; one with a caption of its own keeps that.
  TKivGridColumn* follows = grid.AddColumn("a");
  TKivGridColumn* own = grid.AddColumn("a", "Alpha");
  follows->SetPropertyName("b");
  own->SetPropertyName("b");
  EXPECT_EQ(follows->Text(), "b");
  EXPECT_EQ(own->Text(), "Alpha");
}

}  // namespace
