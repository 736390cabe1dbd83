#include "directory/documents/ldap_documents.h"

#include <gtest/gtest.h>

#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

const std::string kSidS_1_5_32_544("\x01\x02\x00\x00\x00\x00\x00\x05\x20\x00\x00\x00\x20\x02\x00\x00", 16);

// A user entry as a search returns it: a multi-valued attribute, an
// attribute without value, a binary SID and the DN among the attributes.
TLdapResult SampleEntry() {
  TLdapResult entry(R"(CN=Smith\, John,OU=Sales,DC=example,DC=com)");
  entry.Attributes.Add("objectClass", "top");
  entry.Attributes.Add("objectClass", "person");
  entry.Attributes.Add("objectClass", "user");
  entry.Attributes.Add("distinguishedName", entry.ObjectName);
  entry.Attributes.Add("description");
  entry.Attributes.Add("objectSid", kSidS_1_5_32_544);
  entry.Attributes.Add("whenCreated", "20240115123456.0Z");
  return entry;
}

TEST(LdapResultToDocVariantTest, ScalarShapeKeepsOrderAndTakesTheLastValue) {
  TDocVariantData doc = TDocVariantData::array({1, 2});  // re-initialised
  LdapResultToDocVariant(SampleEntry(), doc, true, false);
  EXPECT_EQ(
      doc.dump(),
      R"({"distinguishedName":"CN=Smith\\, John,OU=Sales,DC=example,DC=com","dnName":"CN=Smith\\, John",)"
      R"("objectClass":"user","description":"","objectSid":"S-1-5-32-544",)"
      R"("whenCreated":"2024-01-15T12:34:56"})");
}

TEST(LdapResultToDocVariantTest, ArrayShapeHoldsEveryValueAndDropsEmptyAttributes) {
  TDocVariantData doc;
  LdapResultToDocVariant(SampleEntry(), doc, true, true);
  EXPECT_EQ(
      doc.dump(),
      R"({"distinguishedName":["CN=Smith\\, John,OU=Sales,DC=example,DC=com"],"dnName":["CN=Smith\\, John"],)"
      R"("objectClass":["top","person","user"],"objectSid":["S-1-5-32-544"],)"
      R"("whenCreated":["2024-01-15T12:34:56"]})");
}

TEST(LdapResultToDocVariantTest, RawValuesStayAsReceived) {
  TDocVariantData doc;
  LdapResultToDocVariant(SampleEntry(), doc, false, true);
  EXPECT_EQ(doc["objectSid"][0].get<std::string>(), kSidS_1_5_32_544);
  EXPECT_EQ(doc["whenCreated"][0], "20240115123456.0Z");
}

TEST(LdapResultToDocVariantTest, EdgeCasesOfNamesAndDNs) {
  TDocVariantData doc;
  LdapResultToDocVariant(TLdapResult("DC=example,DC=com"), doc, true, false);
  EXPECT_EQ(doc["dnName"], "DC=example,DC=com");
  LdapResultToDocVariant(TLdapResult(""), doc, true, false);
  EXPECT_EQ(doc.dump(), R"({"distinguishedName":"","dnName":""})");

  // A DN attribute echoed in another case is the first member already.
  TLdapResult echoed("CN=a,DC=b");
  echoed.Attributes.Add("cn", "a");
  echoed.Attributes.Add("distinguishedname", "CN=a,DC=b");
  LdapResultToDocVariant(echoed, doc, true, false);
  EXPECT_EQ(doc.dump(), R"({"distinguishedName":"CN=a,DC=b","dnName":"CN=a","cn":"a"})");

  // A document refuses a second member whose name differs only in case.
  EXPECT_THROW(
      {
        try {
          AddDocMember(doc, "CN", "c");
        } catch (const EDocVariant& e) {
          EXPECT_STREQ(e.what(), "AddValue: Duplicated [CN] name");
          throw;
        }
      },
      EDocVariant);
  EXPECT_EQ(doc["cn"], "a");
}

TEST(LdapResultListToDocVariantListTest, AppendsOneObjectPerEntryInOrder) {
  TLdapResultList list;
  list.Add("CN=one,DC=x").Attributes.Add("name", "one");
  list.Add("CN=two,DC=x").Attributes.Add("name", "two");
  TDocVariantData doc;  // null: becomes an array
  LdapResultListToDocVariantList(list, doc, true, false);
  LdapResultListToDocVariantList(list, doc, true, false);  // appends
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), 4u);
  EXPECT_EQ(doc[0]["name"], "one");
  EXPECT_EQ(doc[3]["dnName"], "CN=two");

  TDocVariantData object = {{"kept", 1}};
  EXPECT_THROW(LdapResultListToDocVariantList(list, object, true, false), EDocVariant);
  EXPECT_EQ(object.dump(), R"({"kept":1})");
}

}  // namespace
}  // namespace quarn
