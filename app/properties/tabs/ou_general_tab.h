#pragma once

// The General tab of organisational units: description, postal address and
// country.

#include <QString>
#include <QWidget>
#include <memory>
#include <string>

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
  // What the attribute editor left pending for the street or the country is
  // what the tab shows and edits from; the loaded street stays the one that
  // records nothing.
  void ShowEdited(const std::string& name);

 private:
  std::unique_ptr<Ui::TOUGeneralTab> ui_;
  TVisProperties& window_;
  QString loadedStreet_;
};
