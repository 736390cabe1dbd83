#pragma once

#include "components/kiv.ui.grid.packedrow.h"

// Rows with every packed row unpacked.
inline TKivDoc Unpacked(const TKivDoc& aRows) {
  TKivDoc result = TKivDoc::array();
  for (const TKivDoc& row : aRows) result.push_back(IsPackedRow(row) ? UnpackRow(row) : row);
  return result;
}
