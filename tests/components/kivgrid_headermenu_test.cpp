// The grid's header menu, driven as a user does: a right click on a header
// section builds and opens it, items are clicked in the open menu.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "components/kiv.ui.grid.header.h"
#include "components/kiv.ui.grid.headermenu.h"
#include "tests/components/kivgrid_fixture.h"
#include "tests/support/header_menu.h"
#include "tests/support/window_shot.h"

namespace {

using Texts = std::vector<std::string>;

constexpr const char* kCities =
    R"([{"name":"ann","city":"Paris"},{"name":"bob","city":"Lyon"},{"name":"cy","city":"Paris"},)"
    R"({"name":"dan","city":"Nice"},{"name":"eve","city":"lyon"},{"name":"fay","city":"Paris"},)"
    R"({"name":"gus","city":"Lyon"}])";

class KivGridHeaderMenuTest : public KivGridTest {
 protected:
  void SetUp() override {
    TKivGridFilterOptions::MruFilters() = TKivDoc::array();
    MakeGrid({"name", "city"});
    FGrid->Loaded();
    FGrid->FilterOptions().Enabled = true;
    Load(kCities);
  }

  TKivGridFilterOptions& Options() { return FGrid->FilterOptions(); }

  TKivGridHeaderPopupMenu& OpenMenu(int aColumn) { return quarn::test::OpenHeaderMenu(*FGrid, aColumn); }

  static QString Shown(const QAction& aAction) { return quarn::test::ShownCaption(aAction); }

  // The items of a menu as shown: "-" for a separator, "[x] " before a
  // checked item, "[ ] " before an unchecked checkable one, "(off) " before
  // a disabled one, ">" after one that opens a submenu.
  static Texts Items(const QMenu& aMenu) {
    Texts result;
    for (const QAction* action : aMenu.actions()) {
      if (action->isSeparator()) {
        result.push_back("-");
        continue;
      }
      std::string item = action->isEnabled() ? "" : "(off) ";
      if (action->isCheckable()) item += action->isChecked() ? "[x] " : "[ ] ";
      item += Shown(*action).toStdString();
      if (action->menu() != nullptr) item += ">";
      result.push_back(item);
    }
    return result;
  }

  static QAction& Find(QMenu& aMenu, const QString& aCaption) {
    return quarn::test::FindMenuItem(aMenu, aCaption);
  }

  static void Click(QMenu& aMenu, const QStringList& aPath) { quarn::test::ClickMenuPath(aMenu, aPath); }

  void Choose(int aColumn, const QStringList& aPath) { Click(OpenMenu(aColumn), aPath); }

  // Answers the next custom expression dialog by typing a text (or, with
  // aAccept false, cancels it) once it is shown.
  void AnswerExpressionDialog(const QString& aText, bool aAccept = true, const QString& aShot = {}) {
    auto* timer = new QTimer(FGrid.get());
    QObject::connect(timer, &QTimer::timeout, [=, this] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;  // not shown yet
      timer->deleteLater();
      timer->stop();
      FDialogTitle = dialog->windowTitle();
      FDialogPrompt = dialog->labelText();
      QComboBox* box = dialog->findChild<QComboBox*>();
      FDialogChoices.clear();
      for (int i = 0; i < box->count(); ++i) FDialogChoices.push_back(box->itemText(i).toStdString());
      // Without recent expressions the dialog shows a plain line edit.
      for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (edit->isVisible()) QTest::keyClicks(edit, aText);
      if (!aShot.isEmpty()) quarn::test::SaveWindowShot(*dialog, aShot);
      if (aAccept)
        dialog->accept();
      else
        dialog->reject();
    });
    timer->start(10);
  }

  QString FDialogTitle, FDialogPrompt;
  Texts FDialogChoices;
};

