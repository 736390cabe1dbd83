// Numbers read from the directory's decimal texts by the property tabs.
#include "app/properties/tab_fields.h"

#include <gtest/gtest.h>

namespace {

TEST(TabFieldsTest, OnlyAWholeDecimalNumberIsRead) {
  const struct {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"66048", 66048},
      {"-2147483646", -2147483646},        // a global security group
      {"9223372036854775807", INT64_MAX},  // never expires
      {"9223372036854775808", -1},         // out of range
      {"", -1},
      {"-", -1},
      {"12a", -1},
      {" 12", -1},
      {"+12", -1},
      {"0x10", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text, -1), c.value) << c.text;
}

}  // namespace
