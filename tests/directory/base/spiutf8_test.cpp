/*
 * Checks that a secret text survives copying, empties its source when moved, and that WipeString
 * zeroes a string's whole capacity, not just its current length.
 */
#include "directory/base/spiutf8.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(SpiUtf8Test, CopiesMovesAndClears) {
  SpiUtf8 secret("Pa55word");
  SpiUtf8 copy = secret;
  EXPECT_EQ(copy.reveal(), "Pa55word");

  SpiUtf8 moved = std::move(copy);
  EXPECT_EQ(moved.reveal(), "Pa55word");
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from is cleared

  moved.assign("short");
  EXPECT_EQ(moved.reveal(), "short");
  moved.clear();
  EXPECT_TRUE(moved.empty());
}

TEST(SpiUtf8Test, WipeStringZeroesTheWholeBuffer) {
  std::string text(64, 'x');
  // Shrinking keeps the 64-byte allocation, so old bytes still lie beyond the new length for the
  // wipe to reach.
  text.resize(3);
  const char* buffer = text.data();
  const std::size_t capacity = text.capacity();
  WipeString(text);
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(text.data(), buffer);  // same allocation: its bytes can be inspected
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], '\0') << i;
}

}  // namespace
}  // namespace quarn
