// The "Other..." buttons of the General, Telephone and volume tabs on the
// test controller: each list opened on the attribute's values, edited (add,
// rename, remove), applied and read back; an emptied list removes the
// attribute, and a list pending deletion opens empty and stays deleted.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "app/properties/editors/uvislistother.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "tests/app/properties/editor_drivers.h"
#include "tests/app/properties/property_tabs_dc_fixture.h"
#include "ui_uvislistother.h"

namespace quarn::test {
namespace {

using OtherValuesDcTest = PropertyTabsDcTest;

Values Sorted(std::optional<Values> values) {
  Values sorted = values.value_or(Values{});
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// Runs `edit` on the list editor that the button opens.
void EditList(QWidget& window, const char* button, std::function<void(TVisListOther&)> edit) {
  ModalAnswerer modals;
  modals.Then([&edit](QWidget& modal) {
    auto* editor = qobject_cast<TVisListOther*>(&modal);
    ASSERT_NE(editor, nullptr) << modal.metaObject()->className();
    edit(*editor);
  });
  QPushButton* other = window.findChild<QPushButton*>(button);
  ASSERT_NE(other, nullptr) << button;
  EXPECT_TRUE(other->isEnabled());
  other->click();
  EXPECT_TRUE(modals.AllAnswered()) << button;
}

TEST_F(OtherValuesDcTest, EveryOtherListOfAUserIsEditedAppliedAndReadBack) {
  const std::string longUrl = "https://intranet.quarn.test/" + std::string(300, 'p');
  const struct {
    const char* button;
    const char* attribute;
    int maxLength;
    std::string added;
  } cases[] = {
      {"BitBtn_usr_otherTelephone", "otherTelephone", 64, "0199"},
      {"BitBtn_usr_url", "url", 32767, longUrl},
      {"BitBtn_tel_otherHomePhone", "otherHomePhone", 64, "0299"},
      {"BitBtn_tel_otherPager", "otherPager", 64, "0399"},
      {"BitBtn_tel_otherMobile", "otherMobile", 64, "0699"},
      {"BitBtn_tel_otherFacsimileTelephoneNumber", "otherFacsimileTelephoneNumber", 64, "0999"},
      {"BitBtn_tel_otherIpPhone", "otherIpPhone", 64, "10.0.0.99"},
  };
  Attributes loaded;
  for (const auto& c : cases) loaded.push_back({c.attribute, {"0102", "0101"}});
  const std::string dn = AddUser("others", loaded);
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    EditList(*window, c.button, [&c](TVisListOther& editor) {
      auto& ui = editor.ui();
      EXPECT_EQ(editor.windowTitle().toStdString(), std::string(c.attribute) + " (Other)");
      EXPECT_EQ(Entries(*ui.ListBox_Current), (QStringList{"0101", "0102"}));
      EXPECT_EQ(ui.Edit_NewValue->maxLength(), c.maxLength);
      ui.Edit_NewValue->setText(QString::fromStdString(c.added));
      ui.BitBtn_Add->click();
      ModalAnswerer rename;
      AnswerRename(rename, "0100");
      SelectEntry(*ui.ListBox_Current, "0101");
      ui.BitBtn_Edit->click();
      EXPECT_TRUE(rename.AllAnswered());
      SelectEntry(*ui.ListBox_Current, "0102");
      ui.BitBtn_Remove->click();
      ui.Btn_BottomOK->click();
    });
    EXPECT_EQ(Sorted(PendingValues(*window, c.attribute)), Sorted(Values{"0100", c.added}));
  }
  ApplyWithoutBox(*window);
  for (const auto& c : cases)
    EXPECT_EQ(Sorted(ReadBack(dn, c.attribute)), Sorted(Values{"0100", c.added})) << c.attribute;
}

TEST_F(OtherValuesDcTest, AnEmptiedListRemovesTheAttributeAndReopensEmpty) {
  const std::string dn =
      AddUser("emptied", {{"otherTelephone", {"0101", "0102"}}, {"otherMobile", {"0602", "0601"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);

  EditList(*window, "BitBtn_usr_otherTelephone", [](TVisListOther& editor) {
    editor.ui().BitBtn_Remove->click();  // nothing selected: nothing goes
    EXPECT_EQ(Entries(*editor.ui().ListBox_Current).size(), 2);
    SelectEntry(*editor.ui().ListBox_Current, "0101");
    editor.ui().BitBtn_Remove->click();
    editor.ui().BitBtn_Remove->click();
    editor.ui().Btn_BottomOK->click();
  });
  EXPECT_EQ(PendingValues(*window, "otherTelephone"), Values{}) << "pending deletion";
  // Opened again, the list shows what is pending: nothing; OK keeps it so.
  EditList(*window, "BitBtn_usr_otherTelephone", [](TVisListOther& editor) {
    EXPECT_TRUE(Entries(*editor.ui().ListBox_Current).isEmpty());
    editor.ui().Btn_BottomOK->click();
  });
  EXPECT_EQ(PendingValues(*window, "otherTelephone"), Values{});
  // The same values in the list's own order change nothing.
  EditList(*window, "BitBtn_tel_otherMobile",
           [](TVisListOther& editor) { editor.ui().Btn_BottomOK->click(); });
  EXPECT_EQ(PendingValues(*window, "otherMobile"), std::nullopt);

  ApplyWithoutBox(*window);
  EXPECT_EQ(ReadBack(dn, "otherTelephone"), std::nullopt);
  EXPECT_EQ(Sorted(ReadBack(dn, "otherMobile")), (Values{"0601", "0602"}));
}

// Another administrator adds a number to the list while the window is open
// on it: the list the window rebuilt (a number added, or the only number
// replaced by another) is not written over that number, and the box says
// why. Opened again, the window's edit is written beside it.
TEST_F(OtherValuesDcTest, AListChangedMeanwhileIsNotWrittenOver) {
  OpenOverAConnectionOfTheirOwn();
  const struct {
    const char* cn;
    Values loaded;
    const char* removed;  // by the window's edit, if any
    Values held;          // after the refusal
    Values retried;
  } cases[] = {
      {"crowded", {"0101", "0102"}, nullptr, {"0101", "0102", "0150"}, {"0101", "0102", "0150", "0199"}},
      {"single", {"0101"}, "0101", {"0101", "0150"}, {"0150", "0199"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cn);
    const std::string dn = AddUser(c.cn, {{"otherTelephone", c.loaded}});
    const auto edit = [&c](TVisProperties& window) {
      EditList(window, "BitBtn_usr_otherTelephone", [&c](TVisListOther& editor) {
        if (c.removed) {
          SelectEntry(*editor.ui().ListBox_Current, c.removed);
          editor.ui().BitBtn_Remove->click();
        }
        editor.ui().Edit_NewValue->setText("0199");
        editor.ui().BitBtn_Add->click();
        editor.ui().Btn_BottomOK->click();
      });
    };
    TVisProperties* window = Open(dn);
    ASSERT_NE(window, nullptr);
    edit(*window);
    ASSERT_TRUE(admin_->Modify(dn, {TLdapClient::Modifier(lmoAdd, "otherTelephone", "0150")}))
        << admin_->ResultString();

    QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(SaysChangedMeanwhile(boxes_.shown[0], "otherTelephone"));
    boxes_.shown.clear();
    EXPECT_EQ(Sorted(ReadBack(dn, "otherTelephone")), c.held);

    Discard(*window);
    window = Open(dn);
    ASSERT_NE(window, nullptr);
    edit(*window);
    ApplyWithoutBox(*window);
    EXPECT_EQ(Sorted(ReadBack(dn, "otherTelephone")), c.retried);
    Discard(*window);
  }
}

// A user without the right to write the target's properties: the list's
// change is refused and stays pending; once the right is given, the retry
// writes it, once.
TEST_F(OtherValuesDcTest, ARefusedListChangeStaysAndTheRetryWritesItOnce) {
  const std::string password = NewPassword();
  const std::string reader = AddUser("lister", {{"userAccountControl", {"512"}}}, password);
  const std::string dn = AddUser("listed", {{"otherTelephone", {"0101"}}});
  std::unique_ptr<TQuarnLdapClient> plain = Connect(reader, password);
  ASSERT_TRUE(plain);
  client_ = plain.get();
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  EditList(*window, "BitBtn_usr_otherTelephone", [](TVisListOther& editor) {
    editor.ui().Edit_NewValue->setText("0102");
    editor.ui().BitBtn_Add->click();
    editor.ui().Btn_BottomOK->click();
  });
  QTest::mouseClick(window->ui().Btn_BottomApply, Qt::LeftButton);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Insufficient rights access.\n\nStill to be applied: otherTelephone.");
  EXPECT_EQ(Sorted(PendingValues(*window, "otherTelephone")), (Values{"0101", "0102"}));
  EXPECT_EQ(ReadBack(dn, "otherTelephone"), Values{"0101"});

  // The reader may now write every property of the target.
  TSecurityDescriptor sd;
  ASSERT_EQ(ReadSecurityDescriptor(*admin_, dn, sd), TSdRead::sdrOk);
  TSecAce writeProperties;
  writeProperties.type = TSecAceType::satAccessAllowed;
  writeProperties.mask = 0x20;
  writeProperties.sid = admin_->SearchObject(reader, "", "objectSid")->Values().front();
  sd.dacl.insert(sd.dacl.begin(), writeProperties);
  ASSERT_TRUE(WriteSecurityDescriptor(*admin_, dn, sd)) << admin_->ResultString();

  boxes_.shown.clear();
  ApplyWithoutBox(*window);
  EXPECT_EQ(Sorted(ReadBack(dn, "otherTelephone")), (Values{"0101", "0102"}));
}

TEST_F(OtherValuesDcTest, KeywordsOfASharedFolderTakeUpTo256Characters) {
  const std::string dn = "CN=share," + ou_;
  Add(dn, {{"objectClass", {"volume"}}, {"uNCName", {R"(\\srv\share)"}}, {"keywords", {"beta", "alpha"}}});
  TVisProperties* window = Open(dn);
  ASSERT_NE(window, nullptr);
  const std::string keyword(256, 'k');
  EditList(*window, "BitBtn_vlm_keywords", [&keyword](TVisListOther& editor) {
    EXPECT_EQ(editor.windowTitle(), "keywords (Other)");
    EXPECT_EQ(Entries(*editor.ui().ListBox_Current), (QStringList{"alpha", "beta"}));
    QTest::keyClicks(editor.ui().Edit_NewValue, QString::fromStdString(keyword + "kk"));
    EXPECT_EQ(editor.ui().Edit_NewValue->text().toStdString(), keyword);
    editor.ui().BitBtn_Add->click();
    editor.ui().Btn_BottomOK->click();
  });
  ApplyWithoutBox(*window);
  EXPECT_EQ(Sorted(ReadBack(dn, "keywords")), (Values{"alpha", "beta", keyword}));
}

}  // namespace
}  // namespace quarn::test
