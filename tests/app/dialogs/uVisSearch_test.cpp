// The search dialog without a directory: the filters of the Basic and
// Advanced pages (escaping included), the enabled state of its actions, page
// numbers that are not numbers, and the type-ahead of the result grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/uVisSearch.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.searchedit.h"
#include "directory/console/console_log.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"
#include "tests/support/unnamed_controls.h"
#include "ui_uVisSearch.h"

namespace quarn::test {
namespace {

// Tests the dialog at three depths. The static filter builders are called with plain values, and
// their output is also put through the client's own filter translation. Most dialog tests then
// work on a client that is not connected, with rows loaded straight into the result grid, while
// two connect that same client to a scripted peer and search through the button. Condition builds
// a row in the form the condition grid stores, so it serves both as input for AdvancedFilter and
// as the expected content of the grid.
TDocVariantData Condition(const std::string& key, const std::string& condition,
                          const std::string& value = {}) {
  return {{"key", key}, {"condition", condition}, {"value", value}};
}

TEST(VisSearchFilter, BasicPageLooksForTheEscapedNameInCnDnAndName) {
  struct Case {
    std::string typed;
    std::string filter;
  };
  // The text is trimmed before it is escaped, so blanks alone give an empty filter and the leading
  // tab of the last case vanishes. Only the outer stars that BasicFilter adds stay wildcards:
  // "a*(b)" turns into a\2A\28b\29, with 2A, 28 and 29 the hex codes of the star and the two
  // parentheses. The result has no parentheses around the whole.
  const std::vector<Case> cases = {
      {"", ""},
      {"   ", ""},
      {" ada ", "|(cn=*ada*)(dn=*ada*)(name=*ada*)"},
      {"Ada Lovelace", "|(cn=*Ada Lovelace*)(dn=*Ada Lovelace*)(name=*Ada Lovelace*)"},
      // Wildcards, parentheses and the other filter characters are literal.
      {"a*(b)", "|(cn=*a\\2A\\28b\\29*)(dn=*a\\2A\\28b\\29*)(name=*a\\2A\\28b\\29*)"},
      {"x)(objectClass=*",
       "|(cn=*x\\29\\28objectClass\\3D\\2A*)(dn=*x\\29\\28objectClass\\3D\\2A*)"
       "(name=*x\\29\\28objectClass\\3D\\2A*)"},
      {"a\\b|c", "|(cn=*a\\5Cb\\7Cc*)(dn=*a\\5Cb\\7Cc*)(name=*a\\5Cb\\7Cc*)"},
      // A NUL is sent as its escape, not as the end of the text.
      {std::string("a\0b", 3), "|(cn=*a\\00b*)(dn=*a\\00b*)(name=*a\\00b*)"},
      {"\t!&~/<>",
       "|(cn=*\\21\\26\\7E\\2F\\3C\\3E*)(dn=*\\21\\26\\7E\\2F\\3C\\3E*)(name=*\\21\\26\\7E\\2F\\3C\\3E*)"},
  };
  for (const Case& c : cases) {
    const std::string filter = TVisSearch::BasicFilter(c.typed);
    EXPECT_EQ(filter, c.filter) << c.typed;
    // Whatever was typed, the client can encode the filter.
    EXPECT_NO_THROW(RawLdapTranslateFilter(filter)) << c.typed;
  }
}

TEST(VisSearchFilter, AdvancedPageJoinsOneTermPerRowByItsOwnCondition) {
  struct Case {
    const char* name;
    TDocVariantData rows;
    bool all;
    std::string filter;
  };
  // The flag picks the operator, "|" for false and "&" for true, and it is written even when a
  // single term is left, as in "|(cn=y)". The two negative conditions wrap their term: "Is
  // different" gives (!(l=Paris)) and "Absent" gives (!(mail=*)). Stars that come from the
  // condition stay wildcards, while a star in the value is escaped.
  const std::vector<Case> cases = {
      {"every condition",
       TDocVariantData::array({Condition("name", "Start with", "Ad"), Condition("sn", "End with", "ce"),
                               Condition("cn", "Equal", "Bob"), Condition("l", "Is different", "Paris"),
                               Condition("description", "Present"), Condition("mail", "Absent")}),
       false, "|(name=Ad*)(sn=*ce)(cn=Bob)(!(l=Paris))(description=*)(!(mail=*))"},
      {"all conditions",
       TDocVariantData::array({Condition("name", "Start with", "Ad"), Condition("description", "Present")}),
       true, "&(name=Ad*)(description=*)"},
      {"escaped values",
       TDocVariantData::array({Condition("name", "Equal", "a*b"), Condition("cn", "Start with", "(x)")}),
       true, "&(name=a\\2Ab)(cn=\\28x\\29*)"},
      {"unknown condition adds nothing",
       TDocVariantData::array({Condition("name", "Sounds like", "x"), Condition("cn", "Equal", "y")}), false,
       "|(cn=y)"},
  };
  for (const Case& c : cases) {
    const std::string filter = TVisSearch::AdvancedFilter(c.rows, c.all);
    EXPECT_EQ(filter, c.filter) << c.name;
    EXPECT_NO_THROW(RawLdapTranslateFilter(filter)) << c.name;
  }
}

// A log that keeps its lines.
class RecordingLog : public ILog {
 public:
  // Answers true for every level, so that a caller that asks before it logs does not skip the
  // message a test waits for.
  bool Enabled(TLogLevel) const override { return true; }
  void Log(TLogLevel level, std::string_view text, std::string_view) override {
    // The text arrives as a view, which may not outlive the call, so a copy is kept.
    lines.push_back({level, std::string(text)});
  }
  std::vector<std::pair<TLogLevel, std::string>> lines;
};

// The fixture leaves client_ unconnected; a test that needs answers connects it to a peer of its
// own. The dialog got this client in its constructor, so such a connection serves its searches
// without a new dialog.
class VisSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = new TVisSearch(nullptr, client_, "DC=example,DC=test");
    dialog_->show();
    // Later steps send clicks and keys and move the focus, which needs a window that is really on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_));
  }
  void TearDown() override { dialog_->close(); }

