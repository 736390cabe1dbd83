/*
 * Copies the action's text and enabled state once at linking, because QAction::changed reports
 * later changes only, and then at each change.
 */
#include "app/widgets/action_button.h"

#include <QAbstractButton>
#include <QAction>

void LinkButtonToAction(QAbstractButton& button, QAction& action) {
  auto follow = [&button, &action] {
    button.setText(action.text());
    button.setEnabled(action.isEnabled());
  };
  follow();
  QObject::connect(&action, &QAction::changed, &button, follow);
  QObject::connect(&button, &QAbstractButton::clicked, &action, &QAction::trigger);
}
