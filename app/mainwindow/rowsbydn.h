#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/kiv.ui.grid.node.h"

// The distinguishedName of the listed row aRows[aRow] (an object or a packed
// row), as a view of the row; none when there is no such row or it holds no
// such text.
std::optional<std::string_view> ListedRowDNAt(const TKivDoc& aRows, std::uint32_t aRow);

// The rows of a listing by the distinguished name of their entry, to merge
// an entry met again into its row. Only a hash of each name is kept, in one
// table of 8 bytes a slot (no allocation per row): a row found by hash is
// taken when the distinguishedName it holds is the name sought, so two names
// of one hash stay two rows. A row that holds no such name of its own is
// kept under the whole name instead.
class TRowsByDN {
 public:
  using THash = std::size_t (*)(std::string_view);

  explicit TRowsByDN(THash aHash = &DefaultHash) : hash_(aHash) {}

  // The row among aRows that holds the entry of aDN, if any.
  std::optional<std::uint32_t> Find(const TKivDoc& aRows, const std::string& aDN) const;
  // Notes that the row aRows[aRow], merged already, holds the entry of aDN.
  void Add(const TKivDoc& aRows, const std::string& aDN, std::uint32_t aRow);
  void Clear();

 private:
  static std::size_t DefaultHash(std::string_view aDN) { return std::hash<std::string_view>{}(aDN); }

  // A used slot holds 32 bits of the name's hash above the row's index + 1;
  // a free slot is 0.
  using TSlot = std::uint64_t;
  std::uint32_t HashOf(std::string_view aDN) const;
  void Insert(TSlot aSlot);
  void Grow();

  THash hash_;
  // Open addressing with linear probing, the size a power of two, at most
  // half of it used.
  std::vector<TSlot> slots_;
  std::size_t used_ = 0;
  std::unordered_map<std::string, std::uint32_t> named_;
};
