// The advanced security dialog on real descriptors of the test controller:
// what it lists, deleting an entry and applying, restoring the schema's
// default, and refusing to write a descriptor that cannot be built.
#include "app/properties/security/uvisadvancedsecurity.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "components/kiv.ui.grid.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/sec_acl_helper.h"
#include "directory/security/sddl.h"
#include "tests/app/properties/permissions_dc_fixture.h"
#include "tests/support/droppable_connection.h"
#include "tests/support/security_test_util.h"
#include "tests/support/window_shot.h"
#include "ui_uvisadvancedsecurity.h"

namespace quarn {
namespace {

using test::Unhex;

constexpr TSecurityDescriptorInfos kEverything = test::kOwnerGroupDacl | sdiSacl;
constexpr const char* kUserChangePassword = "ab721a53-1e2f-11d0-9819-00aa0040529b";
constexpr const char* kTelephoneNumber = "bf967a49-0de6-11d0-a285-00aa003049e2";
constexpr const char* kGetChanges = "1131f6aa-9c07-11d1-f79f-00c04fc2dcd2";
constexpr const char* kUserClass = "bf967aba-0de6-11d0-a285-00aa003049e2";

// The child unit inherits an entry given to its parent, and holds explicit
// object entries of its own.
class AdvancedSecurityDcTest : public test::PermissionsDcTest {
 protected:
  void SetUp() override {
    test::PermissionsDcTest::SetUp();
    if (HasFatalFailure()) return;
    AddEntries(ou_, "(A;CI;RPWP;;;AU)");
    AddEntries(child_, std::string("(OD;;CR;") + kUserChangePassword + ";;WD)(OA;;RP;" + kTelephoneNumber +
                           ";;WD)(OA;;CR;" + kGetChanges + ";;WD)");
  }

  void TearDown() override {
    dialog_.reset();
    test::PermissionsDcTest::TearDown();
  }

  TVisAdvancedSecurity& Open(const std::string& dn) {
    edited_ = Read(dn);
    dialog_ = std::make_unique<TVisAdvancedSecurity>(nullptr, *admin_, edited_, dn, "");
    return *dialog_;
  }

  // The grid row whose raw members hold these values.
  static const TDocVariantData* Row(TVisAdvancedSecurity& dialog, const std::string& rawType,
                                    const std::string& rawObjectType) {
    for (const TDocVariantData& row : dialog.Grid().Data())
      if (row["Raw_type"] == rawType && row["_objectType"] == rawObjectType) return &row;
    return nullptr;
  }

  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  // The ancestors' DNs with their descriptors, nearest first.
  using TAncestors = std::vector<std::pair<std::string, TSecurityDescriptor>>;

  // The nearest ancestor holding an inherited entry explicitly, generic
  // rights mapped; empty for an explicit entry or one that no ancestor holds.
  static std::string Holder(const TSecAce& ace, const TAncestors& ancestors) {
    if (!AceIsInherited(ace)) return {};
    for (auto [dn, sd] : ancestors) {
      for (TSecAce& held : sd.dacl) held.mask = MapGenericRights(held.mask);
      if (SecDescFindAce(sd, ace.type, ace.sid, MapGenericRights(ace.mask), &ace.obj,
                         static_cast<TSecAceFlags>(ace.flags & ~(safInherited | safInheritOnly)),
                         &ace.inh) >= 0)
        return dn;
    }
    return {};
  }

  TSecurityDescriptor edited_;
  std::unique_ptr<TVisAdvancedSecurity> dialog_;
};

TEST_F(AdvancedSecurityDcTest, ListsEveryEntryAsWorded) {
  TVisAdvancedSecurity& dialog = Open(child_);
  const TDocVariantData& rows = dialog.Grid().Data();
  ASSERT_EQ(rows.size(), edited_.dacl.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["_sid"], RawSidToText(edited_.dacl[i].sid)) << i;  // in DACL order
    EXPECT_NE(rows[i]["Hum_sid"], rows[i]["_sid"]) << "every trustee of a new unit has a name: " << rows[i];
  }

  const TDocVariantData* deny = Row(dialog, "OD", Upper(kUserChangePassword));
  ASSERT_NE(deny, nullptr);
  EXPECT_EQ((*deny)["Hum_type"], "Deny");
  EXPECT_EQ((*deny)["Hum_sid"], "Everyone");
  EXPECT_EQ((*deny)["Raw_sid"], "WD");
  EXPECT_EQ((*deny)["Hum_mask"], "Control Access");
  EXPECT_EQ((*deny)["Hum_objectType"], "User-Change-Password");
  EXPECT_EQ((*deny)["Hum_flags"], "This object");
  EXPECT_EQ((*deny)["Hum_iFrom"], "");
  // Names the known table lacks come from the schema and the extended rights.
  EXPECT_EQ((*Row(dialog, "OA", Upper(kTelephoneNumber)))["Hum_objectType"], "Telephone-Number");
  EXPECT_EQ((*Row(dialog, "OA", Upper(kGetChanges)))["Hum_objectType"], "DS-Replication-Get-Changes");

