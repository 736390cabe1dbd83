// The pie chart of a grid column: which slices the rows make, the window
// that shows them as a user drives it, and the settings the column keeps.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <utility>

#include "components/chart/kiv.ui.grid.chart.h"
#include "tests/components/kivgrid_fixture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/tab_stops.h"
#include "tests/support/unnamed_controls.h"
#include "tests/support/window_shot.h"
#include "ui_kiv.ui.grid.chart.h"

namespace {

using Slices = std::vector<std::pair<std::string, double>>;

// Offers two ways to the same chart: Fill counts the slices without a window, WithChart drives the
// real window. Both work on the focused column, so a test calls Focus after loading its rows.
class KivGridChartTest : public KivGridTest {
 protected:
  // Focuses a cell of the top-level row at aRow.
  void Focus(int aRow, int aColumn) { FGrid->setCurrentIndex(FGrid->model()->index(aRow, aColumn)); }

  // Copies label and weight of each point in the order the grid produced them. Because the result
  // is a vector, comparing it also checks the order of the slices.
  Slices Fill(const TKivChartFillSourceFlags& aFlags) {
    QChart chart;
    TKivChartSource source;
    FGrid->DoChartFillSource(chart, source, aFlags);
    Slices result;
    for (const TKivChartPoint& point : source.Points())
      result.emplace_back(point.Label.toStdString(), point.Y);
    return result;
  }

  // Opens the chart of the focused column and runs aStep in it while it is
  // open; the window is closed afterwards.
  void WithChart(const std::function<void(TKivChartForm&)>& aStep) {
    // The step is queued before DoShowChart, which returns after the window has been closed. If
    // the modal window is not a chart form, the ASSERT leaves the lambda early and ran stays
    // false, so the check at the end fails too.
    quarn::test::ModalAnswerer modals;
    bool ran = false;
    modals.Then([&](QWidget& aModal) {
      auto* form = qobject_cast<TKivChartForm*>(&aModal);
      ASSERT_NE(form, nullptr);
      ran = true;
      aStep(*form);
      // An ASSERT that fails inside aStep returns from aStep alone, so this line still closes the
      // window and lets DoShowChart return.
      form->ui().PieCloseAction->trigger();
    });
    FGrid->DoShowChart();
    EXPECT_TRUE(ran) << "the chart window did not open";
  }

  // A point well inside a slice, in the chart view's coordinates.
  static QPoint InsideSlice(TKivChartForm& aForm, int aIndex) {
    const QPieSlice* slice = aForm.Series().slices().at(aIndex);
    const QRectF plot = aForm.Chart().plotArea();
    // Half the shorter side times pieSize is the pie's outer radius, and 0.6 of that lies well
    // between centre and rim. A plot of 300 by 200 with a pieSize of 0.7 gives 100 * 0.7 * 0.6 =
    // 42, inside a pie of radius 70.
    const double radius = std::min(plot.width(), plot.height()) / 2 * aForm.Series().pieSize() * 0.6;
    const double angle = (slice->startAngle() + slice->angleSpan() / 2) * std::numbers::pi / 180;
    // Pie angles run clockwise in degrees from twelve o'clock while y grows downwards, hence sine
    // for x and minus cosine for y. A slice from 0 to 180 has its middle at 90, which gives a
    // point straight to the right of the centre.
    const QPointF at = plot.center() + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius);
    // The plot area is in the chart's own coordinates, so the point goes through the scene to
    // reach the view, where mouse events are sent.
    return aForm.ChartView().mapFromScene(aForm.Chart().mapToScene(at));
  }
};

// Flags holds the values column (-1 counts rows), whether most used is on, and how many slices
// stay before the rest join "Others". With most used off the limit does not apply: the second case
// has a limit of 1 and still expects two slices.
struct FillCase {
  const char* Name;
  const char* Rows;
  TKivChartFillSourceFlags Flags;
  bool CaseInsensitive;
  Slices Expected;
};

