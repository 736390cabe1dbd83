/*
 * Edits one named connection configuration, finds domains and controllers on the network, and
 * tries the connection before anything is saved. SetConfigName loads a settings object owned by
 * the dialog; showing the dialog copies it into the controls, and UpdateSettings copies the
 * controls back. OK and the check both call UpdateSettings first, and done() hands the object to
 * DMMain for saving. The domain refresh runs the controller refresh, which looks hosts up under
 * the domain chosen. SetConfigName has to run before the dialog is shown, or the controls are not
 * filled and OK closes without saving.
 */
#include "app/settings/uvisconnectoptions.h"

#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <limits>

#include "app/settings/configcheck.h"
#include "app/settings/connecterror.h"
#include "app/settings/connectionentries.h"
#include "app/settings/uDMMain.h"
#include "app/widgets/secret_edit.h"
#include "app/widgets/waitcursor.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/discovery/cldap.h"
#include "directory/discovery/dns_client.h"
#include "directory/discovery/resolv_conf.h"
#include "directory/ldap/ldap_client.h"
#include "ui_uvisconnectoptions.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

std::string S(const QString& text) {
  return text.toStdString();
}

// The part of a "name:rest" text before the first colon.
std::string BeforeColon(const std::string& text) {
  // Without a colon, find gives npos and the whole text is returned: "dc1.example.org:389" becomes
  // "dc1.example.org", and "dc1" stays "dc1".
  return text.substr(0, text.find(':'));
}

void ClearCombo(TKivSearchEdit& combo) {
  combo.clear();
  combo.setEditText({});
}

// The combo must hold at least one item; both callers return early when nothing was found.
void SelectFirst(TKivSearchEdit& combo) {
  combo.setCurrentIndex(0);
  combo.setEditText(combo.itemText(0));
}

// The domains named by the CLDAP responders, in reply order, without repeats.
void AddResponderDomains(TKivSearchEdit& combo, const std::vector<TCldapProbe>& probes) {
  quarn::TCldapServers servers;
  {
    // The block ends the wait cursor as soon as the probes are done. With the default DomainProbes
    // the timeouts add up to 4000 ms.
    const TWaitCursor wait;
    for (const TCldapProbe& probe : probes)
      quarn::CldapBroadcast(servers, probe.TimeoutMs, probe.Address, probe.Port);
  }
  for (const quarn::TCldapServer& server : servers) {
    const QString domain = Q(BeforeColon(server.LdapServiceName));
    // MatchFixedString ignores letter case, so "Example.org" is not added beside "example.org". It
    // also catches the domain that Action_DomainExecute put in the list beforehand.
    if (!domain.isEmpty() && combo.findText(domain, Qt::MatchFixedString) < 0) combo.addItem(domain);
  }
}

}  // namespace

TVisConnectOptions::TVisConnectOptions(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TVisConnectOptions>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The window follows the layout's size hint, so it adapts when RadioButtonChange swaps the
  // caption of CheckBox_Anonyme for a longer or shorter one.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  for (TKivSearchEdit* combo : {ui_->Edit_Domain, ui_->Edit_DomainController}) combo->AutoSearch = false;
  // The pattern also matches an empty text, so the port can be cleared while it is being retyped.
  ui_->Edit_Port->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ui_->Edit_Port));
  const QIcon refresh = style()->standardIcon(QStyle::SP_BrowserReload);
  ui_->BitBtn_RefreshDomain->setIcon(refresh);
  ui_->BitBtn_RefreshDC->setIcon(refresh);
  ui_->Btn_OK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  ui_->Btn_Cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  connect(ui_->RadioButton_SimpleAuth, &QRadioButton::toggled, this, &TVisConnectOptions::RadioButtonChange);
  connect(ui_->CheckBox_Anonyme, &QCheckBox::toggled, this, &TVisConnectOptions::CheckBox_AnonymeChange);
  // This listens to clicked, not toggled: FillControls sets the box in code, and toggled would
  // then replace the stored port, say 3269, with 636.
  connect(ui_->CheckBox_TLS, &QCheckBox::clicked, this, &TVisConnectOptions::CheckBox_TLSChange);
  connect(ui_->BitBtn_RefreshDomain, &QPushButton::clicked, this, &TVisConnectOptions::Action_DomainExecute);
  connect(ui_->BitBtn_RefreshDC, &QPushButton::clicked, this,
          &TVisConnectOptions::Action_DomainControllerExecute);
  connect(ui_->Button_Check, &QPushButton::clicked, this, &TVisConnectOptions::Action_CheckExecute);
  connect(ui_->Btn_OK, &QPushButton::clicked, this, [this] {
    // The controls must be read before accept(), because accept() calls done(), which saves
    // *settings_.
    UpdateSettings();
    accept();
  });
  connect(ui_->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TVisConnectOptions::~TVisConnectOptions() = default;

void TVisConnectOptions::SetConfigName(const std::string& name) {
  // The test of settings_ lets the first call load even for an empty name, which equals the
  // initial configName_.
  if (settings_ && name == configName_) return;
  configName_ = name;
  // The previous object is destroyed here, so a pointer taken earlier from Settings() must not be
  // used after a change of name.
  settings_ = DMMain->LoadConfigObject(name);
}

void TVisConnectOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window; refilling then would discard the user's edits.
  if (!event->spontaneous()) FillControls();
}

