/*
 * Finds the row of a listing that holds a given DN. Add stores a hash and row index in an
 * open-addressed table, or the whole name in named_ when the row cannot confirm it; Find tries the
 * table first, then named_. The table keeps no names and reads them back from aRows, so noted rows
 * must keep their index and DN until Clear.
 */
#include "app/mainwindow/rowsbydn.h"

#include <algorithm>
#include <utility>

#include "components/kiv.ui.grid.packedrow.h"

namespace {

constexpr std::string_view kDNMember = "distinguishedName";

// The distinguishedName a listed row (an object or a packed row) holds.
std::optional<std::string_view> ListedRowDN(const TKivDoc& aRow) {
  if (IsPackedRow(aRow)) return PackedRowText(aRow, kDNMember);
  if (!aRow.is_object()) return std::nullopt;
  const auto found = aRow.find(kDNMember);
  if (found == aRow.end() || !found->is_string()) return std::nullopt;
  return std::string_view(found->get_ref<const std::string&>());
}

}  // namespace

std::optional<std::string_view> ListedRowDNAt(const TKivDoc& aRows, std::uint32_t aRow) {
  if (!aRows.is_array() || aRow >= aRows.size()) return std::nullopt;
  return ListedRowDN(aRows[aRow]);
}

std::uint32_t TRowsByDN::HashOf(std::string_view aDN) const {
  const std::size_t hash = hash_(aDN);
  // Folds the upper half of the hash into the 32 bits a slot has room for.
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::optional<std::uint32_t> TRowsByDN::Find(const TKivDoc& aRows, const std::string& aDN) const {
  if (!slots_.empty()) {
    const std::uint32_t hash = HashOf(aDN);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
      if (slots_[i] >> 32 != hash) continue;
      // The low half holds the index plus 1 (row 6 as 7), so subtracting 1 never borrows from the
      // hash above it.
      const auto row = static_cast<std::uint32_t>(slots_[i] - 1);
      if (ListedRowDNAt(aRows, row) == aDN) return row;
    }
  }
  const auto named = named_.find(aDN);
  if (named != named_.end()) return named->second;
  return std::nullopt;
}

void TRowsByDN::Add(const TKivDoc& aRows, const std::string& aDN, std::uint32_t aRow) {
  // UINT32_MAX is kept out of the table because adding 1 would carry into the hash half.
  if (ListedRowDNAt(aRows, aRow) != aDN || aRow == UINT32_MAX) {
    named_.emplace(aDN, aRow);
    return;
  }
  // Growing before the table is over half full guarantees the free slot that ends every probe.
  // With 64 slots, the 33rd row doubles them to 128.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  Insert(static_cast<TSlot>(HashOf(aDN)) << 32 | (static_cast<TSlot>(aRow) + 1));
  ++used_;
}

void TRowsByDN::Insert(TSlot aSlot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = (aSlot >> 32) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = aSlot;
}

void TRowsByDN::Grow() {
  std::vector<TSlot> old =
      std::exchange(slots_, std::vector<TSlot>(std::max<std::size_t>(64, slots_.size() * 2)));
  // Positions depend on the mask, so each slot is placed again, using the hash it carries.
  for (const TSlot slot : old)
    if (slot != 0) Insert(slot);
}

void TRowsByDN::Clear() {
  slots_ = {};
  used_ = 0;
  named_ = {};
}
