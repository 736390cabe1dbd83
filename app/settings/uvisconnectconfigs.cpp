#include "app/settings/uvisconnectconfigs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <algorithm>

#include "app/settings/configcheck.h"
#include "app/settings/uDMMain.h"
#include "app/settings/uvisconnectoptions.h"
#include "app/widgets/secret_edit.h"
#include "app/widgets/unifybuttons.h"
#include "components/kivinifiles.h"
#include "ui_uvisconnectconfigs.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The member of a lookup row holding a configuration's name.
constexpr const char* kNameField = "Name";

// The index of the listed configuration of that name, or -1. config.ini
// matches section names in any ASCII letter case, and so does the picker:
// a name in another case is the same configuration.
int ConfigIndex(const QComboBox& combo, const QString& name) {
  const std::string wanted = name.toStdString();
  for (int i = 0; i < combo.count(); ++i)
    if (SameTextAscii(combo.itemText(i).toStdString(), wanted)) return i;
  return -1;
}

}  // namespace

TFormConnectConfigs::TFormConnectConfigs(QWidget* owner, quarn::ILog* log)
    : QDialog(owner), ui_(std::make_unique<Ui::TFormConnectConfigs>()), log_(log) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ui_->BitBtn_EditConfig->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  ui_->BitBtn_OK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  ui_->BitBtn_Cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  quarn::LogLine(log_, quarn::TLogLevel::sllInfo, "Vis Connect Config");
  FillConfigs();
  TKivSearchEdit& combo = *ui_->KivSearchEdit_Configs;
  connect(&combo, &QComboBox::textActivated, this, &TFormConnectConfigs::KivSearchEdit_ConfigsSelect);
  connect(&combo, &QComboBox::editTextChanged, this, &TFormConnectConfigs::KivSearchEdit_ConfigsChange);
  connect(ui_->CheckBox_AutoConnect, &QCheckBox::toggled, this, [](bool on) { DMMain->SetAutoConnect(on); });
  connect(ui_->BitBtn_EditConfig, &QPushButton::clicked, this,
          &TFormConnectConfigs::Action_EditConfigExecute);
  connect(ui_->BitBtn_OK, &QPushButton::clicked, this, &TFormConnectConfigs::Accept);
  connect(ui_->BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormConnectConfigs::~TFormConnectConfigs() = default;

// The combo lists its names as lookup rows, so that pressing Enter on a typed
// name does not add it as a search history entry.
void TFormConnectConfigs::FillConfigs() {
  TKivSearchEdit& combo = *ui_->KivSearchEdit_Configs;
  combo.Clear();
  combo.AutoSearch = false;
  combo.LookupKeyField = combo.LookupDisplayField = kNameField;
  const std::string path = DMMain->GetConfigFilePath();
  quarn::LogLine(log_, quarn::TLogLevel::sllDebug, "Retrieve config files from \"" + path + "\".");
  const TKivInifiles ini(path);
  std::string current = DMMain->ConfigName();
  if (current.empty()) current = ini.ReadString("global", "lastConfig", "");
  TKivDoc rows = TKivDoc::array();
  QString chosen;
  for (const std::string& section : ini.GetSections()) {
    if (SameTextAscii(section, "global")) continue;
    if (SameTextAscii(section, current)) chosen = Q(section);
    rows.push_back({{kNameField, section}});
  }
  if (rows.empty()) rows.push_back({{kNameField, "default"}});
  combo.Data() = std::move(rows);
  combo.LoadData();
  combo.setEditText(chosen);
}

void TFormConnectConfigs::AddConfigName(const QString& name) {
  TKivSearchEdit& combo = *ui_->KivSearchEdit_Configs;
  if (ConfigIndex(combo, name) >= 0) return;
  // Refilling the list passes the combo's text through other names.
  const QScopedValueRollback ownText(settingText_, true);
  combo.Data().push_back({{kNameField, name.toStdString()}});
  combo.LoadData();
  combo.setCurrentIndex(combo.findText(name));
}

QString TFormConnectConfigs::TypedConfigName() const {
  const QComboBox& combo = *ui_->KivSearchEdit_Configs;
  const int index = ConfigIndex(combo, combo.currentText());
  return index >= 0 ? combo.itemText(index) : combo.currentText();
}

void TFormConnectConfigs::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shown again after being minimised, the picker keeps what the user typed.
  if (setUp_) return;
  setUp_ = true;
  QComboBox& combo = *ui_->KivSearchEdit_Configs;
  const int index = std::max(combo.findText(combo.currentText()), 0);
  {
    const QScopedValueRollback ownText(settingText_, true);
    combo.setCurrentIndex(index);
  }
  KivSearchEdit_ConfigsSelect(combo.itemText(index));
  ui_->CheckBox_AutoConnect->setChecked(DMMain->AutoConnect());
  UnifyButtonsWidth({ui_->BitBtn_OK, ui_->BitBtn_Cancel});
}

