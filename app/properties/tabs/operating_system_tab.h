#pragma once

// The Operating System tab of computers: name, version and service pack,
// read only.

#include <QWidget>
#include <memory>

namespace Ui {
class TOperatingSystemTab;
}
class TVisProperties;

class TOperatingSystemTab : public QWidget {
  Q_OBJECT

 public:
  explicit TOperatingSystemTab(TVisProperties& window);
  ~TOperatingSystemTab() override;
  // Shows the tab on the window's Tab_OperatingSystem sheet, filled.
  static TOperatingSystemTab* InitPanelOperatingSystem(TVisProperties& window);
  Ui::TOperatingSystemTab& ui() { return *ui_; }

 private:
  std::unique_ptr<Ui::TOperatingSystemTab> ui_;
};
