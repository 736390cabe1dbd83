// The context menu of TKivGrid, its shortcuts, and how the grid reports
// what goes wrong in a user's action.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QTimer>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.popupmenu.h"

QMenu* TKivGrid::PopupMenu() const {
  return FPopupMenu->Menu();
}

void TKivGrid::SetPopupMenu(QMenu* aMenu) {
  FPopupMenu->SetFormMenu(aMenu);
}

void TKivGrid::FillPopupMenu() {
  FPopupMenu->Fill();
}

void TKivGrid::CleanPopupMenu() {
  FPopupMenu->Clean();
}

QAction* TKivGrid::PopupMenuEntry(TKivGridMessage aCaption) const {
  return FPopupMenu->Entry(aCaption);
}

void TKivGrid::contextMenuEvent(QContextMenuEvent* aEvent) {
  aEvent->accept();
  RunGuarded([&] {
    bool handled = false;
    if (OnContextPopup) OnContextPopup(*this, aEvent->pos(), handled);
    if (handled) return;
    FillPopupMenu();
    PopupMenu()->popup(aEvent->globalPos());
  });
}

// A menu that opens takes the focus for a while: that is no leaving.
void TKivGrid::focusInEvent(QFocusEvent* aEvent) {
  QTreeView::focusInEvent(aEvent);
  if (aEvent->reason() != Qt::PopupFocusReason) FillPopupMenu();
}

void TKivGrid::focusOutEvent(QFocusEvent* aEvent) {
  if (aEvent->reason() != Qt::PopupFocusReason && !PopupMenu()->isVisible()) CleanPopupMenu();
  QTreeView::focusOutEvent(aEvent);
}

// The shortcut of a menu entry goes to the grid while it has the focus,
// before the window's shortcuts. So do the keys that end an in-place edit:
// Enter commits and Escape cancels the edit, and neither also runs an action
// of the window bound to that key (such as opening the row's properties).
bool TKivGrid::event(QEvent* aEvent) {
  if (aEvent->type() == QEvent::ShortcutOverride) {
    const auto& key = *static_cast<QKeyEvent*>(aEvent);
    if (EndsEdit(key) || FPopupMenu->IsShortcut(key)) {
      aEvent->accept();
      return true;
    }
  }
  return QTreeView::event(aEvent);
}

bool TKivGrid::EndsEdit(const QKeyEvent& aEvent) const {
  const int key = aEvent.key();
  return state() == QAbstractItemView::EditingState &&
         (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape);
}

void TKivGrid::RunGuarded(const std::function<void()>& aTask) {
  try {
    aTask();
  } catch (const std::exception& error) {
    QMessageBox::critical(this, QApplication::applicationName(), QString::fromUtf8(error.what()));
  } catch (...) {
    QMessageBox::critical(this, QApplication::applicationName(), KivMsg(rsGridUnknownError));
  }
}

void TKivGrid::ReportError(const QString& aTitle, const QString& aText) {
  QTimer::singleShot(0, this, [this, aTitle, aText] { QMessageBox::warning(this, aTitle, aText); });
}
