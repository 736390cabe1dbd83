// Attribute values as the console reads them: readable texts, document
// values, flag sets, the unicodePwd encoding and the attribute list's
// look-ups and index.
#include <gtest/gtest.h>

#include <string>

#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_client.h"
#include "directory/values/ldap_attribute_readable.h"

namespace quarn {
namespace {

using std::string_literals::operator""s;

// Revision 1, five sub-authorities, the authority 5 as six big-endian bytes, then the
// sub-authorities as little-endian 32-bit numbers: 21, 1, 2, 3 and 500 (0x01F4). The s suffix
// keeps the zero bytes; as a plain C string the value would end after two bytes.
const std::string kSidBytes =
    "\x01\x05\x00\x00\x00\x00\x00\x05\x15\x00\x00\x00\x01\x00\x00\x00"
    "\x02\x00\x00\x00\x03\x00\x00\x00\xF4\x01\x00\x00"s;
// Each byte equals its position, so the expected text shows the byte order: the first three fields
// are read little-endian (03020100-0504-0706), the last eight bytes as they stand.
const std::string kGuidBytes = "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"s;

struct ReadableCase {
  const char* attribute;
  // A std::string rather than a C string, because the binary values hold zero bytes.
  std::string value;
  std::string readable;
};

class ReadableTest : public testing::TestWithParam<ReadableCase> {};

// The attribute's name alone selects the conversion, so the same bytes may read differently under
// another name.
TEST_P(ReadableTest, ReadsAs) {
  TLdapAttribute attribute(GetParam().attribute);
  attribute.Add(GetParam().value);
  EXPECT_EQ(attribute.GetReadable(), GetParam().readable);
}

// File times count 100 ns steps from 1601: 133485858050000000 lies 45005 s after the midnight
// value above it, hence 12:30:05. A time of exactly midnight reads as the date alone. A value that
// doesn't parse as its attribute's type comes back unchanged when it is text and as lower-case hex
// when it is not, as with the SID cut to three bytes or the GUID cut to fifteen. A password is
// masked, and flags stay a plain number here, unlike in GetVariant.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadableTest,
    testing::Values(ReadableCase{"accountExpires", "9223372036854775807", "Never expires"},
                    ReadableCase{"accountExpires", "18446744073709551615", "Never expires"},
                    ReadableCase{"accountExpires", "0", "0"},
                    ReadableCase{"pwdLastSet", "133485408000000000", "2024-01-01"},
                    ReadableCase{"lastLogon", "133485858050000000", "2024-01-01T12:30:05"},
                    ReadableCase{"lastLogon", "133485858059999999", "2024-01-01T12:30:05"},  // no rounding up
                    ReadableCase{"lockoutTime", "soon", "soon"},
                    ReadableCase{"lockoutTime", "99999999999999999999999",
                                 "99999999999999999999999"},  // overflows 64 bits
                    ReadableCase{"whenCreated", "20240115123456.0Z", "2024-01-15T12:34:56"},
                    ReadableCase{"whenChanged", "20240115000000Z", "2024-01-15"},
                    ReadableCase{"whenChanged", "20240230123456.0Z", "20240230123456.0Z"},  // no 30 February
                    ReadableCase{"whenChanged", "2024", "2024"},
                    ReadableCase{"objectSid", kSidBytes, "S-1-5-21-1-2-3-500"},
                    ReadableCase{"objectSid", "\x01\x05\x00"s, "010500"},
                    ReadableCase{"objectGUID", kGuidBytes, "03020100-0504-0706-0809-0A0B0C0D0E0F"},
                    ReadableCase{"objectGUID", kGuidBytes.substr(0, 15), "000102030405060708090a0b0c0d0e"},
                    ReadableCase{"unicodePwd", "\"\0p\0w\0\"\0"s, "xxxxxxxx"},
                    ReadableCase{"userAccountControl", "514", "514"},
                    ReadableCase{"description", "caf\xC3\xA9", "caf\xC3\xA9"},
                    ReadableCase{"thumbnailPhoto", "\xFF\xD8\xFF", "ffd8ff"},
                    ReadableCase{"nTSecurityDescriptor", "\x01\x00"s, "0100"}));

// A plain TEST, so it runs as ReadableTest without the "Values/" prefix of the parameterized
// cases; a filter on that prefix leaves it out.
TEST(ReadableTest, SecurityDescriptorReadsAsSddl) {
  // Revision 1, self-relative, owner S-1-5-32-544 and no lists.
  const std::string descriptor =
      "\x01\x00\x00\x80\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x01\x02\x00\x00\x00\x00\x00\x05\x20\x00\x00\x00\x20\x02\x00\x00"s;
  TLdapAttribute attribute("nTSecurityDescriptor");
  attribute.Add(descriptor);
  // The owner's offset, 0x14, points just past the 20-byte header. The other three offsets are
  // zero, so only the owner part is written, with SDDL's alias BA for S-1-5-32-544.
  EXPECT_EQ(attribute.GetReadable(), "O:BA");
}

struct VariantCase {
  const char* attribute;
  // The number of values decides the shape of the result: none gives null, one a bare value,
  // several an array.
  std::vector<std::string> values;
  nlohmann::ordered_json expected;
};

class VariantTest : public testing::TestWithParam<VariantCase> {};

TEST_P(VariantTest, Converts) {
  TLdapAttribute attribute(GetParam().attribute);
  for (const std::string& value : GetParam().values) attribute.Add(value);
  EXPECT_EQ(attribute.GetVariant(), GetParam().expected) << attribute.GetVariant().dump();
}

using Json = nlohmann::ordered_json;

// Flag values are split into bits and named from the lowest up: 514 is 0x202, so 0x2 and 0x200
// give AccountDisable and NormalAccount. Negative values are read as their 32-bit pattern:
// -1946157056 is 0x8C000000, three flags. An attribute of no known type has its text converted by
// its looks, to a number, a boolean or hex, while cn stays text even when it is all digits. In an
// array each value is converted by itself, so "0042" stays text beside the number 42.
INSTANTIATE_TEST_SUITE_P(
    Documents, VariantTest,
    testing::Values(
        VariantCase{"accountExpires", {"0"}, nullptr},
        VariantCase{"accountExpires", {"9223372036854775807"}, "Never expires"},
        VariantCase{"userAccountControl", {"514"}, Json::array({"AccountDisable", "NormalAccount"})},
        VariantCase{"userAccountControl", {"66048"}, Json::array({"NormalAccount", "PasswordDoNotExpire"})},
        VariantCase{"userAccountControl", {"many"}, "many"},
        VariantCase{"groupType", {"-2147483646"}, Json::array({"Global", "Security"})},
        VariantCase{"systemFlags",
                    {"-1946157056"},
                    Json::array({"DomainDisallowMove", "DomainDisallowRename", "ConfigDisallowDelete"})},
        VariantCase{"sAMAccountType", {"805306368"}, "UserAccount"},
        VariantCase{"sAMAccountType", {"123"}, 123}, VariantCase{"adminCount", {"1"}, 1},
        VariantCase{"customNumber", {"42"}, 42}, VariantCase{"customFlag", {"TRUE"}, true},
        VariantCase{"customFlag", {"FALSE"}, false}, VariantCase{"customBlob", {"\xFF\x00"s}, "ff00"},
        VariantCase{"objectSid", {kSidBytes}, "S-1-5-21-1-2-3-500"}, VariantCase{"cn", {"12"}, "12"},
        VariantCase{"objectClass", {"top", "person"}, Json::array({"top", "person"})},
        VariantCase{"customNumber", {"1", "x"}, Json::array({1, "x"})}, VariantCase{"cn", {}, nullptr},
        // Digits that are no number's own form keep them: a leading zero, -0.
        VariantCase{"customNumber", {"-42"}, -42}, VariantCase{"customNumber", {"0"}, 0},
        VariantCase{"mobile", {"0612345678"}, "0612345678"}, VariantCase{"postalCode", {"01234"}, "01234"},
        VariantCase{"customNumber", {"-0"}, "-0"}, VariantCase{"customNumber", {"-007"}, "-007"},
        VariantCase{"adminCount", {"01"}, "01"}, VariantCase{"sAMAccountType", {"0123"}, "0123"},
        VariantCase{"employeeID", {"0042", "42"}, Json::array({"0042", 42})}));

TEST(FlagSetTest, IntegersAndSetsRoundTripOnKnownBits) {
  EXPECT_EQ(UserAccountControlsValue(UserAccountControlsFromInteger(514)), 514u);
  // 0x4 belongs to no member and is dropped.
  EXPECT_EQ(UserAccountControlsValue(UserAccountControlsFromInteger(0x206)), 0x202u);
  // Text that is no number gives the empty set and does not throw.
  EXPECT_EQ(UserAccountControlsFromText("x512"), TUserAccountControls{});
  EXPECT_EQ(UserAccountControlsFromText("512"), TUserAccountControls{uacNormalAccount});
  // The highest bit must come back as an unsigned value, not sign-extended.
  EXPECT_EQ(UserAccountControlsValue({uacUserUseAesKeys}), 0x80000000u);
  // -2147483644 is the signed 32-bit reading of 0x80000004.
  EXPECT_EQ(GroupTypesValue(GroupTypesFromInteger(-2147483644)), 0x80000004u);
  EXPECT_TRUE(SystemFlagsFromInteger(0x20).Contains(sfAttrIsRdn));
  EXPECT_EQ(SamAccountTypeFromInteger(0x30000001), satMachineAccount);
  // An account type is one value and no set of bits, so a number next to known ones is still
  // unknown.
  EXPECT_EQ(SamAccountTypeFromInteger(0x30000003), satUnknown);
  EXPECT_EQ(ToTextTrimmed(satNonSecurityAlias), "NonSecurityAlias");
}

TEST(UnicodePwdTest, QuotedUtf16LittleEndian) {
  // The digit 0 is written \x30 because "\0" followed by "0" would be read as one octal escape,
  // losing a character.
  EXPECT_EQ(LdapUnicodePwd(SpiUtf8("Passw0rd")), "\"\0P\0a\0s\0s\0w\0\x30\0r\0d\0\"\0"s);
  // Eight characters and two quotes, at two bytes each.
  EXPECT_EQ(LdapUnicodePwd(SpiUtf8("Passw0rd")).size(), 20u);
  // A character beyond the basic plane becomes a surrogate pair.
  EXPECT_EQ(LdapUnicodePwd(SpiUtf8("\xC3\xA9\xF0\x9F\x98\x80")), "\"\0\xE9\0\x3D\xD8\x00\xDE\"\0"s);
  // 0xC3 opens a two-byte sequence that "(" cannot continue, so invalid UTF-8 throws instead of
  // being encoded.
  EXPECT_THROW(LdapUnicodePwd(SpiUtf8("\xC3(")), ELdap);
}

// Each step works on the values the steps before it left, so their order matters.
TEST(AttributeTest, AddOptions) {
  TLdapAttribute a("description");
  EXPECT_TRUE(a.Add("x"));
  EXPECT_FALSE(a.Add("x", aoNoDuplicateValue));
  EXPECT_TRUE(a.Add("y", aoNoDuplicateValue));
  // Refused because the attribute already has values, although "z" is not among them.
  EXPECT_FALSE(a.Add("z", aoKeepExisting));
  EXPECT_TRUE(a.Add("z", aoReplaceValue));
  EXPECT_EQ(a.Values(), std::vector<std::string>{"z"});
  // Replacing a value with an equal one still counts as added.
  EXPECT_TRUE(a.Add("z", aoReplaceValue));
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(a.FindIndex("z"), 0);
  EXPECT_EQ(a.FindIndex("Z"), -1);  // values compare byte for byte
  // An index past the last value gives an empty text, not an error.
  EXPECT_EQ(a.GetReadable(1), "");
}

TEST(AttributeTest, ExportsNameAndValuesAsSequence) {
  TLdapAttribute a("cn");
  // Without values there is nothing to export, not even the name with an empty set.
  EXPECT_EQ(a.ExportToAsnSeq(), "");
  a.Add("a");
  a.Add("bc");
  // The set holds 3 + 4 = 7 bytes; with its two-byte header and the four bytes of the name that
  // makes 13, or 0x0D. The literals are split because a hex escape would swallow a following "c",
  // "a" or "b" as a further digit.
  EXPECT_EQ(a.ExportToAsnSeq(),
            "\x30\x0D\x04\x02"
            "cn"
            "\x31\x07\x04\x01"
            "a"
            "\x04\x02"
            "bc");
}

TEST(AttributeListTest, NamesMatchWithoutRegardToAsciiCaseInListsOfAnySize) {
  TLdapAttributeList one;
  one.Add("cn", "x");
  EXPECT_NE(one.Find("CN"), nullptr);
  TLdapAttributeList two;
  two.Add("cn", "x");
  two.Add("sn", "y");
  ASSERT_NE(two.Find("CN"), nullptr);
  EXPECT_EQ(two.Find("SN")->Values()[0], "y");
  // Adding a name already present returns the existing attribute, whose spelling may differ in
  // case.
  EXPECT_EQ(&two.Add("Sn"), two.Find("sn"));  // no second attribute
  EXPECT_EQ(two.Count(), 2);
  EXPECT_EQ(two.Find("c"), nullptr);
}

// With the flag set, a name matches only when a range option follows it: the plain "member" added
// first is passed over, and "memberOf" is not taken for a ranged "member".
TEST(AttributeListTest, IgnoreRangeFindsOnlyRangedNames) {
  TLdapAttributeList list;
  list.Add("member");
  list.Add("memberOf", "x");
  list.Add("Member;Range=0-1499", "a");
  EXPECT_EQ(list.Find("member", true)->AttributeName(), "Member;Range=0-1499");
  EXPECT_EQ(list.Find("memberOf", true), nullptr);
}

TEST(AttributeListTest, KnownTypesByNameAliasAndIndex) {
  TLdapAttributeList list;
  // "surname" is an alias: it is stored under the same type as "sn", which is how Get(atSurName)
  // finds it.
  list.Add("surname", "Smith");
  list.Add("CN", "John");
  list.Add(atGivenName, "J");
  EXPECT_EQ(list.Get(atSurName), "Smith");
  EXPECT_EQ(list.Get(atCommonName), "John");
  EXPECT_EQ(list.Find("givenName")->AttributeType(), atGivenName);
  EXPECT_TRUE(list.KnownTypes().Contains(atSurName));
  list.Delete(atSurName);
  // A type that is absent reads as an empty text.
  EXPECT_EQ(list.Get(atSurName), "");
  EXPECT_EQ(list.Get(atCommonName), "John");  // index rebuilt after the deletion
  EXPECT_EQ(list.GetByName("givenname"), "J");
  // Deleting an unknown name changes nothing; CN and givenName remain.
  list.Delete("nothing");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_THROW(list.Add(""), ELdap);
  EXPECT_THROW(list.Add(atUndefined), ELdap);
}

// The mail attribute lands at position 300, behind names of no known type. Deleting the first
// attribute moves it to 299, and the look-up must still reach it.
TEST(AttributeListTest, TypesBeyondTheIndexedPositionsAreStillFound) {
  TLdapAttributeList list;
  for (int i = 0; i < 300; ++i) list.Add("extension" + std::to_string(i), "v");
  list.Add(atMail, "a@b");
  EXPECT_EQ(list.Get(atMail), "a@b");
  list.DeleteAt(0);
  EXPECT_EQ(list.Get(atMail), "a@b");
}

TEST(AttributeListTest, SetUserAccountControlReplacesTheValue) {
  TLdapAttributeList list;
  list.Add(atUserAccountControl, "514");
  list.SetUserAccountControl({uacNormalAccount, uacPasswordDoNotExpire});
  // 66048 is 0x10200, the two flags given. The 0x2 of the old 514 is gone, so the set is not
  // merged with the earlier value.
  EXPECT_EQ(list.GetAll(atUserAccountControl), std::vector<std::string>{"66048"});
}

TEST(AttributeListTest, CopiesAreDeep) {
  TLdapAttributeList list;
  list.Add("cn", "a");
  TLdapAttributeList copy = list;
  copy.Find("cn")->Add("b");
  EXPECT_EQ(list.Find("cn")->Count(), 1);
  // The copy's look-up by type works on its own attributes; Get returns the first of its two
  // values.
  EXPECT_EQ(copy.Get(atCommonName), "a");
}

TEST(AttributeTypeTest, NamesAndStorage) {
  EXPECT_EQ(AttributeTypeName(atMcsAdmPwdExpirationTime), "ms-MCS-AdmPwdExpirationTime");
  EXPECT_EQ(AttributeTypeStorage(atMcsAdmPwdExpirationTime), lasFileTime);
  EXPECT_EQ(AttributeNameType("organizationalUnitName"), atOrganizationUnitName);
  EXPECT_EQ(AttributeNameType("objectguid"), atObjectGuid);
  // The whole name must match: one letter more than a known name makes it undefined.
  EXPECT_EQ(AttributeNameType("objectGUIDs"), atUndefined);
  // The names come out in the set's order, not the order given, in their canonical form ("sn"),
  // and atUndefined yields none.
  EXPECT_EQ(ToText({atSurName, atDistinguishedName, atUndefined}),
            (std::vector<std::string>{"distinguishedName", "sn"}));
}

}  // namespace
}  // namespace quarn
