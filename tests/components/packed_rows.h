#pragma once

#include <algorithm>
#include <string>

#include "components/kiv.ui.grid.packedrow.h"

// A row object packed the way a listing packs it: texts and arrays of texts
// written directly, every other value whole.
inline TKivDoc PackedRow(const TKivDoc& aRow) {
  TKivPackedRowWriter writer;
  writer.BeginRow(aRow.size());
  for (auto it = aRow.begin(); it != aRow.end(); ++it) {
    writer.Name(it.key());
    const TKivDoc& value = it.value();
    const bool texts =
        value.is_array() && !value.empty() &&
        std::all_of(value.begin(), value.end(), [](const TKivDoc& v) { return v.is_string(); });
    if (value.is_string()) {
      writer.Text(value.get_ref<const std::string&>());
    } else if (texts) {
      writer.BeginArray(value.size());
      for (const TKivDoc& item : value) writer.Text(item.get_ref<const std::string&>());
    } else {
      writer.Value(value);
    }
  }
  return writer.Finish();
}

// Rows with every packed row unpacked.
inline TKivDoc Unpacked(const TKivDoc& aRows) {
  TKivDoc result = TKivDoc::array();
  for (const TKivDoc& row : aRows) result.push_back(IsPackedRow(row) ? UnpackRow(row) : row);
  return result;
}
