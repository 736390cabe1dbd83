/*
 * Builds menu items; one made for an action copies its state at once and after each change, and
 * passes its own trigger back.
 */
#include "app/widgets/menuitem.h"

#include <QAction>
#include <QMenu>

QAction* AddMenuItem(QMenu& menu, QAction& action, const QString& name) {
  auto* item = menu.addAction(action.icon(), action.text());
  item->setObjectName(name);
  auto follow = [item, &action] {
    item->setText(action.text());
    item->setIcon(action.icon());
    item->setEnabled(action.isEnabled());
  };
  follow();
  // With the item as context, the connection ends when the item is deleted, before follow could
  // use it.
  QObject::connect(&action, &QAction::changed, item, follow);
  QObject::connect(item, &QAction::triggered, &action, &QAction::trigger);
  return item;
}

QAction* AddInertMenuItem(QMenu& menu, const QString& caption, const QString& name) {
  auto* item = menu.addAction(caption);
  item->setObjectName(name);
  item->setEnabled(false);
  return item;
}
