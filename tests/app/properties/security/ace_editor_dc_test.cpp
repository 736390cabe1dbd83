// The entry editor on the test controller: finding trustees by typed text,
// the property and class lists from the schema and the extended rights, and
// adding, editing and cancelling entries through the advanced security
// dialog, read back from the directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/properties/security/acl_texts.h"
#include "app/properties/security/uvisaddaces.h"
#include "app/properties/security/uvisadvancedsecurity.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.searchedit.h"
#include "tests/app/properties/permissions_dc_fixture.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/window_shot.h"
#include "ui_uvisaddaces.h"
#include "ui_uvisadvancedsecurity.h"

namespace quarn {
namespace {

// Drives the entry editor's real widgets and judges the outcome by the security descriptor read
// back afterwards. In most tests the editor is opened by the advanced dialog's add or edit action,
// which blocks while the editor is modal, so the steps for it are queued with WhenEditorShows
// before that action is called. Answers for message boxes are likewise set before the click that
// raises the box. Changes made in the editor are only pending in the dialog until
// Action_ApplyExecute writes them. Two tests build the editor directly, without the dialog, to
// look at its search and lists.
constexpr TSecurityDescriptorInfos kEverything = test::kOwnerGroupDacl | sdiSacl;
// These identifiers belong to the standard Active Directory schema and extended rights and are the
// same in every forest, so they can be literals here.
constexpr const char* kTelephoneNumber = "bf967a49-0de6-11d0-a285-00aa003049e2";
constexpr const char* kUserClass = "bf967aba-0de6-11d0-a285-00aa003049e2";
constexpr const char* kSendAs = "ab721a54-1e2f-11d0-9819-00aa0040529b";

// A text that does not parse is recorded as a failure, but the test goes on with the GUID as it
// then stands: ASSERT cannot be used in a function that returns a value.
TGuid Guid(const char* text) {
  TGuid guid;
  EXPECT_TRUE(ShortToUuid(text, guid));
  return guid;
}

// Joins the editor to the advanced dialog for the length of one test and holds the helpers that
// work on the modal editor and on the DACL read back.
class AceEditorDcTest : public test::PermissionsDcTest {
 protected:
  // A fatal failure in the base SetUp only returns from that function, so it is checked here
  // before dc_ is used and the editor is installed.
  void SetUp() override {
    test::PermissionsDcTest::SetUp();
    if (HasFatalFailure()) return;
    adminDn_ = "CN=Administrator,CN=Users," + dc_.baseDn;
    InstallAceEditor();
  }

  // The hook is static and outlives the test, so it is cleared here; otherwise later tests in the
  // same process would still have it set.
  void TearDown() override {
    TVisAdvancedSecurity::AceEditor = nullptr;
    test::PermissionsDcTest::TearDown();
  }

  // Runs `step` on the editor once it shows as the modal window.
  void WhenEditorShows(std::function<void(TVisAddACEs&)> step) {
    // The timer belongs to the application because this function returns before the editor exists.
    // It fires inside the event loop that the modal editor runs while the dialog's action is
    // blocked.
    auto* poll = new QTimer(qApp);
    // The step is copied into the connection, but what the step itself captured by reference is
    // not. Callers must therefore run the blocking action while those locals are still in scope.
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
      auto* editor = qobject_cast<TVisAddACEs*>(QApplication::activeModalWidget());
      // Until the editor is the active modal window the cast gives null, and the next tick tries
      // again.
      if (!editor || !editor->isVisible()) return;
      // Stopped before the step runs, since the step may process events and a further tick would
      // start it a second time. The timer is still emitting its signal here, so it is deleted
      // later and not at once.
      poll->stop();
      poll->deleteLater();
      // An ASSERT that fails inside the step only leaves the step's lambda, so control comes back
      // here with the editor still open.
      step(*editor);
      if (editor->isVisible()) editor->reject();  // a failed step never leaves the test waiting
    });
    poll->start(20);
  }

  // Finds the trustee by typed text and chooses it from the list.
  static void ChooseTrustee(TVisAddACEs& editor, const QString& typed, const QString& choice) {
    // Calls the search handler directly, so the results are in the list when it returns and
    // nothing has to wait for the box's timer.
    TKivSearchEdit& box = *editor.ui().KivSearchEdit_Trustee;
    box.setEditText(typed);
    editor.KivSearchEdit_TrusteeBeforeSearch(typed);
    box.hidePopup();
    // By default findText compares the whole text with case, so `choice` must be the complete list
    // entry, such as a full DN. It gives -1 when nothing matches, and the ASSERT then leaves only
    // this helper, not the calling step.
    const int index = box.findText(choice);
    ASSERT_GE(index, 0) << choice.toStdString();
    box.setCurrentIndex(index);
  }

