// Editor rows becoming entries: merging rows that differ only by rights or
// flags, object entries from properties and classes, unknown trustees, and
// the trustee search filters with typed filter characters.
#include "app/properties/security/ace_editor_rows.h"

#include <gtest/gtest.h>

#include "directory/security/sid.h"

namespace quarn {
namespace {

// Turns small hand-made editor rows into access entries and compares the resulting list field by
// field, without a directory connection. A case builds rows with AceEditorRow, gathers them with
// Rows, and passes them with the lookup tables to AceRowsToAcl, which fills the list and reports
// success. Trustee, property and class texts in a row are keys into those tables, so they must
// match the names Tables sets up. A later row's entry stands in front of an earlier one's, so the
// list indexes run against the row order. The search filter case uses none of this and compares
// plain strings.
constexpr const char* kAlice = "CN=alice,DC=test";
constexpr const char* kBob = "CN=bob,DC=test";

// EXPECT is used because the ASSERT macros need a function returning void. A malformed text
// therefore fails the test and names itself, but the caller still goes on with the returned value.
TGuid Guid(const char* text) {
  TGuid guid;
  EXPECT_TRUE(ShortToUuid(text, guid)) << text;
  return guid;
}

// Returned by value, so a test can add an entry to its own copy without touching the others.
TAceEditorTables Tables() {
  TAceEditorTables tables;
  tables.trustees = {{kAlice, "S-1-5-21-1-2-3-1104"}, {kBob, "S-1-5-21-1-2-3-1105"}};
  // Property attributes and control access rights share this one map, so a row names either of
  // them in the same property column.
  tables.properties = {{"telephoneNumber", Guid("bf967a49-0de6-11d0-a285-00aa003049e2")},
                       {"Change Password", Guid("ab721a53-1e2f-11d0-9819-00aa0040529b")}};
  tables.classes = {{"user", Guid("bf967aba-0de6-11d0-a285-00aa003049e2")}};
  return tables;
}

// Starting from array() keeps the result an array even when no rows are given.
TDocVariantData Rows(std::initializer_list<TDocVariantData> rows) {
  TDocVariantData array = TDocVariantData::array();
  for (const TDocVariantData& row : rows) array.push_back(row);
  return array;
}

RawSid Sid(const char* text) {
  RawSid sid;
  EXPECT_TRUE(TextToRawSid(text, sid));
  return sid;
}

// Trustee, kind, flags, property and class are equal in both rows, so only the masks are combined:
// 0x10 for read and 0x20 for write give 0x30.
TEST(AceEditorRows, RowsThatDifferOnlyByRightsShareOneEntry) {
  TSecAcl acl;
  ASSERT_TRUE(AceRowsToAcl(Rows({AceEditorRow(false, kAlice, samReadProp, "", safContainerInherit, ""),
                                 AceEditorRow(false, kAlice, samWriteProp, "", safContainerInherit, "")}),
                           Tables(), acl));
  ASSERT_EQ(acl.size(), 1u);
  EXPECT_EQ(acl[0].type, TSecAceType::satAccessAllowed);
  EXPECT_EQ(acl[0].raw, 0);
  EXPECT_EQ(acl[0].mask, 0x30u);
  EXPECT_EQ(acl[0].flags, 0x2);
  EXPECT_EQ(acl[0].sid, Sid("S-1-5-21-1-2-3-1104"));
}

// Merged, the object would gain the right meant for its children only (and
// every child the one meant for the object alone).
TEST(AceEditorRows, RowsWithOtherInheritanceStayApart) {
  TSecAcl acl;
  ASSERT_TRUE(AceRowsToAcl(
      Rows({AceEditorRow(false, kAlice, samReadProp, "", 0, ""),
            AceEditorRow(false, kAlice, samWriteProp, "", safContainerInherit | safInheritOnly, "")}),
      Tables(), acl));
  ASSERT_EQ(acl.size(), 2u);
  // Index 1 is the first row, because the second row's entry was put in front of it.
  EXPECT_EQ(acl[1].mask, samReadProp);
  EXPECT_EQ(acl[1].flags, 0);
  EXPECT_EQ(acl[0].mask, samWriteProp);
  EXPECT_EQ(acl[0].flags, safContainerInherit | safInheritOnly);
}

// An edited entry of another kind than allow or deny keeps its kind and its
// application data (a conditional entry keeps its condition).
TEST(AceEditorRows, AnEditedEntryKeepsItsKindAndApplicationData) {
  using T = TSecAceType;
  // The expected kind comes from two sides. The original entry gives the family (plain, callback,
  // audit or label), while the row chooses allow or deny and, by naming a property, the object
  // form. A callback allow edited with deny set and no property thus becomes a callback deny,
  // whereas a mandatory label ignores both choices.
  struct Case {
    T original;
    bool deny;
    const char* property;
    T expected;
  } cases[] = {
      {T::satCallbackAccessAllowed, false, "", T::satCallbackAccessAllowed},
      {T::satCallbackAccessAllowed, true, "", T::satCallbackAccessDenied},
      {T::satCallbackAccessAllowed, false, "telephoneNumber", T::satCallbackObjectAccessAllowed},
      {T::satCallbackObjectAccessDenied, true, "", T::satCallbackAccessDenied},
      {T::satAudit, true, "telephoneNumber", T::satObjectAudit},  // audits have no deny
      {T::satCallbackObjectAudit, false, "", T::satCallbackAudit},
      {T::satMandatoryLabel, true, "telephoneNumber", T::satMandatoryLabel},
      {T::satObjectAccessDenied, false, "", T::satAccessAllowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.original));
    TSecAce model;
    model.type = c.original;
    // The raw type number is one below the enumerator's value, and the check on the result relies
    // on the same offset.
    model.raw = static_cast<std::uint16_t>(static_cast<int>(c.original) - 1);
    // The explicit length keeps the three zero bytes at the end; built from the literal alone, the
    // string would stop after five bytes.
    model.opaque = std::string("artx\x01\x00\x00\x00", 8);
    TSecAcl acl;
    // The last argument is the entry being edited. Calls that leave it out make new entries of the
    // plain or object kinds.
    ASSERT_TRUE(AceRowsToAcl(Rows({AceEditorRow(c.deny, kAlice, samReadProp, c.property, 0, "")}), Tables(),
                             acl, &model));
    ASSERT_EQ(acl.size(), 1u);
    EXPECT_EQ(acl[0].type, c.expected);
    EXPECT_EQ(acl[0].raw, static_cast<int>(c.expected) - 1);
    EXPECT_EQ(acl[0].opaque, model.opaque);
    EXPECT_EQ(acl[0].mask, samReadProp);
  }
}

// An object entry that announces a null object type grants no property:
// edited without a property in the row, it must not become an entry for
// the whole object. Given a property, it is limited to that one.
TEST(AceEditorRows, AnEditedEntryLimitedToANullObjectTypeStaysLimited) {
  TSecAce model;
  model.type = TSecAceType::satObjectAccessAllowed;
  model.raw = 5;
  // Bit 1 announces an object type while obj keeps its default, the null GUID, so this flag alone
  // carries the limit.
  model.objectFlags = 1;
  const struct {
    const char* property;
    std::uint32_t objectFlagsWord;
  } cases[] = {{"", 1}, {"telephoneNumber", 1}};
  for (const auto& [property, objectFlagsWord] : cases) {
    SCOPED_TRACE(property);
    TSecAcl acl;
    ASSERT_TRUE(AceRowsToAcl(Rows({AceEditorRow(false, kAlice, samReadProp | samWriteProp, property, 0, "")}),
                             Tables(), acl, &model));
    ASSERT_EQ(acl.size(), 1u);
    EXPECT_EQ(acl[0].type, TSecAceType::satObjectAccessAllowed);
    // The word is 1 in both cases: kept from the edited entry when the row names no property, and
    // right for a named property without an inherited class.
    EXPECT_EQ(acl[0].ObjectFlagsWord(), objectFlagsWord);
    // The empty text is no key of the table, so that case expects the null GUID to remain.
    EXPECT_EQ(acl[0].obj,
              Tables().properties.contains(property) ? Tables().properties.at(property) : TGuid());
  }
}

// Rows two to four each differ from the first in one respect (deny, trustee, property), which is
// enough to prevent a merge. Row n of the four ends at index 4 - n.
TEST(AceEditorRows, EachDistinctRowMakesAnEntryInFrontOfTheEarlierOnes) {
  TSecAcl acl;
  ASSERT_TRUE(AceRowsToAcl(Rows({AceEditorRow(false, kAlice, samReadProp, "", 0, ""),
                                 AceEditorRow(true, kAlice, samReadProp, "", 0, ""),
                                 AceEditorRow(false, kBob, samReadProp, "", 0, ""),
                                 AceEditorRow(false, kAlice, samReadProp, "telephoneNumber", 0, "")}),
                           Tables(), acl));
  ASSERT_EQ(acl.size(), 4u);
  EXPECT_EQ(acl[3].type, TSecAceType::satAccessAllowed);  // the first row ends last
  EXPECT_EQ(acl[2].type, TSecAceType::satAccessDenied);
  EXPECT_EQ(acl[2].raw, 1);
  EXPECT_EQ(acl[1].sid, Sid("S-1-5-21-1-2-3-1105"));
  EXPECT_EQ(acl[0].type, TSecAceType::satObjectAccessAllowed);
}

TEST(AceEditorRows, PropertiesAndClassesGiveObjectEntries) {
  // Either a property or a class is enough for an object entry. The third case names only a class,
  // so it still expects raw type 5, with obj null and inh holding the class GUID.
  struct Case {
    bool deny;
    const char* property;
    const char* inherited;
    TSecAceType type;
    std::uint16_t raw;
    const char* obj;  // null: the null GUID
    const char* inh;
  } cases[] = {
      {false, "telephoneNumber", "", TSecAceType::satObjectAccessAllowed, 5,
       "bf967a49-0de6-11d0-a285-00aa003049e2", nullptr},
      {true, "Change Password", "", TSecAceType::satObjectAccessDenied, 6,
       "ab721a53-1e2f-11d0-9819-00aa0040529b", nullptr},
      {false, "", "user", TSecAceType::satObjectAccessAllowed, 5, nullptr,
       "bf967aba-0de6-11d0-a285-00aa003049e2"},
  };
  for (const Case& c : cases) {
    TSecAcl acl;
    ASSERT_TRUE(AceRowsToAcl(
        Rows({AceEditorRow(c.deny, kAlice, samControlAccess, c.property, 0, c.inherited)}), Tables(), acl));
    ASSERT_EQ(acl.size(), 1u);
    EXPECT_EQ(acl[0].type, c.type) << c.property << c.inherited;
    EXPECT_EQ(acl[0].raw, c.raw);
    EXPECT_EQ(acl[0].obj, c.obj ? Guid(c.obj) : TGuid());
    EXPECT_EQ(acl[0].inh, c.inh ? Guid(c.inh) : TGuid());
  }
}

// Two ways to fail are covered: a name missing from the table, and a name whose table text does
// not parse as a SID.
TEST(AceEditorRows, TrusteeWithoutAValidSidIsRefused) {
  TAceEditorTables tables = Tables();
  tables.trustees["CN=broken"] = "not a sid";
  TSecAcl acl;
  EXPECT_FALSE(
      AceRowsToAcl(Rows({AceEditorRow(false, "CN=typed,DC=test", samReadProp, "", 0, "")}), tables, acl));
  EXPECT_FALSE(AceRowsToAcl(Rows({AceEditorRow(false, "CN=broken", samReadProp, "", 0, "")}), tables, acl));
  // No rows is a success with an empty list, not a refusal.
  EXPECT_TRUE(AceRowsToAcl(TDocVariantData::array(), tables, acl));
  EXPECT_TRUE(acl.empty());
}

TEST(AceEditorRows, TypedFilterCharactersAreLiteral) {
  // Typed characters with a meaning in LDAP filters become a backslash and their hex code, so the
  // star turns into \2A. The one bare star in each clause is the added one at the end, which makes
  // it a prefix search.
  EXPECT_EQ(TrusteeAccountFilter("a*b"),
            "&(|(objectClass=user)(objectClass=computer)(objectClass=group))"
            "(|(name=a\\2Ab*)(sAMAccountName=a\\2Ab*)(cn=a\\2Ab*)(displayName=a\\2Ab*)(distinguishedName="
            "a\\2Ab*))");
  // Left as typed, the closing parenthesis would end the name clause early and change the
  // structure of the filter.
  EXPECT_EQ(TrusteeWellKnownFilter("x)(|"),
            "&(objectClass=foreignSecurityPrincipal)(|(name=x\\29\\28\\7C*)(cn=x\\29\\28\\7C*))");
}

}  // namespace
}  // namespace quarn