  Ui::TVisSearch& Ui() { return dialog_->ui(); }
  TKivGrid& Result() { return *Ui().KivGrid_Result; }

  // Fills the grid without a search. Each row gets the DN "CN=" plus its name and the class
  // "contact"; tests rely on both, on the DN as a new search path and on the class as text that
  // the type-ahead also matches.
  void LoadResults(const std::vector<std::string>& names) {
    TDocVariantData rows = TDocVariantData::array();
    for (const std::string& name : names)
      rows.push_back({{"name", name}, {"objectClass", "contact"}, {"distinguishedName", "CN=" + name}});
    Result().LoadData(rows);
  }

  // Gives an empty string when no row has the focus, so a failed type-ahead shows as a wrong name
  // instead of reading through a null pointer.
  std::string FocusedName() {
    const TDocVariantData* row = Result().GetFocusedRow();
    return row ? (*row)["name"].get<std::string>() : std::string();
  }

  TLdapClient client_;
  TVisSearch* dialog_ = nullptr;  // frees itself when closed
};

// Other tests build on these defaults without setting them: "Start with" is the condition that
// first asks for a value, and the Basic page is where the Ctrl+Tab round begins.
TEST_F(VisSearchTest, OpensOnTheBasicPageWithTheScopesAndPaging) {
  EXPECT_EQ(dialog_->windowTitle(), "Search");
  EXPECT_EQ(Ui().PageControl_Search->currentWidget(), Ui().TabSheet_Basic);
  QStringList scopes;
  for (int i = 0; i < Ui().ComboBox_SearchScope->count(); ++i)
    scopes << Ui().ComboBox_SearchScope->itemText(i);
  EXPECT_EQ(scopes, (QStringList{"Base Object", "Single Level", "Whole Subtree"}));
  EXPECT_EQ(Ui().ComboBox_SearchScope->currentText(), "Whole Subtree");
  EXPECT_EQ(Ui().Edit_PageSize->text(), "2000");
  EXPECT_EQ(Ui().Edit_PageCount->text(), "1");
  EXPECT_TRUE(Ui().RadioButton_OneCondition->isChecked());
  EXPECT_EQ(Ui().ComboBox_AdvCondition->currentText(), "Start with");
  EXPECT_EQ(Ui().Label_ResultCount->text(), "Total : 0 elements");
  EXPECT_EQ(Ui().BitBtn_Add->width(), Ui().BitBtn_Del->width());
}

