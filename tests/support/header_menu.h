#pragma once

// Drives a grid's header menu as a user does: a right click on a header
// section builds and opens it, its items are clicked in the open menu.

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <stdexcept>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.header.h"
#include "components/kiv.ui.grid.headermenu.h"

namespace quarn::test {

// A caption as the menu shows it (a doubled ampersand is one).
inline QString ShownCaption(const QAction& action) {
  return QString(action.text()).replace("&&", "&");
}

inline QAction& FindMenuItem(QMenu& menu, const QString& caption) {
  for (QAction* action : menu.actions())
    if (!action->isSeparator() && ShownCaption(*action) == caption) return *action;
  throw std::runtime_error("no menu item " + caption.toStdString());
}

// A right click on a column's header section: the press refills the menu,
// the context-menu request that follows shows it.
inline TKivGridHeaderPopupMenu& OpenHeaderMenu(TKivGrid& grid, int column) {
  TKivGridHeader& header = grid.Header();
  const QPoint at(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                  header.height() / 2);
  QTest::mousePress(header.viewport(), Qt::RightButton, {}, at);
  QTest::mouseRelease(header.viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, header.viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(header.viewport(), &request);
  auto* menu = qobject_cast<TKivGridHeaderPopupMenu*>(header.PopupMenu());
  if (menu == nullptr) throw std::runtime_error("the header has no header menu");
  if (!QTest::qWaitForWindowExposed(menu)) throw std::runtime_error("the header menu is not shown");
  return *menu;
}

// Clicks through an open menu: each caption but the last opens a submenu.
inline void ClickMenuPath(QMenu& top, const QStringList& path) {
  QMenu* menu = &top;
  for (qsizetype i = 0; i < path.size(); ++i) {
    QAction& action = FindMenuItem(*menu, path[i]);
    if (i + 1 < path.size()) {
      menu->popup(menu->pos());  // hovering a submenu item needs a shown menu
      menu->setActiveAction(&action);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(&action).center());
      menu = action.menu();
      if (!QTest::qWaitForWindowExposed(menu)) throw std::runtime_error("submenu not shown");
    } else {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(&action).center());
    }
  }
}

// Opens the header menu over a column and clicks through it.
inline void ChooseInHeaderMenu(TKivGrid& grid, int column, const QStringList& path) {
  ClickMenuPath(OpenHeaderMenu(grid, column), path);
}

}  // namespace quarn::test
