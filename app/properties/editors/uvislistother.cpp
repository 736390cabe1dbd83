/*
 * Loads the caller's values into a sorted list, leaves adding, renaming and removing to the shared
 * list editor, and rewrites the caller's vector in one go on OK. The vector is held by reference,
 * so it must outlive the dialog.
 */
#include "app/properties/editors/uvislistother.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/properties/editors/sorted_list_editor.h"
#include "app/widgets/action_button.h"
#include "app/widgets/unifybuttons.h"
#include "ui_uvislistother.h"

TVisListOther::TVisListOther(QWidget* owner, const std::string& attribute, std::vector<std::string>& values,
                             int maxLength)
    : QDialog(owner), ui_(std::make_unique<Ui::TVisListOther>()), values_(values) {
  ui_->setupUi(this);
  setWindowTitle(QString::fromStdString(attribute) + QLatin1Char(' ') + windowTitle());
  // Zero or less leaves the text box with the limit it already has.
  if (maxLength > 0) ui_->Edit_NewValue->setMaxLength(maxLength);
  LinkButtonToAction(*ui_->BitBtn_Add, *ui_->Action_Add);
  LinkButtonToAction(*ui_->BitBtn_Edit, *ui_->Action_Edit);
  LinkButtonToAction(*ui_->BitBtn_Remove, *ui_->Action_Remove);
  LinkButtonToAction(*ui_->Btn_BottomOK, *ui_->Action_OK);
  list_ = new TSortedListEditor(*ui_->Edit_NewValue, *ui_->ListBox_Current, *ui_->Action_Add,
                                *ui_->Action_Edit, *ui_->Action_Remove, *ui_->BitBtn_Add, *ui_->Btn_BottomOK,
                                TSortedListEditor::TAfterRemove::SelectFirst);
  connect(ui_->Action_OK, &QAction::triggered, this, &TVisListOther::Action_OKExecute);
  // Insert makes no check, so stored values are listed as they come.
  for (const std::string& value : values) list_->Insert(QString::fromStdString(value));
  setFixedSize(sizeHint());
}

TVisListOther::~TVisListOther() = default;

void TVisListOther::showEvent(QShowEvent* event) {
  UnifyButtonsWidth({ui_->BitBtn_Add, ui_->BitBtn_Edit, ui_->BitBtn_Remove});
  UnifyButtonsWidth({ui_->Btn_BottomOK, ui_->Btn_BottomCancel});
  QDialog::showEvent(event);
}

void TVisListOther::Action_OKExecute() {
  // Returning here keeps the dialog open and the caller's vector untouched.
  if (!list_->NothingLeftTyped()) return;
  // The values come back from the sorted list, so their original order is not kept.
  values_.clear();
  for (const QString& value : list_->Items()) values_.push_back(value.toStdString());
  accept();
}