  // Finds the administrator's entry of one type and target; a null GUID asks for an entry without
  // a target. It depends on adminSid_, which the add step fills. The result points into `dacl`, so
  // the descriptor passed in has to outlive it.
  const TSecAce* Find(const TSecAcl& dacl, TSecAceType type, const TGuid& obj) {
    for (const TSecAce& ace : dacl)
      if (ace.type == type && ace.obj == obj && ace.sid == adminSid_) return &ace;
    return nullptr;
  }

  // `before` must have been read with kEverything as well, because the SACL is compared too. The
  // DACL is checked for order only; its changed entries are left to the caller.
  void ExpectCanonicalAndRestUntouched(const TSecurityDescriptor& before) {
    const TSecurityDescriptor after = Read(ou_, kEverything);
    // Canonical: explicit entries before inherited ones, and among the
    // explicit ones denials first.
    bool inherited = false;
    // Both flags stay set once raised. Denial, allowance, inherited denial passes; allowance
    // followed by an explicit denial fails at the denial, because `allowed` is already true there.
    bool allowed = false;
    for (const TSecAce& ace : after.dacl) {
      inherited = inherited || AceIsInherited(ace);
      EXPECT_TRUE(AceIsInherited(ace) || !inherited) << "an explicit entry after an inherited one";
      // Inherited entries take no part in the denial check: an inherited denial may rightly follow
      // an explicit allowance.
      if (AceIsInherited(ace)) continue;
      allowed = allowed || !IsDenyAceType(ace.type);
      EXPECT_TRUE(!IsDenyAceType(ace.type) || !allowed) << "a denial after an allowance";
    }
    // Applying a changed DACL must not alter the other parts of the descriptor.
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.sacl, before.sacl);
  }

  std::string adminDn_;
  // Empty until the add step reads it from the trustees the editor found; Find and the entry count
  // rely on it.
  RawSid adminSid_;
};

TEST_F(AceEditorDcTest, FindsTrusteesAndListsPropertiesAndClasses) {
  TVisAddACEs editor(nullptr, *admin_, "");
  editor.KivSearchEdit_TrusteeBeforeSearch("adm");
  TKivSearchEdit& box = *editor.ui().KivSearchEdit_Trustee;
  box.hidePopup();
  EXPECT_GE(box.findText(QString::fromStdString(adminDn_)), 0);
  EXPECT_EQ(box.currentText(), "adm") << "the typed text stays";
  ASSERT_TRUE(editor.Tables().trustees.contains(adminDn_));
  // 500 is the fixed relative identifier of a domain's built-in Administrator, so this holds
  // whatever the domain's own SID is.
  EXPECT_TRUE(editor.Tables().trustees.at(adminDn_).ends_with("-500"));

  editor.KivSearchEdit_TrusteeBeforeSearch("Authenticated");
  box.hidePopup();
  EXPECT_GE(box.findText("Authenticated Users"), 0) << "well-known principals follow the accounts";
  EXPECT_EQ(editor.Tables().trustees.at("Authenticated Users"), "S-1-5-11");

  editor.KivSearchEdit_TrusteeBeforeSearch("a*b");
  // An unescaped star would be a wildcard in an LDAP filter. The zero also shows that the results
  // of the search before are no longer listed.
  EXPECT_EQ(box.count(), 0) << "the star is searched literally";
  EXPECT_TRUE(boxes_->shown.empty()) << boxes_->shown.front().text;

  const auto& properties = editor.Tables().properties;
  ASSERT_TRUE(properties.contains("telephoneNumber"));
  EXPECT_EQ(properties.at("telephoneNumber"), Guid(kTelephoneNumber));
  ASSERT_TRUE(properties.contains("Send As")) << "extended rights by display name";
  EXPECT_EQ(properties.at("Send As"), Guid(kSendAs));
  EXPECT_TRUE(editor.Tables().classes.contains("user"));
  EXPECT_FALSE(editor.Tables().classes.contains("telephoneNumber")) << "attributes are no classes";

  // Add needs a trustee from a search, some right, and known names.
  editor.ui().CheckBox_RP->setChecked(true);
  box.setEditText("CN=typed,DC=nowhere");
  EXPECT_FALSE(editor.ui().Action_Add->isEnabled());
  // The latest search found nothing, yet this DN is accepted: trustees found by earlier searches
  // of the same editor stay known, and typing one in full is as good as picking it.
  box.setEditText(QString::fromStdString(adminDn_));
  EXPECT_TRUE(editor.ui().Action_Add->isEnabled());
  editor.ui().ComboBox_Property->setEditText("telephoneNumbr");
  EXPECT_FALSE(editor.ui().Action_Add->isEnabled()) << "a misspelt property would grant on the whole object";
  editor.ui().ComboBox_Property->setEditText("telephoneNumber");
  EXPECT_TRUE(editor.ui().Action_Add->isEnabled());
  editor.ui().CheckBox_RP->setChecked(false);
  EXPECT_FALSE(editor.ui().Action_Add->isEnabled()) << "no right";
}

