// Searches against the test controller: filters, paging over a large
// container, ranged retrieval of a large group, security descriptors read
// with flags, the directory information, and the recursive delete of a
// sub-tree larger than a page.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <set>

#include "directory/base/utf8_text.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_range_scope.h"
#include "directory/values/ldap_attribute_readable.h"
#include "tests/support/ldap_dc_helpers.h"

namespace quarn {
namespace {

using Strings = std::vector<std::string>;

// The paging and range tests lean on this number: it must stay above 2,000, so that two pages of
// 1,000 leave a cookie, and the slice `member;range=2990-*` expects 10 values because 3000 - 2990
// = 10. Change those literals along with it.
constexpr int kBigCount = 3000;

// Takes its list by value, so the caller's order is kept. Comparing sorted lists ignores the order
// the server chose but still notices a duplicate, which a set would hide.
Strings Sorted(Strings values) {
  std::sort(values.begin(), values.end());
  return values;
}

// One organisational unit per run of this program: a small fixture for the
// filters, and a container of kBigCount contacts, all members of one group.
class SearchDcTest : public test::EntriesDcTest<SearchDcTest> {
 protected:
  // Runs once, and every test then shares this tree and `client_`. Without a client there is
  // nothing to build, hence the early return. The order matters: units before their contents, and
  // contacts before the group's members, because a `member` value must name an object that exists.
  static void SetUpTestSuite() {
    OpenRoot("search");
    if (!client_) return;
    small_ = "OU=small," + root_;
    big_ = "OU=big," + root_;
    group_ = "CN=big-group," + root_;
    ASSERT_TRUE(test::AddOu(*client_, small_));
    ASSERT_TRUE(test::AddOu(*client_, big_));
    AddSmallFixture();
    bigMembers_ = test::AddContacts(*client_, big_, "c", kBigCount);
    ASSERT_TRUE(client_->Add(group_, test::Entry({{"objectClass", "group"}})));
    // The members go in batches of 500, so 3,000 contacts take six requests, with `i` at 0, 500
    // and so on up to 2500. Each `lmoAdd` adds to the values already there, and `std::min` bounds
    // a last batch that is not full.
    for (std::size_t i = 0; i < bigMembers_.size(); i += 500) {
      TLdapAttribute member("member");
      for (std::size_t j = i; j < std::min(bigMembers_.size(), i + 500); ++j) member.Add(bigMembers_[j]);
      ASSERT_TRUE(client_->Modify(group_, lmoAdd, member)) << client_->ResultString();
    }
  }

  // The filter cases depend on these exact values. `sn` holds the numbers as text of different
  // lengths, so that text order differs from numeric order, and the last name contains characters
  // that are special in a filter.
  static void AddSmallFixture() {
    const std::pair<const char*, const char*> people[] = {
        {"Anna Berg", "12"}, {"Anne Holm", "20"}, {"Bob Stone", "35"}, {"Carl (test) Ek*", "7"}};
    for (const auto& [name, number] : people) {
      TLdapAttributeList entry =
          test::Entry({{"objectClass", "contact"}, {"sn", number}, {"description", name}});
      ASSERT_TRUE(client_->Add("CN=" + LdapEscapeDnValue(name) + "," + small_, entry))
          << client_->ResultString();
    }
    // This entry has no `sn`, which keeps it out of the `sn` cases. It is created without a
    // password, and the `userAccountControl` cases rely on the account being disabled as a result.
    // The account name must be unique in the whole domain, not just in this unit, hence
    // `UniqueName`.
    TLdapAttributeList user =
        test::Entry({{"objectClass", "user"}, {"sAMAccountName", test::UniqueName("u")}});
    ASSERT_TRUE(client_->Add("CN=Disabled User," + small_, user)) << client_->ResultString();
  }

  // The client outlives each test and several tests change its scope, so every test starts again
  // from the whole sub-tree. The null check covers a suite that got no client.
  void SetUp() override {
    EntriesDcTest::SetUp();
    if (client_) client_->SearchScope = lssWholeSubtree;
  }

