#pragma once

#include <QHeaderView>
#include <QMenu>
#include <QPointer>

class TKivGrid;

// The grid's header: movable, resizable sections; a left click sorts by the
// column (the grid runs the ascending, descending, unsorted cycle); the
// last column fills the width left. The header starts with a
// TKivGridHeaderPopupMenu; any mouse press gives it one again when a form
// removed it, and refills a menu of that class for the grid; a context-menu
// request over the header shows that menu, never the grid's own. Captions
// are measured in the font they are drawn in: sections are never highlighted,
// so never bold (the base class measures in bold, which loads a second font).
class TKivGridHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit TKivGridHeader(TKivGrid& aGrid);

  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* aMenu) { FPopupMenu = aMenu; }

 protected:
  void mousePressEvent(QMouseEvent* aEvent) override;
  void contextMenuEvent(QContextMenuEvent* aEvent) override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

 private:
  TKivGrid& FGrid;
  QPointer<QMenu> FPopupMenu;
};
