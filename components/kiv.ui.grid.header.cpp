#include "components/kiv.ui.grid.header.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.headermenu.h"

TKivGridHeader::TKivGridHeader(TKivGrid& aGrid) : QHeaderView(Qt::Horizontal, &aGrid), FGrid(aGrid) {
  setSectionsMovable(true);
  setSectionsClickable(true);
  setHighlightSections(false);
  setSortIndicatorShown(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setMinimumHeight(18);
  setMaximumHeight(100);
  // The last column takes the width left, so long texts are not cut beside
  // empty space.
  setStretchLastSection(true);
  // The column chooser is there from the start, so that the grid's context
  // menu can offer it before any click on the header.
  FPopupMenu = new TKivGridHeaderPopupMenu(&aGrid);
}

void TKivGridHeader::mousePressEvent(QMouseEvent* aEvent) {
  if (FPopupMenu.isNull()) FPopupMenu = new TKivGridHeaderPopupMenu(&FGrid);
  if (auto* menu = qobject_cast<TKivGridHeaderPopupMenu*>(FPopupMenu.data())) {
    menu->SetPopupComponent(&FGrid);
    menu->FillPopupMenu(aEvent->globalPosition().toPoint());
  }
  QHeaderView::mousePressEvent(aEvent);
}

void TKivGridHeader::contextMenuEvent(QContextMenuEvent* aEvent) {
  aEvent->accept();
  if (!FPopupMenu.isNull() && !FPopupMenu->isEmpty()) FPopupMenu->popup(aEvent->globalPos());
}
