#include "app/properties/tabs/account_tab.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <string>
#include <string_view>
#include <vector>

#include "app/properties/editors/logon_hours.h"
#include "app/properties/editors/uvislogonhours.h"
#include "app/properties/editors/uvislogonworkstation.h"
#include "app/properties/tab_fields.h"
#include "app/properties/tabs/pending_descriptor.h"
#include "app/properties/uvisproperties.h"
#include "app/widgets/guarded_slot.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_time.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/documents/ldap_documents.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/permissions/acl_order.h"
#include "directory/security/guid.h"
#include "directory/security/security_descriptor.h"
#include "directory/security/sid.h"
#include "ui_account_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

constexpr std::string_view kNeverExpires = "9223372036854775807";
constexpr std::string_view kEncryptionTypes = "msDS-SupportedEncryptionTypes";
constexpr std::string_view kLogonHours = "logonHours";
constexpr std::string_view kUserWorkstations = "userWorkstations";
constexpr std::uint32_t kCannotChangePassword = 0x40;
constexpr TSecAccessMask kControlAccess = 0x100;

// An account option that stands for one bit of userAccountControl or of
// the supported encryption types.
struct TOptionBit {
  std::string_view box;
  bool encryptionType;
  std::uint32_t bit;
};

constexpr TOptionBit kOptionBits[] = {
    {"CheckBox_acc_opt_NeverExpires", false, 0x10000},
    {"CheckBox_acc_opt_ReversibleEncryption", false, 0x80},
    {"CheckBox_acc_opt_Disabled", false, 0x2},
    {"CheckBox_acc_opt_SmartCard", false, 0x40000},
    {"CheckBox_acc_opt_Sensitive", false, 0x100000},
    {"CheckBox_acc_opt_KerberosDESEncryption", false, 0x200000},
    {"CheckBox_acc_opt_KerberosAES128Encryption", true, 0x8},
    {"CheckBox_acc_opt_KerberosAES256Encryption", true, 0x10},
    {"CheckBox_acc_opt_NoKerberosPreauth", false, 0x400000},
};

// Options that cannot hold together, and why.
struct TExclusiveOptions {
  std::string_view box;
  std::string_view other;
  TMessage reason;
};

constexpr TExclusiveOptions kExclusiveOptions[] = {
    {"CheckBox_acc_opt_MustChange", "CheckBox_acc_opt_NeverExpires", rsOptionsNeverExpiresMustChange},
    {"CheckBox_acc_opt_MustChange", "CheckBox_acc_opt_CannotChange", rsOptionsCannotChangeMustChange},
};

const TOptionBit* OptionBit(std::string_view box) {
  for (const TOptionBit& option : kOptionBits)
    if (option.box == box) return &option;
  return nullptr;
}

std::string Utf8(const QString& text) {
  return text.toUtf8().toStdString();
}

std::int64_t LastValue(const TLdapAttribute* attribute) {
  return attribute && attribute->Count() > 0 ? DecimalValue(attribute->Values().back()) : 0;
}

const TGuid& ChangePasswordRight() {
  return KnownAttributeUuid(TAdsKnownAttribute::kaUserChangePassword);
}

const RawSid& Self() {
  return KnownRawSid(TWellKnownSid::wksSelf);
}

const RawSid& Everyone() {
  return KnownRawSid(TWellKnownSid::wksWorld);
}

bool DeniesPasswordChange(const TSecurityDescriptor& descriptor) {
  for (const RawSid* sid : {&Self(), &Everyone()})
    if (SecDescFindAce(descriptor, TSecAceType::satObjectAccessDenied, *sid, kControlAccess,
                       &ChangePasswordRight(), 0, nullptr) < 0)
      return false;
  return true;
}

}  // namespace

TAccountTab::TAccountTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TAccountTab>()), window_(window) {
  ui_->setupUi(this);
}

TAccountTab::~TAccountTab() = default;