TEST_F(VisSearchTest, ConditionsAreAddedAndDeletedWhenComplete) {
  Ui().PageControl_Search->setCurrentWidget(Ui().TabSheet_Advanced);
  QAction& add = *Ui().Action_AdvAdd;
  EXPECT_FALSE(Ui().Action_Search->isEnabled()) << "no condition yet";
  EXPECT_FALSE(add.isEnabled());
  Ui().KivSearchEdit_AdvKey->setEditText("name");
  EXPECT_FALSE(add.isEnabled()) << "Start with needs a value";
  Ui().Edit_AdvValue->setText("  ");
  EXPECT_FALSE(add.isEnabled()) << "a blank value is none";
  Ui().Edit_AdvValue->setText(" Ad ");
  EXPECT_TRUE(add.isEnabled());
  // A key that is no attribute name would change the filter itself.
  for (const char* key : {"cn=*)(objectClass", "na me", "(name"}) {
    Ui().KivSearchEdit_AdvKey->setEditText(key);
    EXPECT_FALSE(add.isEnabled()) << key;
  }
  // Blanks around a key are trimmed, unlike the one inside "na me" that was just refused. The row
  // is stored as "name" and "Ad", which the check of the grid's data below confirms.
  Ui().KivSearchEdit_AdvKey->setEditText(" name ");
  add.trigger();
  // "Present" and "Absent" take no value.
  Ui().KivSearchEdit_AdvKey->setEditText("description");
  // With the value box empty, the add action can be enabled only because the chosen condition
  // needs no value.
  Ui().Edit_AdvValue->clear();
  Ui().ComboBox_AdvCondition->setCurrentText("Present");
  EXPECT_FALSE(Ui().Edit_AdvValue->isEnabled());
  EXPECT_TRUE(add.isEnabled());
  add.trigger();
  Ui().ComboBox_AdvCondition->setCurrentText("Equal");
  EXPECT_TRUE(Ui().Edit_AdvValue->isEnabled());

  TKivGrid& conditions = *Ui().KivGrid_AdvDetails;
  EXPECT_EQ(conditions.Data(), TDocVariantData::array({Condition("name", "Start with", "Ad"),
                                                       Condition("description", "Present", "")}));
  EXPECT_TRUE(Ui().Action_Search->isEnabled());
  conditions.clearSelection();
  EXPECT_FALSE(Ui().Action_AdvDel->isEnabled()) << "nothing selected";
  // The front row is the "name" condition, so the deletion must leave exactly the "description"
  // row.
  conditions.selectionModel()->setCurrentIndex(conditions.IndexOf(conditions.VisibleNodes().front()),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_TRUE(Ui().Action_AdvDel->isEnabled());
  Ui().Action_AdvDel->trigger();
  EXPECT_EQ(conditions.Data(), TDocVariantData::array({Condition("description", "Present", "")}));
  // The condition left is neither selected nor focused: nothing to delete by mistake.
  EXPECT_TRUE(conditions.SelectedObjects().empty());
  EXPECT_EQ(conditions.FocusedNode(), nullptr);
  EXPECT_FALSE(Ui().Action_AdvDel->isEnabled());

  // The Search action follows the page shown: it goes off on the Options page although a complete
  // condition is still in the grid.
  Ui().PageControl_Search->setCurrentWidget(Ui().TabSheet_Options);
  EXPECT_FALSE(Ui().Action_Search->isEnabled());
  Ui().PageControl_Search->setCurrentWidget(Ui().TabSheet_Expert);
  EXPECT_TRUE(Ui().Action_Search->isEnabled());
}

TEST_F(VisSearchTest, PageNumbersThatAreNotNumbersLogAndKeepTheResults) {
  LoadResults({"Ada", "Bob"});
  RecordingLog log;
  // The console log is shared by the whole process, so the previous one is kept to be put back at
  // the end.
  ILog* previous = SetConsoleLog(&log);
  // The cases are a word, a fraction, an empty text and a number made of digits only that is too
  // large for 32 bits (99999999999 against 4294967295). Each pair has one bad field and one good
  // one, so either field alone must stop the search.
  for (const auto& [size, count] : {std::pair{"ten", "1"}, {"10", "1.5"}, {"", "1"}, {"10", "99999999999"}}) {
    Ui().Edit_PageSize->setText(size);
    Ui().Edit_PageCount->setText(count);
    // Without this, the warning of an earlier case would satisfy the check for the present one.
    log.lines.clear();
    QTest::mouseClick(Ui().BitBtn_Search, Qt::LeftButton);
    EXPECT_EQ(Result().Data().size(), 2u) << size << " " << count;
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                        std::pair{TLogLevel::sllWarning, std::string("Cannot search.")}),
              log.lines.end())
        << size << " " << count;
  }
  // The recording log is a local object, so it must be unhooked before the test returns. The
  // checks in the loop are EXPECTs, which do not leave the test early, so this line is reached
  // even when they fail.
  SetConsoleLog(previous);
}