// Trustees are the domain's accounts wherever the console's base lies: a
// base in the configuration partition, which holds none, still finds them
// for a new entry and names them in an entry edited there; a base inside
// the domain keeps the search within it.
TEST_F(AceEditorDcTest, FindsTheDomainsAccountsWhileTheConsoleShowsAnotherPartition) {
  const std::string config = admin_->ConfigDN();
  // The flag says whether the administrator is to be found. That account lies in CN=Users, outside
  // the test's unit, so a search kept within the unit must miss it, while the configuration base
  // must lead to the domain.
  const std::pair<std::string, bool> bases[] = {{config, true}, {ou_, false}};
  for (const auto& [base, finds] : bases) {
    SCOPED_TRACE(base);
    TVisAddACEs editor(nullptr, *admin_, base);
    editor.KivSearchEdit_TrusteeBeforeSearch("adm");
    editor.ui().KivSearchEdit_Trustee->hidePopup();
    EXPECT_EQ(editor.ui().KivSearchEdit_Trustee->findText(QString::fromStdString(adminDn_)) >= 0, finds);
  }

  const std::string site = "CN=Default-First-Site-Name,CN=Sites," + config;
  TSecurityDescriptor edited = Read(site);
  TVisAdvancedSecurity dialog(nullptr, *admin_, edited, site, config);
  // 512 is the fixed relative identifier of Domain Admins, so the entry can be picked by SID
  // without relying on the name that is under test.
  const std::string domainAdmins = RawSidToText(admin_->DomainSid()) + "-512";
  for (const TDocVariantData& row : dialog.Grid().Data())
    if (row["_sid"] == domainAdmins) dialog.Grid().SetFocusedRow(&row);
  std::string trustee;
  // The step only reads the name. WhenEditorShows then rejects the editor that is still open,
  // which is why nothing may be pending afterwards.
  WhenEditorShows([&trustee](TVisAddACEs& editor) {
    trustee = editor.ui().KivSearchEdit_Trustee->currentText().toStdString();
  });
  dialog.Action_EditAceExecute();
  EXPECT_EQ(trustee, "CN=Domain Admins,CN=Users," + dc_.baseDn);
  EXPECT_FALSE(dialog.Pending());
  EXPECT_TRUE(boxes_->shown.empty()) << boxes_->shown.front().text;
}

