#pragma once

class QAction;
class QMenu;
class QString;

// A menu item of its own for an action shown in several menus, so that
// each menu can show or hide it apart: it shows the action's caption and
// image, follows its enabled state and triggers it.
QAction* AddMenuItem(QMenu& menu, QAction& action, const QString& name);
// A menu item without a command: shown, never enabled.
QAction* AddInertMenuItem(QMenu& menu, const QString& caption, const QString& name);
