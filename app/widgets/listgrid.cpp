/*
 * Flags are added to the options the grid already has, so earlier ones stay; call it once the
 * columns are set up.
 */
#include "app/widgets/listgrid.h"

#include "components/kiv.ui.grid.h"

void FinishListGrid(TKivGrid& grid) {
  TKivStringTreeOptions options = grid.TreeOptions();
  options.MiscOptions |= TKivMiscOption::toReadOnly;
  if (grid.selectionBehavior() == QAbstractItemView::SelectRows)
    options.SelectionOptions |= TKivSelectionOption::toFullRowSelect;
  grid.SetTreeOptions(options);
  grid.Loaded();
}