TEST_F(AceEditorDcTest, AddsAndEditsEntriesThroughTheAdvancedDialog) {
  // Read apart from `edited` and with the SACL, as the reference for the parts that must not
  // change.
  const TSecurityDescriptor before = Read(ou_, kEverything);
  TSecurityDescriptor edited = Read(ou_);
  TVisAdvancedSecurity dialog(nullptr, *admin_, edited, ou_, "");
  ASSERT_TRUE(dialog.ui().Action_AddAce->isEnabled());

  WhenEditorShows([this](TVisAddACEs& editor) {
    EXPECT_EQ(editor.windowTitle(), "Add ACE");
    ChooseTrustee(editor, "Administrator", QString::fromStdString(adminDn_));
    // The SID comes from the editor's own table, and is kept in the fixture because the checks
    // after Apply run outside this step.
    adminSid_ = [&] {
      RawSid sid;
      EXPECT_TRUE(TextToRawSid(editor.Tables().trustees.at(adminDn_), sid));
      return sid;
    }();
    editor.ui().CheckBox_RP->setChecked(true);
    editor.ui().ComboBox_Property->setEditText("telephoneNumber");
    editor.ui().ComboBox_Inheritance->setEditText("user");
    editor.ui().CheckBox_CI->setChecked(true);
    editor.ui().CheckBox_IO->setChecked(true);
    QTest::mouseClick(editor.ui().BitBtn_Add, Qt::LeftButton);
    // Same trustee and target, another right: merged into one entry on OK.
    editor.ui().CheckBox_RP->setChecked(false);
    // Changing only the right makes a row that differs from the first, so it is accepted; the
    // click after it repeats the row exactly and is refused.
    editor.ui().CheckBox_WP->setChecked(true);
    QTest::mouseClick(editor.ui().BitBtn_Add, Qt::LeftButton);
    QTest::mouseClick(editor.ui().BitBtn_Add, Qt::LeftButton);  // refused: already listed
    ASSERT_EQ(boxes_->shown.size(), 1u);
    EXPECT_EQ(boxes_->shown[0].text, "ACE already exists.");
    // A deny entry without target for the same trustee stays apart.
    editor.ui().RadioButton_Deny->setChecked(true);
    editor.ui().ComboBox_Property->setEditText("");
    editor.ui().ComboBox_Inheritance->setEditText("");
    editor.ui().CheckBox_WP->setChecked(false);
    editor.ui().CheckBox_CI->setChecked(false);
    editor.ui().CheckBox_IO->setChecked(false);
    editor.ui().CheckBox_WO->setChecked(true);
    QTest::mouseClick(editor.ui().BitBtn_Add, Qt::LeftButton);
    // Three rows: RP on the property, WP on the property, and the denial. The first two are still
    // apart here, and become one entry only when OK is pressed.
    ASSERT_EQ(editor.Grid().Data().size(), 3u);
    EXPECT_EQ(editor.Grid().Data()[2], AceEditorRow(true, adminDn_, samWriteOwner, "", 0, ""));
    EXPECT_EQ(editor.Grid().CellText(editor.Grid().VisibleNodes()[0], 2), "RP");
    EXPECT_EQ(editor.Grid().CellText(editor.Grid().VisibleNodes()[0], 4), "CI, IO");
    test::SaveWindowShot(editor, "ace_editor_add");
    // Set before the click, because OK asks for confirmation before the click returns.
    boxes_->answers = {TModalResult::mrOk};
    QTest::mouseClick(editor.ui().BitBtn_OK, Qt::LeftButton);
  });
  // Returns only once the editor has closed, so the queued step has finished by the next line.
  dialog.Action_AddAceExecute();
  ASSERT_TRUE(dialog.Pending());
  boxes_->answers = {TModalResult::mrYes};
  ASSERT_TRUE(dialog.Action_ApplyExecute());

  TSecurityDescriptor written = Read(ou_);
  const TSecAce* added = Find(written.dacl, TSecAceType::satObjectAccessAllowed, Guid(kTelephoneNumber));
  ASSERT_NE(added, nullptr);
  // The rows for RP and WP have arrived as a single entry holding both bits.
  EXPECT_EQ(added->mask, samReadProp | samWriteProp);
  EXPECT_EQ(added->flags, safContainerInherit | safInheritOnly);
  EXPECT_EQ(added->inh, Guid(kUserClass));
  // The denial was added with an empty property, so it is looked up as a plain entry with a null
  // target.
  const TSecAce* denied = Find(written.dacl, TSecAceType::satAccessDenied, TGuid());
  ASSERT_NE(denied, nullptr);
  EXPECT_EQ(denied->mask, samWriteOwner);
  ExpectCanonicalAndRestUntouched(before);

  // Edit the object entry: it opens by its names, and Replace changes it.
  std::string listedProperty;
  // The names are taken from the advanced list before the editor opens, so that the step can
  // compare the two windows.
  std::string listedClass;
  for (const TDocVariantData& row : dialog.Grid().Data())
    if (row["_objectType"] == GuidUpperText(Guid(kTelephoneNumber))) {
      dialog.Grid().SetFocusedRow(&row);
      listedProperty = row["Hum_objectType"];
      listedClass = row["Hum_iObjectType"];
    }
  ASSERT_TRUE(dialog.ui().Action_EditAce->isEnabled());
  // The box about the duplicate entry is still recorded from the add step.
  boxes_->shown.clear();
  WhenEditorShows([&](TVisAddACEs& editor) {
    EXPECT_EQ(editor.windowTitle(), "Edit ACE");
    EXPECT_EQ(editor.ui().KivSearchEdit_Trustee->currentText().toStdString(), adminDn_);
    // Named as the advanced list names them.
    EXPECT_EQ(editor.ui().ComboBox_Property->currentText().toStdString(), listedProperty);
    EXPECT_EQ(editor.ui().ComboBox_Inheritance->currentText().toStdString(), listedClass);
    EXPECT_TRUE(editor.ui().CheckBox_RP->isChecked());
    EXPECT_TRUE(editor.ui().CheckBox_WP->isChecked());
    EXPECT_FALSE(editor.ui().BitBtn_Add->isEnabled()) << "an edited entry is changed with Replace";
    // Takes one right and one flag away: the mask goes from RP and WP to RP alone, and the flags
    // from CI and IO to CI alone.
    editor.ui().CheckBox_WP->setChecked(false);
    editor.ui().CheckBox_IO->setChecked(false);
    QTest::mouseClick(editor.ui().BitBtn_Replace, Qt::LeftButton);
    test::SaveWindowShot(editor, "ace_editor_edit");
    boxes_->answers = {TModalResult::mrOk};
    QTest::mouseClick(editor.ui().BitBtn_OK, Qt::LeftButton);
  });
  dialog.Action_EditAceExecute();
  boxes_->answers = {TModalResult::mrYes};
  ASSERT_TRUE(dialog.Action_ApplyExecute());
  written = Read(ou_);
  const TSecAce* changed = Find(written.dacl, TSecAceType::satObjectAccessAllowed, Guid(kTelephoneNumber));
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->mask, samReadProp);
  EXPECT_EQ(changed->flags, safContainerInherit);
  EXPECT_EQ(changed->inh, Guid(kUserClass));
  int count = 0;
  // Each comparison adds 1 when true. Find returns the first match only, so an old entry left
  // beside the changed one would show up here and not there.
  for (const TSecAce& ace : written.dacl) count += ace.obj == Guid(kTelephoneNumber) && ace.sid == adminSid_;
  EXPECT_EQ(count, 1) << "the edited entry was replaced, not added to";
  ExpectCanonicalAndRestUntouched(before);
}

