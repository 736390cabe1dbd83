#include "app/mainwindow/rowsbydn.h"

#include <algorithm>
#include <utility>

const std::string* ListedRowDN(const TKivDoc& aRow) {
  if (!aRow.is_object()) return nullptr;
  const auto found = aRow.find("distinguishedName");
  return found != aRow.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

namespace {

// The distinguishedName of aRows[aRow], if that row is there and holds one.
const std::string* RowDNAt(const TKivDoc& aRows, std::uint32_t aRow) {
  return aRows.is_array() && aRow < aRows.size() ? ListedRowDN(aRows[aRow]) : nullptr;
}

}  // namespace

std::uint32_t TRowsByDN::HashOf(std::string_view aDN) const {
  const std::size_t hash = hash_(aDN);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::optional<std::uint32_t> TRowsByDN::Find(const TKivDoc& aRows, const std::string& aDN) const {
  if (!slots_.empty()) {
    const std::uint32_t hash = HashOf(aDN);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
      if (slots_[i] >> 32 != hash) continue;
      const auto row = static_cast<std::uint32_t>(slots_[i] - 1);
      const std::string* rowDN = RowDNAt(aRows, row);
      if (rowDN != nullptr && *rowDN == aDN) return row;
    }
  }
  const auto named = named_.find(aDN);
  if (named != named_.end()) return named->second;
  return std::nullopt;
}

void TRowsByDN::Add(const TKivDoc& aRows, const std::string& aDN, std::uint32_t aRow) {
  const std::string* rowDN = RowDNAt(aRows, aRow);
  if (rowDN == nullptr || *rowDN != aDN || aRow == UINT32_MAX) {
    named_.emplace(aDN, aRow);
    return;
  }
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
  for (const TSlot slot : old)
    if (slot != 0) Insert(slot);
}

void TRowsByDN::Clear() {
  slots_ = {};
  used_ = 0;
  named_ = {};
}