TEST_F(KivGridChartTest, SlicesCountRowsOrSumAValuesColumn) {
  // Twelve cities: the ten with most rows become slices; the two left over
  // hold three rows together, which is what "Others" weighs.
  std::string twelve = "[";
  const std::vector<std::pair<std::string, int>> cities = {{"c01", 9}, {"c02", 8}, {"c03", 7}, {"c04", 7},
                                                           {"c05", 6}, {"c06", 6}, {"c07", 5}, {"c08", 5},
                                                           {"c09", 4}, {"c10", 4}, {"c11", 2}, {"c12", 1}};
  for (const auto& [city, rows] : cities)
    for (int i = 0; i < rows; ++i) twelve += R"({"city":")" + city + R"(","n":1},)";
  // Each row was added with a comma after it; the last comma becomes the closing bracket. This
  // needs at least one row, or it would overwrite the opening bracket instead.
  twelve.back() = ']';
  // One case keeps the pointer from twelve.c_str(), so that string must be finished before the
  // table is built and stay unchanged while it is used. In the values case Oslo is 5 + 7 = 12, and
  // Lima is 0.5 plus one for the row without a number, 1.5. In the last case the missing city and
  // the null share the empty label, hence 2.
  const FillCase cases[] = {
      {"three values, most used on",
       R"([{"city":"Oslo"},{"city":"Rome"},{"city":"Oslo"},{"city":"Lima"},{"city":"Oslo"},{"city":"Rome"}])",
       {-1, true, 10},
       false,
       {{"Oslo", 3}, {"Rome", 2}, {"Lima", 1}}},
      {"most used off keeps the order met",
       R"([{"city":"Lima"},{"city":"Oslo"},{"city":"Oslo"}])",
       {-1, false, 1},
       false,
       {{"Lima", 1}, {"Oslo", 2}}},
      {"twelve values, top ten and the weight of the others",
       twelve.c_str(),
       {-1, true, 10},
       false,
       {{"c01", 9},
        {"c02", 8},
        {"c03", 7},
        {"c04", 7},
        {"c05", 6},
        {"c06", 6},
        {"c07", 5},
        {"c08", 5},
        {"c09", 4},
        {"c10", 4},
        {"Others", 3}}},
      {"values column: numbers sum, a text weighs one",
       R"([{"city":"Oslo","n":5},{"city":"Oslo","n":7},{"city":"Rome","n":"many"},{"city":"Lima","n":0.5},
           {"city":"Lima"}])",
       {1, true, 10},
       false,
       {{"Oslo", 12}, {"Lima", 1.5}, {"Rome", 1}}},
      {"others sum the values column",
       R"([{"city":"Oslo","n":50},{"city":"Rome","n":20},{"city":"Lima","n":10},{"city":"Kiev","n":30}])",
       {1, true, 2},
       false,
       {{"Oslo", 50}, {"Kiev", 30}, {"Others", 30}}},
      {"letter case shared, first spelling shown",
       R"([{"city":"oslo"},{"city":"OSLO"},{"city":"Rome"},{"city":"Oslo"}])",
       {-1, true, 10},
       true,
       {{"oslo", 3}, {"Rome", 1}}},
      {"letter case apart",
       R"([{"city":"oslo"},{"city":"OSLO"}])",
       {-1, true, 10},
       false,
       {{"oslo", 1}, {"OSLO", 1}}},
      {"a missing member, a number, a document",
       R"([{"n":1},{"city":12},{"city":{"a":1}},{"city":null}])",
       {-1, false, 10},
       false,
       {{"", 2}, {"12", 1}, {R"({"a":1})", 1}}},
  };
  for (const FillCase& test : cases) {
    // Columns are numbered as listed, city 0 and n 1, so a values column of 1 in the flags means
    // n.
    MakeGrid({"city", "n"});
    FGrid->FilterOptions().CaseInsensitive = test.CaseInsensitive;
    Load(test.Rows);
    Focus(0, 0);
    EXPECT_EQ(Fill(test.Flags), test.Expected) << test.Name;
  }
}

TEST_F(KivGridChartTest, TwoSelectedRowsOfFiftyAreAllThatCountAndHiddenRowsNever) {
  MakeGrid({"city"});
  TKivStringTreeOptions options = FGrid->TreeOptions();
  // Without multiple selection the second select further down could not add its row to the first
  // one.
  options.SelectionOptions |= TKivSelectionOption::toMultiSelect;
  FGrid->SetTreeOptions(options);
  TKivDoc rows = TKivDoc::array();
  // Rows 0 to 39 are Oslo and rows 40 to 49 Rome, so row 45 stands for Rome and row 0 for Oslo in
  // the selections that follow.
  for (int i = 0; i < 50; ++i) rows.push_back({{"city", i < 40 ? "Oslo" : "Rome"}, {"id", i}});
  FGrid->LoadData(rows);
  Focus(0, 0);
  const TKivChartFillSourceFlags flags{-1, true, 10};
  EXPECT_EQ(Fill(flags), (Slices{{"Oslo", 40}, {"Rome", 10}}));

  auto select = [&](int aRow, QItemSelectionModel::SelectionFlags aHow) {
    FGrid->selectionModel()->select(FGrid->model()->index(aRow, 0), aHow | QItemSelectionModel::Rows);
  };
  // ClearAndSelect drops whatever focusing the cell may have selected, so that exactly one row is
  // selected.
  select(45, QItemSelectionModel::ClearAndSelect);
  ASSERT_EQ(FGrid->SelectedNodes().size(), 1u);
  EXPECT_EQ(Fill(flags), (Slices{{"Oslo", 40}, {"Rome", 10}})) << "one selected row is no choice";
  // Rome's row was selected first, yet Oslo is expected first: tied slices follow the rows as the
  // grid shows them, not the order in which they were picked.
  select(0, QItemSelectionModel::Select);
  EXPECT_EQ(Fill(flags), (Slices{{"Oslo", 1}, {"Rome", 1}})) << "in the order shown";

  // The selection goes first, so that the filter alone decides which rows count. The focused row 0
  // holds Oslo, which the filter hides, so the focus is set again afterwards.
  FGrid->selectionModel()->clearSelection();
  FGrid->FilterOptions().AddFilter("city", "Rome");
  Focus(0, 0);
  EXPECT_EQ(Fill(flags), (Slices{{"Rome", 10}}));
}

