// Entries of a search decoded into a result list that serves page after
// page: what one page leaves behind for the next to reuse never shows, and
// entries and attributes keep their addresses while they are in the list.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "directory/ldap/ber.h"
#include "directory/ldap/ldap_entry.h"

namespace quarn {
namespace {

using std::string_literals::operator""s;
using Values = std::vector<std::string>;

struct TAttr {
  std::string name;
  Values values;
  friend bool operator==(const TAttr&, const TAttr&) = default;
  friend void PrintTo(const TAttr& attribute, std::ostream* out) {
    *out << attribute.name << testing::PrintToString(attribute.values);
  }
};

// A SearchResultEntry's content: the DN, then the attribute list.
std::string EntryContent(const std::string& dn, const std::vector<TAttr>& attributes) {
  std::vector<std::string> encoded;
  for (const TAttr& attribute : attributes)
    encoded.push_back(AsnSeq({AsnTyped(attribute.name, ASN1_OCTSTR), Asn(0x31, [&] {
                                std::vector<std::string> values;
                                for (const std::string& value : attribute.values)
                                  values.push_back(AsnTyped(value, ASN1_OCTSTR));
                                return values;
                              }())}));
  return AsnTyped(dn, ASN1_OCTSTR) + AsnSeq(encoded);
}

// The list as DN -> name -> values, in the list's order.
std::vector<std::pair<std::string, std::vector<TAttr>>> Dump(const TLdapResultList& list) {
  std::vector<std::pair<std::string, std::vector<TAttr>>> dump;
  for (int e = 0; e < list.Count(); ++e) {
    const TLdapResult& entry = list.Items(e);
    std::vector<TAttr> attributes;
    for (int a = 0; a < entry.Attributes.Count(); ++a)
      attributes.push_back({entry.Attributes.Items(a).AttributeName(), entry.Attributes.Items(a).Values()});
    dump.emplace_back(entry.ObjectName, std::move(attributes));
  }
  return dump;
}

void Decode(TLdapResultList& list, const std::vector<std::pair<std::string, std::vector<TAttr>>>& page) {
  list.Clear();
  for (const auto& [dn, attributes] : page) DecodeSearchEntry(EntryContent(dn, attributes), list);
}

const std::vector<std::pair<std::string, std::vector<TAttr>>> kBigPage = {
    {"CN=first,DC=x",
     {{"objectClass", {"top", "person", "organizationalPerson", "user"}},
      {"description", {"a description long enough to sit on the heap"}},
      {"cn", {"first"}},
      {"member;range=0-1", {"CN=a", "CN=b"}}}},
    {"CN=second,DC=x", {{"cn", {"second"}}, {"unicodePwd", {"\"\0s\0\"\0"s}}}},
    {"CN=third,DC=x", {{"cn", {"third"}}}},
};

// Each later page differs from the one before in count, order, names or
// number of values.
const std::vector<std::vector<std::pair<std::string, std::vector<TAttr>>>> kLaterPages = {
    {{"CN=one,DC=x", {{"objectClass", {"top"}}, {"cn", {"one"}}}}},
    {{"CN=one,DC=x", {{"cn", {"one"}}, {"objectClass", {"top", "contact"}}, {"mail", {}}}},
     {"CN=two,DC=x", {}}},
    {{"CN=a,DC=x", {{"description", {"short"}}}},
     {"CN=b,DC=x", {{"sn", {"b"}}, {"givenName", {"bee"}}}},
     {"CN=c,DC=x", {{"cn", {"c"}}}},
     {"CN=d,DC=x", {{"cn", {"d"}}}}},
    {},
};

TEST(ResultListReuseTest, APageShowsOnlyItsOwnEntriesAttributesAndValues) {
  for (const bool trim : {false, true}) {
    TLdapResultList list;
    Decode(list, kBigPage);
    ASSERT_EQ(Dump(list), kBigPage);
    list.Items(0).Attributes.Items(0).SetIncomplete(true);
    for (const auto& page : kLaterPages) {
      if (trim) list.Trim();
      Decode(list, page);
      EXPECT_EQ(Dump(list), page) << "trim " << trim << ", page of " << page.size();
      for (int e = 0; e < list.Count(); ++e) {
        const TLdapAttributeList& attributes = list.Items(e).Attributes;
        for (int a = 0; a < attributes.Count(); ++a) EXPECT_FALSE(attributes.Items(a).Incomplete());
        EXPECT_EQ(attributes.Find(atUnicodePwd), nullptr);
        EXPECT_EQ(attributes.Find("member", true), nullptr);
      }
      EXPECT_EQ(list.Find("CN=first,DC=x"), nullptr);
    }
  }
}

TEST(ResultListReuseTest, EntriesAddedByHandToAReusedListStartEmpty) {
  TLdapResultList list;
  Decode(list, kBigPage);
  list.Clear();
  TLdapResult& added = list.FindOrAdd("CN=new,DC=x");
  EXPECT_EQ(added.Attributes.Count(), 0);
  EXPECT_EQ(added.Find("objectClass"), nullptr);
  TLdapAttribute& cn = added.FindOrAdd("cn");
  EXPECT_EQ(cn.Count(), 0) << "a reused attribute holds no value of the page before";
  cn.Add("new");
  EXPECT_EQ(list.ObjectNames(), Values{"CN=new,DC=x"});
  EXPECT_EQ(added.GetAttr(atCommonName), "new");
}

TEST(ResultListReuseTest, SecretValuesAreWipedWhenTheListIsCleared) {
  TLdapResultList list;
  Decode(list, kBigPage);
  const TLdapAttribute* password = list.Items(1).Find("unicodePwd");
  ASSERT_NE(password, nullptr);
  ASSERT_EQ(password->Count(), 1);
  list.Clear();  // the attribute stays, as a spare, for the next page
  EXPECT_EQ(password->Count(), 0);
}

TEST(ResultListReuseTest, NamesThatDifferInCaseMergeIntoOneAttribute) {
  TLdapResultList list;
  Decode(list, kBigPage);
  Decode(list, {{"CN=one,DC=x", {{"cn", {"a"}}, {"objectClass", {"top"}}, {"CN", {"b", "c"}}}}});
  EXPECT_EQ(Dump(list), (std::vector<std::pair<std::string, std::vector<TAttr>>>{
                            {"CN=one,DC=x", {{"cn", {"a", "b", "c"}}, {"objectClass", {"top"}}}}}));
}

TEST(ResultListStorageTest, EntriesAndAttributesKeepTheirAddressesWhileInTheList) {
  TLdapResultList list;
  TLdapResult& first = list.Add("CN=0,DC=x");
  TLdapAttribute& cn = first.FindOrAdd("cn");
  cn.Add("zero");
  for (int i = 1; i < 300; ++i) {
    list.Add("CN=" + std::to_string(i) + ",DC=x");
    first.FindOrAdd("attribute" + std::to_string(i)).Add("v");
  }
  EXPECT_EQ(&list.Items(0), &first);
  EXPECT_EQ(first.Find("cn"), &cn);
  first.Attributes.Delete("attribute1");
  EXPECT_EQ(first.Find("cn"), &cn);
  EXPECT_EQ(first.Attributes.Count(), 299);
  EXPECT_EQ(first.Find("attribute299")->Values(), Values{"v"}) << "found through the index rebuilt";

  TLdapResultList moved = std::move(list);
  EXPECT_EQ(&moved.Items(0), &first);
  EXPECT_EQ(list.Count(), 0);  // NOLINT(bugprone-use-after-move): a moved-from list is empty and usable
  list.Add("CN=again,DC=x");
  EXPECT_EQ(list.ObjectNames(), Values{"CN=again,DC=x"});
}

TEST(ResultListStorageTest, CopiesHoldOnlyTheListsEntries) {
  TLdapResultList list;
  Decode(list, kBigPage);
  Decode(list, kLaterPages[0]);
  const TLdapResultList copy = list;
  EXPECT_EQ(Dump(copy), kLaterPages[0]);
  TLdapAttributeList attributes = list.Items(0).Attributes;
  attributes.Add("sn", "added");
  EXPECT_EQ(attributes.Count(), 3);
  EXPECT_EQ(list.Items(0).Attributes.Count(), 2);
}

// An entry cut at every length, into a list that held a bigger page: only
// the attributes that came whole are there, with all their values.
TEST(ResultListReuseTest, AnEntryCutAnywhereGivesOnlyWhatCameWhole) {
  const std::vector<TAttr> attributes = {{"objectClass", {"top", "person"}}, {"cn", {"x"}}};
  const std::string whole = EntryContent("CN=x,DC=y", attributes);
  const std::size_t dnEnd = AsnTyped("CN=x,DC=y", ASN1_OCTSTR).size();
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    TLdapResultList list;
    Decode(list, kBigPage);
    list.Clear();
    const std::string content = whole.substr(0, cut);  // exact size: sanitizers see any read past it
    const TLdapResult& entry = DecodeSearchEntry(content, list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(entry.ObjectName, cut >= dnEnd ? "CN=x,DC=y" : "") << cut;
    EXPECT_EQ(Dump(list)[0].second, cut == whole.size() ? attributes : std::vector<TAttr>{}) << cut;
  }
}

// A SET that claims more bytes than its attribute holds would read the next
// attribute as its values: the attribute is skipped, the next one read whole.
TEST(ResultListReuseTest, AnElementLongerThanWhatHoldsItIsSkipped) {
  const std::string next = AsnSeq({AsnTyped("sn", ASN1_OCTSTR), Asn(0x31, {AsnTyped("b", ASN1_OCTSTR)})});
  const std::string overlong =
      "\x30\x06\x04\x02"
      "cn\x31"s +
      static_cast<char>(next.size());
  const std::string content = AsnTyped("CN=x", ASN1_OCTSTR) + Asn(ASN1_SEQ, {overlong, next});
  TLdapResultList list;
  DecodeSearchEntry(content, list);
  EXPECT_EQ(Dump(list)[0].second, (std::vector<TAttr>{{"sn", {"b"}}}));
}

}  // namespace
}  // namespace quarn
