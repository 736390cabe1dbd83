#pragma once

// The General tab of organisational units: description, postal address and
// country.

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TOUGeneralTab;
}
class TVisProperties;

class TOUGeneralTab : public QWidget {
  Q_OBJECT

 public:
  explicit TOUGeneralTab(TVisProperties& window);
  ~TOUGeneralTab() override;
  // Shows the tab on the window's Tab_OUGeneral sheet, filled.
  static TOUGeneralTab* InitPanelOUGeneral(TVisProperties& window);
  Ui::TOUGeneralTab& ui() { return *ui_; }

  // The street memo shows every loaded value joined with "; "; shown so,
  // it records nothing, edited it becomes the one value.
  void Memo_ogu_streetChange();

 private:
  std::unique_ptr<Ui::TOUGeneralTab> ui_;
  TVisProperties& window_;
  QString loadedStreet_;
};
