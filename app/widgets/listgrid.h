#pragma once

class TKivGrid;

// Finishes the set-up of a grid that lists what a window read from the
// directory: its rows change only through the window's own actions (the
// grid's context menu then offers no deleting, pasting or inserting of
// rows), a grid that selects whole rows finds a text in any of their
// columns, and the columns set up so far become its default columns, to
// which "Restore default columns" returns.
void FinishListGrid(TKivGrid& grid);
