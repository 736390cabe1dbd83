#pragma once

// A drop-down list that tells when the user is about to open it, so that
// its entries can be filled at the last moment.

#include <QComboBox>

class TDropDownComboBox : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;
  // Tells DropDown first, then opens the list.
  void showPopup() override;

 signals:
  void DropDown();
};
