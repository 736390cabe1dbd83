/*
 * Runs the dialog on two forms of each value: the readable text on screen and the stored bytes
 * behind it. EditString fills one of two panels from the schema, the list rows carrying their
 * stored bytes along. Typed text goes through TypedToStored before it counts as a value, and
 * UpdateActions keeps the buttons in step with the typed text, the selection and the read-only
 * state. OK only validates and closes; the caller then calls Result, which builds a new attribute
 * from the widgets and leaves the one passed in unchanged.
 */
#include "app/properties/uvisattributeeditor.h"

#include <QListWidget>
#include <QPushButton>
#include <limits>

#include "app/widgets/action_button.h"
#include "app/widgets/unifybuttons.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "ui_uvisattributeeditor.h"

using namespace quarn;

namespace {

// Each list row keeps its stored value under this role, so its visible text can be masked without
// losing the value.
constexpr int kStoredRole = Qt::UserRole;

QString Shown(const std::string& readable) {
  return QString::fromStdString(readable);
}

// Read back as bytes, not text: a stored value need not be valid UTF-8, and a trip through QString
// would alter such bytes.
std::string Stored(const QListWidgetItem& item) {
  return item.data(kStoredRole).toByteArray().toStdString();
}

}  // namespace

// The attribute is held by reference and read again on OK and in Result, so it must outlive the
// dialog.
TVisAttributeEditor::TVisAttributeEditor(QWidget* owner, const TLdapAttribute& attribute,
                                         TAttributeSchema schema)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TVisAttributeEditor>()),
      attribute_(attribute),
      schema_(std::move(schema)) {
  ui_->setupUi(this);
  LinkButtonToAction(*ui_->BitBtn_OK, *ui_->Action_OK);
  LinkButtonToAction(*ui_->BitBtn_Cancel, *ui_->Action_Cancel);
  LinkButtonToAction(*ui_->BitBtn_Add, *ui_->Action_Add);
  LinkButtonToAction(*ui_->BitBtn_Delete, *ui_->Action_Delete);
  LinkButtonToAction(*ui_->BitBtn_Up, *ui_->Action_Up);
  LinkButtonToAction(*ui_->BitBtn_Down, *ui_->Action_Down);
  connect(ui_->Action_OK, &QAction::triggered, this, &TVisAttributeEditor::Action_OKExecute);
  connect(ui_->Action_Cancel, &QAction::triggered, this, &QDialog::reject);
  connect(ui_->Action_Add, &QAction::triggered, this, &TVisAttributeEditor::Action_AddExecute);
  connect(ui_->Action_Delete, &QAction::triggered, this, &TVisAttributeEditor::Action_DeleteExecute);
  connect(ui_->Action_Up, &QAction::triggered, this, &TVisAttributeEditor::Action_UpExecute);
  connect(ui_->Action_Down, &QAction::triggered, this, &TVisAttributeEditor::Action_DownExecute);
  // A line edit cuts what it holds at 32767 characters by default: a long
  // value (a photo in hexadecimal, a descriptor) would be changed unseen.
  for (QLineEdit* edit : {ui_->Edit_String, ui_->Edit1}) edit->setMaxLength(std::numeric_limits<int>::max());
  connect(ui_->Edit1, &QLineEdit::textChanged, this, &TVisAttributeEditor::UpdateActions);
  connect(ui_->ListBox_StringList, &QListWidget::itemSelectionChanged, this,
          &TVisAttributeEditor::UpdateActions);
  EditString();
  // Called once by hand to set the initial state, since filling the dialog need not fire either
  // signal connected above.
  UpdateActions();
  UnifyButtonsWidth({ui_->BitBtn_OK, ui_->BitBtn_Cancel});
  UnifyButtonsWidth({ui_->BitBtn_Add, ui_->BitBtn_Delete, ui_->BitBtn_Up, ui_->BitBtn_Down});
}

TVisAttributeEditor::~TVisAttributeEditor() = default;

