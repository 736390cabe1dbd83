/*
 * Runs one in-place edit of a grid cell from opening to closing. Create builds the control and
 * ties a link to its widget, SetEditorData fills it and remembers what it then shows, and EndEdit
 * compares against that before writing through the grid. Keys and focus changes reach eventFilter
 * and end in Commit or Cancel, which signal the delegate; a commit comes back through the view and
 * the delegate's setModelData to EndEdit. FClosing lets only the first of these endings count.
 */
#include "components/kiv.ui.grid.editlink.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "components/kiv.ui.grid.datetime.h"
#include "components/kiv.ui.grid.h"

namespace {

bool IsDated(TKivColumnDataType aType) {
  return aType == TKivColumnDataType::cdtDate || aType == TKivColumnDataType::cdtTime ||
         aType == TKivColumnDataType::cdtDateTime;
}

bool ListDroppedDown(const QWidget& aEditor) {
  const auto* combo = qobject_cast<const QComboBox*>(&aEditor);
  return combo != nullptr && combo->view() != nullptr && combo->view()->isVisible();
}

}  // namespace

// The widget is the link's QObject parent and the link owns the control, so destroying the editor
// destroys the link and its control too. The base is initialised before aControl is moved into
// FControl, so Internal can still be read here.
TKivGridEditLink::TKivGridEditLink(TKivGrid& aGrid, QStyledItemDelegate& aDelegate, const QModelIndex& aIndex,
                                   std::unique_ptr<TKivGridControl> aControl)
    : QObject(aControl->Internal()),
      FGrid(aGrid),
      FDelegate(aDelegate),
      FIndex(aIndex),
      FControl(std::move(aControl)) {}

TKivGridEditLink* TKivGridEditLink::Of(const QWidget* aEditor) {
  return aEditor == nullptr ? nullptr
                            : aEditor->findChild<TKivGridEditLink*>(QString(), Qt::FindDirectChildrenOnly);
}

// The form's control first, then a lookup box, then the data type's control.
std::unique_ptr<TKivGridControl> TKivGridEditLink::NewControl(TKivGrid& aGrid, TKivNode* aNode, int aColumn) {
  TKivGridColumn* column = aGrid.FindColumnByIndex(aColumn);
  std::unique_ptr<TKivGridControl> control = aGrid.DoCustomEditor(aNode, column);
  if (!control) control = aGrid.DoEditorLookup(aNode, column);
  if (!control) control = NewKivGridControl(column->DataType, aGrid);
  return control;
}

TKivGridEditLink* TKivGridEditLink::Create(TKivGrid& aGrid, QStyledItemDelegate& aDelegate,
                                           const QModelIndex& aIndex, QWidget* aParent) {
  TKivNode* node = aGrid.NodeOf(aIndex);
  // This also turns away a null node and an unknown column, so the column lookups that follow can
  // be dereferenced.
  if (!aGrid.CanEditCell(node, aIndex.column())) return nullptr;
  std::unique_ptr<TKivGridControl> control = NewControl(aGrid, node, aIndex.column());
  if (!control || control->Internal() == nullptr) return nullptr;
  // CanEditCell lets a read-only column through only when it is HTML, which then opens as a
  // viewer.
  control->SetReadOnly(aGrid.FindColumnByIndex(aIndex.column())->ReadOnly);
  QWidget& editor = *control->Internal();
  editor.setParent(aParent);
  editor.setObjectName(QStringLiteral("KivGridEditor"));
  auto* link = new TKivGridEditLink(aGrid, aDelegate, aIndex, std::move(control));
  link->WatchKeys(editor);
  return link;
}

// The editor and the widgets it is made of (a spin box's text field).
void TKivGridEditLink::WatchKeys(QWidget& aEditor) {
  // Only parts that exist at this moment are watched, so the control must be fully built before
  // this call.
  aEditor.installEventFilter(this);
  for (QWidget* part : aEditor.findChildren<QWidget*>()) part->installEventFilter(this);
}

void TKivGridEditLink::SetEditorData() {
  // The view may ask for the data again when the model changes; filling the control a second time
  // would overwrite what the user has typed.
  if (FDataSet || !FIndex.isValid()) return;
  FDataSet = true;
  TKivNode* node = FGrid.NodeOf(FIndex);
  const int column = FIndex.column();
  const TKivGridColumn& bound = *FGrid.FindColumnByIndex(column);
  TKivDoc value = FGrid.NodeAdapter().GetValueAsVariant(node, column);
  // Taken before the conversions below, which can turn the value into a string whatever was
  // stored.
  FKeepText = value.is_string();
  if (IsDated(bound.DataType))
    value = DateTimeForEditor(value, bound.DataTypeOptions.DateTimeOptions);
  else if (bound.DataType == TKivColumnDataType::cdtHtml)
    value = FGrid.DoBeforeHtmlRendering(node, column).toStdString();
  FControl->SetValue(value);
  // Read back from the control, not copied from value, because a control may return it in another
  // form. The hook runs afterwards, so a value it sets in the control counts as a change.
  FShownValue = FControl->GetValue();
  FGrid.DoPrepareEditor(node, column, *FControl);
}