// The property and class lists start with no choice, and keep none after
// an Add and after Clear: an entry for Everyone with Read Property covers
// the whole object, not one property, and no class limits who inherits it.
TEST_F(AceEditorDcTest, TargetPropertyAndInheritanceStartEmptyAndStayEmpty) {
  TSecurityDescriptor edited = Read(ou_);
  TVisAdvancedSecurity dialog(nullptr, *admin_, edited, ou_, "");
  WhenEditorShows([this](TVisAddACEs& editor) {
    const auto expectEmpty = [&editor](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(editor.ui().ComboBox_Property->currentText(), "");
      EXPECT_EQ(editor.ui().ComboBox_Inheritance->currentText(), "");
    };
    EXPECT_GT(editor.ui().ComboBox_Property->count(), 0) << "the lists are filled";
    EXPECT_GT(editor.ui().ComboBox_Inheritance->count(), 0);
    expectEmpty("opened");
    test::SaveWindowShot(editor, "ace_editor_opened");
    ChooseTrustee(editor, "Everyone", "Everyone");
    editor.ui().CheckBox_RP->setChecked(true);
    QTest::mouseClick(editor.ui().BitBtn_Add, Qt::LeftButton);
    expectEmpty("after Add");
    QTest::mouseClick(editor.ui().BitBtn_Clear, Qt::LeftButton);
    expectEmpty("after Clear");
    // Clear has emptied the trustee along with the rest, so one has to be chosen again before the
    // next Add.
    ChooseTrustee(editor, "Authenticated", "Authenticated Users");
    editor.ui().CheckBox_RC->setChecked(true);
    QTest::mouseClick(editor.ui().BitBtn_Add, Qt::LeftButton);
    expectEmpty("after another Add");
    ASSERT_EQ(editor.Grid().Data().size(), 2u);
    EXPECT_EQ(editor.Grid().Data()[0], AceEditorRow(false, "Everyone", samReadProp, "", 0, ""));
    boxes_->answers = {TModalResult::mrOk};
    QTest::mouseClick(editor.ui().BitBtn_OK, Qt::LeftButton);
  });
  dialog.Action_AddAceExecute();
  boxes_->answers = {TModalResult::mrYes};
  ASSERT_TRUE(dialog.Action_ApplyExecute());

  const TSecAcl written = Read(ou_).dacl;
  // The exact mask and the explicit flag keep this from matching some other entry for Everyone
  // that the unit may hold.
  const auto everyone = std::find_if(written.begin(), written.end(), [](const TSecAce& ace) {
    return !AceIsInherited(ace) && ace.sid == KnownRawSid(TWellKnownSid::wksWorld) && ace.mask == samReadProp;
  });
  ASSERT_NE(everyone, written.end());
  // Had a property or class been preselected, the entry would have been written as an object entry
  // limited to it.
  EXPECT_EQ(everyone->type, TSecAceType::satAccessAllowed) << "a plain entry, not an object entry";
  EXPECT_TRUE(everyone->obj.IsNull());
  EXPECT_TRUE(everyone->inh.IsNull());
}