void TVisConnectOptions::FillControls() {
  if (!settings_) return;
  const TMLdapClientSettings& s = *settings_;
  ui_->Edit_DomainController->setEditText(Q(s.TargetHost));
  ui_->Edit_Port->setText(Q(s.TargetPort));
  ui_->Edit_Domain->setEditText(Q(s.KerberosDN));
  ui_->CheckBox_TLS->setChecked(s.Tls);
  // Any bind kind other than lcbKerberos is shown as simple authentication, and UpdateSettings
  // then stores it as lcbPlain.
  const bool kerberos = s.AutoBind == quarn::lcbKerberos;
  ui_->RadioButton_GSSAPI->setChecked(kerberos);
  ui_->RadioButton_SimpleAuth->setChecked(!kerberos);
  // The box has the opposite sense of the setting: ticked means that channel binding is not
  // disabled. UpdateSettings inverts it again.
  ui_->CheckBox_SASL->setChecked(!s.KerberosDisableChannelBinding);
  ui_->cbIgnoreCertErrors->setChecked(s.IgnoreCertificateErrors);
  ui_->CheckBox_UnsafePasswordBind->setChecked(s.AllowUnsafePasswordBind);
  ui_->Edit_User->setText(Q(s.UserName));
  ShowSecret(*ui_->Edit_Password, s.Password);
  // Called directly because toggled is emitted only when the state changes; a button already in
  // the right state would leave the caption and the enabled controls unset. The same holds for
  // CheckBox_AnonymeChange below.
  RadioButtonChange();
  ui_->CheckBox_Anonyme->setChecked(!s.UseCredentials);
  CheckBox_AnonymeChange();
}

// One check box serves both modes: anonymous connection for simple authentication, current
// credentials for Kerberos. Either way a tick is stored as UseCredentials = false.
void TVisConnectOptions::RadioButtonChange() {
  const bool simple = ui_->RadioButton_SimpleAuth->isChecked();
  ui_->CheckBox_Anonyme->setText(
      Q(quarn::Msg(simple ? quarn::rsCbAnonymousConnection : quarn::rsCbUseCurrentCreds)));
  ui_->CheckBox_SASL->setEnabled(!simple);
}

// Disabling the edits leaves their text in place, so unticking the box brings back what was typed.
void TVisConnectOptions::CheckBox_AnonymeChange() {
  const bool credentials = !ui_->CheckBox_Anonyme->isChecked();
  ui_->Edit_User->setEnabled(credentials);
  ui_->Edit_Password->setEnabled(credentials);
}

void TVisConnectOptions::CheckBox_TLSChange() {
  // A click replaces any port typed before with the usual LDAP port, with or without TLS.
  ui_->Edit_Port->setText(ui_->CheckBox_TLS->isChecked() ? "636" : "389");
}

// The counterpart of FillControls: a setting added to one has to be added to the other, or it is
// shown but not kept.
void TVisConnectOptions::UpdateSettings() {
  if (!settings_) return;
  TMLdapClientSettings& s = *settings_;
  s.TargetHost = S(ui_->Edit_DomainController->currentText());
  s.TargetPort = S(ui_->Edit_Port->text());
  s.KerberosDN = S(ui_->Edit_Domain->currentText());
  s.Tls = ui_->CheckBox_TLS->isChecked();
  s.AutoBind = ui_->RadioButton_GSSAPI->isChecked() ? quarn::lcbKerberos : quarn::lcbPlain;
  s.KerberosDisableChannelBinding = !ui_->CheckBox_SASL->isChecked();
  s.IgnoreCertificateErrors = ui_->cbIgnoreCertErrors->isChecked();
  s.AllowUnsafePasswordBind = ui_->CheckBox_UnsafePasswordBind->isChecked();
  s.UseCredentials = !ui_->CheckBox_Anonyme->isChecked();
  // Without credentials the name and password are emptied in the settings, not merely ignored,
  // even if the disabled edits still hold text.
  s.UserName = s.UseCredentials ? S(ui_->Edit_User->text()) : std::string();
  s.Password = s.UseCredentials ? SecretText(*ui_->Edit_Password) : quarn::SpiUtf8();
}

