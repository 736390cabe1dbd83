#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TCopySpecialForm;
}

// The "Copy Special" dialog: the format (FormatCombo), the rows
// (SelectionCombo) and which columns to copy, under which names.
class TCopySpecialForm : public QDialog {
  Q_OBJECT

 public:
  explicit TCopySpecialForm(QWidget* aOwner);
  ~TCopySpecialForm() override;

  Ui::TCopySpecialForm& ui() const { return *FUi; }

 private:
  std::unique_ptr<Ui::TCopySpecialForm> FUi;
};