TAccountTab* TAccountTab::InitPanelAccount(TVisProperties& window) {
  auto* tab = new TAccountTab(window);
  window.ShowTab(*window.ui().Tab_Account, tab);
  tab->Fill();
  return tab;
}

// The handlers are connected once the controls show the loaded values, so
// filling the tab leaves nothing pending.
bool TAccountTab::Fill() {
  connect(ui_->Btn_acc_LogonHours, &QPushButton::clicked, this,
          GuardedSlot(this, &TAccountTab::Btn_acc_LogonHoursClick, Msg(rsTitleWarning)));
  connect(ui_->Btn_acc_LogOnTo, &QPushButton::clicked, this,
          GuardedSlot(this, &TAccountTab::Btn_acc_LogOnToClick, Msg(rsTitleWarning)));
  if (!FillLogonNames()) return false;
  FillOptions();
  FillExpiry();
  Connect();
  return true;
}

// The suffixes are the DNS names of the domains of the forest. A loaded
// suffix that is not among them is offered too, so the name stays whole.
bool TAccountTab::FillLogonNames() {
  TQuarnLdapClient& ldap = window_.Ldap();
  TDocVariantData partitions;
  if (!LdapSearchToDocVariantList(partitions, ldap, "(nETBIOSName=*)", std::vector<std::string>{"dnsRoot"},
                                  "CN=Partitions," + ldap.ConfigDN(), 0, false, false))
    return false;
  for (const TDocVariantData& partition : partitions) {
    const auto root = partition.find("dnsRoot");
    if (root != partition.end() && root->is_string())
      ui_->ComboBox_acc_Domain->addItem(QString::fromStdString("@" + root->get<std::string>()));
  }
  ShowPrincipalName(window_.GetAttributeIndex("userPrincipalName", 0, ""));
  window_.BindField(*ui_->Edit_acc_sAMAccountName);
  ui_->Edit_acc_SAMDomain->setText(QString::fromStdString(ldap.NetbiosDN() + "\\"));
  return true;
}

void TAccountTab::ShowPrincipalName(const std::string& upn) {
  ui_->Edit_acc_Name->clear();
  ui_->ComboBox_acc_Domain->setCurrentIndex(-1);
  if (upn.empty()) return;
  const std::size_t at = upn.find('@');
  ui_->Edit_acc_Name->setText(QString::fromStdString(upn.substr(0, at)));
  if (at == std::string::npos) return;
  const QString suffix = QString::fromStdString(upn.substr(at));
  int index = ui_->ComboBox_acc_Domain->findText(suffix, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) {
    ui_->ComboBox_acc_Domain->addItem(suffix);
    index = ui_->ComboBox_acc_Domain->count() - 1;
  }
  ui_->ComboBox_acc_Domain->setCurrentIndex(index);
}

void TAccountTab::ShowEditedPrincipalName(const std::string& name) {
  if (!SameAttributeName(name, AttributeTypeName(atUserPrincipalName))) return;
  const QSignalBlocker quietName(ui_->Edit_acc_Name);
  const QSignalBlocker quietDomain(ui_->ComboBox_acc_Domain);
  ShowPrincipalName(window_.CurrentValue(name));
}

void TAccountTab::FillOptions() {
  ShowOptions();
  ui_->CheckBox_acc_Unlock->setChecked(false);
}

// The boxes show the current flags, those pending first.
void TAccountTab::ShowOptions() {
  const auto flags = DecimalValue(window_.CurrentValue("userAccountControl", "0"));
  const auto types = DecimalValue(window_.CurrentValue(kEncryptionTypes, "0"));
  ui_->CheckBox_acc_opt_MustChange->setChecked(window_.CurrentValue("pwdLastSet", "0") == "0");
  for (const TOptionBit& option : kOptionBits)
    OptionBox(option.box)->setChecked(((option.encryptionType ? types : flags) & option.bit) != 0);
  QCheckBox& cannotChange = *ui_->CheckBox_acc_opt_CannotChange;
  cannotChange.setChecked((flags & kCannotChangePassword) != 0);
  if (!cannotChange.isChecked()) {
    TSecurityDescriptor descriptor;
    cannotChange.setChecked(PendingDescriptor(window_, descriptor) && DeniesPasswordChange(descriptor));
  }
}