// What the editor has no control for survives an edit: a well-known
// trustee (shown by its name), a right beyond the thirteen boxes, and the
// kind and condition of a conditional entry.
TEST_F(AceEditorDcTest, AnEditKeepsWhatTheEditorDoesNotShow) {
  constexpr TSecAccessMask kSynchronize = 0x00100000;  // the controller maps generic rights
  // The first mask is 0x00100000, which has no box, together with 0x10, the read property right.
  // The second entry allows RP only while its condition holds.
  AddEntries(ou_, "(A;;0x00100010;;;PS)(XA;;RP;;;AU;(@User.title == \"boss\"))");
  const TSecurityDescriptor before = Read(ou_, kEverything);
  TSecurityDescriptor edited = Read(ou_);
  TVisAdvancedSecurity dialog(nullptr, *admin_, edited, ou_, "");
  const struct {
    const char* rawType;
    const char* rawSid;
    const char* trustee;
    const char* shownType;
    TSecAccessMask hidden;  // bits without a box
  } cases[] = {{"A", "PS", "Self", "Allow", kSynchronize}, {"XA", "AU", "Authenticated Users", "XA", 0}};
  // Both cases go through the same dialog, so the second edit starts from the state the first
  // Apply left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rawType);
    // Identifies an entry by type and trustee and not by its mask, since the mask is what the edit
    // changes. The same lookup thus works before and after Apply.
    const auto held = [&](const TSecurityDescriptor& sd) -> const TSecAce* {
      for (const TSecAce& ace : sd.dacl)
        if (!AceIsInherited(ace) && AceTypeText(ace.type, true) == c.rawType && ace.SidText({}) == c.rawSid)
          return &ace;
      return nullptr;
    };
    const TSecAce* original = held(edited);
    ASSERT_NE(original, nullptr) << "the controller keeps the entry";
    // Copied because the pointer reaches into `edited`, which the dialog was given to work on,
    // while the checks after Apply need the values from before.
    const TSecAce kept = *original;
    // For the first case, removing the editor's bits from 0x00100010 leaves 0x00100000; for the
    // second, RP alone leaves 0.
    ASSERT_EQ(kept.mask & ~kEditorAccessBits, c.hidden);
    for (const TDocVariantData& row : dialog.Grid().Data())
      if (row["Raw_type"] == c.rawType && row["Raw_sid"] == c.rawSid) dialog.Grid().SetFocusedRow(&row);
    WhenEditorShows([&](TVisAddACEs& editor) {
      EXPECT_EQ(editor.ui().KivSearchEdit_Trustee->currentText(), c.trustee);
      EXPECT_EQ(editor.Grid().CellText(editor.Grid().VisibleNodes()[0], 0), c.shownType);
      EXPECT_TRUE(editor.ui().CheckBox_RP->isChecked());
      editor.ui().CheckBox_WP->setChecked(true);
      QTest::mouseClick(editor.ui().BitBtn_Replace, Qt::LeftButton);
      boxes_->answers = {TModalResult::mrOk};
      QTest::mouseClick(editor.ui().BitBtn_OK, Qt::LeftButton);
    });
    dialog.Action_EditAceExecute();
    boxes_->answers = {TModalResult::mrYes};
    ASSERT_TRUE(dialog.Action_ApplyExecute());

    const TSecurityDescriptor written = Read(ou_);
    const TSecAce* changed = held(written);
    ASSERT_NE(changed, nullptr);
    // Only the WP bit may be added; a mask rebuilt from the check boxes alone would lose the bit
    // that has no box.
    EXPECT_EQ(changed->mask, kept.mask | samWriteProp);
    EXPECT_EQ(changed->type, kept.type);
    EXPECT_EQ(changed->opaque, kept.opaque);
    EXPECT_EQ(changed->flags, kept.flags);
  }
  ExpectCanonicalAndRestUntouched(before);
}