// A page count stands for that many pages of the size typed, however many
// shorter pages the server sends them in; 0 reads them all.
TEST_F(VisSearchTest, ThePageCountCountsPagesOfTheSizeTypedWhateverTheServerSends) {
  struct Case {
    const char* size;
    const char* count;
    std::size_t listed;
  };
  // The peer has 12 entries to give. Size times count is the limit: 5 x 2 stops at 10, while 20 x
  // 1 allows 20 and so lists all 12. A count of 0 lifts the limit.
  for (const Case& c :
       {Case{"5", "1", 5}, Case{"5", "2", 10}, Case{"2", "1", 2}, Case{"5", "0", 12}, Case{"20", "1", 12}}) {
    int sent = 0;
    TScriptedLdapPeer peer(ShortPages(sent));
    ASSERT_TRUE(ConnectToPeer(client_, peer)) << client_.ResultString();
    Ui().Edit_PageSize->setText(c.size);
    Ui().Edit_PageCount->setText(c.count);
    QTest::mouseClick(Ui().BitBtn_Search, Qt::LeftButton);
    EXPECT_EQ(Result().Data().size(), c.listed) << c.size << " x " << c.count;
    // Ends this connection so that the next pass can connect the same client to a fresh peer.
    client_.Close();
  }
}

// Active Directory sends a long multi-valued description in slices
// (description;range=0-...), which the test controller never does: the
// result shows its first value, also when the next slice cannot be read.
TEST_F(VisSearchTest, ADescriptionSentInSlicesIsShown) {
  // The star in "1-*" marks the last slice, so the first pass reads the description to its end. In
  // the second pass the reply holds only "cn", not the attribute asked for, and the value from the
  // first slice must survive.
  for (const char* secondSlice : {"description;range=1-*", "cn"}) {
    SCOPED_TRACE(secondSlice);
    const auto answer = [](std::vector<std::pair<std::string, std::vector<std::string>>> attributes) {
      // The attributes are captured by copy because the peer runs the step later, when the
      // argument of answer no longer exists.
      return [attributes](const std::string& request) {
        const std::int64_t id = TScriptedLdapPeer::MessageId(request);
        // The entry and the closing result carry the id of the request, by which an LDAP client
        // matches replies to what it asked.
        return EntryOf(id, "CN=g,DC=x", attributes) + SearchDone(id, 0);
      };
    };
    TScriptedLdapPeer peer({answer({{"objectClass", {"top", "group"}},
                                    {"name", {"g"}},
                                    {"distinguishedName", {"CN=g,DC=x"}},
                                    {"description;range=0-0", {"first"}}}),
                            answer({{secondSlice, {"second"}}})});
    ASSERT_TRUE(ConnectToPeer(client_, peer)) << client_.ResultString();
    QTest::mouseClick(Ui().BitBtn_Search, Qt::LeftButton);
    ASSERT_EQ(Result().Data().size(), 1u);
    EXPECT_EQ(Result().Data()[0].value("description", std::string()), "first") << Result().Data()[0].dump();
    // Of the values "top" and "group" the row shows the last, the most specific class.
    EXPECT_EQ(Result().Data()[0].value("objectClass", std::string()), "group");
    client_.Close();
    // Counted after Close, since the unbind it sends is the third request.
    ASSERT_EQ(peer.Requests().size(), 3u) << "the page, one slice, the unbind";
    // The first slice was 0-0, a single value, so the follow-up has to start at index 1.
    EXPECT_NE(peer.Requests()[1].find("description;range=1-1"), std::string::npos);
  }
}

