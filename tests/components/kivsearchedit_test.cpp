// The search edit box driven as a user drives it: typing, Enter, the delayed
// search, the history, the lookup rows and the embedded buttons.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "components/kiv.ui.searchedit.h"
#include "tests/support/window_shot.h"

namespace {

// Shows a form with one search box and records what the box reports: searched texts in FSearches,
// timer starts and stops in FStarts and FStops. Tests send keys to the inner line edit and then
// look at these records.
class KivSearchEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FForm = std::make_unique<QWidget>();
    FForm->resize(320, 60);
    // The form is the parent and deletes the box, so FBox is a plain pointer that must not be
    // deleted.
    FBox = new TKivSearchEdit(FForm.get());
    FBox->move(10, 10);
    FBox->OnSearch = [this](TKivSearchEdit&, const QString& aText) {
      FSearches.push_back(aText.toStdString());
    };
    FBox->OnStartSearch = [this](TKivSearchEdit&) { ++FStarts; };
    FBox->OnStopSearch = [this](TKivSearchEdit&) { ++FStops; };
    FForm->show();
    // A fatal failure here keeps the test body from running on a window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    FBox->lineEdit()->setFocus();
  }

  // The keys go to the inner line edit, where a user's typing lands, not to the combo box around
  // it.
  void Type(const char* aText) { QTest::keyClicks(FBox->lineEdit(), aText); }
  void Enter() { QTest::keyClick(FBox->lineEdit(), Qt::Key_Return); }
  // Lets the pending delayed search run.
  bool WaitForSearch() {
    return QTest::qWaitFor([this] { return !FBox->SearchPending(); }, 20000);
  }
  // Lists the items from top to bottom, so the newest history text comes first.
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < FBox->count(); ++i) items.push_back(FBox->itemText(i).toStdString());
    return items;
  }

  std::unique_ptr<QWidget> FForm;
  TKivSearchEdit* FBox = nullptr;
  std::vector<std::string> FSearches;
  int FStarts = 0;
  int FStops = 0;
};

using Strings = std::vector<std::string>;

// Uses a box of its own, because the fixture's box already has a place, a parent and handlers.
TEST_F(KivSearchEditTest, StartsAsAnEmptyBoxOfDefaultSize) {
  TKivSearchEdit box;
  EXPECT_EQ(box.size(), QSize(130, 24));
  EXPECT_TRUE(box.currentText().isEmpty());
  EXPECT_TRUE(box.AutoSearch);
  EXPECT_EQ(box.SearchMaxHistory, 8);
  EXPECT_EQ(box.SearchInterval(), 300u);
  EXPECT_TRUE(box.Data().is_array() && box.Data().empty());
}

TEST_F(KivSearchEditTest, TypingSearchesOnceAfterThePauseEachKeyRestartingTheDelay) {
  Type("abc");
  // Nothing yet: every key switched the timer off and on again.
  EXPECT_TRUE(FSearches.empty());
  EXPECT_TRUE(FBox->SearchPending());
  // The first key starts the timer, and the second and third each stop and start it again: three
  // starts, two stops.
  EXPECT_EQ(FStarts, 3);
  EXPECT_EQ(FStops, 2);
  ASSERT_TRUE(WaitForSearch());
  EXPECT_EQ(FSearches, Strings{"abc"});
  // The request stopped the timer; no second search follows.
  QTest::qWait(2 * static_cast<int>(FBox->SearchInterval()));
  EXPECT_EQ(FSearches, Strings{"abc"});
  // The third stop comes from the search request itself.
  EXPECT_EQ(FStops, 3);
}

TEST_F(KivSearchEditTest, EnterSearchesAfterTheDelayOrAtOnceWithoutAutoSearch) {
  Type("x");
  Enter();
  // Enter does not skip the pause here: the search is still to come, and it comes once for the key
  // and Enter together.
  EXPECT_TRUE(FSearches.empty()) << "with AutoSearch Enter only restarts the delay";
  ASSERT_TRUE(WaitForSearch());
  EXPECT_EQ(FSearches, Strings{"x"});

  FSearches.clear();
  FBox->AutoSearch = false;
  Type("yz");
  EXPECT_FALSE(FBox->SearchPending()) << "without AutoSearch typing starts nothing";
  // Twice the interval is long enough for a delayed search to show itself if typing had started
  // one.
  QTest::qWait(2 * static_cast<int>(FBox->SearchInterval()));
  EXPECT_TRUE(FSearches.empty());
  Enter();
  // The first Enter selected the whole text, so typing replaced it; the
  // second selected it again.
  EXPECT_EQ(FSearches, Strings{"yz"});
  EXPECT_EQ(FBox->lineEdit()->selectedText(), "yz");
}

