#include "app/properties/tabs/telephone_tab.h"

#include "app/properties/tab_fields.h"
#include "app/properties/uvisproperties.h"
#include "ui_telephone_tab.h"
#include "ui_uvisproperties.h"

TTelephoneTab::TTelephoneTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TTelephoneTab>()) {
  ui_->setupUi(this);
  BindTabFields(window, *this);
}

TTelephoneTab::~TTelephoneTab() = default;

TTelephoneTab* TTelephoneTab::InitPanelTelephone(TVisProperties& window) {
  auto* tab = new TTelephoneTab(window);
  window.ShowTab(*window.ui().Tab_Telephone, tab);
  return tab;
}
