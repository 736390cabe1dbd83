// Packed rows: what the writer packs reads back as the same row, whole or a
// member at a time, and bytes that are not a packed row read as nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "components/kiv.ui.grid.packedrow.h"

namespace {

TKivDoc PackedBytes(std::vector<std::uint8_t> aBytes, std::uint64_t aSubtype = kKivPackedRowSubtype) {
  return TKivDoc::binary(std::move(aBytes), aSubtype);
}

TEST(KivPackedRowTest, RowsReadBackWholeAndMemberByMember) {
  const std::string long300(300, 'l'), long70k(70000, 'k');
  const TKivDoc rows[] = {
      TKivDoc::object(),
      {{"distinguishedName", "CN=contact10000,OU=bench20k,DC=quarn,DC=test"},
       {"objectClass", {"top", "person", "organizationalPerson", "contact"}},
       {"name", "contact10000"},
       {"description", ""}},
      {{"short", "x"}, {"long", long300}, {"longer", long70k}, {"utf8", "Jérôme Ünal 東京"}},
      {{"integer", -42},
       {"large", 4294967296LL},
       {"unsigned", 18446744073709551615ULL},
       {"float", 0.1},
       {"yes", true},
       {"none", nullptr},
       {"nested", {{"a", {1, "b", {{"c", nullptr}}}}}},
       {"emptyArray", TKivDoc::array()},
       {"mixed", {1, "two"}}},
  };
  for (const TKivDoc& row : rows) {
    const TKivDoc packed = PackRow(row);
    ASSERT_TRUE(IsPackedRow(packed));
    EXPECT_EQ(UnpackRow(packed), row);
    EXPECT_EQ(UnpackRow(packed).dump(), row.dump()) << "members keep their order";
    EXPECT_TRUE(PackedRowEquals(packed, row));
    for (auto it = row.begin(); it != row.end(); ++it) {
      TKivDoc member;
      ASSERT_TRUE(PackedRowMember(packed, it.key(), member)) << it.key();
      EXPECT_EQ(member, it.value()) << it.key();
      const std::optional<std::string_view> text = PackedRowText(packed, it.key());
      EXPECT_EQ(text.has_value(), it.value().is_string()) << it.key();
      if (text) {
        EXPECT_EQ(*text, it.value().get_ref<const std::string&>());
      }
    }
    TKivDoc member = "untouched";
    EXPECT_FALSE(PackedRowMember(packed, "absent", member));
    EXPECT_EQ(member, "untouched");
    EXPECT_FALSE(PackedRowMember(packed, "Name", member)) << "names are compared as they are";
  }
}

TEST(KivPackedRowTest, EqualityLooksAtEveryMember) {
  const TKivDoc packed = PackRow({{"a", "1"}, {"b", {"x", "y"}}, {"c", 3}});
  struct Case {
    TKivDoc Row;
    bool Equal;
  };
  const Case cases[] = {
      {{{"a", "1"}, {"b", {"x", "y"}}, {"c", 3}}, true},
      {{{"a", "2"}, {"b", {"x", "y"}}, {"c", 3}}, false},
      {{{"a", "1"}, {"b", {"x", "y"}}, {"c", 4}}, false},
      {{{"a", "1"}, {"b", {"x", "y"}}}, false},
      {{{"b", {"x", "y"}}, {"a", "1"}, {"c", 3}}, false},  // another order, as objects compare here
      {TKivDoc::array(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PackedRowEquals(packed, c.Row), c.Equal) << c.Row.dump();
}

TEST(KivPackedRowTest, BytesThatAreNoPackedRowReadAsNothing) {
  const std::vector<std::uint8_t> cases[] = {
      {},
      {0xa1},                                           // a map of one member, cut short
      {0xa1, 0x61},                                     // a name cut short
      {0xa1, 0x61, 'a'},                                // a member without its value
      {0xa1, 0x61, 'a', 0x7a, 0xff, 0xff, 0xff, 0xff},  // a text longer than the bytes
      {0xa1, 0x61, 'a', 0x9b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},  // a huge array
      {0xbb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},                   // a huge map
      {0xa1, 0x61, 'a', 0x9f, 0xff},                                            // an indefinite length
      {0xa1, 0x01, 0x61, 'a'},                                                  // a name that is no text
      {0x82, 0x61, 'a', 0x61, 'b'},                                             // an array, not a map
      {0xa1, 0x61, 'a', 0xc6, 0xc6, 0xc6},                                      // tags on nothing
      {0xcc, 0xcc, 0xa1, 0x61, 'a', 0x61, 'x'},                                 // a row behind tags
  };
  std::vector<TKivDoc> values;
  for (const std::vector<std::uint8_t>& bytes : cases) values.push_back(PackedBytes(bytes));
  values.push_back(PackedBytes({0xa1, 0x61, 'a'}, 7));              // another subtype
  values.push_back(TKivDoc::binary({0xa1, 0x61, 'a', 0x61, 'b'}));  // no subtype
  // A member of arrays of one array, far deeper than allowed.
  std::vector<std::uint8_t> deep{0xa1, 0x61, 'a'};
  deep.resize(deep.size() + 20000, 0x81);
  deep.push_back(0x60);
  values.push_back(PackedBytes(deep));
  for (const TKivDoc& value : values) {
    EXPECT_EQ(UnpackRow(value), TKivDoc::object()) << value.dump();
    TKivDoc member;
    EXPECT_FALSE(PackedRowMember(value, "a", member)) << value.dump();
    EXPECT_FALSE(PackedRowText(value, "a").has_value()) << value.dump();
  }
  // A row whose later member is malformed still gives the members before it.
  const TKivDoc partly = PackedBytes({0xa2, 0x61, 'a', 0x61, 'x', 0x61, 'b', 0x7a, 0xff, 0xff, 0xff, 0xff});
  EXPECT_EQ(PackedRowText(partly, "a"), "x");
  EXPECT_EQ(UnpackRow(partly), TKivDoc::object());
  // Bytes after the row: no row, though the member before them reads.
  const TKivDoc trailing = PackedBytes({0xa1, 0x61, 'a', 0x61, 'b', 0x00});
  EXPECT_EQ(UnpackRow(trailing), TKivDoc::object());
  EXPECT_EQ(PackedRowText(trailing, "a"), "b");
  EXPECT_FALSE(IsPackedRow(TKivDoc::object()));
  EXPECT_FALSE(IsPackedRow("text"));
}

}  // namespace