// Editing an entry, OK takes what the controls show even when Replace was
// not clicked; an entry left as it was, inherited or not, stays as it is.
TEST_F(AceEditorDcTest, OkTakesAnEditNotYetReplaced) {
  // CI passes the entry on to the child, whose own descriptor then lists it as inherited. That
  // copy is the one edited below.
  AddEntries(ou_, "(A;CI;RP;;;AU)");
  TSecurityDescriptor edited = Read(child_);
  TVisAdvancedSecurity dialog(nullptr, *admin_, edited, child_, "");
  // The flags tell the inherited copy, "CI, ID", from an explicit entry with the same trustee and
  // right.
  const auto focus = [&dialog](const char* rawFlags) {
    for (const TDocVariantData& row : dialog.Grid().Data())
      if (row["Raw_sid"] == "AU" && row["Raw_mask"] == "RP" && row["Raw_flags"] == rawFlags)
        dialog.Grid().SetFocusedRow(&row);
  };
  // Makes the change and presses OK without touching Replace, which is the path under test.
  const auto editWith = [&](std::function<void(TVisAddACEs&)> change) {
    WhenEditorShows([this, change](TVisAddACEs& editor) {
      change(editor);
      boxes_->answers = {TModalResult::mrOk};
      QTest::mouseClick(editor.ui().BitBtn_OK, Qt::LeftButton);
    });
    dialog.Action_EditAceExecute();
  };
  focus("CI, ID");
  editWith([](TVisAddACEs&) {});
  EXPECT_FALSE(dialog.Pending()) << "the inherited entry was left as it was";

  focus("CI, ID");
  editWith([](TVisAddACEs& editor) { editor.ui().CheckBox_WP->setChecked(true); });
  ASSERT_TRUE(dialog.Pending());
  boxes_->answers = {TModalResult::mrYes};
  ASSERT_TRUE(dialog.Action_ApplyExecute());
  const TSecAcl written = Read(child_).dacl;
  // The edited copy must have lost its inherited flag: CI and ID become CI alone, now with RP and
  // WP.
  EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](const TSecAce& ace) {
    return !AceIsInherited(ace) && ace.sid == KnownRawSid(TWellKnownSid::wksAuthenticatedUser) &&
           ace.mask == (samReadProp | samWriteProp) && ace.flags == safContainerInherit;
  })) << "the change made explicit";
}

// Editing an entry, OK with a change the entry cannot take (a trustee typed
// but not found, no right left) says so and keeps the editor open, instead
// of closing as if the change were made.
TEST_F(AceEditorDcTest, OkRefusesAnEditTheEntryCannotTake) {
  AddEntries(ou_, "(A;;RP;;;AU)");
  TSecurityDescriptor edited = Read(ou_);
  TVisAdvancedSecurity dialog(nullptr, *admin_, edited, ou_, "");
  // The first change types a name that no search of this editor has returned, so it has no known
  // SID. The second removes the entry's only right, leaving an empty mask.
  const std::function<void(TVisAddACEs&)> changes[] = {
      [](TVisAddACEs& editor) { editor.ui().KivSearchEdit_Trustee->setEditText("Domain Users"); },
      [](TVisAddACEs& editor) { editor.ui().CheckBox_RP->setChecked(false); }};
  for (const auto& change : changes) {
    for (const TDocVariantData& row : dialog.Grid().Data())
      if (row["Raw_sid"] == "AU" && row["Raw_mask"] == "RP") dialog.Grid().SetFocusedRow(&row);
    // Has to be noted inside the step, because WhenEditorShows rejects an editor that is still
    // open as soon as the step returns.
    bool stayed = false;
    boxes_->shown.clear();
    WhenEditorShows([&](TVisAddACEs& editor) {
      change(editor);
      QTest::mouseClick(editor.ui().BitBtn_OK, Qt::LeftButton);
      stayed = editor.isVisible();
    });
    dialog.Action_EditAceExecute();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes_->shown.size(), 1u);
    EXPECT_EQ(boxes_->shown[0].title, "Warning");
    EXPECT_FALSE(dialog.Pending());
  }
}