// The value goes to the edited cell, or with MultiEdit to every selected
// row. A value confirmed as the editor showed it leaves the edited cell as
// it was (the editor may not show it exactly), but still goes to the other
// selected rows.
void TKivGridEditLink::EndEdit() {
  if (!FIndex.isValid()) return;
  TKivNode* node = FGrid.NodeOf(FIndex);
  const int column = FIndex.column();
  TKivDoc newValue = FControl->GetValue();
  std::vector<TKivNode*> targets{node};
  if (FGrid.NodeOptions().MultiEdit && !FGrid.SelectedNodes().empty()) targets = FGrid.SelectedNodes();
  std::vector<TKivNode*> others = targets;
  // With rows A, B and C selected and A edited, others is B and C; confirming the value unchanged
  // then writes only those two.
  std::erase(others, node);
  const bool unchanged = FDataSet && newValue == FShownValue;
  if (unchanged && others.empty()) return;
  FGrid.RunGuarded([&] {
    const TKivDoc current = FGrid.NodeAdapter().GetValueAsVariant(node, column);
    // True means the handler aborted: no cell is written and Edited is not emitted.
    if (FGrid.DoEditValidated(node, column, current, newValue)) return;
    const bool stillUnchanged = unchanged && newValue == FShownValue;  // the hook may change it
    if (FGrid.WriteCells(stillUnchanged ? others : targets, column, newValue, FKeepText))
      emit FGrid.Edited(node, column);
  });
}

void TKivGridEditLink::Commit() {
  if (FClosing) return;
  // Set before the signals, since closing the editor moves the focus and would otherwise start a
  // second ending. commitData has to come first, while the editor still holds its value.
  FClosing = true;
  QWidget* editor = FControl->Internal();
  emit FDelegate.commitData(editor);
  emit FDelegate.closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TKivGridEditLink::Cancel() {
  if (FClosing) return;
  FClosing = true;
  emit FDelegate.closeEditor(FControl->Internal(), QAbstractItemDelegate::RevertModelCache);
}

bool TKivGridEditLink::KeyPressed(const QKeyEvent& aEvent) {
  const int key = aEvent.key();
  // The keypad flag is dropped so that keypad keys, and arrow keys on platforms that set it for
  // them, count as unmodified.
  const Qt::KeyboardModifiers modifiers = aEvent.modifiers() & ~Qt::KeypadModifier;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (modifiers.testFlag(Qt::ShiftModifier)) {
      if (auto* memo = qobject_cast<QPlainTextEdit*>(FControl->Internal())) {
        memo->insertPlainText(QStringLiteral("\n"));
        return true;
      }
      return false;
    }
    Commit();
    return true;
  }
  if (key == Qt::Key_Escape) {
    Cancel();
    return true;
  }
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  // The key stays with the editor when the control uses it itself, a modifier is held or a
  // drop-down list is open.
  if (FControl->KeepsUpDown() || modifiers != Qt::NoModifier || ListDroppedDown(*FControl->Internal()))
    return false;
  Commit();
  // Posted, not sent, so the grid handles the key only after this event has returned from the
  // closing editor.
  QCoreApplication::postEvent(&FGrid, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  return true;
}

// A focus that moves inside the editor or into one of its popups (a
// calendar, a drop-down list) does not end the edit.
void TKivGridEditLink::FocusLeft() {
  QWidget* editor = FControl->Internal();
  const QWidget* focus = QApplication::focusWidget();
  // With no focus widget at all isAncestorOf returns false, so the edit ends unless a popup is
  // open.
  if (QApplication::activePopupWidget() != nullptr || focus == editor || editor->isAncestorOf(focus)) return;
  const bool accept = FGrid.TreeOptions().StringOptions.testFlag(TKivStringOption::toAutoAcceptEditChange);
  if (accept)
    Commit();
  else
    Cancel();
}

bool TKivGridEditLink::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (FClosing || FControl->Internal() == nullptr) return QObject::eventFilter(aWatched, aEvent);
  if (aEvent->type() == QEvent::KeyPress) return KeyPressed(*static_cast<QKeyEvent*>(aEvent));
  if (aEvent->type() == QEvent::FocusOut) FocusLeft();
  return QObject::eventFilter(aWatched, aEvent);
}
