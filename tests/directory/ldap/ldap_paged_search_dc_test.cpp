// The paged reader against the test controller: real cookies over a small
// container read in pages smaller than it, cut at the pages wanted or read
// to the last page, and a refused search.
#include "directory/ldap/ldap_paged_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/support/ldap_dc_helpers.h"

namespace quarn {
namespace {

constexpr int kContacts = 7;

class PagedSearchDcTest : public test::EntriesDcTest<PagedSearchDcTest> {
 protected:
  static void SetUpTestSuite() {
    OpenRoot("paged");
    if (!client_) return;
    const std::vector<std::string> dns = test::AddContacts(*client_, root_, "c", kContacts);
    contacts_ = {dns.begin(), dns.end()};
  }

  // The DNs read below the suite's container, one level down; the paging
  // block is over afterwards.
  static std::vector<std::string> Read(int pageSize, int pageCount, TPagedCut cut, bool& ok,
                                       const std::string& base = root_) {
    static const std::vector<std::string> attributes = {"cn"};
    client_->SearchScope = lssSingleLevel;
    std::vector<std::string> dns;
    ok = ReadPagedSearch(*client_, {base, "(objectClass=contact)", attributes, pageSize, pageCount, cut},
                         [&dns](const TLdapResult& entry) { dns.push_back(entry.ObjectName); });
    EXPECT_EQ(client_->SearchPageSize(), 0);
    EXPECT_TRUE(client_->SearchCookie.empty());
    return dns;
  }

  static inline std::set<std::string> contacts_;
};

TEST_F(PagedSearchDcTest, ReadsThePagesWantedOrEveryPageToTheLast) {
  struct Case {
    TPagedCut cut;
    int size;
    int count;
    std::size_t listed;
  };
  const Case cases[] = {
      {TPagedCut::WholePages, 3, 0, kContacts},   // three pages, the last one short
      {TPagedCut::ExactCount, 3, 0, kContacts},   //
      {TPagedCut::WholePages, 3, 2, 6},           // two whole pages
      {TPagedCut::ExactCount, 3, 2, 6},           //
      {TPagedCut::ExactCount, 5, 1, 5},           //
      {TPagedCut::ExactCount, 10, 1, kContacts},  // the last page before the number
      {TPagedCut::ExactCount, 0, 1, kContacts},   // not paged: one search, every entry
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.size) + " x " + std::to_string(c.count);
    bool ok = false;
    const std::vector<std::string> dns = Read(c.size, c.count, c.cut, ok);
    EXPECT_TRUE(ok) << label << ": " << client_->ResultString();
    ASSERT_EQ(dns.size(), c.listed) << label;
    const std::set<std::string> distinct(dns.begin(), dns.end());
    EXPECT_EQ(distinct.size(), dns.size()) << label << ": an entry came twice";
    EXPECT_TRUE(std::includes(contacts_.begin(), contacts_.end(), distinct.begin(), distinct.end())) << label;
  }
}

TEST_F(PagedSearchDcTest, ARefusedSearchHandsNothingAndEndsPaging) {
  bool ok = true;
  EXPECT_TRUE(Read(3, 0, TPagedCut::WholePages, ok, "OU=missing," + root_).empty());
  EXPECT_FALSE(ok);
  EXPECT_EQ(client_->ResultCode(), 32);
  // The client pages again from a first page afterwards.
  EXPECT_EQ(Read(3, 0, TPagedCut::WholePages, ok).size(), std::size_t{kContacts});
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace quarn