TEST_F(KivSearchEditTest, EnterDoesNotReachTheDefaultButtonOfTheForm) {
  bool keyReachedForm = false;
  // Sits on the form and notes key presses that arrive there. Qt passes a key press on to the
  // parent when the child does not accept it, and that is how Enter would reach a default button.
  struct TFilter : QObject {
    bool* reached;
    bool eventFilter(QObject*, QEvent* aEvent) override {
      if (aEvent->type() == QEvent::KeyPress) *reached = true;
      // False lets the event go on, so the filter only watches.
      return false;
    }
  } filter;
  filter.reached = &keyReachedForm;
  FForm->installEventFilter(&filter);
  FBox->AutoSearch = false;
  Type("q");
  Enter();
  EXPECT_FALSE(keyReachedForm);
  EXPECT_EQ(FSearches, Strings{"q"});
}

TEST_F(KivSearchEditTest, AnAbortedRequestSuppressesThatSearchOnly) {
  FBox->AutoSearch = false;
  std::vector<std::string> asked;
  // True for the first request only: the handler clears it after use, so the second Enter goes
  // through.
  bool abortNext = true;
  FBox->OnBeforeSearch = [&](TKivSearchEdit&, const QString& aText, bool& aAbort) {
    EXPECT_FALSE(aAbort) << "the flag starts false";
    asked.push_back(aText.toStdString());
    aAbort = abortNext;
    abortNext = false;
  };
  Type("a");
  Enter();
  EXPECT_TRUE(FSearches.empty());
  // The same text is asked for again, so an aborted request must not be remembered as done.
  Enter();
  EXPECT_EQ(FSearches, Strings{"a"});
  EXPECT_EQ(asked, (Strings{"a", "a"}));

  // The before-search handler runs also when nobody listens for the search.
  FBox->OnSearch = nullptr;
  Enter();
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(KivSearchEditTest, HistoryKeepsTheMostRecentTextsNewestFirstWithoutDuplicates) {
  FBox->AutoSearch = false;
  // Ten texts go in and the limit is 8, so t1 and t2 fall off the end.
  for (int i = 1; i <= 10; ++i) {
    FBox->lineEdit()->clear();
    Type(("t" + std::to_string(i)).c_str());
    Enter();
  }
  EXPECT_EQ(Items(), (Strings{"t10", "t9", "t8", "t7", "t6", "t5", "t4", "t3"}));
  FBox->lineEdit()->clear();
  Type("t5");
  Enter();
  // A text already listed moves to the front instead of being added, so there are still eight
  // items and t3 is not pushed out.
  EXPECT_EQ(Items(), (Strings{"t5", "t10", "t9", "t8", "t7", "t6", "t4", "t3"}));
  EXPECT_EQ(FBox->currentText(), "t5");
  // Ten searches from the loop and one for the repeated t5.
  EXPECT_EQ(FSearches.size(), 11u);
}

TEST_F(KivSearchEditTest, HistoryComparesLetterCaseOnlyWhenCompletionIsCaseSensitive) {
  const struct {
    Qt::CaseSensitivity completion;
    Strings expected;
  } cases[] = {
      {Qt::CaseInsensitive, {"ABC"}},
      {Qt::CaseSensitive, {"ABC", "abc"}},
  };
  for (const auto& c : cases) {
    FBox->Clear();
    // The completer's setting decides whether "abc" and "ABC" are the same entry. If they are, the
    // newer spelling replaces the older one.
    FBox->completer()->setCaseSensitivity(c.completion);
    FBox->AddHistory("abc");
    FBox->AddHistory("ABC");
    EXPECT_EQ(Items(), c.expected) << c.completion;
  }
}

TEST_F(KivSearchEditTest, LookupRowsAreListedSortedAndSelectedByKey) {
  FBox->LookupKeyField = "id";
  FBox->LookupDisplayField = "name";
  FBox->Data() = TKivDoc::parse(R"([{"id":1,"name":"B"},{"id":2,"name":"A"}])");
  // Sorting is switched on before the rows are loaded. By name the order becomes A (id 2), B (id
  // 1), so an item's index is no longer its row's place in the parsed text.
  FBox->SetSorted(true);
  int changes = 0;
  QObject::connect(FBox, &TKivSearchEdit::Change, [&] { ++changes; });
  FBox->LoadData();
  EXPECT_EQ(Items(), (Strings{"A", "B"}));

  FBox->SetItemIndex(-1);
  EXPECT_TRUE(FBox->KeyValue().is_null()) << "no item selected";
  FBox->SetItemIndex(0);
  EXPECT_EQ(FBox->KeyValue(), 2);
  FBox->SetItemIndex(1);
  EXPECT_EQ(FBox->KeyValue(), 1);
  FBox->SetKeyValue(1);
  EXPECT_EQ(FBox->currentIndex(), 1);
  EXPECT_EQ(FBox->currentText(), "B");
  FBox->SetKeyValue("2");  // compared as text
  EXPECT_EQ(FBox->currentIndex(), 0);
  // A key that no row has clears the selection instead of leaving the old one.
  FBox->SetKeyValue(7);
  EXPECT_EQ(FBox->currentIndex(), -1);
  EXPECT_TRUE(FBox->KeyValue().is_null());
  // Three calls of SetItemIndex and three of SetKeyValue. SetKeyValue(1) counts too, although its
  // item was already the current one.
  EXPECT_EQ(changes, 6) << "each selection through SetItemIndex is reported";

  // While the rows are there, searched texts are not added to the list.
  FBox->AddHistory("typed");
  EXPECT_EQ(Items(), (Strings{"A", "B"}));
}

TEST_F(KivSearchEditTest, SortingAfterTheListIsFilledSortsItWithTheRowsAndKeepsTheChoice) {
  FBox->LookupKeyField = "id";
  FBox->LookupDisplayField = "name";
  FBox->Data() = TKivDoc::parse(R"([{"id":1,"name":"B"},{"id":2,"name":"C"},{"id":3,"name":"A"}])");
  FBox->LoadData();
  // Unsorted, item 1 is C with the key 2. After sorting it has to be found at index 2.
  FBox->SetItemIndex(1);
  ASSERT_EQ(FBox->KeyValue(), 2);

  // The rows have to be sorted together with the items, otherwise an index would lead to another
  // row's key.
  FBox->SetSorted(true);
  EXPECT_EQ(Items(), (Strings{"A", "B", "C"}));
  EXPECT_EQ(FBox->currentText(), "C");
  EXPECT_EQ(FBox->KeyValue(), 2) << "the chosen row stays chosen";
  // Every item gives its own row's key.
  const std::vector<int> keys = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    FBox->SetItemIndex(i);
    EXPECT_EQ(FBox->KeyValue(), keys[i]) << i;
  }
}

