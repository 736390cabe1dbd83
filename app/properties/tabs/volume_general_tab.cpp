/*
 * Fills the tab from the attributes the window has loaded and passes edits back to the window. The
 * description uses the window's generic binding, while the UNC name has its own handler, which
 * checks the text as a server path on each change.
 */
#include "app/properties/tabs/volume_general_tab.h"

#include "app/properties/tab_fields.h"
#include "app/properties/tabs/checked_path.h"
#include "app/properties/tabs/other_values.h"
#include "app/properties/uvisproperties.h"
#include "app/widgets/consoleimages.h"
#include "directory/console/console_helpers.h"
#include "ui_uvisproperties.h"
#include "ui_volume_general_tab.h"

namespace {

constexpr int kHeaderImageSize = 32;

}  // namespace

TVolumeGeneralTab::TVolumeGeneralTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TVolumeGeneralTab>()), window_(window) {
  ui_->setupUi(this);
  ui_->Image_vlm->setPixmap(ImageList1Icon(imgObject).pixmap(kHeaderImageSize, kHeaderImageSize));
  ui_->Edit_vlm_cn->setText(QString::fromStdString(window.GetAttributeIndex("name", 0, "")));
  // BindField takes the attribute from the object name after its nine-character prefix:
  // Edit_vlm_description edits description, so renaming the widget would break it.
  window.BindField(*ui_->Edit_vlm_description);
  BindOtherButton(window, *ui_->BitBtn_vlm_keywords);
  // Connected before the text is set, so a loaded non-empty name goes through the check too.
  connect(ui_->Edit_vlm_uNCName, &QLineEdit::textChanged, this, &TVolumeGeneralTab::Edit_vlm_uNCNameChange);
  ui_->Edit_vlm_uNCName->setText(QString::fromStdString(window.GetAttributeIndex("uNCName", 0, "")));
}

TVolumeGeneralTab::~TVolumeGeneralTab() = default;

TVolumeGeneralTab* TVolumeGeneralTab::InitPanelVolumeGeneral(TVisProperties& window) {
  auto* tab = new TVolumeGeneralTab(window);
  window.ShowTab(*window.ui().Tab_VolumeGeneral, tab);
  return tab;
}

void TVolumeGeneralTab::Edit_vlm_uNCNameChange() {
  CheckedPathChange(window_, *ui_->Edit_vlm_uNCName, quarn::IsServerPath);
}