  // The first RDN values of the entries the filter finds below `small_`.
  static Strings Found(const std::string& filter) {
    Strings names;
    // A one-level search leaves out `small_` itself, so even a filter that matches everything
    // yields only the five entries below it.
    for (const std::string& dn : test::ListDns(*client_, small_, lssSingleLevel, filter)) {
      TNameValueDNs pairs;
      ParseDN(dn, pairs);
      // The DN carries the name in escaped form; unescaping it lets the cases list plain names
      // such as "Carl (test) Ek*".
      names.push_back(LdapUnescape(pairs.front().second));
    }
    return Sorted(names);
  }

  // Written once by the suite's set-up and only read afterwards. `bigMembers_` holds the contacts'
  // DNs, the reference list for both the paging and the range tests.
  static inline std::string small_, big_, group_;
  static inline Strings bigMembers_;
};

// `Found` returns sorted names, so each expected list must be written in sorted order too. The
// table also covers a filter without its outer parentheses and the two empty forms: `(&)` is true
// for every entry, `(|)` for none. Of the two bitwise rules, the one ending in 803 wants all bits
// of the value set, the one ending in 804 at least one.
TEST_F(SearchDcTest, EveryFilterFormFindsWhatItSays) {
  // Unescaped, the star would act as a wildcard and the parentheses would break the filter's
  // structure.
  const std::string escapedName = LdapEscapeFilterValue("Carl (test) Ek*");
  const std::pair<std::string, Strings> cases[] = {
      {"(sn=12)", {"Anna Berg"}},
      {"(cn=Ann*)", {"Anna Berg", "Anne Holm"}},
      {"(cn=*o*)", {"Anne Holm", "Bob Stone"}},
      {"(cn=*Stone)", {"Bob Stone"}},
      {"(cn=A*n*Berg)", {"Anna Berg"}},
      {"(cn=" + escapedName + ")", {"Carl (test) Ek*"}},
      {"(sn>=20)", {"Anne Holm", "Bob Stone", "Carl (test) Ek*"}},  // text order: "7" sorts last
      {"(sn<=20)", {"Anna Berg", "Anne Holm"}},
      {"(sn=*)", {"Anna Berg", "Anne Holm", "Bob Stone", "Carl (test) Ek*"}},
      {"(&(objectClass=contact)(|(sn=12)(sn=35)))", {"Anna Berg", "Bob Stone"}},
      {"(&(objectClass=contact)(!(cn=A*)))", {"Bob Stone", "Carl (test) Ek*"}},
      {"|(cn=Bob Stone)(cn=Anna Berg)", {"Anna Berg", "Bob Stone"}},
      {"(userAccountControl:1.2.840.113556.1.4.803:=2)", {"Disabled User"}},
      {"(userAccountControl:1.2.840.113556.1.4.804:=3)", {"Disabled User"}},
      {"(&)", {"Anna Berg", "Anne Holm", "Bob Stone", "Carl (test) Ek*", "Disabled User"}},
      {"(|)", {}},
  };
  for (const auto& [filter, expected] : cases) EXPECT_EQ(Found(filter), expected) << filter;
  // `(b)` has no operator, so the filter is malformed. That raises, whereas a refusal by the
  // server makes `Search` return false and set a result code.
  EXPECT_THROW(client_->Search(small_, false, "(&(cn=a)(b))", {}), ELdap);
  // This controller refuses approximate matching; the refusal comes back.
  if (!client_->Search(small_, false, "(sn~=12)", {}))
    EXPECT_EQ(client_->ResultCode(), 1) << client_->ResultString();
  else
    EXPECT_EQ(client_->SearchResult.Count(), 1);
}

TEST_F(SearchDcTest, TheExpirableUsersFilterFindsOnlyUsersWithAnExpiryDate) {
  const std::string ou = "OU=expiry," + root_;
  ASSERT_TRUE(test::AddOu(*client_, ou)) << client_->ResultString();
  // Only the first account has a real date. The largest 64-bit value and 0 both mean that an
  // account does not expire, so a filter that merely asked for the attribute's presence would find
  // all three.
  const std::pair<const char*, const char*> users[] = {
      {"expires", "133500000000000000"}, {"never", "9223372036854775807"}, {"unset", "0"}};
  for (const auto& [name, expires] : users) {
    TLdapAttributeList user = test::Entry(
        {{"objectClass", "user"}, {"sAMAccountName", test::UniqueName(name)}, {"accountExpires", expires}});
    ASSERT_TRUE(client_->Add(std::string("CN=") + name + "," + ou, user)) << client_->ResultString();
  }
  // A contact is not a user, so it must stay out of the result whatever the filter says about
  // dates.
  ASSERT_TRUE(client_->Add("CN=contact," + ou, test::Entry({{"objectClass", "contact"}})));
  EXPECT_EQ(test::ListDns(*client_, ou, lssSingleLevel, ObjectFilter(ofExpirableUsers)),
            Strings{"CN=expires," + ou});
  EXPECT_TRUE(client_->Delete(ou, true)) << client_->ResultString();  // the unit holds small_ alone
}

TEST_F(SearchDcTest, PagedSearchReturnsEveryEntryOnce) {
  client_->SearchScope = lssSingleLevel;
  // Opens a paging block: until `SearchEnd`, each `Search` with the same arguments brings the next
  // page, and `SearchResult` holds that page alone.
  client_->SearchBegin(700);
  // A multiset keeps repeated DNs, so an entry delivered on two pages shows up in the size and in
  // the comparison below.
  std::multiset<std::string> seen;
  int pages = 0;
  while (client_->Search(big_, false, "", {"cn"})) {
    ++pages;
    for (int i = 0; i < client_->SearchResult.Count(); ++i)
      seen.insert(client_->SearchResult.Items(i).ObjectName);
    EXPECT_LE(client_->SearchResult.Count(), 700);
    // An empty cookie marks the last page. Another `Search` after it would begin again at the
    // first page, so the loop must stop here.
    if (client_->SearchCookie.empty()) break;
  }
  // The loop also ends when `Search` returns false; the result code tells a failed page from a
  // normal end.
  EXPECT_EQ(client_->ResultCode(), 0) << client_->ResultString();
  EXPECT_EQ(client_->SearchPagedTotal(), kBigCount);
  client_->SearchEnd();
  // Division rounded up: (3000 + 699) / 700 = 5, that is four pages of 700 and one of 200.
  EXPECT_EQ(pages, (kBigCount + 699) / 700);
  EXPECT_EQ(seen.size(), bigMembers_.size());
  EXPECT_EQ(Strings(seen.begin(), seen.end()), Sorted(bigMembers_));  // each exactly once
  // With the block closed the page size is back to 0, and a second `SearchEnd` has no block to
  // end, so it raises.
  EXPECT_EQ(client_->SearchPageSize(), 0);
  EXPECT_THROW(client_->SearchEnd(), ELdap);
}

TEST_F(SearchDcTest, APageCountLimitStopsEarlyAndTheNextBlockStartsAgain) {
  client_->SearchScope = lssSingleLevel;
  client_->SearchBegin(1000);
  int received = 0;
  // The page limit is tested before `Search`, so the third page is never requested. 1,000 entries
  // remain on the server, which is why the cookie is not empty until `SearchEnd` drops it.
  for (int page = 0; page < 2 && client_->Search(big_, false, "", {"cn"}); ++page)
    received += client_->SearchResult.Count();
  EXPECT_EQ(received, 2000);
  EXPECT_FALSE(client_->SearchCookie.empty());
  client_->SearchEnd();
  EXPECT_TRUE(client_->SearchCookie.empty());
  // Nested blocks keep their own page sizes.
  client_->SearchBegin(300);
  // The inner size applies until the inner `SearchEnd`, which brings back 300. The inner search
  // stops with 2,900 entries unread, so its cookie must go as well, or the outer search would
  // carry on from entry 101.
  client_->SearchBegin(100);
  ASSERT_TRUE(client_->Search(big_, false, "", {"cn"}));
  EXPECT_EQ(client_->SearchResult.Count(), 100);
  client_->SearchEnd();
  EXPECT_EQ(client_->SearchPageSize(), 300);
  ASSERT_TRUE(client_->Search(big_, false, "", {"cn"}));
  EXPECT_EQ(client_->SearchResult.Count(), 300);  // a first page: the cookie was cleared
  client_->SearchEnd();
}

TEST_F(SearchDcTest, AnUnpagedSearchOfTheBigContainerIsRefusedOrComplete) {
  // Without paging the server may stop at its size limit; the client then
  // reports the refusal with what it received, and leaves no cookie.
  client_->SearchScope = lssSingleLevel;
  // The limit is the server's setting, so both outcomes pass, but not a silent cut: true must come
  // with all 3,000 entries, false with code 4, LDAP's "size limit exceeded".
  const bool ok = client_->Search(big_, false, "", {"cn"});
  EXPECT_TRUE(client_->SearchCookie.empty());
  if (ok)
    EXPECT_EQ(client_->SearchResult.Count(), kBigCount);
  else
    EXPECT_EQ(client_->ResultCode(), 4) << client_->ResultString();
}

TEST_F(SearchDcTest, RangedRetrievalReadsEveryMemberOfALargeGroup) {
  client_->SearchScope = lssBaseObject;
  // How the controller answers a plain read of the 3,000 values.
  ASSERT_TRUE(client_->Search(group_, false, "", {"member"}));
  ASSERT_EQ(client_->SearchResult.Count(), 1);
  // The list arrives either whole under its plain name or as a slice whose name carries a range;
  // the second `Find` asks for the slice. Both pointers lead into `SearchResult`, so they are used
  // before the next search replaces it.
  const TLdapAttribute* plain = client_->SearchResult.Items(0).Find("member");
  const TLdapAttribute* firstSlice = client_->SearchResult.Items(0).Find("member", true);
  RecordProperty("server_splits_member", firstSlice ? firstSlice->AttributeName() : "no");
  EXPECT_TRUE((plain && plain->Count() == kBigCount) || firstSlice);

  // Inside a range block, whatever the server sends by itself ends complete.
  client_->SearchRangeBegin();
  ASSERT_TRUE(client_->Search(group_, false, "", {"member", "cn"}));
  EXPECT_TRUE(client_->SearchRangeEnd());
  ASSERT_EQ(client_->SearchResult.Count(), 1);
  EXPECT_EQ(Sorted(client_->SearchResult.Items(0).Find("member")->Values()), Sorted(bigMembers_));
  EXPECT_EQ(client_->SearchResult.Items(0).Find("member", true), nullptr);
  EXPECT_EQ(client_->SearchResult.Items(0).GetAttr(atCommonName), "big-group");

  // An explicit first slice is completed slice by slice, in server order,
  // also when the last slice ends exactly on the last value; a last slice
  // asked at once needs no further request.
  const std::pair<const char*, int> firstSlices[] = {
      {"member;range=0-699", kBigCount}, {"member;range=0-999", kBigCount}, {"member;range=2990-*", 10}};
  for (const auto& [firstSlice, count] : firstSlices) {
    client_->SearchRangeBegin();
    ASSERT_TRUE(client_->Search(group_, false, "", {firstSlice}));
    EXPECT_TRUE(client_->SearchRangeEnd()) << firstSlice << ": " << client_->ResultString();
    const TLdapAttribute* member = client_->SearchResult.Items(0).Find("member");
    ASSERT_NE(member, nullptr) << firstSlice;
    EXPECT_EQ(member->Count(), count) << firstSlice;
    // Incomplete means that values after the slice are still to be fetched. The list starting at
    // 2990 is complete in this sense, although it lacks the 2,990 values before it.
    EXPECT_FALSE(member->Incomplete()) << firstSlice;
    // Which ten members the open slice holds depends on the server's order, so only the full reads
    // are compared by value.
    if (count == kBigCount) {
      EXPECT_EQ(Sorted(member->Values()), Sorted(bigMembers_));
    }
    EXPECT_GT(client_->SearchResult.Recv, 0u);
  }

  // Unlike paging blocks, range blocks do not nest: ending one that is not open raises, and so
  // does opening a second. The last call closes the open block, since the next test uses the same
  // client.
  EXPECT_THROW(client_->SearchRangeEnd(), ELdap);
  client_->SearchRangeBegin();
  EXPECT_THROW(client_->SearchRangeBegin(), ELdap);
  client_->SearchRangeEnd();
}

// A slice that cannot be read leaves the values received marked as
// incomplete, with the reason: a group deleted between two slices, and a
// connection lost under the client. A block left by a search that raised
// ends without a word to the server.
TEST_F(SearchDcTest, ASliceThatCannotBeReadLeavesTheListMarkedIncomplete) {
  client_->SearchScope = lssBaseObject;
  // A group of its own, because it is deleted halfway and the other tests still need `group_`.
  const std::string gone = "CN=gone-group," + root_;
  ASSERT_TRUE(client_->Add(gone, test::Entry({{"objectClass", "group"}})));
  TLdapAttribute tenMembers("member");
  for (int i = 0; i < 10; ++i) tenMembers.Add(bigMembers_[i]);
  ASSERT_TRUE(client_->Modify(gone, lmoAdd, tenMembers)) << client_->ResultString();
  client_->SearchRangeBegin();
  ASSERT_TRUE(client_->Search(gone, false, "", {"member;range=0-3"}));
  // The deletion must fall between the search, which received values 0 to 3 of ten, and
  // `SearchRangeEnd`, which asks for the rest. The end then returns false, and the four values
  // received stay in `SearchResult`.
  ASSERT_TRUE(client_->Delete(gone)) << client_->ResultString();
  EXPECT_FALSE(client_->SearchRangeEnd());
  EXPECT_EQ(client_->ResultCode(), 32) << client_->ResultString();  // no such object
  ASSERT_EQ(client_->SearchResult.Count(), 1);
  const TLdapAttribute* partial = client_->SearchResult.Items(0).Find("member");
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->Count(), 4);
  EXPECT_TRUE(partial->Incomplete());

