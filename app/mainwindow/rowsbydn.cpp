#include "app/mainwindow/rowsbydn.h"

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

std::optional<std::uint32_t> TRowsByDN::Find(const TKivDoc& aRows, const std::string& aDN) const {
  const auto [first, last] = hashed_.equal_range(hash_(aDN));
  for (auto it = first; it != last; ++it) {
    const std::string* rowDN = RowDNAt(aRows, it->second);
    if (rowDN != nullptr && *rowDN == aDN) return it->second;
  }
  const auto named = named_.find(aDN);
  if (named != named_.end()) return named->second;
  return std::nullopt;
}

void TRowsByDN::Add(const TKivDoc& aRows, const std::string& aDN, std::uint32_t aRow) {
  const std::string* rowDN = RowDNAt(aRows, aRow);
  if (rowDN != nullptr && *rowDN == aDN)
    hashed_.emplace(hash_(aDN), aRow);
  else
    named_.emplace(aDN, aRow);
}

void TRowsByDN::Clear() {
  hashed_ = {};
  named_ = {};
}
