#pragma once

// The LAPS tab of computers: the local administrator account and password
// that the local administrator password solution keeps in the directory
// (the newer JSON msLAPS-Password, else the older ms-Mcs-AdmPwd) and the
// password's expiration. The password stays hidden until the user asks;
// a new expiration becomes a pending change of the window.

#include <QDateTime>
#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TLapsTab;
}
class TVisProperties;

class TLapsTab : public QWidget {
  Q_OBJECT

 public:
  explicit TLapsTab(TVisProperties& window);
  ~TLapsTab() override;
  // Shows the tab on the window's Tab_LAPS sheet, filled by a read of the
  // LAPS attributes.
  static TLapsTab* InitPanelLAPS(TVisProperties& window);

  Ui::TLapsTab& ui() { return *ui_; }

  void DateTimePicker1Change();
  void Action_LAPSExpireNowExecute();
  void Action_LAPSCopyPasswordExecute();
  void Action_LAPSShowPasswordExecute();

 private:
  void Fill();

  std::unique_ptr<Ui::TLapsTab> ui_;
  TVisProperties& window_;
  // The expiration shown, which a new expiration replaces; null without one.
  const char* expiration_ = nullptr;
};

// The directory's time (100-nanosecond intervals since 1601-01-01 UTC) of
// a moment, whatever time zone it is given in.
std::int64_t DateTimeToFileTime(const QDateTime& moment);