TEST_F(KivSearchEditTest, RowsThatAreNotObjectsShiftNoKey) {
  FBox->LookupKeyField = "id";
  FBox->LookupDisplayField = "name";
  // Three of the six elements are not objects and get no item. Item 1 is therefore B, the fifth
  // element, and taking the index as the place in the array would hit the number 5.
  FBox->Data() = TKivDoc::parse(R"([{"id":1,"name":"A"},5,"text",null,{"id":2,"name":"B"},{"id":3}])");
  FBox->LoadData();
  EXPECT_EQ(Items(), (Strings{"A", "B", ""}));
  FBox->SetItemIndex(1);
  EXPECT_EQ(FBox->KeyValue(), 2);
  FBox->SetItemIndex(2);
  EXPECT_EQ(FBox->KeyValue(), 3) << "a row without display text is still listed";
  FBox->SetKeyValue(2);
  EXPECT_EQ(FBox->currentIndex(), 1);
  EXPECT_EQ(FBox->currentText(), "B");

  // Sorted, the odd rows go first (null sorts first) and still shift nothing.
  FBox->SetSorted(true);
  FBox->SetKeyValue(1);
  EXPECT_EQ(FBox->currentText(), "A");
  EXPECT_EQ(FBox->KeyValue(), 1);
}