// Both panels start hidden and the schema picks one. With neither "TRUE" nor "FALSE" both stay
// hidden, and Result returns none.
void TVisAttributeEditor::EditString() {
  ui_->Panel_EditString->hide();
  ui_->Panel_EditStringList->hide();
  setWindowTitle(QString::fromStdString(FormatUtf8(Msg(rsTitleEditAttribute), attribute_.AttributeName())));
  if (schema_.isSingleValued == "TRUE") {
    ui_->Panel_EditString->show();
    ui_->Edit_String->setText(Shown(attribute_.GetReadable(0)));
    resize(width(), minimumSizeHint().height());  // one line needs no list's height
  } else if (schema_.isSingleValued == "FALSE") {
    ui_->Panel_EditStringList->show();
    for (int i = 0; i < attribute_.Count(); ++i) {
      auto* item = new QListWidgetItem(Shown(attribute_.GetReadable(i)), ui_->ListBox_StringList);
      item->setData(kStoredRole, QByteArray::fromStdString(attribute_.Values()[i]));
    }
  }
}

// Meant to be called after construction. Besides locking the widgets it sets readOnly_, which
// keeps the actions disabled, lets OK close without checks and makes Result return none.
void TVisAttributeEditor::SetReadOnly(const QString& reason) {
  readOnly_ = true;
  ui_->Edit_String->setReadOnly(true);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{ui_->Label_StringList, ui_->Edit1, ui_->BitBtn_Add, ui_->BitBtn_Delete,
                                       ui_->BitBtn_Up, ui_->BitBtn_Down})
    widget->hide();
  ui_->Label_ReadOnly->setText(reason);
  ui_->Label_ReadOnly->show();
  UpdateActions();
}

// A masked text field cannot be copied from.
void TVisAttributeEditor::HideValues() {
  hidden_ = true;
  for (QLineEdit* edit : {ui_->Edit_String, ui_->Edit1}) edit->setEchoMode(QLineEdit::Password);
  QListWidget& list = *ui_->ListBox_StringList;
  // Only the visible text is replaced; the bytes under kStoredRole stay, so Result still returns
  // the real values. Rows added later are masked in Action_AddExecute through hidden_.
  for (int i = 0; i < list.count(); ++i) list.item(i)->setText(QString::fromStdString(Msg(rsValueHidden)));
}

// Deleting needs at least one selected row, moving exactly one: with two rows selected, Delete is
// enabled while Up and Down are not.
void TVisAttributeEditor::UpdateActions() {
  const int selected = static_cast<int>(ui_->ListBox_StringList->selectedItems().size());
  const bool editable = !readOnly_;
  ui_->Action_Add->setEnabled(editable && !ui_->Edit1->text().isEmpty());
  ui_->Action_Delete->setEnabled(editable && selected >= 1);
  ui_->Action_Up->setEnabled(editable && selected == 1);
  ui_->Action_Down->setEnabled(editable && selected == 1);
  // While a value is typed, Return adds it and leaves the list open;
  // otherwise Return confirms the dialog.
  ui_->BitBtn_Add->setDefault(ui_->Action_Add->isEnabled());
  ui_->BitBtn_OK->setDefault(!ui_->Action_Add->isEnabled());
}

bool TVisAttributeEditor::ToStored(const QString& text, std::string& stored) const {
  std::string error;
  if (TypedToStored(schema_, attribute_.Storage(), text.toStdString(), stored, error)) return true;
  ShowErrorBox(Msg(rsTitleInvalidValue), error);
  return false;
}

// The text as shown stands for the first value as stored; an emptied text
// for no value at all.
bool TVisAttributeEditor::EditStringValue(std::string& stored) const {
  const QString text = ui_->Edit_String->text();
  stored.clear();
  if (text.isEmpty()) return true;
  // Compared as text, because the readable form need not convert back to the same bytes. It works
  // for masked values too: Password echo changes what is drawn, not what text() returns.
  if (attribute_.Count() > 0 && text == Shown(attribute_.GetReadable(0))) {
    stored = attribute_.Values()[0];
    return true;
  }
  return ToStored(text, stored);
}

// A value typed to add but not listed is not dropped unseen.
bool TVisAttributeEditor::TypedValueListed() const {
  const QString text = ui_->Edit1->text();
  std::string stored, error;
  // The conversion error is not shown here: a text that does not convert cannot be in the list
  // either, so both cases end in the same message.
  if (text.isEmpty() ||
      (TypedToStored(schema_, attribute_.Storage(), text.toStdString(), stored, error) && Listed(stored)))
    return true;
  ShowErrorBox(Msg(rsTitleInvalidValue), FormatUtf8(Msg(rsValueNotAdded), text.toStdString()));
  return false;
}