void TAccountTab::ShowEditedOptions(const std::string& name) {
  const bool shown = SameAttributeName(name, "userAccountControl") ||
                     SameAttributeName(name, kEncryptionTypes) || SameAttributeName(name, "pwdLastSet") ||
                     SameAttributeName(name, "nTSecurityDescriptor");
  if (shown) ShowPendingOptions();
}

void TAccountTab::ShowPendingOptions() {
  std::vector<QSignalBlocker> quiet;
  for (QCheckBox* box : ui_->Panel_acc_opt->findChildren<QCheckBox*>()) quiet.emplace_back(box);
  ShowOptions();
}

// The picker shows the UTC date of a set expiry, else today.
void TAccountTab::FillExpiry() {
  const std::string loaded = window_.GetAttributeIndex("accountExpires", 0, "0");
  const bool never = loaded == "0" || loaded == kNeverExpires;
  if (never)
    ui_->DateTimePicker_acc_Expires->setDateTime(QDateTime::currentDateTimeUtc());
  else
    ui_->DateTimePicker_acc_Expires->SetValue(MsTimeToDateTime(DecimalValue(loaded)));
  (never ? ui_->RadioButton_acc_Never : ui_->RadioButton_acc_EndOf)->setChecked(true);
  ui_->DateTimePicker_acc_Expires->setEnabled(!never);
}

void TAccountTab::Connect() {
  connect(&window_, &TVisProperties::AttributeEdited, this, &TAccountTab::ShowEditedPrincipalName);
  connect(&window_, &TVisProperties::AttributeEdited, this, &TAccountTab::ShowEditedOptions);
  connect(ui_->Edit_acc_Name, &QLineEdit::textChanged, this, &TAccountTab::acc_userPrincipalNameChange);
  connect(ui_->ComboBox_acc_Domain, &QComboBox::currentIndexChanged, this,
          &TAccountTab::acc_userPrincipalNameChange);
  for (QCheckBox* box : ui_->Panel_acc_opt->findChildren<QCheckBox*>())
    connect(box, &QCheckBox::toggled, this, [this, box] { OptionToggled(*box); });
  connect(ui_->CheckBox_acc_Unlock, &QCheckBox::toggled, this, &TAccountTab::CheckBox_acc_UnlockChange);
  connect(ui_->RadioButton_acc_Never, &QRadioButton::toggled, this,
          &TAccountTab::RadioButton_acc_NeverChange);
  connect(ui_->RadioButton_acc_EndOf, &QRadioButton::toggled, this,
          &TAccountTab::RadioButton_acc_EndOfChange);
  connect(ui_->DateTimePicker_acc_Expires, &QDateTimeEdit::dateTimeChanged, this,
          &TAccountTab::DateTimePicker_acc_ExpiresChange);
}

// Logon names.

void TAccountTab::acc_userPrincipalNameChange() {
  TLdapAttribute attribute(AttributeTypeName(atUserPrincipalName));
  const QString name = ui_->Edit_acc_Name->text();
  if (!name.isEmpty()) attribute.Add(Utf8(name + ui_->ComboBox_acc_Domain->currentText()));
  window_.Commit(atUserPrincipalName, &attribute);
}

// Account options. The flags start from their pending value, so toggles
// made one after the other add up; each commit compares with the loaded
// value, so a box toggled twice leaves nothing pending.

// A box whose change could not be recorded (the connection lost while the
// change-password entries are ordered among the inherited ones) shows what
// is pending again, after the reason.
void TAccountTab::OptionToggled(QCheckBox& sender) {
  try {
    CheckBox_acc_opt_Change(sender);
  } catch (const std::exception& error) {
    ShowErrorBox(Msg(rsTitleLdap), error.what());
    ShowPendingOptions();
  }
}