TEST_F(KivSearchEditTest, TypingOverTheChosenItemLeavesNoKey) {
  FBox->LookupKeyField = "id";
  FBox->LookupDisplayField = "name";
  FBox->Data() = TKivDoc::parse(R"([{"id":1,"name":"Alpha"},{"id":2,"name":"Beta"}])");
  FBox->LoadData();
  FBox->SetKeyValue(2);
  ASSERT_EQ(FBox->KeyValue(), 2);
  Type("x");
  EXPECT_NE(FBox->currentText(), "Beta");
  // The key depends on the text as well as on the chosen item: once the text differs, an old key
  // must not be handed out.
  EXPECT_TRUE(FBox->KeyValue().is_null()) << "the text no longer names Beta";
  QTest::keyClick(FBox->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(FBox->currentText(), "Beta");
  EXPECT_EQ(FBox->KeyValue(), 2) << "the text names the chosen row again";
}

TEST_F(KivSearchEditTest, EnterOnABlankBoxSearchesButAddsNothingToTheHistory) {
  FBox->AutoSearch = false;
  // Blanks alone count as an empty text for the history, yet the search gets them just as typed.
  const struct {
    const char* typed;
    Strings history;
  } cases[] = {{"", {}}, {"   ", {}}, {"kept", {"kept"}}};
  for (const auto& c : cases) {
    FBox->Clear();
    FSearches.clear();
    Type(c.typed);
    Enter();
    EXPECT_EQ(FSearches, Strings{c.typed}) << "the search itself runs";
    EXPECT_EQ(Items(), c.history) << '"' << c.typed << '"';
  }
}

TEST_F(KivSearchEditTest, RefillingTheLookupListKeepsTheTypedText) {
  FBox->LookupDisplayField = "name";
  // Fills the list from inside the search request, as a lookup that follows the typing would.
  // There is no search handler, so this one does the whole work.
  FBox->OnBeforeSearch = [](TKivSearchEdit& aBox, const QString& aText, bool&) {
    aBox.Data() =
        TKivDoc::array({{{"name", aText.toStdString() + "1"}}, {{"name", aText.toStdString() + "2"}}});
    aBox.LoadData();
  };
  FBox->OnSearch = nullptr;
  Type("ad");
  ASSERT_TRUE(WaitForSearch());
  EXPECT_EQ(Items(), (Strings{"ad1", "ad2"}));
  // QComboBox makes the first item added to an empty list the current one, which would put "ad1"
  // in the box. The typed text has to survive, or the next key would not make "adm".
  EXPECT_EQ(FBox->currentText(), "ad");
  Type("m");
  ASSERT_TRUE(WaitForSearch());
  EXPECT_EQ(Items(), (Strings{"adm1", "adm2"}));
}

TEST_F(KivSearchEditTest, ChoosingAListItemSearchesForIt) {
  FBox->AddHistory("first");
  FBox->AddHistory("second");
  FBox->showPopup();
  QAbstractItemView* list = FBox->view();
  // The list takes the key below only once it is open.
  ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 20000));
  // The newest text is on top, so "first" is in row 1, under "second".
  const QModelIndex first = list->model()->index(1, 0);
  list->setCurrentIndex(first);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(WaitForSearch());
  EXPECT_EQ(FSearches, Strings{"first"});
}

