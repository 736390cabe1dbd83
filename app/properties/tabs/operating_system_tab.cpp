/*
 * Builds the read-only operating system sheet of a property window: InitPanelOperatingSystem
 * creates the widget, whose constructor sets up the form and has its fields filled from the
 * window, then hands it to the window's sheet.
 */
#include "app/properties/tabs/operating_system_tab.h"

#include "app/properties/tab_fields.h"
#include "app/properties/uvisproperties.h"
#include "ui_operating_system_tab.h"
#include "ui_uvisproperties.h"

TOperatingSystemTab::TOperatingSystemTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TOperatingSystemTab>()) {
  ui_->setupUi(this);
  ShowTabFields(window, *this);
}

TOperatingSystemTab::~TOperatingSystemTab() = default;

TOperatingSystemTab* TOperatingSystemTab::InitPanelOperatingSystem(TVisProperties& window) {
  auto* tab = new TOperatingSystemTab(window);
  window.ShowTab(*window.ui().Tab_OperatingSystem, tab);
  return tab;
}