TEST_F(KivGridChartTest, LabelsAreCutWholeCharactersAndTrimmedToWords) {
  // The limit counts UTF-8 bytes, and the three dots come on top of it: forty x become thirty plus
  // dots, while exactly thirty stay as they are. In the last case eight letters and a four-byte
  // character make 12 bytes, over the limit of 10, so the character is dropped and eight bytes
  // remain.
  const struct {
    std::string label;
    int max;
    std::string expected;
  } cuts[] = {
      {std::string(40, 'x'), 30, std::string(30, 'x') + "..."},
      {std::string(30, 'x'), 30, std::string(30, 'x')},
      // "é" is two bytes: the 30th byte would split the 15th.
      {[] {
         std::string text = "x";
         for (int i = 0; i < 20; ++i) text += "\xC3\xA9";
         return text;
       }(),
       30,
       [] {
         std::string text = "x";
         // One byte for the x and 14 times two make 29 bytes; a fifteenth letter would end at byte
         // 31, past the limit of 30.
         for (int i = 0; i < 14; ++i) text += "\xC3\xA9";
         return text + "...";
       }()},
      // A four-byte character across the limit goes whole.
      {"abcdefgh\xF0\x9F\x98\x80", 10, "abcdefgh..."},
  };
  for (const auto& c : cuts) {
    EXPECT_EQ(KivCutChartLabel(c.label, c.max), c.expected) << c.label.size();
    // Decoding broken UTF-8 puts replacement characters in the text, so a label cut in the middle
    // of a character would not survive the way through QString and back.
    EXPECT_TRUE(QString::fromStdString(KivCutChartLabel(c.label, c.max)).toStdString() ==
                KivCutChartLabel(c.label, c.max))
        << "valid UTF-8";
  }

  // Every single space ends a word, so two spaces in a row, or one at the start, make an empty
  // word that counts. "a  b" cut to two words is "a" and an empty one, and trimming leaves "a".
  const struct {
    const char* label;
    int words;
    const char* expected;
  } words[] = {
      {"a b c", 2, "a b"}, {"a b c", 5, "a b c"}, {"alone", 1, "alone"}, {"a  b", 2, "a"}, {" a b", 2, "a"},
  };
  for (const auto& w : words) EXPECT_EQ(KivFirstWords(w.label, w.words), w.expected) << w.label;

  // Through the grid, with the chart options' limit.
  MakeGrid({"city"});
  FGrid->ChartOptions.MaxLabelLength = 5;
  Load(R"([{"city":"Llanfair"},{"city":"Ågård"}])");
  Focus(0, 0);
  // Five bytes hold "Llanf", but of the second name just three letters: two bytes, one byte and
  // two bytes.
  EXPECT_EQ(Fill({-1, false, 10}), (Slices{{"Llanf...", 1}, {"\xC3\x85g\xC3\xA5...", 1}}));
}

