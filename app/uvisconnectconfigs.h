#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFormConnectConfigs;
}

// The configuration picker: lists the configurations of config.ini, shows
// the chosen one's server and user, asks for the password and the automatic
// connection, and makes the chosen configuration the current one (on OK it
// is saved, without the password). Works on the data module DMMain.
class TFormConnectConfigs : public QDialog {
  Q_OBJECT

 public:
  explicit TFormConnectConfigs(QWidget* owner = nullptr);
  ~TFormConnectConfigs() override;

  Ui::TFormConnectConfigs& ui() { return *ui_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillConfigs();
  void ConfigSelected(const QString& name);
  void UpdateOk();
  void Accept();

  std::unique_ptr<Ui::TFormConnectConfigs> ui_;
};

// Opens the picker modally over the owner; true when it closed with OK.
bool OpenConnectConfigs(QWidget* owner);
