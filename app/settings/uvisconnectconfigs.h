#pragma once

#include <QDialog>
#include <memory>

#include "directory/base/spiutf8.h"
#include "directory/console/console_log.h"

namespace Ui {
class TFormConnectConfigs;
}

// The configuration picker: lists the configurations of config.ini, shows
// the chosen one's server and user, asks for the password and the automatic
// connection, and makes the chosen configuration the current one (on OK it
// is saved, without the password). The Edit button opens the connection
// options of the named configuration, which may be a new one. Works on the
// data module DMMain.
class TFormConnectConfigs : public QDialog {
  Q_OBJECT

 public:
  // The log may be null.
  explicit TFormConnectConfigs(QWidget* owner = nullptr, quarn::ILog* log = nullptr);
  ~TFormConnectConfigs() override;

  Ui::TFormConnectConfigs& ui() { return *ui_; }

  // Makes the named configuration the current one and shows its values.
  void KivSearchEdit_ConfigsSelect(const QString& name);
  // The combo's text changed (typed, or chosen from the list).
  void KivSearchEdit_ConfigsChange();
  // Opens the connection options of the configuration named in the combo.
  void Action_EditConfigExecute();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillConfigs();
  void AddConfigName(const QString& name);
  // The name in the combo as listed (a listed name typed in another letter
  // case is that configuration), else as typed.
  QString TypedConfigName() const;
  // Loads the named configuration into the live settings and shows it.
  void LoadChosen(const QString& name);
  void ShowAccount(const QString& server, const QString& user, const quarn::SpiUtf8& password,
                   bool credentials);
  void FocusNextEntry();
  void UpdateOk();
  void Accept();

  std::unique_ptr<Ui::TFormConnectConfigs> ui_;
  quarn::ILog* log_ = nullptr;
  // The first show chooses the configuration and fills the edits.
  bool setUp_ = false;
  // True while the picker itself sets the combo's text: the texts it passes
  // through are not the user's.
  bool settingText_ = false;
};

// Opens the picker modally over the owner; true when it closed with OK.
bool OpenConnectConfigs(QWidget* owner);
