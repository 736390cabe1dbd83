#include "components/kiv.ui.grid.header.h"

#include "components/kiv.ui.grid.h"

TKivGridHeader::TKivGridHeader(TKivGrid& aGrid) : QHeaderView(Qt::Horizontal, &aGrid) {
  setSectionsMovable(true);
  setSectionsClickable(true);
  setHighlightSections(false);
  setStretchLastSection(false);
  setSortIndicatorShown(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setMinimumHeight(18);
  setMaximumHeight(100);
}
