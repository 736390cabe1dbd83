// Canonical order of DACLs and the entry helpers, as SDDL in and SDDL out.
#include "directory/permissions/acl_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/ldap/ldap_client.h"
#include "directory/permissions/accidental_deletion.h"
#include "directory/security/sddl.h"
#include "tests/support/scripted_console.h"

namespace quarn {
namespace {

// The schema GUID of the user class, as an object type.
constexpr const char* kUser = "bf967aba-0de6-11d0-a285-00aa003049e2";

// EXPECT is used rather than ASSERT because ASSERT needs a function returning void. After a failed
// parse the test therefore goes on with the descriptor as the parser left it, and the offending
// text is in the message.
TSecurityDescriptor Sd(const std::string& sddl) {
  TSecurityDescriptor sd;
  EXPECT_EQ(sd.FromText(sddl), TAceTextParse::tpSuccess) << sddl;
  return sd;
}

std::string Text(const TSecurityDescriptor& sd) {
  return sd.ToText();
}

TGuid Guid(const char* text) {
  TGuid guid;
  EXPECT_TRUE(ShortToUuid(text, guid)) << text;
  return guid;
}

RawSid Sid(const char* text) {
  RawSid sid;
  EXPECT_TRUE(TextToRawSid(text, sid)) << text;
  return sid;
}

// The expected text is compared whole, so a case fixes flags, masks and object types as well as
// positions.
struct OrderCase {
  const char* name;
  std::string dacl;
  std::vector<std::string> ancestors;  // parent first
  std::string ordered;
};

class SortAclTest : public ::testing::TestWithParam<OrderCase> {};

// The position in the vector is the distance from the object: index 0 is the parent, index 1 the
// grandparent. The ancestors must therefore be pushed in the order given.
TEST_P(SortAclTest, OrdersCanonically) {
  const OrderCase& c = GetParam();
  TSecurityDescriptor sd = Sd(c.dacl);
  TSecurityDescriptors ancestors;
  for (const std::string& text : c.ancestors) ancestors.push_back(Sd(text));
  SortAcl(sd.dacl, ancestors);
  EXPECT_EQ(Text(sd), c.ordered);
}

const std::string kObjAllowAU = std::string("(OA;;RP;") + kUser + ";;AU)";

// In NearestAncestorFirst the parent holds both entries but the grandparent only BA, so BA counts
// two levels, AU one, and AU goes first. SIDs compare as text: WD is S-1-1-0 and precedes S-1-5,
// and 1000 precedes 500 because the byte '1' is below '5'. Deny outranks the object form, giving
// D, OD, A, OA. An inherited entry stays behind explicit ones even when no ancestor is given or
// the parent does not hold it.
INSTANTIATE_TEST_SUITE_P(
    Rules, SortAclTest,
    ::testing::Values(OrderCase{"ExplicitDenyAllowObjectThenInherited",
                                "D:(A;;RP;;;AU)(A;ID;RP;;;BA)(D;;SD;;;WD)" + kObjAllowAU,
                                {"D:(A;;RP;;;BA)"},
                                "D:(D;;SD;;;WD)(A;;RP;;;AU)" + kObjAllowAU + "(A;ID;RP;;;BA)"},
                      OrderCase{"DenyBeforeAllowThenTypeOrdinal",
                                std::string("D:(OA;;RP;") + kUser + ";;AU)(OD;;RP;" + kUser +
                                    ";;AU)(A;;RP;;;AU)(D;;RP;;;AU)",
                                {},
                                std::string("D:(D;;RP;;;AU)(OD;;RP;") + kUser + ";;AU)(A;;RP;;;AU)(OA;;RP;" +
                                    kUser + ";;AU)"},
                      OrderCase{"NoObjectTypeFirstAmongEqualTypes",
                                std::string("D:(OA;;RP;") + kUser + ";;AU)(OA;;RP;;;AU)",
                                {},
                                std::string("D:(OA;;RP;;;AU)(OA;;RP;") + kUser + ";;AU)"},
                      OrderCase{"TrusteesByTextByteOrder",
                                "D:(A;;RP;;;S-1-5-21-1-2-3-500)(A;;RP;;;S-1-5-21-1-2-3-1000)(A;;RP;;;WD)",
                                {},
                                "D:(A;;RP;;;WD)(A;;RP;;;S-1-5-21-1-2-3-1000)(A;;RP;;;S-1-5-21-1-2-3-500)"},
                      OrderCase{"TiesKeepTheirOrder",
                                "D:(A;CI;RP;;;AU)(A;;RP;;;AU)(A;OI;RP;;;AU)",
                                {},
                                "D:(A;CI;RP;;;AU)(A;;RP;;;AU)(A;OI;RP;;;AU)"},
                      OrderCase{"NearestAncestorFirst",
                                "D:(A;ID;RP;;;BA)(A;ID;RP;;;AU)",
                                {"D:(A;;RP;;;BA)(A;;RP;;;AU)", "D:(A;;RP;;;BA)"},
                                "D:(A;ID;RP;;;AU)(A;ID;RP;;;BA)"},
                      OrderCase{"InheritedDenyStaysAfterExplicitAllowWithoutAncestors",
                                "D:(D;ID;SD;;;WD)(A;;RP;;;AU)",
                                {},
                                "D:(A;;RP;;;AU)(D;ID;SD;;;WD)"},
                      OrderCase{"InheritedUnknownToTheParentStaysAfterExplicit",
                                "D:(A;ID;RP;;;WD)(A;;RP;;;AU)(D;;SD;;;AU)",
                                {"D:(A;;RP;;;BA)"},
                                "D:(D;;SD;;;AU)(A;;RP;;;AU)(A;ID;RP;;;WD)"},
                      OrderCase{"DenyFirstWithinOneAncestorLevel",
                                "D:(A;ID;RP;;;AU)(D;ID;SD;;;WD)",
                                {"D:(A;;RP;;;AU)(D;;SD;;;WD)"},
                                "D:(D;ID;SD;;;WD)(A;ID;RP;;;AU)"},
                      // The parent's generic read reaches the child as the rights it stands for:
                      // both entries come from the parent, deny first.
                      OrderCase{"GenericRightsMappedToFindTheirAncestor",
                                "D:(A;ID;LCRPLORC;;;BG)(D;ID;SD;;;WD)",
                                {"D:(D;CI;SD;;;WD)(A;CIIO;GR;;;BG)"},
                                "D:(D;ID;SD;;;WD)(A;ID;LCRPLORC;;;BG)"},
                      OrderCase{"CallbackDenyIsADeny",
                                "D:(A;;RP;;;AU)(XD;;RP;;;WD;(Member_of {SID(BA)}))",
                                {},
                                "D:(XD;;RP;;;WD;(Member_of{SID(BA)}))(A;;RP;;;AU)"}),
    [](const auto& info) { return info.param.name; });

// Empties the first, middle and last entry in turn, the last being inherited, so removal may
// depend neither on position nor on inheritance. Each round parses afresh because SortAcl shrinks
// the list: three entries go in and two must be left.
TEST(SortAcl, RemovesEntriesWithEmptyMaskWhereverTheyStand) {
  for (std::size_t emptied = 0; emptied < 3; ++emptied) {
    TSecurityDescriptor sd = Sd("D:(D;;SD;;;WD)(A;;RP;;;AU)(A;ID;RP;;;BA)");
    sd.dacl[emptied].mask = 0;
    SortAcl(sd.dacl, {});
    EXPECT_EQ(sd.dacl.size(), 2u) << emptied;
    for (const TSecAce& ace : sd.dacl) EXPECT_FALSE(AceIsUseless(ace));
  }
}

// Entry 0 has the CI flag and entry 1 has none, yet they compare as 0, which leaves their order to
// the stability of the sort. Allow against deny is positive and the swapped pair negative, as a
// sort needs from its comparison. A null pointer on either side gives 0.
TEST(CompareAce, MissingEntriesAndFlagOnlyDifferencesAreEquivalent) {
  const TSecurityDescriptor sd = Sd("D:(A;CI;RP;;;AU)(A;;RP;;;AU)(D;;RP;;;AU)");
  EXPECT_TRUE(AceIsEqual(sd.dacl[0], sd.dacl[1]));
  EXPECT_EQ(CompareAce(&sd.dacl[0], &sd.dacl[1], {}), 0);
  EXPECT_GT(CompareAce(&sd.dacl[0], &sd.dacl[2], {}), 0);
  EXPECT_LT(CompareAce(&sd.dacl[2], &sd.dacl[0], {}), 0);
  EXPECT_EQ(CompareAce(nullptr, &sd.dacl[2], {}), 0);
  EXPECT_EQ(CompareAce(&sd.dacl[2], nullptr, {}), 0);
}

// Each generic right is replaced by specific rights, and other bits, such as synchronize, pass
// through. Combined rights give the union: execute's list children and read control are already
// part of read, so read, execute and delete together add only delete to what read gives.
TEST(MapGenericRights, GivesTheRightsOfADirectoryObject) {
  const struct {
    TSecAccessMask mask;
    TSecAccessMask mapped;
  } cases[] = {
      {samGenericRead, samListChildren | samReadProp | samListObject | samReadControl},
      {samGenericWrite, samSelfWrite | samWriteProp | samReadControl},
      {samGenericExecute, samListChildren | samReadControl},
      {samGenericAll, samFullControl},
      {samGenericRead | samGenericExecute | samDelete,
       samListChildren | samReadProp | samListObject | samReadControl | samDelete},
      {samReadProp | samSynchronize, samReadProp | samSynchronize},
      {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MapGenericRights(c.mask), c.mapped) << std::hex << c.mask;
}

// BA is held by the parent and the third ancestor but not by the one between, so the count is 1,
// not 2. The parent's copy has CI and no ID, so a difference in flags does not prevent a match.
// The explicit entry counts 0 although the parent holds an equal one.
TEST(GetAceParentCount, CountsConsecutiveAncestorLevelsHoldingTheEntry) {
  const TSecurityDescriptor sd = Sd("D:(A;ID;RP;;;BA)(A;;RP;;;BA)");
  const TSecurityDescriptors ancestors = {Sd("D:(A;CI;RP;;;BA)"), Sd("D:(A;;RP;;;AU)"), Sd("D:(A;;RP;;;BA)")};
  EXPECT_EQ(GetAceParentCount(sd.dacl[0], ancestors), 1);  // the gap at the grandparent ends the count
  EXPECT_EQ(GetAceParentCount(sd.dacl[0], ancestors, 2), 1);
  EXPECT_EQ(GetAceParentCount(sd.dacl[1], ancestors), 0);  // explicit
}

// One search. satUnknown stands for any type and a zero mask for any rights; index is the expected
// position in the DACL, or -1 when nothing matches.
struct FindCase {
  const char* name;
  const char* dacl;
  TSecAceType type;
  const char* sid;  // empty: any
  TSecAccessMask mask;
  const char* objectType;  // null: any
  TSecAceFlags flags;
  int index;
};

class SecDescFindAceTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(SecDescFindAceTest, FindsTheFirstMatch) {
  const FindCase& c = GetParam();
  const TSecurityDescriptor sd = Sd(c.dacl);
  const RawSid sid = *c.sid ? Sid(c.sid) : RawSid();
  // Held in a variable because its address is passed below. A null pointer leaves the object type
  // open, while a pointer to the null GUID asks for entries without an object type, so the two are
  // not interchangeable.
  const TGuid object = c.objectType ? Guid(c.objectType) : TGuid();
  EXPECT_EQ(SecDescFindAce(sd, c.type, sid, c.mask, c.objectType ? &object : nullptr, c.flags, nullptr),
            c.index);
}

using T = TSecAceType;
constexpr const char* kNull = "00000000-0000-0000-0000-000000000000";
// MaskMustBeHeldWhole asks for SD and DT together: entry 0 has only SD, so the match is entry 1.
// In ExplicitSearchStopsAtInherited the wanted AU entry stands behind an inherited one and the
// result is -1: a search for explicit entries ends at the first inherited entry instead of
// skipping it, so it relies on explicit entries coming first. With safInherited the explicit twin
// at 0 is passed over and 1 is returned.
INSTANTIATE_TEST_SUITE_P(
    Matches, SecDescFindAceTest,
    ::testing::Values(
        FindCase{"AnythingMatchesTheFirst", "D:(A;;RP;;;AU)(D;;SD;;;WD)", T::satUnknown, "", 0, nullptr, 0,
                 0},
        FindCase{"TypeAndTrustee", "D:(A;;SD;;;WD)(D;;SD;;;AU)(D;;SD;;;WD)", T::satAccessDenied, "S-1-1-0", 0,
                 nullptr, 0, 2},
        FindCase{"MaskMustBeHeldWhole", "D:(D;;SD;;;WD)(D;;SDDT;;;WD)", T::satAccessDenied, "S-1-1-0",
                 samDelete | samDeleteTree, nullptr, 0, 1},
        FindCase{"NoMatch", "D:(D;;SD;;;WD)", T::satAccessDenied, "S-1-1-0", samWriteProp, nullptr, 0, -1},
        FindCase{"ExplicitSearchStopsAtInherited", "D:(A;ID;RP;;;BA)(A;;RP;;;AU)", T::satAccessAllowed,
                 "S-1-5-11", 0, nullptr, 0, -1},
        FindCase{"InheritedAskedFindsInherited", "D:(A;;RP;;;BA)(A;ID;RP;;;BA)", T::satAccessAllowed,
                 "S-1-5-32-544", 0, nullptr, safInherited, 1},
        FindCase{"NullObjectTypeMatchesOnlyEntriesWithout",
                 "D:(OD;;SD;bf967aba-0de6-11d0-a285-00aa003049e2;;WD)(OD;;SD;;;WD)", T::satObjectAccessDenied,
                 "S-1-1-0", 0, kNull, 0, 1},
        FindCase{"GivenObjectType", "D:(OD;;SD;;;WD)(OD;;SD;bf967aba-0de6-11d0-a285-00aa003049e2;;WD)",
                 T::satObjectAccessDenied, "S-1-1-0", 0, kUser, 0, 1}),
    [](const auto& info) { return info.param.name; });

enum class Helper { Add, AddOrUpdate, Delete };

// One edit and its outcome. done is the success the helper reports: a non-null entry from the two
// adding helpers, true from the deleting one.
struct HelperCase {
  const char* name;
  const char* dacl;
  Helper helper;
  const char* objectType;
  const char* sid;
  TSecAceType type;
  TSecAccessMask mask;
  bool done;
  std::string after;
};

class EntryHelperTest : public ::testing::TestWithParam<HelperCase> {};

TEST_P(EntryHelperTest, EditsTheDacl) {
  const HelperCase& c = GetParam();
  TSecurityDescriptor sd = Sd(c.dacl);
  const TGuid object = Guid(c.objectType);
  const RawSid sid = Sid(c.sid);
  bool done = false;
  switch (c.helper) {
    case Helper::Add:
      done = SecDescAddAce(sd, object, sid, c.type, c.mask) != nullptr;
      break;
    case Helper::AddOrUpdate:
      done = SecDescAddOrUpdateAce(sd, object, sid, c.type, c.mask) != nullptr;
      break;
    case Helper::Delete:
      done = SecDescDeleteAce(sd, object, sid, c.type, c.mask);
      break;
  }
  EXPECT_EQ(done, c.done);
  EXPECT_EQ(Text(sd), c.after);
  // The modified bit must follow the edit both ways: set after a change, and still clear after a
  // deletion that found nothing, so parsing the text must not set it either.
  EXPECT_EQ((sd.modified & sdiDacl) != 0, c.done);
}

// AddOrUpdateWidensTheMatch adds DT to the SD already there and keeps the CI flag, giving one
// entry with DTSD. In AddOrUpdateDoesNotWidenPastInherited a matching deny stands behind an
// inherited entry, where the search does not reach, so a second deny is appended.
// DeleteRemovesTheFirstHoldingTheMask skips the entry with SD alone and removes the one holding
// both rights. Add appends even behind inherited entries, so it does not keep the canonical order
// by itself.
INSTANTIATE_TEST_SUITE_P(
    Dacl, EntryHelperTest,
    ::testing::Values(
        HelperCase{"AddAppendsWithoutFlags", "D:(A;ID;RP;;;BA)", Helper::Add, kNull, "S-1-1-0",
                   T::satAccessDenied, samDelete, true, "D:(A;ID;RP;;;BA)(D;;SD;;;WD)"},
        HelperCase{"AddSetsTheObjectType", "D:", Helper::Add, kUser, "S-1-5-11", T::satObjectAccessAllowed,
                   samReadProp, true, std::string("D:(OA;;RP;") + kUser + ";;AU)"},
        HelperCase{"AddKeepsADomainSid", "D:", Helper::Add, kNull, "S-1-5-21-1-2-3-1105", T::satAccessAllowed,
                   0x100000, true, "D:(A;;0x100000;;;S-1-5-21-1-2-3-1105)"},
        HelperCase{"AddOrUpdateWidensTheMatch", "D:(D;CI;SD;;;WD)", Helper::AddOrUpdate, kNull, "S-1-1-0",
                   T::satAccessDenied, samDeleteTree, true, "D:(D;CI;DTSD;;;WD)"},
        HelperCase{"AddOrUpdateAppendsForAnotherTrustee", "D:(D;;SD;;;AU)", Helper::AddOrUpdate, kNull,
                   "S-1-1-0", T::satAccessDenied, samDeleteTree, true, "D:(D;;SD;;;AU)(D;;DT;;;WD)"},
        HelperCase{"AddOrUpdateIgnoresEntriesWithAnObjectType",
                   "D:(OD;;SD;bf967aba-0de6-11d0-a285-00aa003049e2;;WD)", Helper::AddOrUpdate, kNull,
                   "S-1-1-0", T::satObjectAccessDenied, samDelete, true,
                   std::string("D:(OD;;SD;") + kUser + ";;WD)(OD;;SD;;;WD)"},
        HelperCase{"AddOrUpdateDoesNotWidenPastInherited", "D:(A;ID;RP;;;BA)(D;;SD;;;WD)",
                   Helper::AddOrUpdate, kNull, "S-1-1-0", T::satAccessDenied, samDeleteTree, true,
                   "D:(A;ID;RP;;;BA)(D;;SD;;;WD)(D;;DT;;;WD)"},
        HelperCase{"DeleteRemovesTheFirstHoldingTheMask", "D:(D;;SD;;;WD)(D;;DTSD;;;WD)", Helper::Delete,
                   kNull, "S-1-1-0", T::satAccessDenied, samDelete | samDeleteTree, true, "D:(D;;SD;;;WD)"},
        HelperCase{"DeleteNeedsTheWholeMask", "D:(D;;SD;;;WD)", Helper::Delete, kNull, "S-1-1-0",
                   T::satAccessDenied, samDelete | samDeleteTree, false, "D:(D;;SD;;;WD)"},
        HelperCase{"DeleteLeavesInheritedEntries", "D:(D;ID;SD;;;WD)", Helper::Delete, kNull, "S-1-1-0",
                   T::satAccessDenied, samDelete, false, "D:(D;ID;SD;;;WD)"}),
    [](const auto& info) { return info.param.name; });

// Unprotecting the base object itself: the ordering reads no ancestors, so
// no connection is needed.
struct UnprotectCase {
  const char* name;
  const char* dacl;
  // False means that no entry matched; after then repeats dacl, since nothing may be changed.
  bool done;
  const char* after;
};

class UnprotectTest : public ::testing::TestWithParam<UnprotectCase> {};

TEST_P(UnprotectTest, ClearsTheDeleteRights) {
  const UnprotectCase& c = GetParam();
  const std::string base = "OU=Kept,DC=quarn,DC=test";
  // Gathers the messages shown during the call. It is not passed in, so it has to exist before the
  // call is made.
  test::ScriptedConsoleUi ui;
  TLdapClient client;
  TSecurityDescriptor sd = Sd(c.dacl);
  // The last argument, false, asks for the protection to be removed rather than set.
  EXPECT_EQ(ProtectAgainstAccidentalDeletion(client, base, base, sd, false), c.done);
  EXPECT_EQ(Text(sd), c.after);
  EXPECT_EQ(client.MessageId(), 0u);
  if (c.done) {
    EXPECT_TRUE(ui.shown.empty());
  } else {
    // ASSERT, because the next lines read element 0.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "Parsing error");
    EXPECT_EQ(ui.shown[0].text, "ACE for object " + base + " not found in ACL.");
  }
}

// The deny for WD must hold both SD and DT. In ExactEntryGoes it holds nothing else, so its mask
// falls to 0 and the entry goes. In OtherRightsStay WP is left, and the deny comes out ahead of
// the allow, so the list is sorted after the edit. SD alone is not enough, and an entry with an
// object type is not matched even when it holds both rights.
INSTANTIATE_TEST_SUITE_P(
    Deny, UnprotectTest,
    ::testing::Values(UnprotectCase{"ExactEntryGoes", "D:(A;;RP;;;AU)(D;;DTSD;;;WD)", true, "D:(A;;RP;;;AU)"},
                      UnprotectCase{"OtherRightsStay", "D:(A;;RP;;;AU)(D;;WPDTSD;;;WD)", true,
                                    "D:(D;;WP;;;WD)(A;;RP;;;AU)"},
                      UnprotectCase{"PartialEntryIsNotFound", "D:(D;;SD;;;WD)", false, "D:(D;;SD;;;WD)"},
                      UnprotectCase{"ObjectEntryIsNotFound",
                                    "D:(OD;;DTSD;bf967aba-0de6-11d0-a285-00aa003049e2;;WD)", false,
                                    "D:(OD;;DTSD;bf967aba-0de6-11d0-a285-00aa003049e2;;WD)"}),
    [](const auto& info) { return info.param.name; });

// With the ancestors unreadable the ordering leaves the list as it was, but
// an entry emptied by the unprotect step must still not be written back.
TEST(Unprotect, EmptiedEntryGoesEvenWhenTheAncestorsCannotBeRead) {
  test::ScriptedConsoleUi ui;
  TLdapClient client;  // never connected: the ancestor search fails
  TSecurityDescriptor sd = Sd("D:(A;;RP;;;AU)(D;;DTSD;;;WD)(A;;WP;;;BA)");
  // The object lies one level below the base, so this time the ordering has an ancestor to read.
  // The call still returns true because the deny entry was found and cleared; the failed search
  // only leads to the one message checked below.
  EXPECT_TRUE(
      ProtectAgainstAccidentalDeletion(client, "OU=a,DC=quarn,DC=test", "DC=quarn,DC=test", sd, false));
  EXPECT_EQ(Text(sd), "D:(A;;RP;;;AU)(A;;WP;;;BA)");
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].title, "LDAP Error");
}

}  // namespace
}  // namespace quarn