  // A block abandoned after a search that succeeded sends nothing more.
  std::uint64_t sent = 0;
  {
    // The scope opens the block, and its destructor closes it without fetching the 2,300 members
    // still missing. The byte count is taken inside the scope, after the search, so any request
    // sent on leaving would change it.
    TSearchRangeScope ranged(*client_);
    ASSERT_TRUE(client_->Search(group_, false, "", {"member;range=0-699"}));
    sent = client_->BytesSent();
  }
  EXPECT_EQ(client_->BytesSent(), sent);
  EXPECT_EQ(client_->SearchResult.Items(0).Find("member")->Count(), 700);
  EXPECT_TRUE(client_->SearchResult.Items(0).Find("member")->Incomplete());

  // A connection of its own, so that cutting the socket does not harm the client shared by the
  // tests. Reconnecting is turned off, so that the loss reaches `SearchRangeEnd` instead of being
  // mended.
  std::unique_ptr<TLdapClient> lost = test::ConnectAdmin(dc_);
  ASSERT_NE(lost, nullptr);
  lost->Settings().AutoReconnect = false;
  lost->SearchScope = lssBaseObject;
  lost->SearchRangeBegin();
  ASSERT_TRUE(lost->Search(group_, false, "", {"member;range=0-699"}));
  // `shutdown` ends the traffic but leaves the descriptor open, so the client still holds a valid
  // handle and learns of the loss only when it uses it.
  ASSERT_EQ(shutdown(lost->SocketHandle(), SHUT_RDWR), 0);
  EXPECT_FALSE(lost->SearchRangeEnd());  // and no exception
  // The message names the slice that failed: after 0-699 the next 700 values are 700-1399.
  EXPECT_NE(lost->ResultString().find("member;range=700-1399"), std::string::npos) << lost->ResultString();
  EXPECT_EQ(lost->SearchResult.Items(0).Find("member")->Count(), 700);
  EXPECT_TRUE(lost->SearchResult.Items(0).Find("member")->Incomplete());

