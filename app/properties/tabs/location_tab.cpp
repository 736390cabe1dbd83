/*
 * Shows location fields with no logic of its own: the constructor creates the widgets before
 * BindTabFields binds them, and InitPanelLocation puts the finished tab on its sheet.
 */
#include "app/properties/tabs/location_tab.h"

#include "app/properties/tab_fields.h"
#include "app/properties/uvisproperties.h"
#include "ui_location_tab.h"
#include "ui_uvisproperties.h"

TLocationTab::TLocationTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TLocationTab>()) {
  ui_->setupUi(this);
  BindTabFields(window, *this);
}

TLocationTab::~TLocationTab() = default;

TLocationTab* TLocationTab::InitPanelLocation(TVisProperties& window) {
  auto* tab = new TLocationTab(window);
  window.ShowTab(*window.ui().Tab_Location, tab);
  return tab;
}
