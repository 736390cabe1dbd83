#pragma once

// The reset-password form: the new password typed twice (masked), whether
// the user must change it at the next logon, whether to unlock the account,
// and the account's lockout state as the caller appends it to Label_Status.

#include <QDialog>
#include <memory>

#include "directory/base/spiutf8.h"

namespace Ui {
class TVisTaskResetPassword;
}

class TVisTaskResetPassword : public QDialog {
  Q_OBJECT

 public:
  explicit TVisTaskResetPassword(QWidget* owner);
  ~TVisTaskResetPassword() override;

  Ui::TVisTaskResetPassword& ui() { return *ui_; }
  // Whether both fields hold the same text.
  bool PasswordsMatch() const;
  // The typed password, as a secret.
  quarn::SpiUtf8 NewPassword() const;
  bool MustChange() const;
  bool Unlock() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TVisTaskResetPassword> ui_;
};