// Compares stored bytes exactly, so two values that differ only in letter case count as different.
bool TVisAttributeEditor::Listed(const std::string& stored) const {
  for (int i = 0; i < ui_->ListBox_StringList->count(); ++i)
    if (Stored(*ui_->ListBox_StringList->item(i)) == stored) return true;
  return false;
}

// A typed value that does not fit the syntax, or one typed to add and not
// added, keeps the dialog open.
void TVisAttributeEditor::Action_OKExecute() {
  // Used only for the check and then discarded; Result works the value out again.
  std::string stored;
  if (readOnly_) {
    accept();
    return;
  }
  if (schema_.isSingleValued == "TRUE" && !EditStringValue(stored)) {
    ui_->Edit_String->setFocus();
    return;
  }
  if (schema_.isSingleValued == "FALSE" && !TypedValueListed()) {
    ui_->Edit1->setFocus();
    return;
  }
  accept();
}

std::optional<TLdapAttribute> TVisAttributeEditor::Result() const {
  if (readOnly_) return std::nullopt;
  // An attribute without values is a real result, saying that the user removed them all, and
  // differs from nullopt, which says there is nothing to commit.
  TLdapAttribute result(attribute_.AttributeName());
  if (schema_.isSingleValued == "TRUE") {
    std::string stored;
    if (!EditStringValue(stored)) return std::nullopt;
    if (!ui_->Edit_String->text().isEmpty()) result.Add(std::move(stored));
  } else if (schema_.isSingleValued == "FALSE") {
    // Rows are read from top to bottom, so the order set with Up and Down is the order of the
    // values in the result.
    for (int i = 0; i < ui_->ListBox_StringList->count(); ++i)
      result.Add(Stored(*ui_->ListBox_StringList->item(i)));
  } else {
    return std::nullopt;
  }
  return result;
}

// The typed value is checked before it joins the list; one already listed
// is refused, as the directory would refuse it.
void TVisAttributeEditor::Action_AddExecute() {
  const QString text = ui_->Edit1->text();
  std::string stored;
  if (text.isEmpty() || !ToStored(text, stored)) return;
  if (Listed(stored)) {
    ShowErrorBox(Msg(rsTitleInvalidValue), FormatUtf8(Msg(rsValueAlreadyListed), text.toStdString()));
    return;
  }
  // Constructing the item with the list as parent appends it. Edit1 keeps its text, which OK then
  // accepts because the value is now listed.
  auto* item = new QListWidgetItem(hidden_ ? QString::fromStdString(Msg(rsValueHidden)) : text,
                                   ui_->ListBox_StringList);
  item->setData(kStoredRole, QByteArray::fromStdString(stored));
}

void TVisAttributeEditor::Action_DeleteExecute() {
  QListWidget& list = *ui_->ListBox_StringList;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->isSelected()) {
      // takeItem hands the row over to the caller, so it has to be deleted here.
      delete list.takeItem(i);
      break;
    }
  UpdateActions();
}

void TVisAttributeEditor::Action_UpExecute() {
  MoveSelected(-1);
}

void TVisAttributeEditor::Action_DownExecute() {
  MoveSelected(1);
}

// Moves the selected row by one place and does nothing at either end: in a list of three, row 0
// with step -1 gives -1 and row 2 with step 1 gives 3, both out of range.
void TVisAttributeEditor::MoveSelected(int step) {
  QListWidget& list = *ui_->ListBox_StringList;
  const QList<QListWidgetItem*> selected = list.selectedItems();
  if (selected.size() != 1) return;
  const int from = list.row(selected[0]);
  const int to = from + step;
  if (to < 0 || to >= list.count()) return;
  // The same item is put back, so its stored bytes move with it. The target index needs no
  // correction after the removal: moving row 1 of three down leaves two rows, and inserting at 2
  // appends it.
  QListWidgetItem* item = list.takeItem(from);
  list.insertItem(to, item);
  // Taking a row out can shift the selection to a neighbour. Selecting the moved row again lets
  // repeated presses carry the same value further.
  list.clearSelection();
  item->setSelected(true);
  list.setCurrentItem(item);
}