TEST_F(KivGridChartTest, TheWindowShowsSlicesAndAClickPullsOneOut) {
  MakeGrid({"city", "n"});
  // The chart's title uses this caption; without one it falls back to the property name, as the
  // "Chart per city" of a later test shows.
  FGrid->Columns().Items(0)->SetText("City");
  Load(
      R"([{"city":"Oslo","n":1},{"city":"Rome","n":1},{"city":"Oslo","n":1},{"city":"<b>Lima & co</b>","n":1},
           {"city":"Oslo","n":1},{"city":"Rome","n":1}])");
  Focus(0, 0);
  int added = 0;
  // The hook runs for every slice on each fill and may change the weight through the reference.
  // Rome has two rows and is raised to 4, so the total is 3 + 4 + 1 = 8 and the shares are 37.5,
  // 50 and 12.5 percent. Rome still comes after Oslo, because the slices were ordered by their
  // counts before the hook ran.
  FGrid->OnBeforeAddingChartSource = [&](TKivGrid&, TKivGridColumn* aColumn, double&, double& aY,
                                         QString& aLabel, QColor&) {
    ++added;
    EXPECT_EQ(aColumn->PropertyName(), "city");
    if (aLabel == "Rome") aY = 4;  // a hook may weigh a slice anew
  };
  WithChart([&](TKivChartForm& aForm) {
    // Lets the event loop run so that the chart is laid out before the test reads positions from
    // it.
    QTest::qWait(50);
    EXPECT_EQ(aForm.windowTitle(), "Chart");
    EXPECT_EQ(aForm.Chart().title(), "Chart per City");
    EXPECT_FALSE(aForm.ui().PiePanel->isVisible());
    const QList<QPieSlice*> slices = aForm.Series().slices();
    ASSERT_EQ(slices.size(), 3);
    EXPECT_EQ(slices[0]->label(), "<b>Oslo</b> 3 (37.50%)");
    EXPECT_EQ(slices[1]->label(), "<b>Rome</b> 4 (50.00%)");
    // The label itself is markup, with the value in bold, so the angle brackets and ampersand of
    // the value have to be escaped.
    EXPECT_EQ(slices[2]->label(), "<b>&lt;b&gt;Lima &amp; co&lt;/b&gt;</b> 1 (12.50%)")
        << "a value is shown as text, not markup";
    EXPECT_FALSE(aForm.Chart().legend()->isVisible());
    quarn::test::SaveWindowShot(aForm, "kivgrid_chart");

    // A click pulls a slice out, a second click pushes it back.
    const QPoint inRome = InsideSlice(aForm, 1);
    QTest::mouseClick(aForm.ChartView().viewport(), Qt::LeftButton, {}, inRome);
    EXPECT_TRUE(slices[1]->isExploded());
    // The point's X records the pull, 0.2 while the slice is out and 0 when it is back, beside Y,
    // which holds the weight.
    EXPECT_DOUBLE_EQ(aForm.PieSource().Item(1).X, 0.2);
    EXPECT_FALSE(slices[0]->isExploded());
    // The first click changed the picture, so the point is worked out again from the current plot
    // area and angles.
    QTest::mouseClick(aForm.ChartView().viewport(), Qt::LeftButton, {}, InsideSlice(aForm, 1));
    EXPECT_FALSE(slices[1]->isExploded());
    EXPECT_DOUBLE_EQ(aForm.PieSource().Item(1).X, 0);

    // Label words, then a values column: the slices are counted again.
    aForm.ui().seWords->setValue(1);
    EXPECT_EQ(aForm.Series().slices()[2]->label(), "<b>&lt;b&gt;Lima</b> 1 (12.50%)");
    aForm.ui().MostUsedCheckbox->setChecked(false);
    // The refill counts the slices anew, so from here they are read from the series again and not
    // from the list taken at the start.
    EXPECT_EQ(aForm.Series().slices()[0]->label(), "<b>Oslo</b> 3 (37.50%)") << "words kept after a refill";

    // The options panel and what it sets on the pie.
    aForm.ui().PieCustomizeAction->trigger();
    EXPECT_TRUE(aForm.ui().PiePanel->isVisible());
    aForm.ui().seInnerRadius->setValue(50);
    aForm.ui().seStartAngle->setValue(-90);
    aForm.ui().seAngleRange->setValue(180);
    // The inner radius is a percentage of the pie's size, so 50 gives a hole half as large as the
    // pie. The angle range is added to the start angle: -90 + 180 ends at 90.
    EXPECT_DOUBLE_EQ(aForm.Series().holeSize(), aForm.Series().pieSize() / 2);
    EXPECT_DOUBLE_EQ(aForm.Series().pieStartAngle(), -90);
    EXPECT_DOUBLE_EQ(aForm.Series().pieEndAngle(), 90);
    aForm.ui().cbShowLabels->setChecked(false);
    EXPECT_FALSE(aForm.Series().slices()[0]->isLabelVisible());
    EXPECT_FALSE(aForm.ui().seWords->isEnabled());
    aForm.ui().cbShowLabels->setChecked(true);
    aForm.ui().cbMarkPositions->setCurrentIndex(1);
    EXPECT_EQ(aForm.Series().slices()[0]->labelPosition(), QPieSlice::LabelInsideHorizontal);
    aForm.ui().seWords->setValue(5);
    quarn::test::SaveWindowShot(aForm, "kivgrid_chart_customize");
  });
  // The hook counts fills. Changing the words, angles, radius or label position works on the
  // slices already there; a further call would mean that one of them had counted the rows again.
  EXPECT_EQ(added, 3 + 3) << "filled when shown and once more when most used went off";
}

TEST_F(KivGridChartTest, TheColumnKeepsTheWindowsSettingsAndRestoreGoesBack) {
  MakeGrid({"city", "n"});
  Load(R"([{"city":"Oslo","n":2},{"city":"Rome","n":3}])");
  Focus(0, 0);
  std::vector<TKivChartChangeFlags> changes;
  FGrid->OnChartChange = [&](TKivGrid&, QChart&, TKivGridColumn*, TKivChartChangeFlags& aFlags) {
    changes.push_back(aFlags);
  };
  QRect fresh;
  WithChart([&](TKivChartForm& aForm) {
    // Taken before anything is changed, as the measure for what Restore must bring back.
    fresh = aForm.geometry();
    aForm.ui().PieTitleEdit->setText("Where <they> live");
    EXPECT_EQ(aForm.Chart().title(), "Where &lt;they&gt; live");
    // The first entry stands for no values column and the grid's columns follow, so entry 2 is
    // column 1. The flags and PieValuesIndexAsColumnIndex speak of the column, not of the entry.
    aForm.ui().PieValuesCombo->setCurrentIndex(2);  // "n (n)"
    EXPECT_EQ(aForm.ui().PieValuesCombo->currentText(), "n (n)");
    EXPECT_EQ(aForm.Series().slices()[0]->value(), 3) << "Rome weighs its 3";
    aForm.ui().TopMostUsedEdit->setValue(4);
    aForm.setGeometry(30, 20, 600, 450);
  });
  ASSERT_FALSE(changes.empty());
  EXPECT_TRUE(changes.back().CustomTitle);
  EXPECT_EQ(changes.back().Title, "Where <they> live");
  EXPECT_EQ(changes.back().ValuesColumn, 1);
  // The settings are kept on the column the chart is about, not on the one that supplied the
  // values, which stays empty.
  const QString kept = FGrid->Columns().Items(0)->ChartSettings;
  EXPECT_FALSE(kept.isEmpty());
  EXPECT_TRUE(FGrid->Columns().Items(1)->ChartSettings.isEmpty());
  // The settings travel with the grid's.
  EXPECT_NE(FGrid->GridSettings(), QString());

  // This is a second window, so what it shows at the start can come from the kept settings alone.
  // Oslo's 2 and Rome's 3 make 5, which gives Rome 60 percent.
  WithChart([&](TKivChartForm& aForm) {
    EXPECT_EQ(aForm.ui().PieTitleEdit->text(), "Where <they> live");
    EXPECT_EQ(aForm.PieValuesIndexAsColumnIndex(), 1);
    EXPECT_EQ(aForm.ui().TopMostUsedEdit->value(), 4);
    EXPECT_TRUE(aForm.ui().MostUsedCheckbox->isChecked());
    EXPECT_EQ(aForm.geometry(), QRect(30, 20, 600, 450));
    EXPECT_EQ(aForm.Series().slices()[0]->label(), "<b>Rome</b> 3 (60.00%)");

    aForm.ui().PieRestoreAction->trigger();
    EXPECT_EQ(aForm.ui().PieTitleEdit->text(), "");
    EXPECT_EQ(aForm.Chart().title(), "Chart per city") << "the grid's title is back";
    EXPECT_EQ(aForm.PieValuesIndexAsColumnIndex(), -1);
    EXPECT_EQ(aForm.ui().PieValuesCombo->currentIndex(), 0);
    EXPECT_EQ(aForm.ui().TopMostUsedEdit->value(), 10);
    // Compares the size and not the position, and allows four pixels for width and height
    // together.
    EXPECT_LE(std::abs(aForm.width() - fresh.width()) + std::abs(aForm.height() - fresh.height()), 4)
        << "the fresh window's size";
    // With no values column each city counts its one row again; the tie leaves them in the order
    // of the rows, so Oslo is first.
    EXPECT_EQ(aForm.Series().slices()[0]->label(), "<b>Oslo</b> 1 (50.00%)");
  });
}

