/*
 * Shows the reset-password form and lets the caller read what was typed and ticked; the getters
 * read the widgets at the moment of the call, and sending the password is left to the caller.
 */
#include "app/tasks/uVisTaskResetPassword.h"

#include "app/widgets/secret_edit.h"
#include "app/widgets/unifybuttons.h"
#include "ui_uVisTaskResetPassword.h"

TVisTaskResetPassword::TVisTaskResetPassword(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TVisTaskResetPassword>()) {
  ui_->setupUi(this);
}

TVisTaskResetPassword::~TVisTaskResetPassword() = default;

void TVisTaskResetPassword::showEvent(QShowEvent* event) {
  UnifyButtonsWidth({ui_->Btn_Ok, ui_->Btn_Cancel});
  QDialog::showEvent(event);
}

bool TVisTaskResetPassword::PasswordsMatch() const {
  // Case and spaces count, and two empty fields match.
  return ui_->Edit_NewPassword->text() == ui_->Edit_ConfirmPassword->text();
}

quarn::SpiUtf8 TVisTaskResetPassword::NewPassword() const {
  return SecretText(*ui_->Edit_NewPassword);
}

bool TVisTaskResetPassword::MustChange() const {
  return ui_->CheckBox_Change->isChecked();
}

bool TVisTaskResetPassword::Unlock() const {
  return ui_->CheckBox_Unlock->isChecked();
}
