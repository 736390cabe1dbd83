/*
 * Links a horizontal header to its grid's popup menu and works out how large each section must be.
 * A mouse press points the menu at the grid and rebuilds its items for the column under the
 * pointer; a later context-menu request only shows the menu as that press left it. Section sizes
 * come from the model's header data, measured in the caption's own font.
 */
#include "components/kiv.ui.grid.header.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOptionHeader>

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
  // A menu of another class, set through SetPopupMenu, fails this cast and keeps its own items.
  if (auto* menu = qobject_cast<TKivGridHeaderPopupMenu*>(FPopupMenu.data())) {
    // This must come before FillPopupMenu, which does nothing while the menu has no grid.
    menu->SetPopupComponent(&FGrid);
    menu->FillPopupMenu(aEvent->globalPosition().toPoint());
  }
  QHeaderView::mousePressEvent(aEvent);
}

void TKivGridHeader::contextMenuEvent(QContextMenuEvent* aEvent) {
  // Accepted even when there is no menu to show, so the event does not travel on to the parent
  // widget.
  aEvent->accept();
  if (!FPopupMenu.isNull() && !FPopupMenu->isEmpty()) FPopupMenu->popup(aEvent->globalPos());
}

QSize TKivGridHeader::sectionSizeFromContents(int logicalIndex) const {
  if (model() == nullptr) return {};
  const QVariant sizeHint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
  // A size given by the model wins over any measuring.
  if (sizeHint.isValid()) return sizeHint.toSize();
  QStyleOptionHeader option;
  initStyleOption(&option);
  option.section = logicalIndex;
  const QVariant captionFont = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
  option.fontMetrics = QFontMetrics(captionFont.canConvert<QFont>() ? captionFont.value<QFont>() : font());
  option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
  const QVariant decoration = model()->headerData(logicalIndex, orientation(), Qt::DecorationRole);
  option.icon = decoration.value<QIcon>();
  // The decoration may be a pixmap instead of an icon, so it is read a second time as one.
  if (option.icon.isNull()) option.icon = decoration.value<QPixmap>();
  return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}