  const TDocVariantData* inherited = nullptr;
  for (const TDocVariantData& row : rows)
    if (row["Raw_sid"] == "AU" && row["Raw_mask"] == "RP, WP") inherited = &row;
  ASSERT_NE(inherited, nullptr);
  EXPECT_EQ((*inherited)["Hum_sid"], "Authenticated User");
  EXPECT_EQ((*inherited)["Hum_mask"], "Read, Write");
  EXPECT_EQ((*inherited)["Raw_flags"], "CI, ID");
  EXPECT_EQ((*inherited)["Hum_iFrom"], ou_);
  EXPECT_TRUE(boxes_->shown.empty()) << boxes_->shown.front().text;

  // The human view hides null GUIDs, the raw view shows them in braces.
  TKivGrid& grid = dialog.Grid();
  const int target = 3;
  TKivNode* inheritedNode = grid.GetNodesBy("Raw_sid", "AU").front();
  EXPECT_EQ(grid.CellText(inheritedNode, target), "");
  dialog.ui().CheckBox_Raw->setChecked(true);
  EXPECT_EQ(grid.CellText(inheritedNode, target), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_TRUE(dialog.ui().CheckGroup_ACLFlags->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.ui().CheckBox_DP->isChecked());
  dialog.ui().CheckBox_Raw->setChecked(false);

  dialog.setWindowTitle("Advanced Security Settings for child");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(test::SaveWindowShot(dialog, "advanced_security").isEmpty());
  dialog.ui().CheckBox_Raw->setChecked(true);
  EXPECT_FALSE(test::SaveWindowShot(dialog, "advanced_security_raw").isEmpty());
}

TEST_F(AdvancedSecurityDcTest, InheritedFromNamesTheAncestorHoldingTheEntryExplicitly) {
  // The child holds the unit's entry only as inherited, so a grandchild's
  // copy comes from the unit itself.
  const std::string grandchild = "OU=grandchild," + child_;
  ASSERT_TRUE(test::AddOu(*admin_, grandchild)) << admin_->ResultString();
  TVisAdvancedSecurity& dialog = Open(grandchild);
  for (const TDocVariantData& row : dialog.Grid().Data()) {
    const bool inherited = (row["_flags"].get<int>() & safInherited) != 0;
    if (row["Raw_sid"] == "AU" && row["Raw_mask"] == "RP, WP") {
      EXPECT_EQ(row["Hum_iFrom"], ou_);
    } else if (!inherited) {
      EXPECT_EQ(row["Hum_iFrom"], "") << row;
    }
    EXPECT_EQ(row["Raw_iFrom"], row["Hum_iFrom"]);
  }
}

// A unit's entries for its descendant objects, or for descendants of one
// class only, reach a child unit marked inherit-only, so that they pass on
// without applying to it: they still name the unit they come from.
TEST_F(AdvancedSecurityDcTest, InheritedFromNamesTheSourceOfEntriesPassedOnInheritOnly) {
  AddEntries(ou_, std::string("(A;OI;DT;;;AU)(OA;CI;WP;;") + kUserClass + ";AU)");
  TVisAdvancedSecurity& dialog = Open(child_);
  int passedOn = 0;
  for (const TDocVariantData& row : dialog.Grid().Data()) {
    if (row["Raw_sid"] != "AU" || (row["Raw_mask"] != "DT" && row["Raw_mask"] != "WP")) continue;
    EXPECT_NE(row["Raw_flags"].get<std::string>().find("IO"), std::string::npos) << row["Raw_flags"];
    EXPECT_EQ(row["Hum_iFrom"], ou_) << row["Raw_mask"];
    ++passedOn;
  }
  EXPECT_EQ(passedOn, 2);
}

// A unit's entry for the creator of its descendants reaches a descendant
// made out for its owner, which no ancestor holds; the entries after it
// still name the ancestor they come from.
TEST_F(AdvancedSecurityDcTest, InheritedFromStaysRightAfterAnEntryNoAncestorHolds) {
  AddEntries(ou_, "(D;CIIO;WP;;;CO)");
  const std::string grandchild = "OU=grandchild," + child_;
  ASSERT_TRUE(test::AddOu(*admin_, grandchild)) << admin_->ResultString();
  TVisAdvancedSecurity& dialog = Open(grandchild);
  const TAncestors ancestors = {{child_, Read(child_)}, {ou_, Read(ou_)}, {dc_.baseDn, Read(dc_.baseDn)}};
  bool unmatched = false;
  bool matchedAfterUnmatched = false;
  const TDocVariantData& rows = dialog.Grid().Data();
  ASSERT_EQ(rows.size(), edited_.dacl.size());
  for (std::size_t i = 0; i < edited_.dacl.size(); ++i) {
    const TSecAce& ace = edited_.dacl[i];
    const std::string holder = Holder(ace, ancestors);
    EXPECT_EQ(rows[i]["Hum_iFrom"], holder) << i << ": " << rows[i]["Raw_sid"] << " " << rows[i]["Raw_mask"];
    unmatched = unmatched || (AceIsInherited(ace) && holder.empty());
    matchedAfterUnmatched = matchedAfterUnmatched || (unmatched && !holder.empty());
  }
  EXPECT_TRUE(matchedAfterUnmatched) << "the fixture has no unmatched entry before a matched one";
}

// A unit's entry with a generic right reaches its descendants twice: with
// the rights it stands for (LC RP LO RC for generic read), and inherit-only
// with the generic right, to be passed on. Both name the unit, on the
// child and on the grandchild.
TEST_F(AdvancedSecurityDcTest, InheritedFromNamesTheSourceOfAnEntryWithGenericRights) {
  AddEntries(ou_, "(A;CIIO;GR;;;BG)");
  const std::string grandchild = "OU=grandchild," + child_;
  ASSERT_TRUE(test::AddOu(*admin_, grandchild)) << admin_->ResultString();
  for (const std::string& dn : {child_, grandchild}) {
    SCOPED_TRACE(dn);
    TVisAdvancedSecurity& dialog = Open(dn);
    std::set<std::string> masks;
    for (const TDocVariantData& row : dialog.Grid().Data()) {
      if (row["Raw_sid"] != "BG") continue;
      EXPECT_EQ(row["Hum_iFrom"], ou_) << row["Raw_mask"];
      masks.insert(row["Raw_mask"]);
    }
    EXPECT_EQ(masks, (std::set<std::string>{"LC, RP, LO, RC", "GR"}));
  }
  dialog_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  QScrollBar& across = *dialog_->Grid().horizontalScrollBar();
  across.setValue(across.maximum());  // "Inherited from" in view
  test::SaveWindowShot(*dialog_, "advanced_security_generic_inherited");
}

// The console switched to the configuration partition: a site's inherited
// entries come from the containers above it in that partition, which lies
// outside the domain's naming context.
TEST_F(AdvancedSecurityDcTest, InheritedFromNamesAncestorsInTheChosenPartition) {
  const std::string config = admin_->ConfigDN();
  const std::string sites = "CN=Sites," + config;
  const std::string site = "CN=Default-First-Site-Name," + sites;
  edited_ = Read(site);
  dialog_ = std::make_unique<TVisAdvancedSecurity>(nullptr, *admin_, edited_, site, config);
  EXPECT_TRUE(boxes_->shown.empty()) << boxes_->shown.front().text;
  const TAncestors ancestors = {{sites, Read(sites)}, {config, Read(config)}};
  const TDocVariantData& rows = dialog_->Grid().Data();
  ASSERT_EQ(rows.size(), edited_.dacl.size());
  std::set<std::string> holders;
  for (std::size_t i = 0; i < edited_.dacl.size(); ++i) {
    const std::string holder = Holder(edited_.dacl[i], ancestors);
    EXPECT_EQ(rows[i]["Hum_iFrom"], holder) << i << ": " << rows[i]["Raw_sid"] << " " << rows[i]["Raw_mask"];
    holders.insert(holder);
  }
  EXPECT_EQ(holders, (std::set<std::string>{"", sites, config})) << "the fixture names both ancestors";
}

// An object outside the console's base (reached through another object's
// tab) still names the unit its inherited entry comes from.
TEST_F(AdvancedSecurityDcTest, InheritedFromNamesAncestorsOutsideTheConsolesBase) {
  edited_ = Read(child_);
  dialog_ = std::make_unique<TVisAdvancedSecurity>(nullptr, *admin_, edited_, child_,
                                                   "OU=Domain Controllers," + dc_.baseDn);
  int named = 0;
  for (const TDocVariantData& row : dialog_->Grid().Data()) {
    if (row["Raw_sid"] != "AU" || row["Raw_mask"] != "RP, WP") continue;
    EXPECT_EQ(row["Hum_iFrom"], ou_);
    ++named;
  }
  EXPECT_EQ(named, 1);
}

TEST_F(AdvancedSecurityDcTest, DeletedEntryIsGoneAfterApplyAndTheRestIsKept) {
  const TSecurityDescriptor before = Read(child_, kEverything);
  ASSERT_TRUE(before.IsPresent(TSecAceScope::sasSacl));
  TVisAdvancedSecurity& dialog = Open(child_);
  EXPECT_FALSE(dialog.ui().Action_Apply->isEnabled());

  const TDocVariantData* deny = Row(dialog, "OD", Upper(kUserChangePassword));
  ASSERT_NE(deny, nullptr);
  const std::size_t index = static_cast<std::size_t>(deny - &dialog.Grid().Data()[0]);
  dialog.Grid().SetFocusedRow(deny);
  ASSERT_TRUE(dialog.ui().Action_DeleteAce->isEnabled());
  dialog.ui().Action_DeleteAce->trigger();
  EXPECT_EQ(dialog.Grid().Data().size(), before.dacl.size() - 1);
  ASSERT_TRUE(dialog.ui().Action_Apply->isEnabled());

  boxes_->answers = {TModalResult::mrYes};
  dialog.ui().Action_Apply->trigger();
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_EQ(boxes_->shown[0].text, "Are you sure you want to apply the changes?");
  EXPECT_FALSE(dialog.ui().Action_Apply->isEnabled());  // the snapshot is what was read back

  const TSecurityDescriptor after = Read(child_, kEverything);
  TSecAcl expected = before.dacl;
  expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
  EXPECT_EQ(after.dacl, expected);
  // Canonical: explicit entries first, in the console's order; the
  // inherited ones after them, in the order the server computed them.
  const auto firstInherited = std::find_if(after.dacl.begin(), after.dacl.end(), AceIsInherited);
  EXPECT_TRUE(std::all_of(firstInherited, after.dacl.end(), AceIsInherited));
  TSecAcl explicitEntries(after.dacl.begin(), firstInherited);
  TSecAcl ordered = explicitEntries;
  OrderAcl(*admin_, child_, "", ordered);
  EXPECT_EQ(explicitEntries, ordered);
  EXPECT_EQ(after.sacl, before.sacl);
  EXPECT_EQ(after.owner, before.owner);
  EXPECT_EQ(after.group, before.group);
  EXPECT_TRUE(edited_.IsEqual(Read(child_)));
}

// The entries of one list of a binary descriptor, each as its bytes; read
// without the descriptor code, so that what it would lose shows.
std::vector<std::string> RawEntries(const std::string& raw, std::size_t headerOffset) {
  const auto le = [&raw](std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(raw[at + i]);
    return value;
  };
  std::vector<std::string> entries;
  const std::uint32_t acl = le(headerOffset, 4);
  if (acl == 0) return entries;
  for (std::size_t i = 0, at = acl + 8; i < le(acl + 4, 2); ++i, at += le(at + 2, 2))
    entries.push_back(raw.substr(at, le(at + 2, 2)));
  return entries;
}

std::multiset<std::string> Sorted(const std::vector<std::string>& entries) {
  return {entries.begin(), entries.end()};
}

// What the dialog shows but cannot fully edit survives an entry added and
// applied, byte for byte: object entries of unknown GUIDs, one limited to
// a null object type, entries for descendants only or without further
// propagation, a trustee that no longer resolves, a conditional entry, the
// inherited entries and the system ACL.
TEST_F(AdvancedSecurityDcTest, EntriesItCannotEditSurviveAWriteByteForByte) {
  // The object type 11111111-... is a mark whose bytes become zero below.
  TSecurityDescriptor sd = Read(child_);
  TSecurityDescriptor added;
  ASSERT_EQ(added.FromText("D:(OA;CIIO;RP;01234567-89ab-cdef-0123-456789abcdef;"
                           "fedcba98-7654-3210-fedc-ba9876543210;AU)(A;CINP;RC;;;BU)(A;CIIO;GA;;;CO)"
                           "(D;;WD;;;S-1-5-21-1-2-3-4444)(XA;;RP;;;AU;(@User.title == \"boss\"))"
                           "(OA;;WP;11111111-1111-1111-1111-111111111111;;AU)"),
            TAceTextParse::tpSuccess);
  sd.dacl.insert(sd.dacl.begin(), added.dacl.begin(), added.dacl.end());
  std::string raw = sd.ToBinary();
  const std::string mark(16, '\x11');
  ASSERT_NE(raw.find(mark), std::string::npos);
  raw.replace(raw.find(mark), mark.size(), std::string(16, '\0'));
  ASSERT_TRUE(admin_->Modify(child_, lmoReplace, atNTSecurityDescriptor, raw)) << admin_->ResultString();
  TSecurityDescriptor audit = Read(child_, kEverything);
  TSecurityDescriptor auditEntry;
  ASSERT_EQ(auditEntry.FromText("S:(AU;SA;WP;;;WD)"), TAceTextParse::tpSuccess);
  audit.sacl.insert(audit.sacl.begin(), auditEntry.sacl.front());
  ASSERT_TRUE(WriteSecurityDescriptor(*admin_, child_, audit, sdiSacl)) << admin_->ResultString();

  const auto readRaw = [this] {
    TSdFlagsScope everything(*admin_, kEverything);
    const TLdapAttribute* value = admin_->SearchObject(child_, "", "nTSecurityDescriptor");
    return value && value->Count() > 0 ? value->Values()[0] : std::string();
  };
  const std::string before = readRaw();
  const std::vector<std::string> daclBefore = RawEntries(before, 16);
  const std::string nullObjectType = Unhex("05002800 20000000 01000000") + std::string(16, '\0');
  ASSERT_TRUE(std::any_of(daclBefore.begin(), daclBefore.end(), [&](const std::string& entry) {
    return entry.starts_with(nullObjectType);
  })) << "the controller keeps an entry limited to a null object type";

  const auto restoreEditor =
      qScopeGuard([editor = TVisAdvancedSecurity::AceEditor] { TVisAdvancedSecurity::AceEditor = editor; });
  TSecurityDescriptor newEntry;
  ASSERT_EQ(newEntry.FromText("D:(A;;LO;;;WD)"), TAceTextParse::tpSuccess);
  TVisAdvancedSecurity::AceEditor = [&newEntry](TVisAdvancedSecurity&, TLdapClient&, const std::string&,
                                                const QString&, const TSecAce*, TSecAcl& result) {
    result = newEntry.dacl;
    return true;
  };
  TVisAdvancedSecurity& dialog = Open(child_);
  dialog.ui().Action_AddAce->trigger();
  boxes_->answers = {TModalResult::mrYes};
  ASSERT_TRUE(dialog.Action_ApplyExecute());
  EXPECT_EQ(boxes_->shown.size(), 1u) << boxes_->shown.back().text;

  const std::string after = readRaw();
  std::multiset<std::string> expected = Sorted(daclBefore);
  std::string newBytes(newEntry.dacl[0].ToBinary(nullptr), '\0');
  newEntry.dacl[0].ToBinary(reinterpret_cast<std::uint8_t*>(newBytes.data()));
  expected.insert(newBytes);
  EXPECT_EQ(Sorted(RawEntries(after, 16)), expected);
  EXPECT_EQ(RawEntries(after, 12), RawEntries(before, 12)) << "the system ACL";
}

// An entry the list already holds is not written twice: added again it
// changes nothing, and an entry edited to equal another becomes that one.
TEST_F(AdvancedSecurityDcTest, AnEntryAddedAgainOrEditedToEqualAnotherIsHeldOnce) {
  const auto restoreEditor =
      qScopeGuard([editor = TVisAdvancedSecurity::AceEditor] { TVisAdvancedSecurity::AceEditor = editor; });
  TSecurityDescriptor telephone;
  ASSERT_EQ(telephone.FromText(std::string("D:(OA;;RP;") + kTelephoneNumber + ";;WD)"),
            TAceTextParse::tpSuccess);
  TVisAdvancedSecurity::AceEditor = [&telephone](TVisAdvancedSecurity&, TLdapClient&, const std::string&,
                                                 const QString&, const TSecAce*, TSecAcl& result) {
    result = telephone.dacl;
    return true;
  };
  const auto held = [](const TSecAcl& dacl, const TSecAce& ace) {
    return std::count(dacl.begin(), dacl.end(), ace);
  };
  const TSecurityDescriptor before = Read(child_);
  ASSERT_EQ(held(before.dacl, telephone.dacl[0]), 1);

  TVisAdvancedSecurity& dialog = Open(child_);
  dialog.ui().Action_AddAce->trigger();
  EXPECT_EQ(held(edited_.dacl, telephone.dacl[0]), 1);
  EXPECT_FALSE(dialog.Pending());

  const TDocVariantData* getChanges = Row(dialog, "OA", Upper(kGetChanges));
  ASSERT_NE(getChanges, nullptr);
  dialog.Grid().SetFocusedRow(getChanges);
  dialog.ui().Action_EditAce->trigger();
  boxes_->answers = {TModalResult::mrYes};
  ASSERT_TRUE(dialog.Action_ApplyExecute());
  const TSecurityDescriptor after = Read(child_);
  EXPECT_EQ(held(after.dacl, telephone.dacl[0]), 1);
  EXPECT_EQ(Row(dialog, "OA", Upper(kGetChanges)), nullptr);
  EXPECT_EQ(after.dacl.size(), before.dacl.size() - 1);
}

// The controller refuses a trustee of more than 15 sub-authorities: the
// refusal is shown, nothing is written and the edits stay pending; without
// that entry the retry writes the deletion, once.
TEST_F(AdvancedSecurityDcTest, ARefusedWriteKeepsTheEditsForTheRetry) {
  const auto restoreEditor =
      qScopeGuard([editor = TVisAdvancedSecurity::AceEditor] { TVisAdvancedSecurity::AceEditor = editor; });
  TVisAdvancedSecurity::AceEditor = [](TVisAdvancedSecurity&, TLdapClient&, const std::string&,
                                       const QString&, const TSecAce*, TSecAcl& result) {
    TSecurityDescriptor refused;
    EXPECT_EQ(refused.FromText("D:(A;;RP;;;S-1-5-21-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15)"),
              TAceTextParse::tpSuccess);
    result = refused.dacl;
    return true;
  };
  const TSecurityDescriptor before = Read(child_);
  TVisAdvancedSecurity& dialog = Open(child_);
  dialog.Grid().SetFocusedRow(Row(dialog, "OD", Upper(kUserChangePassword)));
  dialog.ui().Action_DeleteAce->trigger();
  dialog.ui().Action_AddAce->trigger();

  boxes_->answers = {TModalResult::mrYes};
  EXPECT_FALSE(dialog.Action_ApplyExecute());
  ASSERT_EQ(boxes_->shown.size(), 2u);
  EXPECT_EQ(boxes_->shown[1].title, "LDAP Error");
  EXPECT_TRUE(Read(child_).IsEqual(before));
  EXPECT_TRUE(dialog.ui().Action_Apply->isEnabled());

  for (const TDocVariantData& row : dialog.Grid().Data())
    if (row["Raw_sid"].get<std::string>().ends_with("-15")) dialog.Grid().SetFocusedRow(&row);
  dialog.ui().Action_DeleteAce->trigger();
  boxes_->shown.clear();
  boxes_->answers = {TModalResult::mrYes};
  EXPECT_TRUE(dialog.Action_ApplyExecute());
  EXPECT_EQ(boxes_->shown.size(), 1u) << boxes_->shown.back().text;
  const TSecurityDescriptor after = Read(child_);
  EXPECT_EQ(Row(dialog, "OD", Upper(kUserChangePassword)), nullptr);
  EXPECT_EQ(after.dacl.size(), before.dacl.size() - 1);
  EXPECT_TRUE(edited_.IsEqual(after));
  EXPECT_FALSE(dialog.Pending());
}

TEST_F(AdvancedSecurityDcTest, RestoreDefaultGivesTheSchemaDefault) {
  TVisAdvancedSecurity& dialog = Open(child_);
  dialog.ui().Action_Restore->trigger();
  EXPECT_TRUE(boxes_->shown.empty());
  EXPECT_EQ(edited_.flags, 0x8507);

  // The unit's class default, read from the schema for the comparison.
  const TLdapAttribute* sddl = admin_->SearchObject("CN=Organizational-Unit,CN=Schema," + admin_->ConfigDN(),
                                                    "", "defaultSecurityDescriptor");
  ASSERT_NE(sddl, nullptr);
  TSecurityDescriptor defaults;
  ASSERT_EQ(defaults.FromText(sddl->Values()[0], RawSidToText(admin_->DomainSid())),
            TAceTextParse::tpSuccess);
  ASSERT_FALSE(defaults.dacl.empty());
  for (const TSecAce& ace : defaults.dacl) EXPECT_TRUE(SecAclExists(edited_.dacl, ace));
  for (const TSecAce& ace : edited_.dacl) EXPECT_TRUE(SecAclExists(defaults.dacl, ace));
  EXPECT_EQ(dialog.Grid().Data().size(), edited_.dacl.size());

  boxes_->answers = {TModalResult::mrYes};
  dialog.ui().Action_Apply->trigger();
  const TSecurityDescriptor after = Read(child_);
  for (const TSecAce& ace : after.dacl) {
    if (AceIsInherited(ace)) continue;
    EXPECT_TRUE(SecAclExists(defaults.dacl, ace)) << "explicit entry not in the default";
  }
  EXPECT_EQ(Row(dialog, "OD", Upper(kUserChangePassword)), nullptr);
  // The server computed the inherited entries again.
  EXPECT_TRUE(std::any_of(after.dacl.begin(), after.dacl.end(), AceIsInherited));
}

// Restore default gives what the directory gives a new object of the
// object's own class: that class's default entries only, not those of the
// classes it derives from (`top` lets Authenticated Users read every
// property, a user's default does not), and the default's protection from
// inheritance (a group policy container's).
TEST_F(AdvancedSecurityDcTest, RestoreDefaultGivesTheDefaultOfTheObjectsOwnClass) {
  const struct {
    const char* objectClass;
    const char* schemaName;
    bool isProtected;
  } cases[] = {{"user", "User", false}, {"groupPolicyContainer", "Group-Policy-Container", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.objectClass);
    const std::string dn = std::string("CN=") + c.objectClass + "," + ou_;
    ASSERT_TRUE(admin_->Add(dn, test::Entry({{"objectClass", c.objectClass}}))) << admin_->ResultString();
    TSecAcl created = Read(dn).dacl;  // the entries the controller gave the new object
    std::erase_if(created, AceIsInherited);
    // Inheriting, so that the protection has to come back.
    TSecurityDescriptor inheriting = Read(dn);
    inheriting.flags &= static_cast<TSecControls>(~scDaclProtected);
    ASSERT_TRUE(WriteSecurityDescriptor(*admin_, dn, inheriting)) << admin_->ResultString();

    const std::string domainSid = RawSidToText(admin_->DomainSid());  // read before the look-up below
    const TLdapAttribute* sddl =
        admin_->SearchObject(std::string("CN=") + c.schemaName + ",CN=Schema," + admin_->ConfigDN(), "",
                             "defaultSecurityDescriptor");
    ASSERT_NE(sddl, nullptr);
    TSecurityDescriptor defaults;
    ASSERT_EQ(defaults.FromText(sddl->Values()[0], domainSid), TAceTextParse::tpSuccess);
    ASSERT_EQ((defaults.flags & scDaclProtected) != 0, c.isProtected);

    TVisAdvancedSecurity& dialog = Open(dn);
    dialog.ui().Action_Restore->trigger();
    EXPECT_TRUE(boxes_->shown.empty());
    EXPECT_EQ((edited_.flags & scDaclProtected) != 0, c.isProtected);
    for (const TSecAce& ace : defaults.dacl) EXPECT_TRUE(SecAclExists(edited_.dacl, ace));
    for (const TSecAce& ace : edited_.dacl) EXPECT_TRUE(SecAclExists(defaults.dacl, ace)) << ace.SidText({});
    // Nothing the controller did not give the new object (the defaults of
    // top, person and organizationalPerson let Authenticated Users read a
    // user's every property).
    for (const TSecAce& ace : edited_.dacl) EXPECT_TRUE(SecAclExists(created, ace)) << ace.SidText({});

    boxes_->answers = {TModalResult::mrYes};
    ASSERT_TRUE(dialog.Action_ApplyExecute());
    boxes_->shown.clear();
    const TSecurityDescriptor after = Read(dn);
    EXPECT_EQ(after.owner, inheriting.owner);
    EXPECT_EQ(after.group, inheriting.group);
    EXPECT_EQ((after.flags & scDaclProtected) != 0, c.isProtected);
    for (const TSecAce& ace : after.dacl)
      EXPECT_TRUE(AceIsInherited(ace) ? !c.isProtected : SecAclExists(defaults.dacl, ace)) << ace.SidText({});
    EXPECT_TRUE(edited_.IsEqual(after));
  }
}

// Without a class default to rebuild from (no schema known), Restore
// default says so and leaves the entries as they are.
TEST_F(AdvancedSecurityDcTest, RestoreDefaultWithoutAClassDefaultSaysSo) {
  main_->Storage().SetLdap(nullptr);
  TVisAdvancedSecurity& dialog = Open(child_);
  const TSecurityDescriptor read = edited_;
  dialog.ui().Action_Restore->trigger();
  ASSERT_EQ(boxes_->shown.size(), 1u);
  EXPECT_EQ(boxes_->shown[0].title, "Warning");
  EXPECT_EQ(boxes_->shown[0].text,
            "The class of this object has no default security descriptor: the entries are left as they are.");
  EXPECT_TRUE(edited_.IsEqual(read));
  EXPECT_FALSE(dialog.Pending());
}

TEST_F(AdvancedSecurityDcTest, DescriptorThatCannotBeWrittenIsRefused) {
  const std::pair<const char*, std::function<void(TSecurityDescriptor&)>> cases[] = {
      {"more entries than the binary layout holds",
       [](TSecurityDescriptor& sd) { sd.dacl.insert(sd.dacl.end(), 3000, sd.dacl.front()); }},
      // The server would read a missing DACL as one granting everyone everything.
      {"no DACL",
       [](TSecurityDescriptor& sd) {
         sd.dacl.clear();
         sd.flags &= static_cast<TSecControls>(~scDaclPresent);
       }},
  };
  const TSecurityDescriptor before = Read(child_);
  for (const auto& [what, spoil] : cases) {
    SCOPED_TRACE(what);
    TVisAdvancedSecurity& dialog = Open(child_);
    spoil(edited_);
    dialog.UpdateGridACL();
    ASSERT_TRUE(dialog.ui().Action_Apply->isEnabled());

    boxes_->shown.clear();
    boxes_->answers = {TModalResult::mrYes};
    EXPECT_FALSE(dialog.Action_ApplyExecute());
    ASSERT_EQ(boxes_->shown.size(), 2u);
    EXPECT_EQ(boxes_->shown[1].title, "Parsing error");
    EXPECT_EQ(boxes_->shown[1].text, "Failed to parse ACL.");
    EXPECT_TRUE(Read(child_).IsEqual(before));
    EXPECT_TRUE(dialog.ui().Action_Apply->isEnabled());  // the edits stay pending
  }
}

TEST_F(AdvancedSecurityDcTest, CancelAsksOnlyWithPendingChangesAndRestoresTheSnapshot) {
  TVisAdvancedSecurity& dialog = Open(child_);
  const TSecurityDescriptor read = edited_;
  dialog.ui().Action_Cancel->trigger();
  EXPECT_TRUE(boxes_->shown.empty());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  dialog.Grid().SetFocusedRow(&dialog.Grid().Data()[0]);
  dialog.ui().Action_DeleteAce->trigger();
  boxes_->answers = {TModalResult::mrNo, TModalResult::mrYes};
  dialog.ui().Action_Cancel->trigger();
  EXPECT_FALSE(edited_.IsEqual(read));  // No: the dialog and its edits stay
  dialog.ui().Action_Cancel->trigger();
  ASSERT_EQ(boxes_->shown.size(), 2u);
  EXPECT_EQ(boxes_->shown[0].text, "Are you sure you want to cancel the changes?");
  EXPECT_TRUE(edited_.IsEqual(read));
}

// A connection lost while an entry is added, the defaults restored or the
// entries applied: the reason is shown and the dialog keeps its pending
// deletion, which Apply writes once the controller answers again.
TEST_F(AdvancedSecurityDcTest, AConnectionLostKeepsTheDialogWithItsPendingEntries) {
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  connection.client()->SearchSDFlags = test::kOwnerGroupDacl;
  const auto restoreEditor =
      qScopeGuard([editor = TVisAdvancedSecurity::AceEditor] { TVisAdvancedSecurity::AceEditor = editor; });
  TVisAdvancedSecurity::AceEditor = [](TVisAdvancedSecurity&, TLdapClient&, const std::string&,
                                       const QString&, const TSecAce*, TSecAcl& result) {
    TSecAce ace;
    ace.type = TSecAceType::satAccessAllowed;
    ace.mask = samReadProp;
    ace.sid = KnownRawSid(TWellKnownSid::wksWorld);
    result = {ace};
    return true;
  };
  edited_ = Read(child_);
  dialog_ = std::make_unique<TVisAdvancedSecurity>(nullptr, *connection.client(), edited_, child_, "");
  TVisAdvancedSecurity& dialog = *dialog_;
  dialog.Grid().SetFocusedRow(Row(dialog, "OD", Upper(kUserChangePassword)));
  dialog.ui().Action_DeleteAce->trigger();
  const TSecAcl pending = edited_.dacl;

  connection.Drop();
  // Added again, the client no longer raises: its searches fail, and the
  // entries, which cannot be put in order, are not taken either.
  for (QAction* action : {dialog.ui().Action_AddAce, dialog.ui().Action_AddAce, dialog.ui().Action_Restore,
                          dialog.ui().Action_Apply}) {
    boxes_->shown.clear();
    boxes_->answers = {TModalResult::mrYes};  // Apply asks first
    ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    action->trigger();
    ASSERT_FALSE(boxes_->shown.empty()) << action->objectName().toStdString();
    EXPECT_TRUE(test::SaysConnectionLost(boxes_->shown.back())) << action->objectName().toStdString();
    EXPECT_EQ(edited_.dacl, pending) << action->objectName().toStdString();
    EXPECT_EQ(dialog.Grid().Data().size(), pending.size());
    EXPECT_TRUE(dialog.ui().Action_Apply->isEnabled());
  }

  connection.Restore();
  boxes_->shown.clear();
  boxes_->answers = {TModalResult::mrYes};
  dialog.ui().Action_Apply->trigger();
  EXPECT_EQ(boxes_->shown.size(), 1u) << boxes_->shown.back().text;
  EXPECT_FALSE(dialog.ui().Action_Apply->isEnabled());
  const TSecurityDescriptor after = Read(child_);
  EXPECT_FALSE(std::any_of(after.dacl.begin(), after.dacl.end(), [](const TSecAce& ace) {
    return ace.type == TSecAceType::satObjectAccessDenied;
  }));
  dialog_.reset();  // the dialog goes before the client it borrows
}

// An Apply whose answer was lost after the controller wrote the entries: the
// box says the change may or may not have been made, and Apply again finds
// them written, sends nothing (the object's uSNChanged
// stays) and ends as a normal Apply, nothing left pending.
TEST_F(AdvancedSecurityDcTest, ApplyAgainAfterALostAnswerEndsDoneWhenTheEntriesWereWritten) {
  test::DroppableConnection<TQuarnLdapClient> connection(dc_);
  ASSERT_NE(connection.client(), nullptr);
  connection.client()->SearchSDFlags = test::kOwnerGroupDacl;
  edited_ = Read(child_);
  dialog_ = std::make_unique<TVisAdvancedSecurity>(nullptr, *connection.client(), edited_, child_, "");
  TVisAdvancedSecurity& dialog = *dialog_;
  dialog.Grid().SetFocusedRow(Row(dialog, "OD", Upper(kUserChangePassword)));
  dialog.ui().Action_DeleteAce->trigger();
  const auto denies = [this] {
    const TSecAcl dacl = Read(child_).dacl;
    return std::count_if(dacl.begin(), dacl.end(),
                         [](const TSecAce& ace) { return ace.type == TSecAceType::satObjectAccessDenied; });
  };
  const auto usn = [this] { return admin_->SearchObject(child_, "", "uSNChanged")->Values(); };

  connection.CutBeforeAnswerToOperation(LDAP_ASN1_MODIFY_REQUEST);
  boxes_->shown.clear();
  boxes_->answers = {TModalResult::mrYes};
  dialog.ui().Action_Apply->trigger();
  ASSERT_EQ(boxes_->shown.size(), 2u);
  EXPECT_EQ(boxes_->shown[1].title, "LDAP Error");
  EXPECT_NE(boxes_->shown[1].text.find("the change may or may not have been made"), std::string::npos)
      << boxes_->shown[1].text;
  EXPECT_TRUE(dialog.ui().Action_Apply->isEnabled());
  ASSERT_EQ(denies(), 0) << "the controller wrote the entries";
  const std::vector<std::string> written = usn();

  boxes_->shown.clear();
  boxes_->answers = {TModalResult::mrYes};
  dialog.ui().Action_Apply->trigger();
  EXPECT_EQ(boxes_->shown.size(), 1u) << boxes_->shown.back().text;
  EXPECT_FALSE(dialog.ui().Action_Apply->isEnabled());
  EXPECT_EQ(denies(), 0);
  EXPECT_EQ(usn(), written) << "nothing is sent again";
  dialog_.reset();  // the dialog goes before the client it borrows
}

// Another administrator changes the entries while the dialog shows them:
// Apply does not write the dialog's entries over that change and says why;
// opened again on what the directory holds, the deletion is written beside
// the other administrator's entry.
TEST_F(AdvancedSecurityDcTest, EntriesChangedMeanwhileAreNotWrittenOver) {
  const std::unique_ptr<TQuarnLdapClient> console = Connect(dc_.adminDn, dc_.password, test::kOwnerGroupDacl);
  ASSERT_NE(console, nullptr);
  const auto openOverConsole = [&] {
    edited_ = Read(child_);
    dialog_ = std::make_unique<TVisAdvancedSecurity>(nullptr, *console, edited_, child_, "");
    dialog_->Grid().SetFocusedRow(Row(*dialog_, "OD", Upper(kUserChangePassword)));
    dialog_->ui().Action_DeleteAce->trigger();
  };
  const auto denies = [this] {
    const TSecAcl dacl = Read(child_).dacl;
    return std::count_if(dacl.begin(), dacl.end(),
                         [](const TSecAce& ace) { return ace.type == TSecAceType::satObjectAccessDenied; });
  };
  const auto readersOfAll = [this] {
    const TSecAcl dacl = Read(child_).dacl;
    return std::count_if(dacl.begin(), dacl.end(), [](const TSecAce& ace) {
      return ace.type == TSecAceType::satAccessAllowed && !AceIsInherited(ace) &&
             ace.sid == KnownRawSid(TWellKnownSid::wksWorld) && ace.mask == samReadProp;
    });
  };
  openOverConsole();
  AddEntries(child_, "(A;;RP;;;WD)");

  boxes_->answers = {TModalResult::mrYes};
  dialog_->ui().Action_Apply->trigger();
  ASSERT_EQ(boxes_->shown.size(), 2u);
  EXPECT_TRUE(SaysChangedMeanwhile(boxes_->shown[1], "nTSecurityDescriptor"));
  EXPECT_TRUE(dialog_->ui().Action_Apply->isEnabled()) << "the deletion stays pending";
  EXPECT_EQ(denies(), 1);
  EXPECT_EQ(readersOfAll(), 1);

  boxes_->shown.clear();
  openOverConsole();
  boxes_->answers = {TModalResult::mrYes};
  dialog_->ui().Action_Apply->trigger();
  EXPECT_EQ(boxes_->shown.size(), 1u) << boxes_->shown.back().text;
  EXPECT_FALSE(dialog_->ui().Action_Apply->isEnabled());
  EXPECT_EQ(denies(), 0);
  EXPECT_EQ(readersOfAll(), 1);
  dialog_.reset();  // the dialog goes before the client it borrows
}

}  // namespace
}  // namespace quarn