void TAccountTab::CheckBox_acc_opt_Change(QCheckBox& sender) {
  if (window_.Loading() || RefusedWithCheckedOption(sender)) return;
  const TLDiff& diff = window_.Diff();
  auto flags = LastValue(diff.Get(&window_.Attributes(), atUserAccountControl));
  auto types = LastValue(diff.Get(&window_.Attributes(), kEncryptionTypes));
  const bool checked = sender.isChecked();
  if (&sender == ui_->CheckBox_acc_opt_MustChange) {
    CommitMustChange(checked);
    return;
  }
  if (&sender == ui_->CheckBox_acc_opt_CannotChange) {
    if (!CommitCannotChange(checked)) {
      const QSignalBlocker quiet(sender);
      sender.setChecked(!checked);
      return;
    }
  } else if (const TOptionBit* option = OptionBit(Utf8(sender.objectName()))) {
    (option->encryptionType ? types : flags) ^= option->bit;
  }
  TLdapAttribute accountFlags(AttributeTypeName(atUserAccountControl));
  accountFlags.Add(std::to_string(static_cast<std::int32_t>(flags)));
  window_.Commit(atUserAccountControl, &accountFlags);
  // A toggle of another box never adds the encryption types.
  if (types == 0 && !window_.Attributes().Find(kEncryptionTypes)) {
    window_.Commit(kEncryptionTypes, nullptr);
    return;
  }
  TLdapAttribute encryptionTypes(kEncryptionTypes);
  encryptionTypes.Add(std::to_string(types));
  window_.Commit(kEncryptionTypes, &encryptionTypes);
}

// A box checked against one that contradicts it goes back unchecked, and
// the user is told which one to uncheck first. An account loaded with both
// keeps them until the user unchecks one.
bool TAccountTab::RefusedWithCheckedOption(QCheckBox& sender) {
  if (!sender.isChecked()) return false;
  const std::string name = Utf8(sender.objectName());
  for (const TExclusiveOptions& pair : kExclusiveOptions) {
    const std::string_view otherName = name == pair.box ? pair.other : name == pair.other ? pair.box : "";
    const QCheckBox* other = otherName.empty() ? nullptr : OptionBox(otherName);
    if (!other || !other->isChecked()) continue;
    {
      const QSignalBlocker quiet(sender);
      sender.setChecked(false);
    }
    ConsoleUi().MessageBox(Msg(rsTitleWarning),
                           FormatPercent(Msg(pair.reason), {Utf8(sender.text()), Utf8(other->text())}),
                           TMsgDlgType::mtWarning, mbOK);
    return true;
  }
  return false;
}

QCheckBox* TAccountTab::OptionBox(std::string_view name) const {
  return ui_->Panel_acc_opt->findChild<QCheckBox*>(QString::fromUtf8(name.data(), name.size()));
}

// pwdLastSet "0" makes the user change the password; "-1" sets it to now.
void TAccountTab::CommitMustChange(bool checked) {
  const bool loadedMustChange = window_.GetAttributeIndex("pwdLastSet", 0, "0") == "0";
  if (checked == loadedMustChange) {
    window_.Commit(atPwdLastSet, nullptr);
    return;
  }
  TLdapAttribute attribute(AttributeTypeName(atPwdLastSet));
  attribute.Add(checked ? "0" : "-1");
  window_.Commit(atPwdLastSet, &attribute);
}

// The user may not change the password when Self and Everyone are denied the
// change-password right; allowing entries give it back.
bool TAccountTab::CommitCannotChange(bool checked) {
  TSecurityDescriptor descriptor;
  if (!PendingDescriptor(window_, descriptor)) return false;
  const TSecAceType seek = checked ? TSecAceType::satObjectAccessAllowed : TSecAceType::satObjectAccessDenied;
  const TSecAceType made = checked ? TSecAceType::satObjectAccessDenied : TSecAceType::satObjectAccessAllowed;
  for (const RawSid* sid : {&Self(), &Everyone()})
    if (TSecAce* ace = SecDescAddOrUpdateAce(descriptor, ChangePasswordRight(), *sid, seek, kControlAccess))
      ace->type = made;
  return CommitDescriptor(window_, descriptor);
}

