#pragma once

// The General tab of shared folders (volumes): description and the UNC
// name of the share, checked as it is typed.

#include <QWidget>
#include <memory>

namespace Ui {
class TVolumeGeneralTab;
}
class TVisProperties;

class TVolumeGeneralTab : public QWidget {
  Q_OBJECT

 public:
  explicit TVolumeGeneralTab(TVisProperties& window);
  ~TVolumeGeneralTab() override;
  // Shows the tab on the window's Tab_VolumeGeneral sheet, filled.
  static TVolumeGeneralTab* InitPanelVolumeGeneral(TVisProperties& window);
  Ui::TVolumeGeneralTab& ui() { return *ui_; }

  void Edit_vlm_uNCNameChange();

 private:
  std::unique_ptr<Ui::TVolumeGeneralTab> ui_;
  TVisProperties& window_;
};
