/*
 * Runs a line edit, a list and the add, rename and remove actions through signals connected in the
 * constructor. A typed or renamed value passes Accepts, then Insert finds its sorted place and
 * Select marks it. Changes of the text or the selection lead to UpdateActions, which keeps the
 * enabled actions and the default button in step. NothingLeftTyped lets a caller hold back while
 * text is still waiting in the edit.
 */
#include "app/properties/editors/sorted_list_editor.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"

using namespace quarn;

namespace {

// Case does not order names apart; it only breaks ties.
bool SortsBefore(const QString& left, const QString& right) {
  const int folded = left.compare(right, Qt::CaseInsensitive);
  // The tie-break gives "Anna" and "anna" a fixed order, so the place of an entry does not depend
  // on which came first.
  return folded != 0 ? folded < 0 : left < right;
}

void ShowRefusal(const QString& reason) {
  ShowErrorBox(Msg(rsTitleInvalidValue), reason.toStdString());
}

}  // namespace

// The list becomes the parent and deletes this object along with itself. The other widgets and
// actions are held by reference and must stay alive as long as it is in use.
TSortedListEditor::TSortedListEditor(QLineEdit& edit, QListWidget& list, QAction& add, QAction& rename,
                                     QAction& remove, QPushButton& addButton, QPushButton& okButton,
                                     TAfterRemove afterRemove, TCheck check)
    : QObject(&list),
      edit_(edit),
      list_(list),
      add_(add),
      rename_(rename),
      remove_(remove),
      addButton_(addButton),
      okButton_(okButton),
      afterRemove_(afterRemove),
      check_(std::move(check)) {
  list_.setSelectionMode(QAbstractItemView::SingleSelection);
  connect(&add_, &QAction::triggered, this, &TSortedListEditor::AddExecute);
  connect(&rename_, &QAction::triggered, this, &TSortedListEditor::EditExecute);
  connect(&remove_, &QAction::triggered, this, &TSortedListEditor::RemoveExecute);
  connect(&edit_, &QLineEdit::textChanged, this, &TSortedListEditor::UpdateActions);
  connect(&list_, &QListWidget::itemSelectionChanged, this, &TSortedListEditor::UpdateActions);
  // Goes through the action rather than the slot, so a disabled rename does nothing.
  connect(&list_, &QListWidget::itemDoubleClicked, &rename_, &QAction::trigger);
  // The signals report only later changes, so the starting state is set here.
  UpdateActions();
}

QListWidgetItem* TSortedListEditor::Insert(const QString& value) {
  // Relies on the list being sorted already: "bert" passes "Anna", stops at "Carl" and takes row
  // 1.
  int row = 0;
  while (row < list_.count() && !SortsBefore(value, list_.item(row)->text())) ++row;
  auto* item = new QListWidgetItem(value);
  // The list owns the item from here on.
  list_.insertItem(row, item);
  return item;
}

QStringList TSortedListEditor::Items() const {
  QStringList items;
  for (int row = 0; row < list_.count(); ++row) items << list_.item(row)->text();
  return items;
}

bool TSortedListEditor::NothingLeftTyped() const {
  const QString typed = edit_.text();
  if (typed.isEmpty()) return true;
  ShowRefusal(QString::fromStdString(FormatUtf8(Msg(rsValueNotAdded), typed.toStdString())));
  edit_.setFocus();
  return false;
}

QListWidgetItem* TSortedListEditor::Selected() const {
  const QList<QListWidgetItem*> selected = list_.selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

void TSortedListEditor::Select(QListWidgetItem* item) {
  list_.clearSelection();
  if (!item) return;
  list_.setCurrentItem(item);
  item->setSelected(true);
}

bool TSortedListEditor::Accepts(const QString& value, const QListWidgetItem* replaced) const {
  // The comparison is exact, so "Anna" and "anna" can both be listed. `replaced` is the entry
  // being renamed and is skipped; null, as for Add, skips none.
  for (int row = 0; row < list_.count(); ++row)
    if (list_.item(row) != replaced && list_.item(row)->text() == value) {
      ShowRefusal(QString::fromStdString(FormatUtf8(Msg(rsValueAlreadyListed), value.toStdString())));
      return false;
    }
  // An empty reason means accepted, and so does having no check at all.
  const QString reason = check_ ? check_(value) : QString();
  if (!reason.isEmpty()) ShowRefusal(reason);
  return reason.isEmpty();
}

void TSortedListEditor::UpdateActions() {
  add_.setEnabled(!edit_.text().isEmpty());
  rename_.setEnabled(Selected() != nullptr);
  remove_.setEnabled(Selected() != nullptr);
  // Enter adds while something is typed and confirms the dialog once the edit is empty.
  addButton_.setDefault(add_.isEnabled());
  okButton_.setDefault(!add_.isEnabled());
}

void TSortedListEditor::AddExecute() {
  const QString value = edit_.text();
  // A refused value stays in the edit, where the user can correct it.
  if (value.isEmpty() || !Accepts(value, nullptr)) return;
  Select(Insert(value));
  // Clearing emits textChanged, which disables Add and makes OK the default again.
  edit_.clear();
}

// The renamed entry takes its new place in the sort order. An empty answer
// keeps the entry as it was, as Add takes no empty value.
void TSortedListEditor::EditExecute() {
  QListWidgetItem* item = Selected();
  if (!item) return;
  QInputDialog box(list_.window());
  box.setWindowTitle(QString::fromStdString(Msg(rsTitleRename)));
  box.setLabelText(QString());
  box.setTextValue(item->text());
  // A listed value longer than the limit (one loaded) is offered whole.
  if (auto* line = box.findChild<QLineEdit*>())
    line->setMaxLength(std::max(edit_.maxLength(), static_cast<int>(item->text().size())));
  if (box.exec() != QDialog::Accepted) return;
  const QString value = box.textValue();
  // An empty or unchanged answer ends quietly, before Accepts can show a box.
  if (value.isEmpty() || value == item->text() || !Accepts(value, item)) return;
  // takeItem hands the item back to the caller, who must delete it. `value` is a copy and `item`
  // must not be used after this.
  delete list_.takeItem(list_.row(item));
  Select(Insert(value));
}

void TSortedListEditor::RemoveExecute() {
  QListWidgetItem* item = Selected();
  if (!item) return;
  delete list_.takeItem(list_.row(item));
  const bool selectFirst = afterRemove_ == TAfterRemove::SelectFirst && list_.count() > 0;
  // Qt may move the selection to a neighbour when the current row is taken; passing null clears
  // that too.
  Select(selectFirst ? list_.item(0) : nullptr);
  UpdateActions();
}
