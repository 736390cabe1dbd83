// The attribute editor driven as a user drives it: values shown readable and
// given back in stored form when left alone, typed values checked by syntax
// before they are taken, and the list's buttons.
#include "app/properties/uvisattributeeditor.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "directory/security/sid.h"
#include "tests/support/scripted_console.h"
#include "tests/support/window_shot.h"
#include "ui_uvisattributeeditor.h"

namespace quarn {
namespace {

using Values = std::vector<std::string>;

TAttributeSchema Schema(const char* name, const char* single, const char* syntax, int oMSyntax = 0) {
  TAttributeSchema schema;
  schema.name = name;
  schema.isSingleValued = single;
  schema.attributeSyntax = syntax;
  schema.oMSyntax = oMSyntax;
  return schema;
}

TLdapAttribute Attribute(const char* name, const Values& values) {
  TLdapAttribute attribute(name);
  for (const std::string& value : values) attribute.Add(value);
  return attribute;
}

QStringList Items(TVisAttributeEditor& editor) {
  QStringList items;
  for (int i = 0; i < editor.ui().ListBox_StringList->count(); ++i)
    items << editor.ui().ListBox_StringList->item(i)->text();
  return items;
}

void Select(TVisAttributeEditor& editor, std::initializer_list<int> rows) {
  QListWidget& list = *editor.ui().ListBox_StringList;
  list.clearSelection();
  for (int row : rows) list.item(row)->setSelected(true);
}

void Type(QLineEdit& edit, const QString& text) {
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_Delete);
  QTest::keyClicks(&edit, text);
}

class AttributeEditorTest : public ::testing::Test {
 protected:
  // Types `text` into `edit` of the shown editor and presses OK: the editor
  // stays open and one box gives the reason `why`.
  void ExpectOkRefused(TVisAttributeEditor& editor, QLineEdit& edit, const QString& text,
                       const std::string& why) {
    editor.show();
    Type(edit, text);
    editor.ui().BitBtn_OK->click();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].title, "Invalid value");
    EXPECT_EQ(boxes_.shown[0].text, why);
  }

  test::ScriptedConsoleUi boxes_;
};

// Values shown in a readable form that is not the stored one come back
// byte for byte when the user leaves them alone.
TEST_F(AttributeEditorTest, ValuesLeftAsShownKeepTheirStoredForm) {
  RawSid sid;
  ASSERT_TRUE(TextToRawSid("S-1-5-21-1-2-3-1104", sid));
  const std::string guid("\x67\x45\x23\x01\xab\x89\xef\xcd\x01\x23\x45\x67\x89\xab\xcd\xef", 16);
  const struct {
    TLdapAttribute attribute;
    TAttributeSchema schema;
    QString shown;
  } cases[] = {
      {Attribute("objectSid", {sid}), Schema("objectSid", "TRUE", "2.5.5.17"), "S-1-5-21-1-2-3-1104"},
      {Attribute("objectGUID", {guid}), Schema("objectGUID", "TRUE", "2.5.5.10"),
       "01234567-89AB-CDEF-0123-456789ABCDEF"},
      {Attribute("whenCreated", {"20240102030405.0Z"}), Schema("whenCreated", "TRUE", "2.5.5.11", 24),
       "2024-01-02T03:04:05"},
      {Attribute("accountExpires", {"133485408000000000"}), Schema("accountExpires", "TRUE", "2.5.5.16"),
       "2024-01-01"},
      {Attribute("thumbnailPhoto", {std::string("\x00\x01\xfe", 3)}),
       Schema("thumbnailPhoto", "TRUE", "2.5.5.10"), "0001fe"},
  };
  for (const auto& c : cases) {
    TVisAttributeEditor editor(nullptr, c.attribute, c.schema);
    EXPECT_EQ(editor.windowTitle(), "Edit " + QString::fromStdString(c.attribute.AttributeName()));
    EXPECT_FALSE(editor.ui().Panel_EditString->isHidden());
    EXPECT_TRUE(editor.ui().Panel_EditStringList->isHidden());
    EXPECT_EQ(editor.ui().Edit_String->text(), c.shown);
    editor.ui().BitBtn_OK->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    const auto result = editor.Result();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Values(), c.attribute.Values()) << c.attribute.AttributeName();
  }

  // The same values in a list, and a binary one typed again as shown.
  const TLdapAttribute photos = Attribute("jpegPhoto", {std::string("\x01\x02", 2), std::string("\xff", 1)});
  TVisAttributeEditor editor(nullptr, photos, Schema("jpegPhoto", "FALSE", "2.5.5.10"));
  EXPECT_EQ(Items(editor), (QStringList{"0102", "ff"}));
  Type(*editor.ui().Edit1, "0A0b");
  editor.ui().BitBtn_Add->click();
  EXPECT_EQ(editor.Result()->Values(), (Values{"\x01\x02", "\xff", "\x0a\x0b"}));
  EXPECT_TRUE(boxes_.shown.empty());
}

