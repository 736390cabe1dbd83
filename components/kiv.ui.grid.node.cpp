#include "components/kiv.ui.grid.node.h"

TKivDoc* ResolvePath(TKivDoc& aRow, const std::vector<std::size_t>& aPath) {
  TKivDoc* value = &aRow;
  for (std::size_t step : aPath) {
    if (value->is_object()) {
      auto& members = value->get_ref<TKivDoc::object_t&>();
      if (step >= members.size()) return nullptr;
      value = &(members.begin() + static_cast<std::ptrdiff_t>(step))->second;
    } else if (value->is_array()) {
      if (step >= value->size()) return nullptr;
      value = &(*value)[step];
    } else {
      return nullptr;
    }
  }
  return value;
}

std::string JsonDump(const TKivDoc& aValue) {
  return aValue.dump(-1, ' ', false, TKivDoc::error_handler_t::replace);
}

std::string JsonValueText(const TKivDoc& aValue) {
  if (aValue.is_string()) return aValue.get_ref<const std::string&>();
  if (aValue.is_null()) return {};
  return JsonDump(aValue);
}

TKivNodeColumnCache* TKivNodeCache::GetColumnCache(int32_t aColumn) {
  for (TKivNodeColumnCache& entry : Columns)
    if (entry.Column == aColumn) return &entry;
  return nullptr;
}

void TKivNodeCache::SetColumnCache(TKivNodeColumnCache aEntry) {
  if (TKivNodeColumnCache* existing = GetColumnCache(aEntry.Column))
    *existing = std::move(aEntry);
  else
    Columns.push_back(std::move(aEntry));
}