TEST_F(KivGridChartTest, BadSettingsClearTheTitleAndValuesColumnOnly) {
  MakeGrid({"city", "n"});
  TKivChartForm form(FGrid.get());
  // The form is built directly and never shown, so its list of values gets its column here. It
  // lands at entry 1 and stands for column 1, n.
  form.AddValuesColumn("n (n)", 1);
  // Three ways to fail: text that cannot be decoded, decoded text that is not JSON, and valid JSON
  // that is an array where an object is needed.
  const char* bad[] = {"not base64 !", "bm90IGpzb24=" /* "not json" */, "WzEsMl0=" /* [1,2] */};
  for (const char* text : bad) {
    // All the settings are put to values of their own before each bad text, so that those which
    // get cleared can be told from those which must stay.
    form.ui().PieTitleEdit->setText("kept?");
    form.ui().PieValuesCombo->setCurrentIndex(1);
    form.SetMostUsed(false, 7);
    form.setGeometry(100, 120, 500, 400);
    form.SetSettings(text);
    EXPECT_EQ(form.ui().PieTitleEdit->text(), "") << text;
    EXPECT_EQ(form.PieValuesIndexAsColumnIndex(), -1) << text;
    EXPECT_FALSE(form.ui().MostUsedCheckbox->isChecked()) << text;
    EXPECT_EQ(form.ui().TopMostUsedEdit->value(), 7) << text;
    EXPECT_EQ(form.geometry(), QRect(100, 120, 500, 400)) << text;
  }
  form.SetSettings("");
  EXPECT_EQ(form.geometry(), QRect(100, 120, 500, 400)) << "an empty text changes nothing";
}

// A column's chart settings travel inside the grid settings as Base64, out
// of sight of their depth check: chart settings whose JSON nests deeper
// than any reader should walk are not read, and "Show chart" says so
// before it opens the chart without them.
TEST_F(KivGridChartTest, ChartSettingsNestedTooDeeplyAreRefusedInWords) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Here the nesting sits in one member of an otherwise ordinary object. Its title could be read,
  // so a title box that stays empty shows that the settings were refused as a whole.
  const std::string deepMember = R"({"title":"kept?","valuescombo":{"itemindex":)" + deep + "}}";
  for (const std::string& json : {deep, deepMember}) {
    MakeGrid({"city", "n"});
    FGrid->Columns().Items(0)->SetText("City");
    Load(R"([{"city":"Oslo","n":2},{"city":"Rome","n":3}])");
    TKivDoc settings = FGrid->GetSettings();
    const std::string chart = QByteArray::fromStdString(json).toBase64().toStdString();
    // The chart's settings are one Base64 string inside the grid's JSON, which is encoded once
    // more as a whole. The grid keeps that string unchanged, and its nesting first matters when
    // the chart is opened.
    settings["columns"][0]["chartsettings"] = chart;
    FGrid->SetGridSettings(QString::fromLatin1(QByteArray::fromStdString(settings.dump()).toBase64()));
    ASSERT_EQ(FGrid->Columns().Items(0)->ChartSettings.toStdString(), chart) << "kept as it came";
    Focus(0, 0);
    quarn::test::ModalAnswerer modals;
    // Answers are used in the order queued: first the message is confirmed, then the chart opens
    // with its defaults, an empty title and one slice for each city.
    modals.ThenClick("OK");
    modals.Then([](QWidget& aModal) {
      auto* form = qobject_cast<TKivChartForm*>(&aModal);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->ui().PieTitleEdit->text(), "");
      EXPECT_EQ(form->Series().count(), 2);
      form->ui().PieCloseAction->trigger();
    });
    FGrid->FillPopupMenu();
    FGrid->PopupMenuEntry(rsGridShowChart)->trigger();
    ASSERT_EQ(modals.Seen().size(), 2u);
    EXPECT_EQ(modals.Seen()[0].title, "Chart settings");
    EXPECT_EQ(
        modals.Seen()[0].text,
        "The chart settings kept for the column \"City\" nest more than 256 levels of arrays and objects "
        "deep and were not read.");
    EXPECT_TRUE(modals.AllAnswered());
    // Closing the window stored its own settings over the deep ones, so the column no longer holds
    // a text that would be refused.
    EXPECT_FALSE(TKivChartForm::SettingsNestTooDeep(FGrid->Columns().Items(0)->ChartSettings))
        << "the window's own settings took their place";
  }
}