// A line edit holds 32767 characters unless told otherwise: a longer value
// (a photo shown as hexadecimal, a long descriptor or text) must be shown
// whole and come back unchanged when left alone, never cut short.
TEST_F(AttributeEditorTest, AValueLongerThanALineEditHoldsByDefaultIsShownAndKeptWhole) {
  const std::string photo(20000, '\xd8');
  const std::string text(40000, 'x');
  const struct {
    TLdapAttribute attribute;
    TAttributeSchema schema;
  } cases[] = {
      {Attribute("thumbnailPhoto", {photo}), Schema("thumbnailPhoto", "TRUE", "2.5.5.10")},
      {Attribute("userParameters", {text}), Schema("userParameters", "TRUE", "2.5.5.12")},
  };
  for (const auto& c : cases) {
    TVisAttributeEditor editor(nullptr, c.attribute, c.schema);
    EXPECT_EQ(editor.ui().Edit_String->text().size(),
              static_cast<qsizetype>(c.attribute.GetReadable(0).size()));
    editor.ui().BitBtn_OK->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted) << c.attribute.AttributeName();
    const auto result = editor.Result();
    ASSERT_TRUE(result.has_value()) << c.attribute.AttributeName();
    EXPECT_EQ(result->Values(), c.attribute.Values()) << c.attribute.AttributeName();
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(AttributeEditorTest, BadInputIsRefusedWithAReasonAndTheDialogStaysOpen) {
  const TLdapAttribute code = Attribute("countryCode", {"250"});
  TAttributeSchema schema = Schema("countryCode", "TRUE", "2.5.5.9", 2);
  schema.rangeLower = 0;
  schema.rangeUpper = 65535;
  TVisAttributeEditor editor(nullptr, code, schema);
  ExpectOkRefused(
      editor, *editor.ui().Edit_String, "70000",
      "\"70000\" is not a valid value for countryCode: it must be a whole number from 0 to 65535.");
  EXPECT_FALSE(editor.Result().has_value());

  Type(*editor.ui().Edit_String, "56");
  editor.ui().BitBtn_OK->click();
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.Result()->Values(), (Values{"56"}));

  // An emptied text stands for no value at all.
  TVisAttributeEditor emptied(nullptr, code, schema);
  Type(*emptied.ui().Edit_String, "");
  emptied.ui().BitBtn_OK->click();
  EXPECT_EQ(emptied.Result()->Count(), 0);
}

TEST_F(AttributeEditorTest, ListButtonsAddDeleteAndMoveValues) {
  const TLdapAttribute phones = Attribute("otherTelephone", {"1", "2", "3"});
  TVisAttributeEditor editor(nullptr, phones, Schema("otherTelephone", "FALSE", "2.5.5.12"));
  Ui::TVisAttributeEditor& ui = editor.ui();
  EXPECT_TRUE(ui.Panel_EditString->isHidden());
  EXPECT_FALSE(ui.Panel_EditStringList->isHidden());
  EXPECT_EQ(Items(editor), (QStringList{"1", "2", "3"}));
  const struct {
    std::initializer_list<int> selected;
    bool remove, move;
  } states[] = {{{}, false, false}, {{1}, true, true}, {{0, 2}, true, false}};
  for (const auto& state : states) {
    Select(editor, state.selected);
    EXPECT_EQ(ui.BitBtn_Delete->isEnabled(), state.remove);
    EXPECT_EQ(ui.BitBtn_Up->isEnabled(), state.move);
    EXPECT_EQ(ui.BitBtn_Down->isEnabled(), state.move);
  }
  EXPECT_FALSE(ui.BitBtn_Add->isEnabled()) << "nothing typed";

  Select(editor, {0});
  ui.BitBtn_Up->click();  // already first
  ui.BitBtn_Down->click();
  EXPECT_EQ(Items(editor), (QStringList{"2", "1", "3"}));
  EXPECT_EQ(ui.ListBox_StringList->selectedItems().size(), 1);
  EXPECT_EQ(ui.ListBox_StringList->selectedItems()[0]->text(), "1");
  Select(editor, {2});
  ui.BitBtn_Down->click();  // already last
  Select(editor, {0, 2});
  ui.BitBtn_Delete->click();  // the first selected
  EXPECT_EQ(Items(editor), (QStringList{"1", "3"}));

  Type(*ui.Edit1, "4");
  ui.BitBtn_Add->click();
  EXPECT_EQ(ui.Edit1->text(), "4") << "the typed text stays";
  ui.BitBtn_Add->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "\"4\" is already one of the values.");
  EXPECT_EQ(Items(editor), (QStringList{"1", "3", "4"}));

  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  EXPECT_FALSE(test::SaveWindowShot(editor, "attribute_editor_list").isEmpty());
  ui.BitBtn_OK->click();
  EXPECT_EQ(editor.Result()->Values(), (Values{"1", "3", "4"}));
}

