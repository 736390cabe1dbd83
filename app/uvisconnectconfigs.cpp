/*
 * Lets the user pick a connection configuration and edit its server and credentials. The list is
 * filled once in the constructor; showing the dialog selects an entry, and each selection loads
 * that configuration into DMMain and from there into the fields. OK copies the fields back to
 * DMMain and saves them under the chosen name.
 */
#include "app/uvisconnectconfigs.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/uDMMain.h"
#include "components/kivinifiles.h"
#include "ui_uvisconnectconfigs.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

TFormConnectConfigs::TFormConnectConfigs(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::TFormConnectConfigs>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Runs before the signals are connected, so filling the list calls none of the handlers below.
  FillConfigs();
  connect(ui_->KivSearchEdit_Configs, &QComboBox::textActivated, this, &TFormConnectConfigs::ConfigSelected);
  connect(ui_->KivSearchEdit_Configs, &QComboBox::editTextChanged, this, &TFormConnectConfigs::UpdateOk);
  // Reaches DMMain at the toggle itself, without waiting for OK.
  connect(ui_->CheckBox_AutoConnect, &QCheckBox::toggled, this, [](bool on) { DMMain->SetAutoConnect(on); });
  connect(ui_->BitBtn_OK, &QPushButton::clicked, this, &TFormConnectConfigs::Accept);
  connect(ui_->BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormConnectConfigs::~TFormConnectConfigs() = default;

void TFormConnectConfigs::FillConfigs() {
  QComboBox& combo = *ui_->KivSearchEdit_Configs;
  combo.clear();
  const TKivInifiles ini(DMMain->GetConfigFilePath());
  std::string current = DMMain->ConfigName();
  // The configuration in use comes first, then the one recorded as last used. If neither is among
  // the sections, `chosen` stays empty.
  if (current.empty()) current = ini.ReadString("global", "lastConfig", "");
  QString chosen;
  for (const std::string& section : ini.GetSections()) {
    if (SameTextAscii(section, "global")) continue;
    if (section == current) chosen = Q(section);
    combo.addItem(Q(section));
  }
  if (combo.count() == 0) combo.addItem("default");
  combo.setEditText(chosen);
}

void TFormConnectConfigs::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QComboBox& combo = *ui_->KivSearchEdit_Configs;
  // findText gives -1 for an unknown or empty text, and the first entry is taken then. There is
  // one, since FillConfigs adds "default" to an empty list.
  const int index = std::max(combo.findText(combo.currentText()), 0);
  combo.setCurrentIndex(index);
  // Called by hand because textActivated reports only a choice made by the user, not
  // setCurrentIndex.
  ConfigSelected(combo.itemText(index));
  ui_->CheckBox_AutoConnect->setChecked(DMMain->AutoConnect());
}

void TFormConnectConfigs::ConfigSelected(const QString& name) {
  // Cleared before loading, so that the password of the configuration shown before is not carried
  // over.
  DMMain->SetPassword("");
  DMMain->LoadConfig(name.toStdString());
  ui_->Edit_Server->setText(Q(DMMain->TargetHost()));
  const bool credentials = DMMain->UseCredentials();
  ui_->Edit_Username->setEnabled(credentials);
  ui_->Edit_Password->setEnabled(credentials);
  ui_->Edit_Username->setText(credentials ? Q(DMMain->UserName()) : QString());
  ui_->Edit_Password->setText(credentials ? Q(std::string(DMMain->Password().reveal())) : QString());
  if (credentials && ui_->Edit_Password->text().isEmpty()) ui_->Edit_Password->setFocus();
  // Comes after the password's check so that the user name gets the focus when both are empty.
  if (credentials && ui_->Edit_Username->text().isEmpty()) ui_->Edit_Username->setFocus();
  UpdateOk();
}

void TFormConnectConfigs::UpdateOk() {
  const QComboBox& combo = *ui_->KivSearchEdit_Configs;
  // The combo box is editable, so OK is enabled only while its text is one of the listed names.
  ui_->BitBtn_OK->setEnabled(combo.findText(combo.currentText()) >= 0);
}

void TFormConnectConfigs::Accept() {
  DMMain->SetTargetHost(ui_->Edit_Server->text().toStdString());
  DMMain->SetPassword(ui_->Edit_Password->text().toStdString());
  DMMain->SetUserName(ui_->Edit_Username->text().toStdString());
  DMMain->SaveConfig(ui_->KivSearchEdit_Configs->currentText().toStdString());
  accept();
}

bool OpenConnectConfigs(QWidget* owner) {
  TFormConnectConfigs picker(owner);
  return picker.exec() == QDialog::Accepted;
}
