#include "app/newobject/ufrmnewuser.h"

#include <QCheckBox>
#include <QPalette>

#include "app/widgets/guarded_slot.h"
#include "app/widgets/secret_edit.h"
#include "app/widgets/tabchain.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/security/guid.h"
#include "directory/security/security_descriptor.h"
#include "directory/security/sid.h"
#include "ui_ufrmnewuser.h"
#include "ui_uvisnewobject.h"

using namespace quarn;

namespace {
constexpr int kUserImage = 15;
constexpr TSecAccessMask kControlAccessRight = 0x100;

QString Text(TMessage id) {
  return QString::fromStdString(Msg(id));
}
}  // namespace

TFrmNewUser::TFrmNewUser(TVisNewObject& host)
    : TFrmNewObject(host, rsNewObjectTitleUser, kUserImage), ui_(std::make_unique<Ui::TFrmNewUser>()) {
  ui_->setupUi(this);
  // A connection lost by now is said; the wizard opens without the NetBIOS
  // name and adds the user once the controller answers again.
  GuardedSlot(this, &TFrmNewUser::FillDomain, Msg(rsTitleLdap))();
  for (QLineEdit* edit : {ui_->Edit_FirstName, ui_->Edit_Initials, ui_->Edit_LastName})
    connect(edit, &QLineEdit::textEdited, this, &TFrmNewUser::NameChange);
  connect(ui_->Edit_UserLogon, &QLineEdit::textChanged, this,
          [this](const QString& text) { ui_->Edit_nETBIOSName->setText(AsciiUpper(text.trimmed())); });
  for (QLineEdit* edit : {ui_->Edit_Password, ui_->Edit_Confirm})
    connect(edit, &QLineEdit::textChanged, this, &TFrmNewUser::PasswordChange);
  for (QCheckBox* box : {ui_->CheckBox_MustChangePassword, ui_->CheckBox_CannotChangePassword,
                         ui_->CheckBox_PasswordNeverExpires})
    connect(box, &QCheckBox::toggled, this, [this, box](bool ticked) { CheckBoxPwdChange(box, ticked); });
  UpdateOnChange({ui_->Edit_FullName, ui_->Edit_UserLogon, ui_->Edit_nETBIOSName});
  KeepAfterAdd({ui_->CheckBox_CannotChangePassword});
  connect(Action_Next, &QAction::triggered, this,
          GuardedSlot(this, &TFrmNewUser::Action_NextExecute, Msg(rsTitleLdap)));
  connect(Action_Back, &QAction::triggered, this, &TFrmNewUser::Action_BackExecute);
  ShowPage();
}

TFrmNewUser::~TFrmNewUser() = default;

// The suffix is the domain's DNS name; the pre-Windows 2000 domain its
// NetBIOS name.
void TFrmNewUser::FillDomain() {
  TLdapClient& ldap = Ldap();
  const std::string domain = DNToCN(ldap.DefaultDN(Host().BaseDN), true);
  ui_->KivSearchEdit_UserLogonDomain->addItem(QString::fromStdString("@" + domain));
  ui_->KivSearchEdit_UserLogonDomain->setCurrentIndex(0);
  ui_->Edit_nETBIOSDomain->setText(QString::fromStdString(ldap.NetbiosDN()) + "\\");
}

void TFrmNewUser::NameChange() {
  const QString initials = ui_->Edit_Initials->text();
  ui_->Edit_FullName->setText(
      JoinNonEmpty({ui_->Edit_FirstName->text(), initials.isEmpty() ? initials : initials + ".",
                    ui_->Edit_LastName->text()}));
}

void TFrmNewUser::PasswordChange() {
  QPalette palette = ui_->Edit_Password->palette();
  if (!PasswordConfirmed()) palette.setColor(QPalette::Text, Qt::red);
  ui_->Edit_Confirm->setPalette(palette);
}

bool TFrmNewUser::PasswordConfirmed() const {
  return ui_->Edit_Password->text() == ui_->Edit_Confirm->text();
}

// Once the user exists, the options it was made with stay as shown.
void TFrmNewUser::CheckBoxPwdChange(QObject* sender, bool ticked) {
  if (!ticked || !Host().CreatedDN.empty()) return;
  if (sender == ui_->CheckBox_MustChangePassword) {
    ui_->CheckBox_CannotChangePassword->setChecked(false);
    ui_->CheckBox_PasswordNeverExpires->setChecked(false);
  } else {
    ui_->CheckBox_MustChangePassword->setChecked(false);
  }
}

void TFrmNewUser::UpdateActions() {
  const int page = Host().Page;
  const bool last = page >= 2;
  Action_Next->setText(Text(last ? rsNewObjectBtnOk : rsNewObjectBtnNext));
  Action_Next->setEnabled(page != 0 || (!ui_->Edit_UserLogon->text().trimmed().isEmpty() &&
                                        !ui_->Edit_FullName->text().trimmed().isEmpty() &&
                                        !ui_->Edit_nETBIOSName->text().trimmed().isEmpty()));
  Action_Back->setEnabled(page != 0);
}

// Past the password page the password must have been typed twice alike: an
// account made with a mistyped one is one nobody can log on to. The pages
// keep what was typed; the password page comes back to be typed again.
void TFrmNewUser::Action_NextExecute() {
  if (Host().Page >= 1 && !PasswordConfirmed()) {
    ConsoleUi().MessageBox("", Msg(rsNewConfirmPassDifferent), TMsgDlgType::mtWarning, mbOK);
    Host().Page = 1;
    ShowPage();
    return;
  }
  ++Host().Page;
  if (Host().Page == Host().PageCount) return OkBtn();
  if (Host().Page == 2) FillResume();
  ShowPage();
}

