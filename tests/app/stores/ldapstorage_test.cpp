/*
 * Checks the cache of LDAP objects without a directory: entries are built by hand, stored, and
 * read back by DN, by attribute value or as a document tree. The fixture stores three schema
 * objects before each of its tests, so a test may change the cache without touching the next one.
 * Schema lookups are given the configuration DN and search the objects below its CN=Schema child.
 * Their lists follow the order of storing, which the expected values rely on.
 */
#include "app/stores/ldapstorage.h"

#include <gtest/gtest.h>

#include "directory/ldap/ldap_entry.h"

namespace {

const std::string kConfig = "CN=Configuration,DC=quarn,DC=test";
// Built from kConfig at start-up, so it has to stay below it: constants of one file are
// initialised in the order they are written.
const std::string kSchema = "CN=Schema," + kConfig;

// The values keep the order given here, which is the order the index of Get counts in.
quarn::TLdapResult Entry(const std::string& dn,
                         const std::vector<std::pair<std::string, std::vector<std::string>>>& attributes) {
  quarn::TLdapResult entry(dn);
  for (const auto& [name, values] : attributes) {
    quarn::TLdapAttribute& attribute = entry.FindOrAdd(name);
    for (const std::string& value : values) attribute.Add(value);
  }
  return entry;
}

// Three schema objects: a class, an attribute, and one without lDAPDisplayName.
class LdapStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quarn::TLdapResultList list;
    list.Add() = Entry("CN=User," + kSchema, {{"distinguishedName", {"CN=User," + kSchema}},
                                              {"lDAPDisplayName", {"user"}},
                                              {"mayContain", {"info", "manager"}}});
    list.Add() = Entry("CN=Given-Name," + kSchema, {{"distinguishedName", {"CN=Given-Name," + kSchema}},
                                                    {"lDAPDisplayName", {"givenName"}}});
    // Without a display name it still counts as a child: it gives an empty string in the list of
    // names and a row of its own in the list of attributes.
    list.Add() = Entry("CN=Aggregate," + kSchema, {{"distinguishedName", {"CN=Aggregate," + kSchema}}});
    storage.AddOrUpdate(list);
  }

  TLdapStorage storage;
};

TEST_F(LdapStorageTest, GetReadsValuesByIndexAndDnWithoutRegardToCase) {
  // An index outside the values, here 2 or -1 for two values, gives an empty string, and so do an
  // unknown DN and a text that is no DN.
  const struct {
    std::string dn;
    std::string attribute;
    int index;
    std::string expected;
  } cases[] = {
      {"CN=User," + kSchema, "mayContain", 0, "info"},
      {"CN=User," + kSchema, "mayContain", 1, "manager"},
      {"CN=User," + kSchema, "mayContain", 2, ""},
      {"CN=User," + kSchema, "mayContain", -1, ""},
      {"cn=user,cn=schema,cn=configuration,dc=QUARN,dc=test", "MAYCONTAIN", 1, "manager"},
      {"CN=Nobody," + kSchema, "mayContain", 0, ""},
      {"not a dn", "mayContain", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(storage.Get(c.dn, c.attribute, c.index), c.expected)
        << c.dn << " " << c.attribute << " " << c.index;
}

TEST_F(LdapStorageTest, StoringAgainReplacesValuesKeepsOtherAttributesAndThePlace) {
  // Only mayContain is sent again: "street" takes the place of both old values, while
  // lDAPDisplayName, absent from this result, stays.
  const quarn::TLdapResult again = Entry("CN=User," + kSchema, {{"mayContain", {"street"}}});
  storage.AddOrUpdate(&again);
  EXPECT_EQ(storage.GetAll("CN=User," + kSchema, "mayContain"), std::vector<std::string>{"street"});
  EXPECT_EQ(storage.Get("CN=User," + kSchema, "lDAPDisplayName", 0), "user");
  // The node keeps its place among its siblings.
  EXPECT_EQ(storage.ListSchemaAttributeNames(kConfig, "lDAPDisplayName"),
            (std::vector<std::string>{"user", "givenName", ""}));

  quarn::TDocVariantData document;
  storage.ToDocVariantData(document);
  // The DC parts form one root key, "quarn.test"; below it each RDN value is a key under
  // "children", and attributes lie under "values".
  const auto& values =
      document["quarn.test"]["children"]["Configuration"]["children"]["Schema"]["children"]["User"]["values"];
  EXPECT_TRUE(values["mayContain"]["timestamp"].is_string());
}

TEST_F(LdapStorageTest, SchemaLookupsMatchValuesExactlyAndListEveryChild) {
  EXPECT_EQ(storage.GetSchemaObjectName(kConfig, "lDAPDisplayName", "givenName"), "CN=Given-Name," + kSchema);
  EXPECT_EQ(storage.GetSchemaObjectName(kConfig, "lDAPDisplayName", "givenname"), "");
  // An empty value matches nothing, not even the object that has no lDAPDisplayName.
  EXPECT_EQ(storage.GetSchemaObjectName(kConfig, "lDAPDisplayName", ""), "");
  EXPECT_EQ(storage.GetSchemaObjectName("CN=Elsewhere", "lDAPDisplayName", "user"), "");

  quarn::TDocVariantData rows = quarn::TDocVariantData::array();
  storage.ListSchemaAttributes(kConfig, rows, {"lDAPDisplayName", "mayContain"});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["mayContain"], quarn::TDocVariantData({"info", "manager"}));
  EXPECT_EQ(rows[1]["lDAPDisplayName"], quarn::TDocVariantData({"givenName"}));
  EXPECT_TRUE(rows[1]["mayContain"].is_null());
}

TEST(LdapStorageEmptyTest, LookupsOnAnEmptyCacheFindNothing) {
  TLdapStorage storage;
  EXPECT_TRUE(storage.ListSchemaAttributeNames(kConfig, "lDAPDisplayName").empty());
  EXPECT_TRUE(storage.GetAll("CN=User," + kSchema, "cn").empty());
  storage.AddOrUpdate(nullptr);
  // The last part has no "=", so this is no DN; like the null pointer above, it is accepted
  // without an exception and adds nothing that the lookup finds.
  const quarn::TLdapResult malformed = Entry("DC=quarn,DC=test,junk", {{"cn", {"x"}}});
  storage.AddOrUpdate(&malformed);
  EXPECT_EQ(storage.GetSchemaObjectName(kConfig, "cn", "x"), "");
}

}  // namespace