TEST_F(AceEditorDcTest, CancelAndAnEmptyListChangeNothing) {
  TSecurityDescriptor edited = Read(ou_);
  // A copy, so that both the descriptor given to the dialog and the one in the directory can be
  // compared with the starting state.
  const TSecurityDescriptor original = edited;
  TVisAdvancedSecurity dialog(nullptr, *admin_, edited, ou_, "");

  WhenEditorShows([this](TVisAddACEs& editor) {
    ChooseTrustee(editor, "Authenticated", "Authenticated Users");
    editor.ui().CheckBox_RC->setChecked(true);
    QTest::mouseClick(editor.ui().BitBtn_Add, Qt::LeftButton);
    EXPECT_EQ(editor.Grid().Data().size(), 1u);
    QTest::mouseClick(editor.ui().BitBtn_Cancel, Qt::LeftButton);
  });
  dialog.Action_AddAceExecute();
  EXPECT_FALSE(dialog.Pending());

  WhenEditorShows([](TVisAddACEs& editor) { QTest::mouseClick(editor.ui().BitBtn_OK, Qt::LeftButton); });
  dialog.Action_AddAceExecute();
  EXPECT_TRUE(boxes_->shown.empty()) << "OK with no row closes without asking";
  EXPECT_FALSE(dialog.Pending());

  // Answering Cancel to the confirmation also leaves the DACL alone.
  WhenEditorShows([](TVisAddACEs& editor) {
    ChooseTrustee(editor, "Authenticated", "Authenticated Users");
    editor.ui().CheckBox_RC->setChecked(true);
    QTest::mouseClick(editor.ui().BitBtn_Add, Qt::LeftButton);
    // Clear empties the controls but not the list. The row added just before remains, so OK still
    // has something to confirm, unlike the empty list above.
    QTest::mouseClick(editor.ui().BitBtn_Clear, Qt::LeftButton);
    EXPECT_TRUE(editor.ui().KivSearchEdit_Trustee->currentText().isEmpty());
    EXPECT_FALSE(editor.ui().CheckBox_RC->isChecked());
    QTest::mouseClick(editor.ui().BitBtn_OK, Qt::LeftButton);  // the box answers Cancel
  });
  dialog.Action_AddAceExecute();
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_EQ(boxes_->shown[0].title, "Confimation");
  EXPECT_FALSE(dialog.Pending());
  // Neither the descriptor in memory nor the one stored may have changed after the three closings.
  EXPECT_TRUE(edited.IsEqual(original));
  EXPECT_TRUE(Read(ou_).IsEqual(original));
}

// A connection lost while trustees are searched, typed and entered, or
// while a chosen one's SID is read: the reason is shown and the editor
// keeps what was typed; the search finds once the controller answers.
TEST_F(AceEditorDcTest, AConnectionLostWhileATrusteeIsFoundIsShownAndTheEditorStays) {
  // The editor gets a connection of its own, so dropping it leaves the fixture's administrator
  // connection working.
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  TVisAddACEs editor(nullptr, *connection.client(), "");
  // Shown without a modal loop, so the test can drop and restore the connection between steps in
  // plain sequence.
  editor.show();
  TKivSearchEdit& box = *editor.ui().KivSearchEdit_Trustee;
  editor.ui().CheckBox_RP->setChecked(true);

  connection.Drop();
  box.setEditText("adm");
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);  // searches on the box's timer
  // The search starts from a timer, so events have to be processed until the box appears. The
  // minute is only an upper limit; the wait ends as soon as the condition holds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_->shown.empty(); }, 60000));
  EXPECT_TRUE(test::SaysConnectionLost(boxes_->shown[0]));
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(box.currentText(), "adm");
  EXPECT_TRUE(editor.ui().CheckBox_RP->isChecked());

  connection.Restore();
  boxes_->shown.clear();
  // Nothing is typed again: Return searches for the text that was kept, through the same client
  // object the editor was built with.
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return box.findText(QString::fromStdString(adminDn_)) >= 0; }, 60000));
  box.hidePopup();
  EXPECT_TRUE(boxes_->shown.empty()) << boxes_->shown.front().text;
}

}  // namespace
}  // namespace quarn
