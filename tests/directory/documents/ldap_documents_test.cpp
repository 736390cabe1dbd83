#include "directory/documents/ldap_documents.h"

#include <gtest/gtest.h>

#include "directory/ldap/ldap_entry.h"
#include "tests/directory/ldap/scripted_ldap_peer.h"
#include "tests/support/scripted_console.h"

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

// A page that a time, size or administrative limit ends keeps the entries
// sent before the limit, after those of the pages before it; any other
// failure keeps only the pages before. Both are reported once and give
// false, and no further page is asked for.
TEST(LdapSearchToDocVariantListTest, APageEndedByALimitKeepsItsEntries) {
  struct Case {
    int code;
    std::size_t rows;
  };
  for (const Case& c : {Case{3, 5}, Case{4, 5}, Case{11, 5}, Case{51, 3}, Case{32, 3}}) {
    test::ScriptedConsoleUi ui;
    test::TScriptedLdapPeer peer({test::EntriesThenResult(3, 0, "", 0, test::PagingControl("more")),
                                  test::EntriesThenResult(2, c.code, "stopped here", 3),
                                  test::EntriesThenResult(1, 0, "", 5)});
    TLdapClient client;
    ASSERT_TRUE(test::ConnectToPeer(client, peer)) << client.ResultString();
    TDocVariantData rows;
    EXPECT_FALSE(LdapSearchToDocVariantList(rows, client, "", {"name"}, "DC=x", 0, true, false)) << c.code;
    ASSERT_EQ(rows.size(), c.rows) << c.code;
    for (std::size_t i = 0; i < c.rows; ++i) EXPECT_EQ(rows[i]["name"], "e" + std::to_string(i)) << c.code;
    ASSERT_EQ(ui.shown.size(), 1u) << c.code;
    EXPECT_EQ(ui.shown[0].title, "LDAP Error");
    EXPECT_EQ(client.SearchPageSize(), 0);
    client.Close();
    std::size_t searches = 0;
    for (const std::string& request : peer.Requests())
      searches += test::TScriptedLdapPeer::Operation(request)[0] == 0x63;
    EXPECT_EQ(searches, 2u) << c.code;
  }
}

}  // namespace
}  // namespace quarn
