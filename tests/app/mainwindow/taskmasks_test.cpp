// Which task and "New" items the grid's context menu shows per class.
#include "app/mainwindow/taskmasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the per-class menu masks by turning each one into the ascending list of its set bit
// positions and comparing that with the expected item constants. Only positions below count are
// read, so a higher bit goes unnoticed: mask 0b1101 with count 3 gives {0, 2}.
std::vector<int> Bits(std::uint64_t mask, int count) {
  std::vector<int> bits;
  for (int i = 0; i < count; ++i)
    if ((mask >> i) & 1u) bits.push_back(i);
  return bits;
}

TEST(TaskMasksTest, TaskItemsPerClass) {
  struct Case {
    const char* objectClass;
    // Kept in ascending order, since the vector comparison is order-sensitive and Bits yields the
    // lowest position first.
    std::vector<int> items;
  };
  const Case cases[] = {
      {"user",
       {tiAddToAGroup, tiNameMappings, tiDisableAccount, tiResetPassword, tiMove, tiOpenHomePage,
        tiSendMail}},
      {"group", {tiAddToAGroup, tiMove, tiSendMail}},
      {"contact", {tiAddToAGroup, tiMove, tiOpenHomePage, tiSendMail}},
      {"builtinDomain", {tiFindHere}},
      {"container", {tiFindHere, tiDelegateControl}},
      {"organizationalUnit", {tiFindHere, tiDelegateControl, tiPreCreateReadOnlyDomainControllerAccount}},
      {"computer", {tiResetPassword}},
  };
  for (const Case& c : cases) {
    const std::optional<std::uint32_t> mask = TaskMaskOf(c.objectClass);
    // Ends the test for a class without a mask, before the next line dereferences the empty
    // optional.
    ASSERT_TRUE(mask) << c.objectClass;
    EXPECT_EQ(Bits(*mask, TaskItemCount), c.items) << c.objectClass;
  }
  // Unknown classes, and classes spelled otherwise, are not in the table.
  for (const char* unknown : {"printQueue", "User", "inetOrgPerson", ""})
    EXPECT_FALSE(TaskMaskOf(unknown)) << unknown;
}

TEST(TaskMasksTest, NewItemsPerClass) {
  const std::vector<int> containers = {niComputer, niContact, niGroup, niInetOrgPerson, 12, 14, 16, 17,
                                       19,         23,        niUser,  niSharedFolder};
  EXPECT_EQ(Bits(*NewMaskOf("organizationalUnit"), NewItemCount), containers);
  EXPECT_EQ(Bits(*NewMaskOf("container"), NewItemCount), containers);
  // The parentheses around the expected vector keep its commas from splitting the macro's
  // arguments.
  EXPECT_EQ(Bits(*NewMaskOf("builtinDomain"), NewItemCount),
            (std::vector<int>{niComputer, niGroup, niInetOrgPerson, niUser}));
  // Checks how many items are offered, not which ones.
  EXPECT_EQ(Bits(*NewMaskOf("lostAndFound"), NewItemCount).size(), 33u);
  EXPECT_FALSE(NewMaskOf("user"));
  // The twelve items of a container: New OU is not among them.
  EXPECT_EQ(std::count(containers.begin(), containers.end(), niOU), 0);
  // 12 and 23 also stand as bare numbers in the container list above; 30 does not.
  EXPECT_EQ(NewItemCaptions[12], "msDS-KeyCredential");
  EXPECT_EQ(NewItemCaptions[23], "Printer");
  EXPECT_EQ(NewItemCaptions[30], "Subnet");
}

}  // namespace