TEST_F(KivGridHeaderMenuTest, AutoFilterIsSwitchedOnAndFiltersByValueClicks) {
  EXPECT_EQ(Items(OpenMenu(1)), (Texts{"[ ] Enable AutoFilter", "-", "Show/hide columns>", "Show all columns",
                                       "Hide all columns", "Restore default columns"}));
  Choose(1, {"Enable AutoFilter"});
  EXPECT_TRUE(Options().AutoFilter());
  EXPECT_EQ(Items(OpenMenu(1)),
            (Texts{"[x] Enable AutoFilter", "-", "[ ] Paris", "[ ] Lyon", "[ ] lyon", "[ ] Nice", "-",
                   "Custom expression...", "Clear all filters", "-", "Show/hide columns>", "Show all columns",
                   "Hide all columns", "Restore default columns"}));

  Choose(1, {"Lyon"});
  EXPECT_EQ(Column(0), (Texts{"bob", "gus"}));
  EXPECT_EQ(FGrid->Columns().Items(1)->Text(), QStringLiteral("city \u2193"));
  Choose(1, {"Nice"});  // the column's filters are alternatives
  EXPECT_EQ(Column(0), (Texts{"bob", "dan", "gus"}));
  Choose(0, {"gus"});  // a filter on another column narrows
  EXPECT_EQ(Column(0), (Texts{"gus"}));
  EXPECT_EQ(Items(OpenMenu(1)),
            (Texts{"[x] Enable AutoFilter", "-", "Clear filter", "-", "[ ] Paris", "[x] Lyon", "[ ] lyon",
                   "[x] Nice", "-", "Custom expression...", "Clear all filters", "-", "Show/hide columns>",
                   "Show all columns", "Hide all columns", "Restore default columns"}));
  quarn::test::SaveWindowShot(*FGrid, "kivgrid_filtered");
  quarn::test::SaveWindowShot(*FGrid->Header().PopupMenu(), "kivgrid_header_menu");

  Choose(1, {"Lyon"});  // unchecking removes the filter
  EXPECT_EQ(JsonDump(Options().Filters()),
            R"([{"field":"city","value":"Nice"},{"field":"name","value":"gus"}])");
  EXPECT_EQ(Column(0), Texts{});
  Choose(1, {"Clear filter"});
  EXPECT_EQ(Column(0), (Texts{"gus"}));
  EXPECT_EQ(FGrid->Columns().Items(1)->Text(), QStringLiteral("city"));
  Choose(1, {"Clear all filters"});
  EXPECT_EQ(Column(0).size(), 7u);

  Choose(1, {"Lyon"});
  Choose(1, {"Enable AutoFilter"});  // switching off clears the filters
  EXPECT_FALSE(Options().AutoFilter());
  EXPECT_TRUE(Options().Filters().empty());
  EXPECT_EQ(Column(0).size(), 7u);
}

TEST_F(KivGridHeaderMenuTest, ValuesAreCountedAndOrderedAsTheOptionsSay) {
  Load(
      R"([{"city":"b"},{"city":"B"},{"city":"a"},{"city":"c"},{"city":"c"},{"city":["z","a"]},{"city":"a&b"}])");
  Options().SetAutoFilter(true);
  Options().AddMruFilter("city", "recent*");
  struct Case {
    bool CaseInsensitive;
    TKivGridFilterSort Sort;
    int DisplayedCount;
    Texts Values;
  };
  const Case cases[] = {
      // Array items first, then by count, then the value, all descending.
      // ("a" was met outside an array first, so it counts as a plain value.)
      {false, TKivGridFilterSort::gfsMostUsedValues, 10, {"z", "c", "a", "b", "a&b", "B", "recent*"}},
      {true, TKivGridFilterSort::gfsMostUsedValues, 10, {"z", "c", "b", "a", "a&b", "recent*"}},
      {false, TKivGridFilterSort::gfsFirstValues, 10, {"z", "c", "b", "a&b", "a", "B", "recent*"}},
      {false, TKivGridFilterSort::gfsMostUsedValues, 3, {"z", "c", "a", "recent*"}},
      {false, TKivGridFilterSort::gfsMostUsedValues, 0, {"z", "recent*"}},  // at least one
  };
  for (const Case& c : cases) {
    Options().CaseInsensitive = c.CaseInsensitive;
    Options().Sort = c.Sort;
    Options().DisplayedCount = c.DisplayedCount;
    const Texts items = Items(OpenMenu(1));
    Texts values;
    for (auto it = items.begin() + 2; *it != "-"; ++it) values.push_back(it->substr(4));
    EXPECT_EQ(values, c.Values) << c.CaseInsensitive << " " << c.DisplayedCount;
    OpenMenu(1).hide();
  }
  Options().DisplayedCount = 10;
  Choose(1, {"a&b"});  // a caption with "&" filters by the value as it is
  EXPECT_EQ(JsonDump(Options().Filters()), R"([{"field":"city","value":"a&b"}])");
  EXPECT_EQ(Column(1), (Texts{"a&b"}));
}

