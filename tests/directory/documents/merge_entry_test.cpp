/*
 * Checks how MergeEntryInto writes a search entry into a document: a null document becomes an
 * object, an object is updated in place, and an array is refused. EntryOf builds a fresh entry
 * from the table for each run, because a merge empties the values of the entry it reads. One test
 * compares every table entry with what ExpectedObject builds from GetVariant; the others compare
 * with literal text, so a wrong conversion that both sides share still shows there.
 */
#include <gtest/gtest.h>

#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

// The length is passed because the bytes hold zeros. Built from the literal alone, this string
// would end after two bytes, and the GUID below, which starts with a zero, would be empty.
const std::string kSidS_1_5_32_544("\x01\x02\x00\x00\x00\x00\x00\x05\x20\x00\x00\x00\x20\x02\x00\x00", 16);
const std::string kGuidBytes("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);

struct TAttributeCase {
  const char* name;
  std::vector<std::string> values;
};

// Tests pick entries by index, 0 for the user and 2 for the contact, so an entry inserted before
// those changes what they check.
struct TEntryCase {
  const char* what;
  const char* dn;
  std::vector<TAttributeCase> attributes;
};

// Entries of each kind the main window lists, as a search returns them:
// multi-valued texts, binary SIDs and GUIDs, times, numbers, an attribute
// without value, and a name that differs from the usual case.
const TEntryCase kEntries[] = {
    {"user",
     "CN=Smith\\, John,OU=Sales,DC=example,DC=com",
     {{"distinguishedName", {"CN=Smith\\, John,OU=Sales,DC=example,DC=com"}},
      {"objectClass", {"top", "person", "organizationalPerson", "user"}},
      {"name", {"Smith, John"}},
      {"description", {"first", "second"}},
      {"objectSid", {kSidS_1_5_32_544}},
      {"objectGUID", {kGuidBytes}},
      {"whenCreated", {"20240115123456.0Z"}},
      {"userAccountControl", {"512"}}}},
    {"group",
     "CN=Staff,OU=Sales,DC=example,DC=com",
     {{"distinguishedName", {"CN=Staff,OU=Sales,DC=example,DC=com"}},
      {"objectClass", {"top", "group"}},
      {"name", {"Staff"}},
      {"member", {"CN=a,DC=example,DC=com", "CN=b,DC=example,DC=com", "CN=c,DC=example,DC=com"}},
      {"groupType", {"-2147483646"}}}},
    {"contact",
     "CN=contact00001,OU=bench20k,DC=quarn,DC=test",
     {{"distinguishedName", {"CN=contact00001,OU=bench20k,DC=quarn,DC=test"}},
      {"objectClass", {"top", "person", "organizationalPerson", "contact"}},
      {"name", {"contact00001"}},
      {"description", {"benchmark contact 1"}}}},
    {"computer",
     "CN=PC1,CN=Computers,DC=example,DC=com",
     {{"distinguishedName", {"CN=PC1,CN=Computers,DC=example,DC=com"}},
      {"objectClass", {"top", "person", "organizationalPerson", "user", "computer"}},
      {"name", {"PC1"}},
      {"description", {}},
      {"dNSHostName", {"pc1.example.com"}}}},
    {"organizational unit",
     "OU=Sales,DC=example,DC=com",
     {{"distinguishedName", {"OU=Sales,DC=example,DC=com"}},
      {"objectClass", {"top", "organizationalUnit"}},
      {"name", {"Sales"}},
      {"gPLink",
       {"[LDAP://cn={31B2F340-016D-11D2-945F-00C04FB984F9},cn=policies,cn=system,DC=example,DC=com;0]"}}}},
    {"echoed names",
     "CN=x,DC=y",
     {{"DistinguishedName", {"CN=x,DC=y"}}, {"OBJECTCLASS", {"top", "container"}}, {"Name", {"x"}}}},
};

TLdapResult EntryOf(const TEntryCase& entryCase) {
  TLdapResult entry(entryCase.dn);
  for (const TAttributeCase& attribute : entryCase.attributes) {
    TLdapAttribute& added = entry.Attributes.Add(attribute.name);
    // With no values the loop adds nothing and the attribute stays in the entry, which is how the
    // computer's description reaches the merge without a value.
    for (const std::string& value : attribute.values) added.Add(value);
  }
  return entry;
}

// The object as each attribute's own conversion gives it, member by member.
TDocVariantData ExpectedObject(const TLdapResult& entry) {
  TDocVariantData object = TDocVariantData::object();
  for (int a = 0; a < entry.Attributes.Count(); ++a) {
    const TLdapAttribute& attribute = entry.Attributes.Items(a);
    object[attribute.AttributeName()] = attribute.GetVariant();
  }
  return object;
}

TEST(MergeEntryIntoTest, ANewObjectHoldsEachAttributeAsItsOwnConversionInServerOrder) {
  for (const TEntryCase& entryCase : kEntries) {
    SCOPED_TRACE(entryCase.what);
    TLdapResult entry = EntryOf(entryCase);
    // Has to be built before the merge: afterwards the attributes have no values left to convert.
    const TDocVariantData expected = ExpectedObject(entry);
    TDocVariantData object;  // null: becomes an object
    MergeEntryInto(entry, object);
    // Comparing the dumped text also checks the order of the members and whether a value is a
    // number or a text.
    EXPECT_EQ(object.dump(), expected.dump());
    // The values moved into the object; the entry keeps its attributes.
    EXPECT_EQ(entry.Attributes.Count(), static_cast<int>(entryCase.attributes.size()));
    for (int a = 0; a < entry.Attributes.Count(); ++a) EXPECT_EQ(entry.Attributes.Items(a).Count(), 0);
  }
}

TEST(MergeEntryIntoTest, PinsTheShapeOfAUserRow) {
  TLdapResult entry = EntryOf(kEntries[0]);
  TDocVariantData object = TDocVariantData::object();
  MergeEntryInto(entry, object);
  // One value gives a plain text and several give an array, but userAccountControl is an array
  // even for the single 512. The GUID's first three groups reverse their bytes, so 00 01 02 03
  // reads 03020100. The doubled backslash is JSON's escape for the single one in the DN.
  EXPECT_EQ(object.dump(),
            R"({"distinguishedName":"CN=Smith\\, John,OU=Sales,DC=example,DC=com",)"
            R"("objectClass":["top","person","organizationalPerson","user"],"name":"Smith, John",)"
            R"("description":["first","second"],"objectSid":"S-1-5-32-544",)"
            R"("objectGUID":"03020100-0504-0706-0809-0A0B0C0D0E0F","whenCreated":"2024-01-15T12:34:56",)"
            R"("userAccountControl":["NormalAccount"]})");
}

TEST(MergeEntryIntoTest, AnEntryMetAgainReplacesItsMembersAndKeepsTheOthers) {
  TLdapResult first = EntryOf(kEntries[2]);
  TDocVariantData object;
  MergeEntryInto(first, object);
  // Carries no objectClass or name, so these must survive from the first merge. The new
  // description takes the old one's place in the order, while mail, unknown until now, goes to the
  // end.
  TLdapResult again("CN=contact00001,OU=bench20k,DC=quarn,DC=test");
  again.Attributes.Add("description", "changed");
  again.Attributes.Add("mail", "c1@example.com");
  MergeEntryInto(again, object);
  EXPECT_EQ(object.dump(),
            R"({"distinguishedName":"CN=contact00001,OU=bench20k,DC=quarn,DC=test",)"
            R"("objectClass":["top","person","organizationalPerson","contact"],"name":"contact00001",)"
            R"("description":"changed","mail":"c1@example.com"})");
}

TEST(MergeEntryIntoTest, ADocumentThatIsNoObjectIsRefusedAndKept) {
  TLdapResult entry = EntryOf(kEntries[2]);
  // Neither null nor an object, and not empty, so the last check can tell that the refusal came
  // before any change to the content.
  TDocVariantData array = TDocVariantData::array({"kept"});
  EXPECT_ANY_THROW(MergeEntryInto(entry, array));
  EXPECT_EQ(array.dump(), R"(["kept"])");
}

}  // namespace
}  // namespace quarn
