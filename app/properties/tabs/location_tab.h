#pragma once

// The Location tab of computers: where the computer is.

#include <QWidget>
#include <memory>

namespace Ui {
class TLocationTab;
}
class TVisProperties;

class TLocationTab : public QWidget {
  Q_OBJECT

 public:
  explicit TLocationTab(TVisProperties& window);
  ~TLocationTab() override;
  // Shows the tab on the window's Tab_Location sheet, filled.
  static TLocationTab* InitPanelLocation(TVisProperties& window);
  Ui::TLocationTab& ui() { return *ui_; }

 private:
  std::unique_ptr<Ui::TLocationTab> ui_;
};
