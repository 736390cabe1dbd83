/*
 * Builds the tab's widgets, binds its fields to the window's attributes through BindTabFields and
 * connects the buttons that open further telephone values. The tab holds no attribute data itself.
 */
#include "app/properties/tabs/telephone_tab.h"

#include <QPushButton>

#include "app/properties/tab_fields.h"
#include "app/properties/tabs/other_values.h"
#include "app/properties/uvisproperties.h"
#include "ui_telephone_tab.h"
#include "ui_uvisproperties.h"

TTelephoneTab::TTelephoneTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TTelephoneTab>()) {
  ui_->setupUi(this);
  BindTabFields(window, *this);
  for (QPushButton* button :
       {ui_->BitBtn_tel_otherHomePhone, ui_->BitBtn_tel_otherPager, ui_->BitBtn_tel_otherMobile,
        ui_->BitBtn_tel_otherFacsimileTelephoneNumber, ui_->BitBtn_tel_otherIpPhone})
    BindOtherButton(window, *button);
}

TTelephoneTab::~TTelephoneTab() = default;

TTelephoneTab* TTelephoneTab::InitPanelTelephone(TVisProperties& window) {
  // The window is only the first parent: ShowTab adds the tab to the sheet's layout, and the sheet
  // then owns it.
  auto* tab = new TTelephoneTab(window);
  window.ShowTab(*window.ui().Tab_Telephone, tab);
  return tab;
}
