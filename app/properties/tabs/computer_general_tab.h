#pragma once

// The General tab of computers: names, the computer's role, the site of a
// domain controller and the description.

#include <QWidget>
#include <memory>

namespace Ui {
class TComputerGeneralTab;
}
class TVisProperties;

class TComputerGeneralTab : public QWidget {
  Q_OBJECT

 public:
  explicit TComputerGeneralTab(TVisProperties& window);
  ~TComputerGeneralTab() override;
  // Shows the tab on the window's Tab_ComputerGeneral sheet, filled.
  static TComputerGeneralTab* InitPanelComputerGeneral(TVisProperties& window);
  Ui::TComputerGeneralTab& ui() { return *ui_; }

 private:
  std::unique_ptr<Ui::TComputerGeneralTab> ui_;
};
