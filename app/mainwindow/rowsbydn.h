#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "components/kiv.ui.grid.node.h"

// The distinguishedName a listed row holds; none when it holds no such text.
const std::string* ListedRowDN(const TKivDoc& aRow);

// The rows of a listing by the distinguished name of their entry, to merge
// an entry met again into its row. Only a hash of each name is kept: a row
// found by hash is taken when the distinguishedName it holds is the name
// sought, so two names of one hash stay two rows. A row that holds no such
// name of its own is kept under the whole name instead.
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

  THash hash_;
  std::unordered_multimap<std::size_t, std::uint32_t> hashed_;
  std::unordered_map<std::string, std::uint32_t> named_;
};
