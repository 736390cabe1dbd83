#pragma once

// The Telephone tab of users and contacts: their telephone numbers and notes.

#include <QWidget>
#include <memory>

namespace Ui {
class TTelephoneTab;
}
class TVisProperties;

class TTelephoneTab : public QWidget {
  Q_OBJECT

 public:
  explicit TTelephoneTab(TVisProperties& window);
  ~TTelephoneTab() override;
  // Shows the tab on the window's Tab_Telephone sheet, filled.
  static TTelephoneTab* InitPanelTelephone(TVisProperties& window);
  Ui::TTelephoneTab& ui() { return *ui_; }

 private:
  std::unique_ptr<Ui::TTelephoneTab> ui_;
};
