#pragma once

// The user frame of the new-object wizard: names and logon names, then the
// password and account options, then a summary; the last Next creates the
// user.

#include <memory>

#include "app/newobject/ufrmnewobject.h"

namespace Ui {
class TFrmNewUser;
}
namespace quarn {
class TLdapAttributeList;
}

class TFrmNewUser : public TFrmNewObject {
  Q_OBJECT

 public:
  explicit TFrmNewUser(TVisNewObject& host);
  ~TFrmNewUser() override;

  Ui::TFrmNewUser& ui() { return *ui_; }
  void UpdateActions() override;

  // The entry sent for the fields as they stand (the password included).
  quarn::TLdapAttributeList BuildAttributes() const;
  // "CN=<full name>,<container>".
  std::string UserDN() const;

 private:
  // The logon name as the account gets it.
  QString LogonName() const;
  void FillDomain();
  void NameChange();
  void PasswordChange();
  bool PasswordConfirmed() const;
  void CheckBoxPwdChange(QObject* sender, bool ticked);
  void Action_NextExecute();
  void Action_BackExecute();
  void ShowPage();
  void FillResume();
  void OkBtn();
  bool DenyPasswordChange(const std::string& dn);

  std::unique_ptr<Ui::TFrmNewUser> ui_;
};