TEST_F(KivGridChartTest, NoChartWithoutAFocusedColumnThatAllowsIt) {
  MakeGrid({"city"});
  Load(R"([{"city":"Oslo"}])");
  quarn::test::ModalAnswerer modals;
  // The first call has no focused column; the second has one, but its AllowChart is off. The
  // answerer seeing no modal window covers both calls at once.
  FGrid->setCurrentIndex(QModelIndex());
  FGrid->DoShowChart();
  Focus(0, 0);
  FGrid->Columns().Items(0)->AllowChart = false;
  FGrid->DoShowChart();
  EXPECT_TRUE(modals.Seen().empty());
  EXPECT_TRUE(FGrid->Columns().Items(0)->ChartSettings.isEmpty());
}

// The tool bar's actions have no shortcuts: Tab reaches each of their
// buttons, and Space presses the one focused; the fields are all named.
TEST_F(KivGridChartTest, TabReachesTheToolBarButtonsAndSpacePressesThem) {
  MakeGrid({"city", "n"});
  Load(R"([{"city":"Oslo","n":1},{"city":"Rome","n":1}])");
  Focus(0, 0);
  WithChart([](TKivChartForm& aForm) {
    // Key presses go to the focus widget of the active window, so the form is made active before
    // any Tab is sent.
    QApplication::setActiveWindow(&aForm);
    QAction* actions[] = {aForm.ui().PieClipboardAction, aForm.ui().PieCustomizeAction,
                          aForm.ui().PieRestoreAction, aForm.ui().PieCloseAction};
    std::set<const QWidget*> reached;
    // Forty presses are meant to go round all the stops at least once; the set ignores those
    // reached again.
    for (int i = 0; i < 40; ++i) {
      QTest::keyClick(aForm.windowHandle(), Qt::Key_Tab);
      reached.insert(QApplication::focusWidget());
    }
    for (QAction* action : actions) {
      SCOPED_TRACE(action->text().toStdString());
      EXPECT_TRUE(reached.count(aForm.ui().ToolBar->widgetForAction(action)));
    }
    QWidget* customize = aForm.ui().ToolBar->widgetForAction(aForm.ui().PieCustomizeAction);
    // Goes on from wherever the round ended. The bound makes a button that cannot be reached fail
    // the check below instead of looping forever.
    for (int i = 0; i < 40 && QApplication::focusWidget() != customize; ++i)
      QTest::keyClick(aForm.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), customize);
    // The button switches the panel over, so the test compares with the state before the key and
    // does not assume that it starts hidden.
    const bool shown = aForm.ui().PiePanel->isVisible();
    QTest::keyClick(aForm.windowHandle(), Qt::Key_Space);
    EXPECT_NE(aForm.ui().PiePanel->isVisible(), shown);
    EXPECT_EQ(quarn::test::UnnamedControls(aForm), std::vector<std::string>{});
  });
}