TEST_F(AttributeEditorTest, AListRefusesATypedValueThatDoesNotFitTheSyntax) {
  const TLdapAttribute numbers = Attribute("x121Address", {"123"});
  TVisAttributeEditor editor(nullptr, numbers, Schema("x121Address", "FALSE", "2.5.5.6", 18));
  Type(*editor.ui().Edit1, "12a");
  editor.ui().BitBtn_Add->click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text,
            "\"12a\" is not a valid value for x121Address: it must be digits and spaces only.");
  EXPECT_EQ(Items(editor), (QStringList{"123"}));
}

// Return in "Value to add:" adds the value and leaves the dialog open for
// the next one, also when the value is refused; with nothing typed it
// confirms the dialog.
TEST_F(AttributeEditorTest, ReturnAddsATypedValueWithoutClosingTheList) {
  const TLdapAttribute numbers = Attribute("x121Address", {"123"});
  TVisAttributeEditor editor(nullptr, numbers, Schema("x121Address", "FALSE", "2.5.5.6", 18));
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  QLineEdit& typed = *editor.ui().Edit1;
  typed.setFocus();
  for (const char* text : {"456", "12a"}) {
    SCOPED_TRACE(text);
    Type(typed, text);
    QTest::keyClick(&typed, Qt::Key_Return);
    EXPECT_TRUE(editor.isVisible());
  }
  EXPECT_EQ(Items(editor), (QStringList{"123", "456"}));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Invalid value");

  Type(typed, "");
  QTest::keyClick(&typed, Qt::Key_Return);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_EQ(editor.Result()->Values(), (Values{"123", "456"}));
}

// A value typed under "Value to add:" but never added is not dropped
// unseen by OK: the dialog stays open and says so. Once added (the box keeps
// its text), OK closes.
TEST_F(AttributeEditorTest, OkDoesNotDropAValueTypedButNotAdded) {
  const TLdapAttribute notes = Attribute("description", {"old"});
  TVisAttributeEditor editor(nullptr, notes, Schema("description", "FALSE", "2.5.5.12"));
  ExpectOkRefused(editor, *editor.ui().Edit1, "new",
                  "\"new\" is typed but not added: press Add to add it, or empty the box.");

  editor.ui().BitBtn_Add->click();
  editor.ui().BitBtn_OK->click();
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_EQ(editor.Result()->Values(), (Values{"old", "new"}));
  EXPECT_EQ(boxes_.shown.size(), 1u);
}

// A secret the user has not asked to see is masked in the editor: its
// values are neither shown nor copyable, a value typed is not shown either,
// and what the user leaves as shown keeps the values it stands for.
TEST_F(AttributeEditorTest, HiddenValuesAreMaskedAndKeptOrReplacedUnseen) {
  const TLdapAttribute single = Attribute("ms-Mcs-AdmPwd", {"Old-Secret-1"});
  TVisAttributeEditor password(nullptr, single, Schema("ms-Mcs-AdmPwd", "TRUE", "2.5.5.5"));
  password.HideValues();
  QLineEdit& edit = *password.ui().Edit_String;
  EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit.displayText().toStdString().find("Old-Secret-1"), std::string::npos);
  password.show();
  test::SaveWindowShot(password, "attribute_editor_hidden");
  password.ui().BitBtn_OK->click();
  EXPECT_EQ(password.Result()->Values(), Values{"Old-Secret-1"}) << "left as it was";
  Type(edit, "New-Secret-2");
  EXPECT_EQ(edit.displayText().toStdString().find("New-Secret-2"), std::string::npos);
  EXPECT_EQ(password.Result()->Values(), Values{"New-Secret-2"});

  const TLdapAttribute several = Attribute("secretList", {"first-secret", "second-secret"});
  TVisAttributeEditor list(nullptr, several, Schema("secretList", "FALSE", "2.5.5.12"));
  list.HideValues();
  EXPECT_EQ(Items(list), (QStringList{"********", "********"}));
  EXPECT_EQ(list.ui().Edit1->echoMode(), QLineEdit::Password);
  Type(*list.ui().Edit1, "third-secret");
  list.ui().BitBtn_Add->click();
  EXPECT_EQ(Items(list), (QStringList{"********", "********", "********"}));
  Select(list, {0});
  list.ui().BitBtn_Delete->click();
  list.ui().BitBtn_OK->click();
  EXPECT_EQ(list.result(), QDialog::Accepted);
  EXPECT_EQ(list.Result()->Values(), (Values{"second-secret", "third-secret"}));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(AttributeEditorTest, AnAttributeTheSchemaDoesNotKnowShowsNoPanelAndCommitsNothing) {
  const TLdapAttribute unknown = Attribute("madeUp", {"x"});
  TVisAttributeEditor editor(nullptr, unknown, Schema("madeUp", "", ""));
  EXPECT_TRUE(editor.ui().Panel_EditString->isHidden());
  EXPECT_TRUE(editor.ui().Panel_EditStringList->isHidden());
  editor.ui().BitBtn_OK->click();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_FALSE(editor.Result().has_value());
}

}  // namespace
}  // namespace quarn