void TFormConnectConfigs::KivSearchEdit_ConfigsSelect(const QString& name) {
  LoadChosen(name);
  FocusNextEntry();
}

// A listed name typed whole is that configuration: the picker shows its
// values, and OK saves them under its name, never those of the
// configuration shown before. The focus stays where the user types.
void TFormConnectConfigs::KivSearchEdit_ConfigsChange() {
  UpdateOk();
  if (settingText_) return;
  const QComboBox& combo = *ui_->KivSearchEdit_Configs;
  const int index = ConfigIndex(combo, combo.currentText());
  if (index >= 0 && combo.itemText(index).toStdString() != DMMain->LiveConfigName())
    LoadChosen(combo.itemText(index));
}

void TFormConnectConfigs::LoadChosen(const QString& name) {
  DMMain->SetPassword("");
  DMMain->LoadConfig(name.toStdString());
  quarn::LogLine(log_, quarn::TLogLevel::sllDebug, "Config selected: " + DMMain->GetConfigFilePath());
  const bool credentials = DMMain->UseCredentials();
  ShowAccount(Q(DMMain->TargetHost()), credentials ? Q(DMMain->UserName()) : QString(),
              credentials ? DMMain->Password() : quarn::SpiUtf8(), credentials);
}

void TFormConnectConfigs::ShowAccount(const QString& server, const QString& user,
                                      const quarn::SpiUtf8& password, bool credentials) {
  ui_->Edit_Server->setText(server);
  ui_->Edit_Username->setText(user);
  ShowSecret(*ui_->Edit_Password, password);
  // A long DN shows from its start.
  ui_->Edit_Server->setCursorPosition(0);
  ui_->Edit_Username->setCursorPosition(0);
  ui_->Edit_Username->setEnabled(credentials);
  ui_->Edit_Password->setEnabled(credentials);
  UpdateOk();
}

// Puts the focus where the user has to type next.
void TFormConnectConfigs::FocusNextEntry() {
  const bool credentials = ui_->Edit_Username->isEnabled();
  if (credentials && ui_->Edit_Password->text().isEmpty()) ui_->Edit_Password->setFocus();
  if (credentials && ui_->Edit_Username->text().isEmpty()) ui_->Edit_Username->setFocus();
  if (ui_->Edit_Server->text().isEmpty()) ui_->BitBtn_EditConfig->setFocus();
}

void TFormConnectConfigs::UpdateOk() {
  const QComboBox& combo = *ui_->KivSearchEdit_Configs;
  ui_->BitBtn_OK->setEnabled(ConfigIndex(combo, combo.currentText()) >= 0);
}

// The options dialog has saved the configuration when it closes with OK.
// Without credentials its user and password are empty, whatever its greyed
// fields still showed.
void TFormConnectConfigs::Action_EditConfigExecute() {
  const QString name = TypedConfigName();
  if (!CheckConfigName(name.toStdString())) return;
  TVisConnectOptions options(this);
  options.SetConfigName(name.toStdString());
  if (options.exec() != QDialog::Accepted) return;
  const TMLdapClientSettings& edited = *options.Settings();
  DMMain->AssignLiveSettings(name.toStdString(), edited);
  AddConfigName(name);
  ShowAccount(Q(edited.TargetHost), Q(edited.UserName), edited.Password, edited.UseCredentials);
  FocusNextEntry();
}

// A configuration that cannot be saved keeps the picker open.
void TFormConnectConfigs::Accept() {
  const std::string name = TypedConfigName().toStdString();
  if (!CheckConfigName(name)) return;
  DMMain->SetTargetHost(ui_->Edit_Server->text().toStdString());
  DMMain->SetPassword(SecretText(*ui_->Edit_Password).reveal());
  DMMain->SetUserName(ui_->Edit_Username->text().toStdString());
  if (SaveConfigReported([&name] { DMMain->SaveConfig(name); })) accept();
}

bool OpenConnectConfigs(QWidget* owner) {
  TFormConnectConfigs picker(owner, quarn::ConsoleLog());
  return picker.exec() == QDialog::Accepted;
}