// From the grid's menu opened by the menu key: "Show chart" opens the
// window; the customise button shows the options, whose fields Tab then
// reaches; Space on the copy button copies the picture; Escape closes the
// window, the column keeps what was typed, and the grid has the focus back.
TEST_F(KivGridChartTest, TheMenuKeyOpensTheChartAndEscapeClosesItKeepingTheSettings) {
  MakeGrid({"city", "n"});
  Load(R"([{"city":"Oslo","n":1},{"city":"Rome","n":1}])");
  QApplication::setActiveWindow(FGrid.get());
  FGrid->setFocus();
  Focus(0, 0);
  // Presses Tab until the target has the focus, at most 60 times. Its ASSERT returns from this
  // lambda alone, so the caller carries on even when the target was not reached.
  auto tabTo = [](const QWidget* aTarget) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != aTarget; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), aTarget);
  };
  quarn::test::ModalAnswerer modals;
  std::vector<std::string> panelStops;
  bool copied = false;
  modals.Then([&](QWidget& aModal) {
    auto& form = static_cast<TKivChartForm&>(aModal);
    Ui::TKivChartForm& ui = form.ui();
    QApplication::setActiveWindow(&form);
    tabTo(ui.ToolBar->widgetForAction(ui.PieCustomizeAction));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The stops are listed after Space has opened the options panel, because hidden fields do not
    // take part in the Tab order.
    panelStops = quarn::test::TabStops(form);
    tabTo(ui.PieTitleEdit);
    QTest::keyClicks(QApplication::focusWidget(), "Towns");
    // Emptied first, so that an image found afterwards can only have come from the copy button.
    QApplication::clipboard()->clear();
    tabTo(ui.ToolBar->widgetForAction(ui.PieClipboardAction));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    copied = QApplication::clipboard()->mimeData()->hasImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  QWidget* grid = QApplication::focusWidget();
  ASSERT_EQ(grid, FGrid.get());
  // A context menu event from the keyboard has no mouse position, so it is given the middle of the
  // focused cell, as the grid reports it for its cursor.
  const QPoint cell = grid->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, cell, grid->mapToGlobal(cell));
  QApplication::sendEvent(grid, &menuKey);
  FGrid->PopupMenu()->setActiveAction(FGrid->PopupMenuEntry(rsGridShowChart));
  // Return triggers the entry, and the whole step queued above runs in the modal window before
  // this call comes back, so its results can be checked right after.
  QTest::keyClick(FGrid->PopupMenu(), Qt::Key_Return);

  ASSERT_EQ(modals.Seen().size(), 1u);
  for (const char* field :
       {"PieTitleEdit", "PieValuesCombo", "MostUsedCheckbox", "TopMostUsedEdit", "seWords"})
    EXPECT_NE(std::find(panelStops.begin(), panelStops.end(), field), panelStops.end()) << field;
  EXPECT_TRUE(copied);
  const TKivDoc settings = TKivDoc::parse(
      QByteArray::fromBase64(FGrid->Columns().Items(0)->ChartSettings.toLatin1()).toStdString());
  EXPECT_EQ(settings["title"], "Towns");
  // Asks the window for the widget that holds its focus, which does not depend on the window being
  // the active one again.
  EXPECT_EQ(FGrid->window()->focusWidget(), FGrid.get());
}