  // A search that raises inside a scope: the scope ends without raising again.
  ASSERT_TRUE(lost->EnsureConnected("test")) << lost->ResultString();
  // The second search raises on the cut connection, and the scope's destructor runs while that
  // exception unwinds. If it raised as well, the program would terminate.
  EXPECT_ANY_THROW({
    TSearchRangeScope ranged(*lost);
    ASSERT_TRUE(lost->Search(group_, false, "", {"member;range=0-699"}));
    ASSERT_EQ(shutdown(lost->SocketHandle(), SHUT_RDWR), 0);
    lost->Search(group_, false, "", {"cn"});
  });
  lost->SearchRangeBegin();  // the abandoned block left nothing behind
  EXPECT_TRUE(lost->SearchRangeEnd());
}

TEST_F(SearchDcTest, SecurityDescriptorIsReadWithTheRequestedParts) {
  // The flags are bits: 1 asks for the owner, 2 for the group, 4 for the access list. So 7 is all
  // three, and 5 is owner and access list without the group.
  const std::pair<int, std::string> cases[] = {{7, "O:DAG:DUD:"}, {4, "D:"}, {5, "O:DAD:"}};
  for (const auto& [flags, prefix] : cases) {
    client_->SearchSDFlags = flags;
    const TLdapAttribute* sd = client_->SearchObject(atNTSecurityDescriptor, small_);
    ASSERT_NE(sd, nullptr) << flags;
    const std::string sddl = sd->GetReadable();
    // `rfind` from position 0 tests how the text starts. Only the first two characters of the
    // prefix, the tag of the first part, are compared.
    EXPECT_EQ(sddl.rfind(prefix.substr(0, 2), 0), 0u) << flags << " " << sddl;
    EXPECT_EQ(sddl.find("S:"), std::string::npos) << sddl;
    EXPECT_NE(sddl.find("D:"), std::string::npos) << sddl;
    EXPECT_EQ(sddl.find("O:") != std::string::npos, (flags & 1) != 0) << sddl;
    EXPECT_EQ(sddl.find("G:") != std::string::npos, (flags & 2) != 0) << sddl;
  }
  // The flags stay set on the shared client, so they are cleared for the tests that follow.
  client_->SearchSDFlags = 0;
}

TEST_F(SearchDcTest, DirectoryInformationMatchesWhatLdapsearchReports) {
  // An empty base DN with base scope reads the root entry of the server. The values come from the
  // `ldapsearch` program, so the client is not checked against its own decoding.
  const auto rootValues = [&](const std::string& attribute) {
    return test::LdapsearchValues(dc_, "", "base", "(objectClass=*)", attribute);
  };
  const TLdapRootDse& dse = client_->RootDse();
  EXPECT_EQ(dse.defaultNamingContext, dc_.baseDn);
  EXPECT_EQ(Strings{dse.defaultNamingContext}, rootValues("defaultNamingContext"));
  EXPECT_EQ(Strings{dse.rootDomainNamingContext}, rootValues("rootDomainNamingContext"));
  EXPECT_EQ(Strings{dse.configurationNamingContext}, rootValues("configurationNamingContext"));
  EXPECT_EQ(client_->ConfigDN(), "CN=Configuration," + dc_.baseDn);
  EXPECT_EQ(client_->NamingContexts(), rootValues("namingContexts"));
  const Strings controls = rootValues("supportedControl");  // this controller repeats some
  // The set drops repeats and sorts, so the client's list must hold each control exactly once. The
  // naming contexts and SASL mechanisms are compared in the order received.
  const std::set<std::string> unique(controls.begin(), controls.end());
  EXPECT_EQ(Sorted(dse.supportedControls), Strings(unique.begin(), unique.end()));
  EXPECT_EQ(dse.supportedSaslMechanisms, rootValues("supportedSASLMechanisms"));
  EXPECT_EQ(client_->DefaultDN(), dc_.baseDn);
  EXPECT_EQ(client_->DefaultDN("OU=x"), "OU=x");

  EXPECT_EQ(client_->NetbiosDN(), dc_.netbios);
  EXPECT_EQ(Strings{client_->NetbiosDN()},
            test::LdapsearchValues(dc_, "CN=Partitions," + client_->ConfigDN(), "sub",
                                   "(&(nETBIOSName=*)(nCName=" + dc_.baseDn + "))", "nETBIOSName"));

  const Strings sid = test::LdapsearchValues(dc_, dc_.baseDn, "base", "(objectClass=*)", "objectSid");
  ASSERT_EQ(sid.size(), 1u);
  // The SID is binary and arrives as base64, which the shell turns into plain lower-case hex. `-v`
  // matters: without it `od` replaces repeated lines with a star.
  const std::string sidHex = test::RunCommand("printf %s " + test::ShellQuote(sid[0]) +
                                              " | base64 -d | od -An -v -tx1 | tr -d ' \\n'");
  EXPECT_EQ(BytesToHexLower(client_->DomainSid()), sidHex);
  EXPECT_TRUE(RawSidIsDomain(client_->DomainSid()));

  // Known objects are spread over two attributes, so both lists are joined before the lookup.
  Strings expected = test::LdapsearchValues(dc_, dc_.baseDn, "base", "(objectClass=*)", "wellKnownObjects");
  const Strings others =
      test::LdapsearchValues(dc_, dc_.baseDn, "base", "(objectClass=*)", "otherWellKnownObjects");
  expected.insert(expected.end(), others.begin(), others.end());
  ASSERT_FALSE(expected.empty());
  // The loop casts its index to `TLdapKnownObject`, so this table must keep the order of that
  // enumeration and have an entry for each of its values.
  const char* guids[] = {"AA312825768811D1ADED00C04FD8D5CD", "18E2EA80684F11D2B9AA00C04F79F805",
                         "A361B2FFFFD211D1AA4B00C04FD7D83A", "22B70C67D56E4EFB91E9300FCA3DC1AA",
                         "2FBAC1870ADE11D297C400C04FD8D5CD", "AB8153B7768811D1ADED00C04FD8D5CD",
                         "F4BE92A4C777485E878E9421D53087DB", "6227F0AF1FC2410D8E3BB10615BB5B0F",
                         "09460C08AE1E4A4EA0F64AEE7DAA1E5A", "AB1D30F3768811D1ADED00C04FD8D5CD",
                         "A9D1CA15768811D1ADED00C04FD8D5CD", "1EB93889E40C45DF9F0C64D23BBB6237"};
  for (int object = 0; object < kLdapKnownObjectCount; ++object) {
    // A value reads `B:32:`, 32 hex digits, a colon and the DN, so the DN starts at 5 + 32 + 1 =
    // 38. An object the controller does not list leaves `dn` empty, and the client must then
    // return an empty string too.
    std::string dn;
    for (const std::string& value : expected)
      if (value.starts_with(std::string("B:32:") + guids[object] + ":")) dn = value.substr(38);
    EXPECT_EQ(client_->WellKnownObject(static_cast<TLdapKnownObject>(object)), dn) << guids[object];
  }
  EXPECT_EQ(client_->WellKnownObject(lkoUsers), "CN=Users," + dc_.baseDn);
}

// An object of the domain whose name ends like the DN of another partition
// ("x,CN=Configuration", directly under the domain, spelled as Active
// Directory spells it, its "=" unescaped) lies in the domain.
TEST_F(SearchDcTest, TheNamingContextOfAnEscapedCommaIsTheOneHoldingTheObject) {
  const std::string config = client_->ConfigDN();
  // The string holds one backslash, so the comma belongs to the name and the parent is the domain
  // itself. Comparing only the end of the text would wrongly pick the configuration partition.
  EXPECT_EQ(client_->NamingContextOf("CN=x\\," + config), dc_.baseDn);
  // Here two backslashes reach the client: an escaped backslash, then a comma that does separate.
  // The object therefore lies in the configuration partition.
  EXPECT_EQ(client_->NamingContextOf("CN=x\\\\," + config), config);
  EXPECT_EQ(client_->NamingContextOf("CN=Sites," + config), config);
}

TEST_F(SearchDcTest, SearchObjectRestoresTheScopeAndReadsOneAttribute) {
  client_->SearchScope = lssSingleLevel;
  // Reading one object needs base scope, so `SearchObject` changes the scope for its own search
  // and must put back the caller's.
  const TLdapAttribute* cn = client_->SearchObject(atCommonName, group_);
  ASSERT_NE(cn, nullptr);
  EXPECT_EQ(cn->GetReadable(), "big-group");
  EXPECT_EQ(client_->SearchScope, lssSingleLevel);
  EXPECT_EQ(client_->SearchObject(atCommonName, "CN=none," + root_), nullptr);
  EXPECT_EQ(client_->ResultCode(), 32);
  // An undefined attribute gives null even though the object exists.
  EXPECT_EQ(client_->SearchObject(atUndefined, group_), nullptr);
  const TLdapResult* found = client_->SearchFirst(small_, "(sn=35)", {"sn", "description"});
  ASSERT_NE(found, nullptr);
  // The name is asked with a capital letter but was requested in lower case: the lookup ignores
  // case.
  EXPECT_EQ(found->Attributes.GetByName("Description"), "Bob Stone");
  // This overload takes the attributes first, then the filter and the base DN last, the reverse of
  // the other `Search` calls here.
  ASSERT_TRUE(client_->Search({atSurName, atCommonName}, "(sn=35)", small_));
  EXPECT_EQ(client_->SearchResult.Items(0).Attributes.Get(atCommonName), "Bob Stone");
}

// Last: it removes the container the other tests read.
TEST_F(SearchDcTest, ZRecursiveDeleteRemovesASubtreeLargerThanAPage) {
  // Members first: every contact deleted would also update the group.
  ASSERT_TRUE(client_->Delete(group_));
  // The nested unit makes the sub-tree two levels deep. A server refuses a plain delete of an
  // entry that has children, so the recursion must empty this unit before removing it, besides the
  // 3,000 contacts beside it.
  ASSERT_TRUE(test::AddOu(*client_, "OU=nested," + big_));
  test::AddContacts(*client_, "OU=nested," + big_, "n", 3);
  ASSERT_TRUE(client_->Delete(big_, true)) << client_->ResultString();
  // The recursive delete has to search for its entries, yet the scope chosen in `SetUp` must
  // survive it.
  EXPECT_EQ(client_->SearchScope, lssWholeSubtree);
  EXPECT_TRUE(test::ListDns(*client_, big_, lssWholeSubtree).empty());
  EXPECT_EQ(client_->ResultCode(), 32);
  // Only `small_` may be left, so this also fails when an earlier test did not remove its own unit
  // or group.
  EXPECT_EQ(test::ListDns(*client_, root_, lssSingleLevel), Strings{small_});
}

}  // namespace
}  // namespace quarn