// Unlocking writes lockoutTime "0". The loaded value is taken as "1" so the
// write is sent even when the directory already reads "0".
void TAccountTab::CheckBox_acc_UnlockChange() {
  if (window_.Attributes().Find("lockoutTime")) window_.UpdateAttribute("lockoutTime", {"1"});
  if (!ui_->CheckBox_acc_Unlock->isChecked()) {
    window_.Commit(atLockoutTime, nullptr);
    return;
  }
  TLdapAttribute attribute(AttributeTypeName(atLockoutTime));
  attribute.Add("0");
  window_.Commit(atLockoutTime, &attribute);
}

// Account expiry.

// Never keeps whichever of the two never-values the account had; an account
// without the attribute is left without it.
void TAccountTab::RadioButton_acc_NeverChange(bool checked) {
  if (!checked) return;
  ui_->DateTimePicker_acc_Expires->setEnabled(false);
  if (!window_.Attributes().Find(atAccountExpires)) {
    window_.Commit(atAccountExpires, nullptr);
    return;
  }
  const bool loadedNever = window_.GetAttributeIndex("accountExpires", 0, "") == kNeverExpires;
  TLdapAttribute attribute(AttributeTypeName(atAccountExpires));
  attribute.Add(std::string(loadedNever ? kNeverExpires : "0"));
  window_.Commit(atAccountExpires, &attribute);
}

void TAccountTab::RadioButton_acc_EndOfChange(bool checked) {
  if (!checked) return;
  ui_->DateTimePicker_acc_Expires->setEnabled(true);
  CommitExpiry();
}

void TAccountTab::DateTimePicker_acc_ExpiresChange() {
  if (ui_->RadioButton_acc_EndOf->isChecked()) CommitExpiry();
}

// A date within one second of the loaded expiry keeps the loaded text.
void TAccountTab::CommitExpiry() {
  const std::string loaded = window_.GetAttributeIndex("accountExpires", 0, "0");
  const std::int64_t chosen = DateTimeToMsTime(ui_->DateTimePicker_acc_Expires->Value());
  TLdapAttribute attribute(AttributeTypeName(atAccountExpires));
  attribute.Add(MsTimeEqual(DecimalValue(loaded), chosen) ? loaded : std::to_string(chosen));
  window_.Commit(atAccountExpires, &attribute);
}

// Logon hours and workstations.

// An absent logonHours allows every hour, so every hour allowed is written
// as no value. A stored value of another length than 21 bytes is shown as
// the editor can hold it, once the user knows.
void TAccountTab::Btn_acc_LogonHoursClick() {
  std::string value = window_.CurrentValue(kLogonHours, AllLogonHours());
  if (value.size() != kLogonHoursBytes &&
      ConsoleUi().MessageBox(Msg(rsTitleWarning), FormatUtf8(Msg(rsLogonHoursLength), value.size()),
                             TMsgDlgType::mtWarning, mbOK | mbCancel) != TModalResult::mrOk)
    return;
  TVisLogonHours editor(&window_, value);
  if (editor.exec() != QDialog::Accepted) return;
  TLdapAttribute attribute(kLogonHours);
  if (value != AllLogonHours()) attribute.Add(value);
  window_.Commit(kLogonHours, &attribute);
}

// An empty text lets the user log on to every computer.
void TAccountTab::Btn_acc_LogOnToClick() {
  std::string text = window_.CurrentValue(kUserWorkstations);
  TVisLogonWorkstation editor(&window_, text);
  if (editor.exec() == QDialog::Accepted) CommitText(window_, kUserWorkstations, text);
}