void TFrmNewUser::Action_BackExecute() {
  Host().Page = std::max(0, Host().Page - 1);
  ShowPage();
}

void TFrmNewUser::ShowPage() {
  const int page = Host().Page;
  ui_->Panel_Page0->setVisible(page == 0);
  ui_->Panel_Page1->setVisible(page == 1);
  ui_->Panel_Page2->setVisible(page == 2);
  UpdateActions();
  // The keys typed next go to the first field of a page of fields; on the
  // summary to OK, so that Enter creates the user (the Back button, where the
  // focus would fall from the hidden page, would turn back on Enter).
  QWidget* next = page == 0   ? FirstTabStop(*ui_->Panel_Page0)
                  : page == 1 ? FirstTabStop(*ui_->Panel_Page1)
                              : Host().ui().Btn_Next;
  if (next) next->setFocus();
}

void TFrmNewUser::FillResume() {
  QStringList lines;
  lines << QString::fromStdString(FormatUtf8(Msg(rsNewUserFullName), Utf8(ui_->Edit_FullName->text())));
  lines << QString::fromStdString(FormatUtf8(Msg(rsNewUserLogonName), Utf8(LogonName())));
  const std::pair<QCheckBox*, TMessage> options[] = {
      {ui_->CheckBox_MustChangePassword, rsNewUserChangePassword},
      {ui_->CheckBox_CannotChangePassword, rsNewUserNoChangePassword},
      {ui_->CheckBox_PasswordNeverExpires, rsNewUserPasswordNoExpire},
      {ui_->CheckBox_AccountDisabled, rsNewUserDisabled}};
  for (const auto& [box, text] : options)
    if (box->isChecked()) lines << Text(text);
  ui_->ListBox_Resume->setPlainText(lines.join('\n'));
}

// A password makes the account a normal, usable one: without the
// normal-account bit the directory would keep it disabled.
TLdapAttributeList TFrmNewUser::BuildAttributes() const {
  TLdapAttributeList attributes;
  TLdapAttribute& classes = attributes.Add("objectClass");
  for (const char* name : {"top", "person", "organizationalPerson", "user"}) classes.Add(name);
  const std::pair<const char*, QLineEdit*> names[] = {{"givenName", ui_->Edit_FirstName},
                                                      {"sn", ui_->Edit_LastName},
                                                      {"displayName", ui_->Edit_FullName},
                                                      {"initials", ui_->Edit_Initials}};
  for (const auto& [name, edit] : names)
    if (!edit->text().isEmpty()) attributes.Add(name, Utf8(edit->text()));
  const QString account = ui_->Edit_nETBIOSName->text().trimmed();
  if (!account.isEmpty()) attributes.Add("sAMAccountName", Utf8(account));
  const QString suffix = ui_->KivSearchEdit_UserLogonDomain->currentText();
  if (!LogonName().isEmpty() && !suffix.isEmpty())
    attributes.Add("userPrincipalName", Utf8(LogonName() + suffix));
  const bool withPassword = !ui_->Edit_Password->text().isEmpty();
  if (withPassword) {
    attributes.AddUnicodePwd(SecretText(*ui_->Edit_Password));
  }
  if (ui_->CheckBox_MustChangePassword->isChecked()) attributes.Add("pwdLastSet", "0");
  TUserAccountControls control;
  if (withPassword) control.Include(uacNormalAccount);
  if (ui_->CheckBox_PasswordNeverExpires->isChecked()) control.Include(uacPasswordDoNotExpire);
  if (ui_->CheckBox_AccountDisabled->isChecked()) control.Include(uacAccountDisable);
  if (!control.Empty()) attributes.SetUserAccountControl(control);
  return attributes;
}

// Blanks at the ends of a logon name, pasted with it, are no part of it:
// nobody could log on with them.
QString TFrmNewUser::LogonName() const {
  return ui_->Edit_UserLogon->text().trimmed();
}

std::string TFrmNewUser::UserDN() const {
  return NewDN("CN", ui_->Edit_FullName->text());
}

void TFrmNewUser::OkBtn() {
  --Host().Page;
  std::string dn = UserDN();
  if (!AddEntry(dn, BuildAttributes())) return;
  if (ui_->CheckBox_CannotChangePassword->isChecked() && !DenyPasswordChange(dn)) return;
  Finish();
}

// SELF and Everyone are denied the User-Change-Password right; a trustee
// denied it already (an earlier write whose answer was lost) is left as is.
bool TFrmNewUser::DenyPasswordChange(const std::string& dn) {
  TSecurityDescriptor sd;
  if (!ReadDescriptor(dn, sd)) return false;
  const TGuid& right = KnownAttributeUuid(TAdsKnownAttribute::kaUserChangePassword);
  for (TWellKnownSid trustee : {TWellKnownSid::wksSelf, TWellKnownSid::wksWorld}) {
    const RawSid& sid = KnownRawSid(trustee);
    if (SecDescFindAce(sd, TSecAceType::satObjectAccessDenied, sid, kControlAccessRight, &right, 0,
                       nullptr) >= 0)
      continue;
    TSecAce* ace =
        SecDescAddOrUpdateAce(sd, right, sid, TSecAceType::satObjectAccessAllowed, kControlAccessRight);
    if (ace) ace->type = TSecAceType::satObjectAccessDenied;
  }
  // Written out of canonical order, an entry would be weighed after those it
  // should come before.
  return OrderAcl(Ldap(), dn, Host().BaseDN, sd.dacl) && WriteDescriptor(dn, sd);
}
