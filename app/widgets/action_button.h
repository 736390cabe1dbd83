#pragma once

class QAbstractButton;
class QAction;

// Puts an action on a button: the button shows the action's caption,
// follows its enabled state and triggers it when clicked.
void LinkButtonToAction(QAbstractButton& button, QAction& action);
