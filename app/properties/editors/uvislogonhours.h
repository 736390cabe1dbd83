#pragma once

// The logon-hours editor: a modal dialog that edits a copy of an account's
// 21-byte logonHours bitmap as a week of days by hours, shown in a zone of
// whole hours east of UTC (the local one at first). The caller's value
// changes only on OK, which is enabled only when the copy differs from it.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TVisLogonHours;
}
class QRadioButton;

class TVisLogonHours : public QDialog {
  Q_OBJECT

 public:
  // Keeps the reference to `value` and edits a copy of it; a value that is
  // not 21 bytes long is edited as LogonHoursOf makes it, so OK is enabled
  // from the start and writes 21 bytes.
  TVisLogonHours(QWidget* owner, std::string& value);
  ~TVisLogonHours() override;

  Ui::TVisLogonHours& ui() { return *ui_; }
  // The working copy.
  const std::string& Bitmap() const { return bitmap_; }
  bool GetBit(int bit) const;
  void SetBit(int bit, bool allowed);
  // Whether the cell of hour column `column` (1..24) and day row `row`
  // (1..7) is allowed in the shown zone.
  bool CellAllowed(int column, int row) const;

  void DrawGridAfterSelection();
  void RadioButton_Click(const QRadioButton& sender);
  void SpinEdit_UTCChange();
  void Action_OKUpdate();
  void Action_OKExecute();

 private:
  int CellBit(int column, int row) const;
  void ShowRecap(const QRect& block);

  std::unique_ptr<Ui::TVisLogonHours> ui_;
  std::string& value_;
  std::string bitmap_;
};
