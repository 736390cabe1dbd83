#pragma once

// The Account tab of users: logon names, account options (the
// userAccountControl flags, the supported Kerberos encryption types, the
// password rules), unlocking, account expiry, logon hours and the computers
// the user may log on to. Every edit is a pending change of the window.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class TAccountTab;
}
class QCheckBox;
class TVisProperties;

class TAccountTab : public QWidget {
  Q_OBJECT

 public:
  explicit TAccountTab(TVisProperties& window);
  ~TAccountTab() override;
  // Shows the tab on the window's Tab_Account sheet and fills it. When the
  // domains' logon-name suffixes cannot be read (the failure is reported),
  // the controls stay as designed and record nothing; the logon-hours and
  // workstation editors still open from what the window holds.
  static TAccountTab* InitPanelAccount(TVisProperties& window);
  Ui::TAccountTab& ui() { return *ui_; }

  void acc_userPrincipalNameChange();
  void CheckBox_acc_opt_Change(QCheckBox& sender);
  void CheckBox_acc_UnlockChange();
  void RadioButton_acc_NeverChange(bool checked);
  void RadioButton_acc_EndOfChange(bool checked);
  void DateTimePicker_acc_ExpiresChange();
  // The editors start from the pending value (none for one pending
  // deletion), else the loaded one; OK records what they return.
  void Btn_acc_LogonHoursClick();
  void Btn_acc_LogOnToClick();

 private:
  bool Fill();
  bool FillLogonNames();
  // The name and suffix of a user principal name (empty: none); the suffix
  // is offered when the list lacks it, so the name stays whole.
  void ShowPrincipalName(const std::string& upn);
  // After the attribute editor changed `name`: when it is userPrincipalName,
  // the name and suffix show its pending value, so that a name typed next
  // keeps the suffix chosen there.
  void ShowEditedPrincipalName(const std::string& name);
  void FillOptions();
  void ShowOptions();
  // After the attribute editor changed `name`: when the boxes stand for its
  // bits (or for entries of the descriptor), they show its pending value, so
  // that a box toggled next changes only its own bit of it.
  void ShowEditedOptions(const std::string& name);
  // The boxes show the pending options; no handler runs.
  void ShowPendingOptions();
  // The boxes' change handler; never raises.
  void OptionToggled(QCheckBox& sender);
  void FillExpiry();
  void Connect();
  // Turns the two change-password entries into deny (checked) or allow
  // entries in the pending descriptor; false when it cannot be decoded.
  bool CommitCannotChange(bool checked);
  // True, after a box saying why, when the box was just checked against
  // one whose option it contradicts; it is unchecked again.
  bool RefusedWithCheckedOption(QCheckBox& sender);
  QCheckBox* OptionBox(std::string_view name) const;
  void CommitMustChange(bool checked);
  void CommitExpiry();

  std::unique_ptr<Ui::TAccountTab> ui_;
  TVisProperties& window_;
};
