#pragma once

// Selection helpers for a TKivGrid, used where a task removes rows so that
// the focus can move on to a row that stays.

class TKivGrid;
struct TKivNode;

// Unselects every row and leaves no row focused.
void TKivGridClearSelection(TKivGrid& grid);

// The next row after node, in the order the grid shows its rows, that is
// not selected; the rows below node itself (its children in a tree grid)
// are passed over, and so are rows hidden by a filter. None at the end.
TKivNode* TKivGridGetNextUnselected(TKivGrid& grid, const TKivNode* node);