TEST_F(KivGridHeaderMenuTest, LongValuesAreListedAsPrefixPatterns) {
  const std::string prefix(44, 'x');
  TKivDoc rows = TKivDoc::array();
  rows.push_back({{"name", "1"}, {"city", prefix + "y" + "tail one"}});
  rows.push_back({{"name", "2"}, {"city", prefix + "y" + "tail two"}});
  rows.push_back({{"name", "3"}, {"city", prefix + "z"}});
  rows.push_back({{"name", "4"}, {"city", prefix + "é" + "tail"}});  // byte 45 is inside "é"
  FGrid->LoadData(rows);
  Options().SetAutoFilter(true);
  const Texts items = Items(OpenMenu(1));
  EXPECT_NE(std::find(items.begin(), items.end(), "[ ] " + prefix + "y*"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "[ ] " + prefix + "z"), items.end());  // 45 bytes: as it is
  EXPECT_NE(std::find(items.begin(), items.end(), "[ ] " + prefix + "*"),
            items.end());  // never half a character
  OpenMenu(1).hide();
  Choose(1, {QString::fromStdString(prefix + "y*")});
  EXPECT_EQ(Column(0), (Texts{"1", "2"}));
}

// A value picked from the list stands for itself: its "*", "?" and "["
// are no wildcards, and a long value's listed prefix matches only texts
// that start with exactly those characters.
TEST_F(KivGridHeaderMenuTest, PickedValuesMatchThemselvesOnly) {
  const std::string longStar = std::string(44, 'x') + "*";
  TKivDoc rows = TKivDoc::array();
  for (const char* city : {"a*", "abc", "a?", "ab", "[*]", "[x]", "x"})
    rows.push_back({{"name", std::string("n") + city}, {"city", city}});
  rows.push_back({{"name", "long star"}, {"city", longStar + "tail"}});
  rows.push_back({{"name", "long plain"}, {"city", std::string(45, 'x') + "tail"}});
  FGrid->LoadData(rows);
  Options().SetAutoFilter(true);
  Options().DisplayedCount = 20;
  const struct {
    std::string Caption;
    Texts Shown;
  } cases[] = {
      {"a*", {"na*"}}, {"a?", {"na?"}}, {"[*]", {"n[*]"}}, {"[x]", {"n[x]"}}, {longStar + "*", {"long star"}},
  };
  for (const auto& c : cases) {
    Choose(1, {QString::fromStdString(c.Caption)});
    EXPECT_EQ(Column(0), c.Shown) << c.Caption;
    const Texts items = Items(OpenMenu(1));
    EXPECT_NE(std::find(items.begin(), items.end(), "[x] " + c.Caption), items.end()) << c.Caption;
    if (c.Caption == "a*")
      quarn::test::SaveWindowShot(*FGrid->Header().PopupMenu(), "kivgrid_header_menu_literal");
    OpenMenu(1).hide();
    Choose(1, {QString::fromStdString(c.Caption)});  // unchecked: the filter goes
    EXPECT_TRUE(Options().Filters().empty()) << c.Caption;
  }
}

// A text nested far deeper than any row is plain text, listed and matched
// as such, not taken apart as an array.
TEST_F(KivGridHeaderMenuTest, DeeplyNestedTextIsAPlainValue) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  TKivDoc rows = TKivDoc::array();
  rows.push_back({{"name", "1"}, {"city", deep}});
  rows.push_back({{"name", "2"}, {"city", "[\"Lyon\"]"}});
  FGrid->LoadData(rows);
  Options().SetAutoFilter(true);
  const Texts items = Items(OpenMenu(1));
  const std::string pattern = std::string(45, '[') + "*";
  EXPECT_NE(std::find(items.begin(), items.end(), "[ ] " + pattern), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "[ ] Lyon"), items.end());
  OpenMenu(1).hide();
  Choose(1, {QString::fromStdString(pattern)});
  EXPECT_EQ(Column(0), (Texts{"1"}));
}

