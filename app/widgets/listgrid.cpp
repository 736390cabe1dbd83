#include "app/widgets/listgrid.h"

#include "components/kiv.ui.grid.h"

void FinishListGrid(TKivGrid& grid) {
  TKivStringTreeOptions options = grid.TreeOptions();
  options.MiscOptions |= TKivMiscOption::toReadOnly;
  grid.SetTreeOptions(options);
  grid.Loaded();
}
