#pragma once

// Packed rows: a row object kept as the CBOR bytes (RFC 8949) of its
// members, in a binary value of the grid's own subtype. A packed row takes a
// fraction of the memory of the object it stands for (one allocation in all,
// none per member or value), which matters for listings of many thousand
// rows of which only a screenful is ever looked at. The grid unpacks a row
// in place when the row itself is asked for, and reads single members from
// the bytes where it only needs those (sorting, filtering, lookups).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "components/kiv.ui.grid.node.h"

// The binary subtype that marks a packed row.
inline constexpr std::uint64_t kKivPackedRowSubtype = 0x4b50;

// Writes packed rows one after another, reusing its buffer: BeginRow with
// the number of members, then for each member its Name and one value (Text,
// Value, or BeginArray followed by that many values), then Finish.
class TKivPackedRowWriter {
 public:
  void BeginRow(std::size_t aMembers);
  void Name(std::string_view aName);
  void Text(std::string_view aText);
  void BeginArray(std::size_t aItems);
  void Value(const TKivDoc& aValue);
  // The row written since BeginRow, its bytes held at their exact size.
  TKivDoc Finish();

 private:
  void Head(std::uint8_t aMajor, std::uint64_t aArgument);

  std::vector<std::uint8_t> FBytes;
};

// A row object packed; any other value is returned as it is.
TKivDoc PackRow(const TKivDoc& aRow);

// True for a packed row.
bool IsPackedRow(const TKivDoc& aValue);

// The row object a packed row stands for; an empty object for bytes that do
// not hold an object.
TKivDoc UnpackRow(const TKivDoc& aPacked);

// Whether the row a packed row stands for equals aRow.
bool PackedRowEquals(const TKivDoc& aPacked, const TKivDoc& aRow);

// The member of a packed row under aName (compared as KivMemberOf compares),
// decoded alone into aValue; false for no such member or bytes that do not
// hold an object.
bool PackedRowMember(const TKivDoc& aPacked, std::string_view aName, TKivDoc& aValue);

// Whether the member aName of a packed row holds a document (an object or
// an array), read from its first byte; none for no such member.
std::optional<bool> PackedRowMemberIsDocument(const TKivDoc& aPacked, std::string_view aName);

// The text of a member of a packed row as a view of its bytes (valid while
// the row is unchanged); none for no such member or a value that is not a
// text.
std::optional<std::string_view> PackedRowText(const TKivDoc& aPacked, std::string_view aName);