TEST_F(KivGridHeaderMenuTest, CustomExpressionsAreAskedRememberedAndRemoved) {
  Options().SetAutoFilter(true);
  AnswerExpressionDialog("*YON");
  Choose(1, {"Custom expression..."});
  EXPECT_EQ(FDialogTitle, QStringLiteral("Custom expression"));
  EXPECT_EQ(FDialogPrompt, QStringLiteral("Type a custom expression:\n(you can add \"*\" at the beginning "
                                          "and/or end for partial match)"));
  EXPECT_EQ(Column(0), Texts{});  // case-sensitive: nothing matches
  Options().CaseInsensitive = true;
  AnswerExpressionDialog("*YON", true, "kivgrid_custom_expression");
  Choose(1, {"Custom expression..."});
  EXPECT_EQ(FDialogChoices, (Texts{"*YON"}));  // the recent expressions are offered
  EXPECT_EQ(Column(0), (Texts{"bob", "eve", "gus"}));
  EXPECT_EQ(Options().Filters().size(), 2u);  // the same expression twice: two filters
  EXPECT_EQ(Options().GetMruFiltersAsArrayOfString("city"), (Texts{"*YON"}));

  // Blank and cancelled answers change nothing.
  AnswerExpressionDialog("   ");
  Choose(1, {"Custom expression..."});
  AnswerExpressionDialog("P*", false);
  Choose(1, {"Custom expression..."});
  EXPECT_EQ(Options().Filters().size(), 2u);

  const Texts items = Items(OpenMenu(1));
  const Texts tail(items.begin() + 4, items.begin() + 11);
  EXPECT_EQ(tail, (Texts{"[ ] Paris", "[ ] Lyon", "[ ] Nice", "[x] *YON", "-", "Custom expression...",
                         "Remove custom expression>"}));
  OpenMenu(1).hide();
  Choose(1, {"*YON"});  // unchecking removes both equal filters
  EXPECT_TRUE(Options().Filters().empty());
  EXPECT_EQ(Column(0).size(), 7u);

  AnswerExpressionDialog("p*");
  Choose(1, {"Custom expression..."});
  EXPECT_EQ(Column(0), (Texts{"ann", "cy", "fay"}));
  Choose(1, {"Remove custom expression", "*YON"});
  EXPECT_EQ(Options().GetMruFiltersAsArrayOfString("city"), (Texts{"p*"}));
  Choose(1, {"Remove custom expression", "p*"});  // an active one is removed from the filters too
  EXPECT_TRUE(TKivGridFilterOptions::MruFilters().empty());
  EXPECT_TRUE(Options().Filters().empty());
  EXPECT_EQ(Column(0).size(), 7u);
}

TEST_F(KivGridHeaderMenuTest, FilterSectionOnlyWhereFilteringApplies) {
  Options().SetAutoFilter(true);
  auto offersValues = [this] {
    const Texts items = Items(OpenMenu(1));
    OpenMenu(1).hide();
    return std::find(items.begin(), items.end(), "Custom expression...") != items.end();
  };
  EXPECT_TRUE(offersValues());
  FGrid->Columns().Items(1)->AllowFilter = false;
  EXPECT_FALSE(offersValues());
  FGrid->Columns().Items(1)->AllowFilter = true;
  Options().Enabled = false;
  EXPECT_EQ(Items(OpenMenu(1)).front(), "Show/hide columns>");
  Options().Enabled = true;
  FGrid->LoadData(TKivDoc::array({{{"name", "a"}}}));
  FGrid->Clear();  // no rows
  EXPECT_FALSE(offersValues());
}

TEST_F(KivGridHeaderMenuTest, ColumnChooserShowsAndHidesColumns) {
  FGrid->AddColumn("mail", "E-mail & co");
  FGrid->Header().moveSection(2, 0);
  std::vector<std::pair<int, bool>> changes;
  TKivGridHeaderPopupMenu& menu = OpenMenu(0);
  menu.OnColumnChange = [&changes](TKivGrid&, int aColumn, bool aVisible) {
    changes.emplace_back(aColumn, aVisible);
  };
  menu.OnAddPopupItem = [](TKivGrid&, int aColumn, TKivGridHeaderPopupItem& aItem) {
    if (aColumn == 0) aItem = TKivGridHeaderPopupItem::apDisabled;
  };
  menu.hide();
  // Display order, or collection order with poOriginalOrder.
  EXPECT_EQ(Items(*Find(OpenMenu(0), "Show/hide columns").menu()),
            (Texts{"[x] E-mail & co (mail)", "(off) [x] name (name)", "[x] city (city)"}));
  menu.Options = TKivGridHeaderPopupOption::poOriginalOrder;
  EXPECT_EQ(Items(*Find(OpenMenu(0), "Show/hide columns").menu()),
            (Texts{"(off) [x] name (name)", "[x] city (city)", "[x] E-mail & co (mail)"}));

  Choose(0, {"Show/hide columns", "city (city)"});
  EXPECT_FALSE(FGrid->Columns().Items(1)->Visible());
  Choose(0, {"Show/hide columns", "E-mail & co (mail)"});
  // One visible column left: its item is off, unless hiding all is allowed.
  EXPECT_EQ(Items(*Find(OpenMenu(0), "Show/hide columns").menu()),
            (Texts{"(off) [x] name (name)", "[ ] city (city)", "[ ] E-mail & co (mail)"}));
  menu.OnAddPopupItem = nullptr;
  EXPECT_EQ(Items(*Find(OpenMenu(0), "Show/hide columns").menu()).front(), "(off) [x] name (name)");
  menu.Options |= TKivGridHeaderPopupOption::poAllowHideAll;
  EXPECT_EQ(Items(*Find(OpenMenu(0), "Show/hide columns").menu()).front(), "[x] name (name)");
  menu.Options = {};
  // "Hide all columns" hides the last one anyway.
  Choose(0, {"Hide all columns"});
  EXPECT_FALSE(FGrid->Columns().Items(0)->Visible());
  FGrid->Columns().Items(1)->SetVisible(true);  // a section to click on
  Choose(1, {"Show all columns"});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(FGrid->Columns().Items(i)->Visible()) << i;
  EXPECT_EQ(changes,
            (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {0, false}, {0, true}, {2, true}}));
}

