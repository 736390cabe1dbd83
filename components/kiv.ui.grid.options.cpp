/*
 * Changes the row options and reloads the grid when a height setting really differs, so setting
 * the same value again costs nothing.
 */
#include "components/kiv.ui.grid.options.h"

#include "components/kiv.ui.grid.h"

void TKivNodeOptions::SetMultiLine(bool aValue) {
  if (aValue == FMultiLine) return;
  FMultiLine = aValue;
  FGrid.SetTreeOptions(FGrid.TreeOptions());  // row heights follow
  FGrid.LoadData();
}

void TKivNodeOptions::SetMultiLineHeight(int aValue) {
  if (aValue == FMultiLineHeight) return;
  FMultiLineHeight = aValue;
  FGrid.LoadData();
}

void TKivNodeOptions::AssignTo(TKivNodeOptions& aDest) const {
  aDest.MultiEdit = MultiEdit;
  // Both setters act on the destination's grid, which reloads once for each differing value.
  aDest.SetMultiLine(FMultiLine);
  aDest.SetMultiLineHeight(FMultiLineHeight);
  aDest.ShowChildren = ShowChildren;
}
