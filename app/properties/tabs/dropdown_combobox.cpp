/*
 * Emits DropDown before opening, so directly connected slots can still change the entries.
 */
#include "app/properties/tabs/dropdown_combobox.h"

void TDropDownComboBox::showPopup() {
  emit DropDown();
  QComboBox::showPopup();
}