TEST_F(KivGridHeaderMenuTest, CustomColumnsAreRemovedAndDefaultsRestored) {
  FGrid->AddColumn("mail");
  FGrid->AddColumn("phone");
  FGrid->SetFocusedRow(&FGrid->Data()[0]);
  FGrid->SetFocusedColumnObject(FGrid->FindColumnByPropertyName("phone"));
  Options().Filters() = TKivDoc::parse(R"([{"field":"mail","value":"?*"}])");
  Options().ApplyFilters();
  EXPECT_EQ(Column(0), Texts{});  // no row has a mail
  EXPECT_EQ(Items(*Find(OpenMenu(0), "Remove custom column").menu()),
            (Texts{"mail ↓ (mail)", "phone (phone)"}));
  Choose(0, {"Remove custom column", "mail ↓ (mail)"});
  EXPECT_EQ(FGrid->FindColumnByPropertyName("mail"), nullptr);
  EXPECT_EQ(Column(0).size(), 7u);  // its filter no longer hides rows
  EXPECT_EQ(FGrid->GetFocusedColumnObject(), FGrid->FindColumnByPropertyName("phone"));  // now at index 2
  Choose(0, {"Remove custom column", "phone (phone)"});
  EXPECT_EQ(FGrid->Columns().Count(), 2);
  EXPECT_EQ(FGrid->GetFocusedColumnObject(), FGrid->FindColumnByPropertyName("city"));  // the last visible
  EXPECT_EQ(Find(OpenMenu(0), "Show/hide columns").menu()->actions().size(), 2);
  EXPECT_THROW(Find(OpenMenu(0), "Remove custom column"), std::runtime_error);

  FGrid->Columns().Items(1)->SetVisible(false);
  FGrid->Columns().Items(0)->SetWidth(300);
  Choose(0, {"Restore default columns"});
  EXPECT_TRUE(FGrid->Columns().Items(1)->Visible());
  EXPECT_EQ(FGrid->Columns().Items(0)->Width(), 100);
}

TEST_F(KivGridHeaderMenuTest, OnlyItsOwnItemsAreRebuiltAndOnlyItsOwnMenuIsFilled) {
  TKivGridHeaderPopupMenu& menu = OpenMenu(0);
  menu.hide();
  QAction* designed = menu.addAction(QStringLiteral("Designed item"));
  const std::size_t count = Items(OpenMenu(0)).size();
  EXPECT_EQ(Items(OpenMenu(0)).size(), count);  // refilled, not appended to
  EXPECT_EQ(menu.actions().front(), designed);
  EXPECT_EQ(Items(menu).front(), "Designed item");

  // The header's context menu is never the grid's row menu.
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  QSignalSpy rowMenu(FGrid.get(), &QWidget::customContextMenuRequested);
  OpenMenu(0).hide();
  EXPECT_EQ(rowMenu.count(), 0);

  // A menu of another class is left as it is.
  QMenu plain;
  plain.addAction(QStringLiteral("mine"));
  FGrid->Header().SetPopupMenu(&plain);
  QTest::mousePress(FGrid->Header().viewport(), Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(FGrid->Header().viewport(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(Items(plain), (Texts{"mine"}));
}

}  // namespace
