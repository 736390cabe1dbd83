#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/connectionsettings.h"

namespace Ui {
class TVisConnectOptions;
}

// A CLDAP root-DSE query sent by the domain refresh: address, port and the
// time to wait for replies.
struct TCldapProbe {
  std::string Address;
  std::string Port;
  int TimeoutMs = 0;
};

// Edits every setting of one named configuration on a settings object of its
// own, offers the domains and controllers found through CLDAP and DNS, and
// checks a connection. On OK the settings are saved under the name (never
// the password).
class TVisConnectOptions : public QDialog {
  Q_OBJECT

 public:
  explicit TVisConnectOptions(QWidget* owner = nullptr);
  ~TVisConnectOptions() override;

  Ui::TVisConnectOptions& ui() { return *ui_; }
  const std::string& ConfigName() const { return configName_; }
  // Null until a configuration name is set.
  TMLdapClientSettings* Settings() const { return settings_.get(); }

  // Loads the named configuration into a new settings object when the name
  // differs from the one held.
  void SetConfigName(const std::string& name);
  // Writes the controls into the settings.
  void UpdateSettings();

  // The queries of the domain refresh, in order: the broadcast, then the
  // local host.
  std::vector<TCldapProbe> DomainProbes = {{"255.255.255.255", "389", 3000}, {"127.0.0.1", "389", 1000}};

  void Action_DomainExecute();
  void Action_DomainControllerExecute();
  void Action_CheckExecute();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FillControls();
  void RadioButtonChange();
  void CheckBox_AnonymeChange();
  void CheckBox_TLSChange();

  std::unique_ptr<Ui::TVisConnectOptions> ui_;
  std::unique_ptr<TMLdapClientSettings> settings_;
  std::string configName_;
};