// The pie shows only what a pie can: a slice whose sum is negative or
// beyond the range of numbers keeps its label but takes no part of the pie,
// and shares are of the slices drawn, however large their sums.
// The contrast of two colours, 1 (none) to 21 (black on white), as the
// eye weighs red, green and blue.
double Contrast(const QColor& aOne, const QColor& aOther) {
  auto luminance = [](const QColor& aColor) {
    // Undoes the sRGB curve, since the weights for red, green and blue apply to linear light.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(aColor.redF()) + 0.7152 * linear(aColor.greenF()) +
           0.0722 * linear(aColor.blueF());
  };
  const double one = luminance(aOne), other = luminance(aOther);
  // The lighter colour goes on top, so the order of the arguments does not matter. White and black
  // give 1.05 / 0.05 = 21, two equal colours give 1.
  return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The texts the chart shows but its title: the slices' labels.
std::vector<QGraphicsTextItem*> LabelItems(TKivChartForm& aForm) {
  // Items come in the scene's stacking order, not in that of the slices, so callers match them by
  // text. A label reading the same as the title would be left out.
  std::vector<QGraphicsTextItem*> items;
  for (QGraphicsItem* item : aForm.ChartView().scene()->items()) {
    auto* text = dynamic_cast<QGraphicsTextItem*>(item);
    if (text && text->isVisible() && !text->toPlainText().isEmpty() &&
        text->toPlainText() != aForm.Chart().title())
      items.push_back(text);
  }
  return items;
}

// Labels inside the pie are written in black or white, whichever stands out
// more on their slice (whatever its colour), and stay inside the chart
// however long, at the size the window opens and when made smaller.
TEST_F(KivGridChartTest, LabelsInsideThePieAreReadableOnEverySliceAndStayInTheChart) {
  const QColor colours[] = {QColor(75, 20, 100),   QColor(217, 217, 0), QColor(0, 0, 217),
                            QColor(217, 0, 0),     QColor(0, 190, 0),   QColor(120, 120, 120),
                            QColor(217, 217, 217), QColor(0, 0, 0)};
  MakeGrid({"city"});
  TKivDoc rows = TKivDoc::array();
  const char* const names[] = {"Oslo", "Rome", "Lima", "Kyiv", "Bern", "Riga", "Saint-Rémy-de-Provence",
                               "Baku"};
  // Each name gets one, two or three rows in turn, 15 in all, so the slices differ in size, from
  // 24 to 72 degrees. Eight names stay below the limit of ten, so there is no "Others".
  for (std::size_t i = 0; i < std::size(names); ++i)
    for (std::size_t n = 0; n <= i % 3; ++n) rows.push_back({{"city", names[i]}});
  FGrid->LoadData(rows);
  Focus(0, 0);
  int added = 0;
  // Colours are handed out in the order of the calls. The remainder starts again at the first
  // colour after eight slices, so the refill when most used goes off colours all eight anew from
  // the start.
  FGrid->OnBeforeAddingChartSource = [&](TKivGrid&, TKivGridColumn*, double&, double&, QString&,
                                         QColor& aColor) { aColor = colours[added++ % std::size(colours)]; };
  WithChart([&](TKivChartForm& aForm) {
    aForm.ui().MostUsedCheckbox->setChecked(false);
    const QSize opened = aForm.size();
    // Inside, inside along the arcs, then around again.
    for (const auto& [position, rotate, name] :
         {std::tuple{1, false, "inside"}, {1, true, "rotated"}, {0, false, "around"}}) {
      aForm.ui().cbMarkPositions->setCurrentIndex(position);
      aForm.ui().cbRotate->setChecked(rotate);
      for (const QSize size : {opened, QSize(520, 380)}) {
        aForm.resize(size);
        // The new size has to reach the layout before the rectangles are read.
        QApplication::processEvents();
        const QString shot = QStringLiteral("kivgrid_chart_labels_%1_%2").arg(name).arg(size.width());
        quarn::test::SaveWindowShot(aForm, shot);
        const QRectF chart = aForm.Chart().mapRectToScene(aForm.Chart().rect());
        const std::vector<QGraphicsTextItem*> labels = LabelItems(aForm);
        ASSERT_EQ(labels.size(), 8u);
        for (QGraphicsTextItem* label : labels) {
          const std::string text = label->toPlainText().toStdString();
          EXPECT_TRUE(chart.contains(label->sceneBoundingRect())) << shot.toStdString() << ": " << text;
          // Labels around the pie stand beside the slices, so stacking and contrast matter for the
          // two inside positions alone.
          if (position == 0) continue;
          // Nothing but other labels stands above it.
          for (QGraphicsItem* above : label->scene()->items(label->sceneBoundingRect().center())) {
            // The scene lists the items at a point from the top down, so whatever comes before the
            // label itself is drawn over it.
            if (above == label) break;
            EXPECT_NE(dynamic_cast<QGraphicsTextItem*>(above), nullptr)
                << "drawn above every slice: " << text;
          }
          for (QPieSlice* slice : aForm.Series().slices()) {
            // The slice's label carries bold tags and the drawn text does not. Removing them is
            // enough here, as none of the names holds a character that would be escaped.
            if (QString(slice->label()).remove("<b>").remove("</b>") == label->toPlainText()) {
              // The better of black and white can reach this on any colour: the worst case is a
              // luminance of about 0.18, where both give roughly 4.58.
              EXPECT_GE(Contrast(label->defaultTextColor(), slice->color()), 4.5) << text;
            }
          }
        }
      }
    }
  });
}

TEST_F(KivGridChartTest, NegativeAndHugeSumsTakeNoShareOfThePie) {
  // Shares are taken of the positive, finite sums. Rome's 10 and Lima's 3 make 13, so Rome has
  // 76.92 percent and Oslo's -5 nothing. Twice 1e308 overflows to infinity and drops out, leaving
  // Rome the full circle. Two separate sums of 1e308 are each finite, though their total is not,
  // and must still get half each. With all sums zero, every share is zero.
  const struct {
    const char* Rows;
    std::vector<std::pair<QString, double>> Slices;  // label, angle span
  } cases[] = {
      {R"([{"city":"Rome","n":10},{"city":"Lima","n":3},{"city":"Oslo","n":-5}])",
       {{"<b>Rome</b> 10 (76.92%)", 360 * 10 / 13.0},
        {"<b>Lima</b> 3 (23.08%)", 360 * 3 / 13.0},
        {"<b>Oslo</b> -5 (0.00%)", 0}}},
      {R"([{"city":"Oslo","n":5},{"city":"Rome","n":-5}])",
       {{"<b>Oslo</b> 5 (100.00%)", 360}, {"<b>Rome</b> -5 (0.00%)", 0}}},
      {R"([{"city":"Oslo","n":1e308},{"city":"Oslo","n":1e308},{"city":"Rome","n":1}])",
       {{"<b>Oslo</b> inf (0.00%)", 0}, {"<b>Rome</b> 1 (100.00%)", 360}}},
      {R"([{"city":"Oslo","n":1e308},{"city":"Rome","n":1e308}])",
       {{"<b>Oslo</b> 1e+308 (50.00%)", 180}, {"<b>Rome</b> 1e+308 (50.00%)", 180}}},
      {R"([{"city":"Oslo","n":0},{"city":"Rome","n":0}])",
       {{"<b>Oslo</b> 0 (0.00%)", 0}, {"<b>Rome</b> 0 (0.00%)", 0}}},
  };
  int shot = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rows);
    MakeGrid({"city", "n"});
    Load(c.Rows);
    Focus(0, 0);
    WithChart([&](TKivChartForm& aForm) {
      // The window opens counting rows; choosing n fills the pie anew, so the slices are read
      // after this line.
      aForm.ui().PieValuesCombo->setCurrentIndex(2);  // the column n
      const QList<QPieSlice*> slices = aForm.Series().slices();
      ASSERT_EQ(static_cast<std::size_t>(slices.size()), c.Slices.size());
      for (qsizetype i = 0; i < slices.size(); ++i) {
        EXPECT_EQ(slices[i]->label().toStdString(), c.Slices[i].first.toStdString());
        EXPECT_NEAR(slices[i]->angleSpan(), c.Slices[i].second, 0.01) << slices[i]->label().toStdString();
      }
      quarn::test::SaveWindowShot(aForm, QStringLiteral("kivgrid_chart_odd_sums_%1").arg(shot++));
    });
  }
}
}  // namespace
