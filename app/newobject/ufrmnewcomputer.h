#pragma once

// The computer frame of the new-object wizard: a workstation account whose
// joining to the domain can be left to a chosen user or group.

#include <memory>

#include "app/newobject/ufrmnewobject.h"

namespace Ui {
class TFrmNewComputer;
}

class TFrmNewComputer : public TFrmNewObject {
  Q_OBJECT

 public:
  explicit TFrmNewComputer(TVisNewObject& host);
  ~TFrmNewComputer() override;

  Ui::TFrmNewComputer& ui() { return *ui_; }
  void UpdateActions() override;
  // The SID of the user or group that may join the computer; empty: none.
  const std::string& JoinSid() const { return joinSid_; }
  // Asks for the user or group that may join the computer (object picker).
  void BitBtn_ChangeUserOrGroupClick();
  // A password of 16 characters from the cryptographic generator, with
  // upper and lower case letters, digits and symbols; empty when the
  // generator is missing.
  static std::string RandomPassword();

 private:
  void Action_NextExecute();
  bool GrantJoin(const std::string& dn);

  std::string joinSid_;

  std::unique_ptr<Ui::TFrmNewComputer> ui_;
};