TEST_F(KivSearchEditTest, EmbeddedButtonsStandInARowRightOfTheBoxAndAct) {
  // The references are used until the end of the test while more items are added, so an item has
  // to keep its address.
  TButtonItem& search = FBox->Buttons().Add();
  search.SetKind(bkSearch);
  TButtonItem& hidden = FBox->Buttons().Add();
  hidden.SetKind(bkCustom);  // already custom: keeps its empty name
  hidden.SetVisible(false);
  TButtonItem& clear = FBox->Buttons().Add();
  clear.SetKind(bkClear);
  TButtonItem& custom = FBox->Buttons().Add();
  // Goes through another kind first: only a real change to custom gives the name, unlike the
  // hidden item above.
  custom.SetKind(bkSearch);
  custom.SetKind(bkCustom);
  FBox->Loaded();
  QApplication::processEvents();

  // A name is the kind followed by the item's place in the collection. The hidden item counts as
  // place 1, so clear gets 2 and custom 3.
  EXPECT_EQ(search.Name(), "search0");
  EXPECT_EQ(hidden.Name(), "");
  EXPECT_EQ(clear.Name(), "clear2");
  EXPECT_EQ(custom.Name(), "custom3");
  EXPECT_EQ(search.Glyph().size(), QSize(16, 16));
  EXPECT_EQ(clear.Glyph().size(), QSize(15, 15));
  EXPECT_TRUE(custom.Glyph().isNull()) << "there is no picture of a custom button";
  EXPECT_TRUE(search.Flat());

  // The row: 2 pixels after the box, 2 pixels apart, the hidden one skipped.
  const QRect box = FBox->geometry();
  // The buttons are children of the form, beside the box and not inside it, so they do not move
  // with it by themselves.
  EXPECT_EQ(search.Button().parentWidget(), FForm.get());
  // QRect::right() is the last column inside the rectangle, so 1 leads to the first column outside
  // it and 2 more make the gap.
  EXPECT_EQ(search.Button().geometry().topLeft(), QPoint(box.right() + 1 + 2, box.top()));
  // Measured from the search button: the hidden item between them takes neither width nor gap.
  EXPECT_EQ(clear.Button().x(), search.Button().geometry().right() + 1 + 2);
  EXPECT_EQ(custom.Button().x(), clear.Button().geometry().right() + 1 + 2);
  EXPECT_FALSE(hidden.Button().isVisible());
  EXPECT_TRUE(custom.Button().isVisible());
  // Moving the box takes the buttons along.
  FBox->move(20, 15);
  EXPECT_EQ(search.Button().geometry().topLeft(), QPoint(FBox->geometry().right() + 1 + 2, 15));
  quarn::test::SaveWindowShot(*FForm, "kivsearchedit_buttons");

  // Custom: the handler gets the item.
  TButtonItem* clicked = nullptr;
  FBox->OnButtonClick = [&](TKivSearchEdit&, TButtonItem& aItem) { clicked = &aItem; };
  QTest::mouseClick(&custom.Button(), Qt::LeftButton);
  // Compares addresses: the handler gets the item itself, not a copy.
  EXPECT_EQ(clicked, &custom);
  EXPECT_TRUE(FSearches.empty());

  // Search: the delayed search and the history.
  Type("needle");
  QTest::mouseClick(&search.Button(), Qt::LeftButton);
  // The text enters the history at the click, while the search still waits for the delay.
  EXPECT_EQ(Items(), Strings{"needle"});
  ASSERT_TRUE(WaitForSearch());
  EXPECT_EQ(FSearches, Strings{"needle"});

  // Clear: the text goes and an empty search follows.
  QTest::mouseClick(&clear.Button(), Qt::LeftButton);
  EXPECT_TRUE(FBox->currentText().isEmpty());
  // The search button left no timer running, as the wait above ended with its search, so this one
  // was started by the clear button.
  EXPECT_TRUE(FBox->SearchPending());
  ASSERT_TRUE(WaitForSearch());
  EXPECT_EQ(FSearches, (Strings{"needle", ""}));

  // Clear all, from the clear button's popup menu: list and lookup rows go.
  FBox->Data() = TKivDoc::parse(R"([{"id":1}])");
  ASSERT_NE(clear.PopupMenu(), nullptr);
  // Only the clear button has a menu; the search button has none.
  EXPECT_EQ(search.PopupMenu(), nullptr);
  const QList<QAction*> actions = clear.PopupMenu()->actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->text(), "Clear all");
  EXPECT_EQ(actions[0]->data().toInt(), -1);
  actions[0]->trigger();
  EXPECT_EQ(FBox->count(), 0);
  EXPECT_TRUE(FBox->Data().is_array() && FBox->Data().empty());

  // A second set-up appends after a separator.
  FBox->SetupClearPopupMenu();
  // One entry from the first set-up, a separator and the new entry make three.
  EXPECT_EQ(clear.PopupMenu()->actions().size(), 3);
  EXPECT_TRUE(clear.PopupMenu()->actions()[1]->isSeparator());
}

TEST_F(KivSearchEditTest, ABoxWithoutButtonsLaysNothingOut) {
  FBox->Loaded();
  FBox->move(40, 20);
  // Without items, loading and moving the box must create neither buttons nor a menu.
  EXPECT_TRUE(FForm->findChildren<QToolButton*>().isEmpty());
  EXPECT_TRUE(FBox->findChildren<QMenu*>().isEmpty());
  EXPECT_EQ(FBox->contextMenuPolicy(), Qt::DefaultContextMenu);
}

TEST_F(KivSearchEditTest, ButtonsOfABoxWithoutParentStayHiddenUntilItIsPlaced) {
  auto box = std::make_unique<TKivSearchEdit>();
  TButtonItem& item = box->Buttons().Add();
  item.SetKind(bkClear);
  EXPECT_EQ(item.Button().parentWidget(), nullptr);
  EXPECT_FALSE(item.Button().isVisible()) << "a parentless button would be a window";
  // The button has to follow the box into the form, and only then may it show.
  box->setParent(FForm.get());
  box->show();
  QApplication::processEvents();
  EXPECT_EQ(item.Button().parentWidget(), FForm.get());
  EXPECT_TRUE(item.Button().isVisible());
  // QPointer turns null when the button is deleted, so it can be asked safely after the box is
  // gone.
  QPointer<QToolButton> button = &item.Button();
  // The form is now the button's parent and lives on, so the box itself has to delete the button.
  // Deleting the box also takes it out of the form, which will not delete it a second time.
  box.reset();
  EXPECT_TRUE(button.isNull()) << "the buttons go with their box";
}

}  // namespace
