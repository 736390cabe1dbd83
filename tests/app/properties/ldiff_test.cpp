// Pending changes of a property window: where each commit is filed, what Get
// reads back, and the order in which entries are kept.
#include "app/properties/ldiff.h"

#include <gtest/gtest.h>

#include <optional>

namespace quarn {
namespace {

using Values = std::vector<std::string>;

// With no values this gives an attribute that has only a name, which is how the tests commit an
// emptied attribute.
TLdapAttribute Attribute(const std::string& name, const Values& values) {
  TLdapAttribute attribute(name);
  for (const std::string& value : values) attribute.Add(value);
  return attribute;
}

// Names of a list's entries in order.
Values Names(const TLdapAttributeList& list) {
  Values names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Items(i).AttributeName());
  return names;
}

// The list a commit is expected to land in; None means that nothing is pending afterwards.
enum class Filed { None, Added, Replaced, Deleted };

struct CommitCase {
  const char* what;
  std::optional<Values> loaded;  // none: the object lacks the attribute
  Values committed;
  Filed filed;
  // Not compared when `filed` is None, as there is no entry then.
  Values pendingValues;  // the values of the filed entry
};

class LDiffCommitTest : public ::testing::TestWithParam<CommitCase> {};

TEST_P(LDiffCommitTest, FilesTheNewStateAgainstTheLoadedOne) {
  const CommitCase& c = GetParam();
  TLdapAttributeList loaded;
  // An unrelated attribute keeps the loaded list from being empty, so "absent" means that the name
  // is not found among others.
  loaded.Add("cn", "object");
  if (c.loaded) loaded.Add("description") = Attribute("description", *c.loaded);
  TLDiff diff;
  const TLdapAttribute attribute = Attribute("description", c.committed);
  diff.Commit(&loaded, "description", &attribute);

  const TLdapAttributeList* expected = c.filed == Filed::Added      ? &diff.Added
                                       : c.filed == Filed::Replaced ? &diff.Replaced
                                       : c.filed == Filed::Deleted  ? &diff.Deleted
                                                                    : nullptr;
  // Lists are compared by address: the expected one must hold one entry and the other two none, so
  // an entry filed twice fails as well.
  for (const TLdapAttributeList* list : {&diff.Added, &diff.Replaced, &diff.Deleted}) {
    EXPECT_EQ(list->Count(), list == expected ? 1 : 0) << c.what;
  }
  EXPECT_EQ(diff.IsEmpty(), expected == nullptr) << c.what;
  if (expected) {
    EXPECT_EQ(expected->Items(0).Values(), c.pendingValues) << c.what;
  }
}

// The loaded and the new state decide the list: absent to some values is Added, some to none is
// Deleted, and any difference between two non-empty states is Replaced. Order counts, so a,b
// against b,a is a replacement.
INSTANTIATE_TEST_SUITE_P(
    Cases, LDiffCommitTest,
    ::testing::Values(
        CommitCase{"absent to value", std::nullopt, {"new"}, Filed::Added, {"new"}},
        CommitCase{"absent stays empty", std::nullopt, {}, Filed::None, {}},
        CommitCase{"value to none keeps the loaded values", Values{"a", "b"}, {}, Filed::Deleted, {"a", "b"}},
        CommitCase{"value to other", Values{"old"}, {"new"}, Filed::Replaced, {"new"}},
        CommitCase{"reordered values", Values{"a", "b"}, {"b", "a"}, Filed::Replaced, {"b", "a"}},
        CommitCase{"one value fewer", Values{"a", "b"}, {"a"}, Filed::Replaced, {"a"}},
        CommitCase{"unchanged", Values{"a", "b"}, {"a", "b"}, Filed::None, {}}));

// Names are looked up without regard to case but compared with it. "Description" finds the loaded
// "description" and is filed as Replaced though the value is the same; committing the loaded
// spelling then removes that entry.
TEST(LDiffTest, ANameDifferingInCaseIsAChangeButStaysOneEntry) {
  TLdapAttributeList loaded;
  loaded.Add("description", "same");
  TLDiff diff;
  const TLdapAttribute lower = Attribute("Description", {"same"});
  diff.Commit(&loaded, "Description", &lower);
  ASSERT_EQ(Names(diff.Replaced), Values{"Description"});
  const TLdapAttribute again = Attribute("description", {"same"});
  diff.Commit(&loaded, "description", &again);
  EXPECT_TRUE(diff.IsEmpty());
}

// Committing givenName, sn and givenName again leaves sn, givenName: the old entry is taken out
// and the new one, with value 3, goes to the end.
TEST(LDiffTest, EachNameIsPendingOnceAndACommitMovesItToTheEnd) {
  TLdapAttributeList loaded;
  loaded.Add("info", "x");
  TLDiff diff;
  const TLdapAttribute a1 = Attribute("givenName", {"1"});
  const TLdapAttribute b = Attribute("sn", {"2"});
  const TLdapAttribute a2 = Attribute("givenName", {"3"});
  diff.Commit(&loaded, "givenName", &a1);
  diff.Commit(&loaded, "sn", &b);
  diff.Commit(&loaded, "givenName", &a2);
  EXPECT_EQ(Names(diff.Added), (Values{"sn", "givenName"}));
  EXPECT_EQ(diff.Added.Items(1).Values(), Values{"3"});

  // Moving between lists: info replaced, then emptied, then reverted.
  const TLdapAttribute other = Attribute("info", {"y"});
  const TLdapAttribute none = Attribute("info", {});
  diff.Commit(&loaded, "info", &other);
  diff.Commit(&loaded, "info", &none);
  EXPECT_EQ(diff.Replaced.Count(), 0);
  EXPECT_EQ(Names(diff.Deleted), Values{"info"});
  // Committing a null attribute reverts: the pending deletion goes, while the entries for other
  // names stay.
  diff.Commit(&loaded, "info", nullptr);
  EXPECT_EQ(diff.Deleted.Count(), 0);
  EXPECT_EQ(Names(diff.Added), (Values{"sn", "givenName"}));
}

TEST(LDiffTest, GetReadsPendingBeforeLoadedAndDeletionWithItsOldValues) {
  TLdapAttributeList loaded;
  loaded.Add("description", "kept");
  loaded.Add("info", "old");
  TLDiff diff;
  const TLdapAttribute none = Attribute("description", {});
  const TLdapAttribute info = Attribute("info", {"new"});
  diff.Commit(&loaded, "description", &none);
  diff.Commit(&loaded, atUndefined, nullptr);  // reverting an unknown type is harmless
  diff.Commit(&loaded, "info", &info);

  ASSERT_NE(diff.Get(&loaded, "DESCRIPTION"), nullptr);
  // A pending deletion reads back its old values, so Get alone cannot tell it from an untouched
  // attribute; only the Deleted list shows the difference.
  EXPECT_EQ(diff.Get(&loaded, "description")->Values(), Values{"kept"});
  EXPECT_EQ(diff.Get(&loaded, "info")->Values(), Values{"new"});
  EXPECT_EQ(diff.Get(&loaded, "sn"), nullptr);
  // The loaded list may be null; with nothing pending under the name, the result is null too.
  EXPECT_EQ(diff.Get(nullptr, "cn"), nullptr);
  diff.Clear();
  EXPECT_TRUE(diff.IsEmpty());
  // Clear drops only what is pending, so Get falls back to the loaded value.
  EXPECT_EQ(diff.Get(&loaded, "info")->Values(), Values{"old"});
}

TEST(LDiffTest, CommitByTypeFindsTheLoadedAttributeByType) {
  TLdapAttributeList loaded;
  loaded.Add("memberOf", "CN=g1");
  TLDiff diff;
  const TLdapAttribute toggle = Attribute("memberOf", {"CN=g2"});
  diff.Commit(&loaded, atMemberOf, &toggle);
  EXPECT_EQ(Names(diff.Replaced), Values{"memberOf"});
  // A pending entry is found by type even without a loaded list.
  EXPECT_EQ(diff.Get(nullptr, atMemberOf)->Values(), Values{"CN=g2"});
  // Revert takes just the type and needs no loaded list.
  diff.Revert(atMemberOf);
  EXPECT_TRUE(diff.IsEmpty());
}

}  // namespace
}  // namespace quarn