TEST_F(VisSearchTest, TypingInTheResultsFindsTheLettersTypedWithinASecond) {
  LoadResults({"Alpha", "Bravo", "Bob", "Boris", "Charlie"});
  Result().setFocus();
  // The letters add up: "bo" passes over Bravo and stops at Bob, and the "r" that follows makes it
  // "bor", which only Boris contains.
  QTest::keyClicks(&Result(), "bo");
  EXPECT_EQ(FocusedName(), "Bob");
  QTest::keyClicks(&Result(), "r");
  EXPECT_EQ(FocusedName(), "Boris");
  // Letters are joined to the earlier text only while this timer runs. Were it not stopped below,
  // the next keys would make "borch", which no row contains.
  EXPECT_TRUE(dialog_->Timer_SearchInGrid().isActive());
  // The pause: the timer ran out, the next letter starts a new text.
  dialog_->Timer_SearchInGrid().stop();
  // Every column is searched: "c" alone is in the type of the first row.
  QTest::keyClicks(&Result(), "ch");
  // The class "contact" has no "ch", so the second letter moves the focus on from the first row.
  EXPECT_EQ(FocusedName(), "Charlie");
}

TEST_F(VisSearchTest, ShowInViewNeedsTheFocusedResultGrid) {
  LoadResults({"Ada"});
  Result().selectionModel()->setCurrentIndex(Result().IndexOf(Result().VisibleNodes().front()),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Moves the keyboard focus out of the grid while its row stays current. Search New needs just
  // that row, but the other two actions also need the focus in the grid.
  Ui().Edit_BasicValue->setFocus();
  EXPECT_TRUE(Ui().Action_SearchNew->isEnabled());
  EXPECT_FALSE(Ui().Action_ShowInView->isEnabled());
  EXPECT_FALSE(Ui().Action_Properties->isEnabled());
  Result().setFocus();
  EXPECT_TRUE(Ui().Action_ShowInView->isEnabled());
  EXPECT_TRUE(Ui().Action_Properties->isEnabled());
  Ui().Action_SearchNew->trigger();
  EXPECT_EQ(Ui().Edit_Path->text(), "CN=Ada");
}

// Ctrl+Tab goes from page to page, and each page's fields have names (the
// condition boxes by the grid's columns).
TEST_F(VisSearchTest, EachPageIsReachedByCtrlTabAndItsFieldsAreNamed) {
  // The Basic page is missing here because the dialog opens on it; three key presses reach the
  // others in this order.
  const QWidget* pages[] = {Ui().TabSheet_Advanced, Ui().TabSheet_Expert, Ui().TabSheet_Options};
  QApplication::setActiveWindow(dialog_);
  for (const QWidget* page : pages) {
    SCOPED_TRACE(page->objectName().toStdString());
    // The key goes to the window rather than to the tab control, so it travels through the focused
    // widget as a real key press would.
    QTest::keyClick(dialog_->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Ui().PageControl_Search->currentWidget(), page);
    EXPECT_EQ(UnnamedControls(*dialog_), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quarn::test