// A name config.ini cannot hold, or a failed write, keeps the dialog open
// with the user's edits.
void TVisConnectOptions::done(int result) {
  // The conditions are tested in order: a cancelled dialog skips them all, and SaveConfig runs
  // only for a name that CheckConfigName accepted.
  if (result == QDialog::Accepted && settings_ &&
      !(CheckConfigName(configName_) &&
        SaveConfigReported([this] { DMMain->SaveConfig(configName_, *settings_); })))
    return;
  QDialog::done(result);
}

void TVisConnectOptions::Action_DomainExecute() {
  TKivSearchEdit& domains = *ui_->Edit_Domain;
  const QString previous = domains.currentText();
  ClearCombo(domains);
  ClearCombo(*ui_->Edit_DomainController);
  const std::vector<std::string> searchDomains = quarn::GetDomainNames(false);
  if (!searchDomains.empty()) domains.addItem(Q(searchDomains.front()));
  AddResponderDomains(domains, DomainProbes);
  if (domains.count() == 0) {
    domains.setEditText(previous);
    return;
  }
  SelectFirst(domains);
  if (domains.count() > 1) domains.showPopup();
  // The lookup reads its domain from the text of Edit_Domain, so SelectFirst has to come before
  // this call.
  Action_DomainControllerExecute();
}

// An empty domain is not looked up: its service name would be asked of the
// resolver as "_ldap._tcp." alone.
void TVisConnectOptions::Action_DomainControllerExecute() {
  TKivSearchEdit& controllers = *ui_->Edit_DomainController;
  const QString previous = controllers.currentText();
  ClearCombo(controllers);
  const std::string domain = S(ui_->Edit_Domain->currentText());
  std::vector<std::string> hosts;
  if (!domain.empty()) hosts = quarn::DnsLdapServices(domain);
  if (hosts.empty()) {
    controllers.setEditText(previous);
    return;
  }
  {
    const TWaitCursor wait;
    // Sorting comes before the combo is filled, because SelectFirst proposes whichever host ends
    // up at the front.
    quarn::CldapSortHosts(hosts, 3000, std::numeric_limits<int>::max());
  }
  // Only the host name is listed; the port has its own edit, which this lookup leaves as it is.
  for (const std::string& host : hosts) controllers.addItem(Q(BeforeColon(host)));
  SelectFirst(controllers);
}

void TVisConnectOptions::Action_CheckExecute() {
  // The check uses what is on screen now, including edits not yet saved; nothing is written to the
  // configuration file here.
  UpdateSettings();
  if (!settings_) return;
  if (const std::string missing = MissingConnectionEntry(*settings_, true); !missing.empty()) {
    quarn::ShowErrorBox(quarn::Msg(quarn::rsTitleConnectOrBind), missing);
    return;
  }
  quarn::TLdapClient client(BindSettings(*settings_));
  // This has to be set before Connect, where the server's certificate is examined.
  client.TlsContext.IgnoreCertificateErrors = settings_->IgnoreCertificateErrors;
  bool connected = false;
  {
    const TWaitCursor wait;
    connected = client.Connect(quarn::lccCldap | quarn::lccTlsFirst, 500);
  }
  // A domain that could not be read (the connection lost after the bind)
  // fails the check: it is no success naming no domain.
  std::string defaultDN;
  // The domain is read only on a connected client, since || stops at the first true operand.
  if (!connected || !ReadDomainAfterConnect(client, defaultDN)) {
    quarn::ShowErrorBox(quarn::Msg(quarn::rsTitleConnectOrBind),
                        WithConnectAdvice(client.ResultString(), client));
    return;
  }
  // The text is composed before Close() because it takes the address and the bound user from the
  // client; the connection is then closed before the box waits for the user.
  const std::string text =
      quarn::FormatUtf8(quarn::Msg(quarn::rsConnectSuccess), client.Settings().TargetUri()) + "\n" +
      quarn::FormatUtf8(quarn::Msg(quarn::rsConnectedOnDomainAs), client.BoundUser()) + "\n" +
      quarn::FormatUtf8(quarn::Msg(quarn::rsConnectedOnDomainWithDc), defaultDN);
  client.Close();
  quarn::ConsoleUi().MessageBox(quarn::Msg(quarn::rsTitleConnectSuccess), text,
                                quarn::TMsgDlgType::mtInformation, quarn::mbOK);
}
