/*
 * Edits a weekly grid of allowed hours through a working copy of the bitmap. The cell lookups keep
 * no state of their own: each cell is turned into a bit number with the shown UTC offset, so the
 * grid, the radio buttons and the edits all go by the same bitmap. A click on a radio button
 * writes the selected block, then repaints the grid, recomputes the buttons and recap, and
 * compares the copy with the caller's string to set OK.
 */
#include "app/properties/editors/uvislogonhours.h"

#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "app/properties/editors/logon_hours.h"
#include "app/widgets/action_button.h"
#include "app/widgets/unifybuttons.h"
#include "directory/base/percent_format.h"
#include "directory/console/messages.h"
#include "ui_uvislogonhours.h"

using namespace quarn;

namespace {

QStringList DayNames() {
  QStringList names;
  for (const std::string& day : DAYS()) names << QString::fromStdString(day);
  return names;
}

void Paint(QWidget& swatch, const QColor& color) {
  QPalette palette = swatch.palette();
  palette.setColor(QPalette::Window, color);
  swatch.setPalette(palette);
}

}  // namespace

TVisLogonHours::TVisLogonHours(QWidget* owner, std::string& value)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TVisLogonHours>()),
      value_(value),
      bitmap_(LogonHoursOf(value)) {
  ui_->setupUi(this);
  // The offset is set before valueChanged is connected, so this does not start a refresh of a
  // half-built dialog.
  ui_->SpinEdit_UTC->setValue(LocalUtcOffsetHours());
  ui_->DrawGrid->SetDayNames(DayNames());
  // The grid asks through this callback, which reads the current bitmap and offset, so a repaint
  // is enough to show a change of either.
  ui_->DrawGrid->SetCellAllowed([this](int column, int row) { return CellAllowed(column, row); });
  Paint(*ui_->Panel_Allowed, Qt::blue);
  Paint(*ui_->Panel_Denied, palette().color(QPalette::Dark));
  LinkButtonToAction(*ui_->Btn_OK, *ui_->Action_OK);
  UnifyButtonsWidth({ui_->Btn_OK, ui_->Btn_Cancel});
  connect(ui_->Action_OK, &QAction::triggered, this, &TVisLogonHours::Action_OKExecute);
  connect(ui_->DrawGrid, &TLogonHoursGrid::AfterSelection, this, &TVisLogonHours::DrawGridAfterSelection);
  connect(ui_->SpinEdit_UTC, &QSpinBox::valueChanged, this, &TVisLogonHours::SpinEdit_UTCChange);
  // The clicked signal comes from the user only, not from setChecked. With toggled,
  // DrawGridAfterSelection would write bits merely by showing the state of a block.
  for (const QRadioButton* button : {ui_->RadioButton_Allowed, ui_->RadioButton_Denied})
    connect(button, &QRadioButton::clicked, this, [this, button] { RadioButton_Click(*button); });
  // One cell: QRect takes a width and height, so right and bottom are 1 as well.
  ui_->DrawGrid->SetSelection(QRect(1, 1, 1, 1));
  DrawGridAfterSelection();
  Action_OKUpdate();
  ui_->DrawGrid->setFocus();
}

TVisLogonHours::~TVisLogonHours() = default;

bool TVisLogonHours::GetBit(int bit) const {
  return LogonHoursAllowed(bitmap_, bit);
}

void TVisLogonHours::SetBit(int bit, bool allowed) {
  SetLogonHoursAllowed(bitmap_, bit, allowed);
}

int TVisLogonHours::CellBit(int column, int row) const {
  // Cells count from 1, days and hours from 0: column 9 in row 2 asks for hour 8 of day 1.
  return LogonHoursBit(row - 1, column - 1, ui_->SpinEdit_UTC->value());
}

bool TVisLogonHours::CellAllowed(int column, int row) const {
  return GetBit(CellBit(column, row));
}

// The visible buttons show whether the block is all allowed or all denied;
// a mixed block checks the hidden third button, so neither shows checked.
void TVisLogonHours::DrawGridAfterSelection() {
  const QRect block = ui_->DrawGrid->Block();
  bool anyAllowed = false;
  bool anyDenied = false;
  // The scan stops as soon as both kinds are found, as further cells cannot change the answer.
  for (int row = block.top(); row <= block.bottom() && !(anyAllowed && anyDenied); ++row)
    for (int column = block.left(); column <= block.right() && !(anyAllowed && anyDenied); ++column)
      (CellAllowed(column, row) ? anyAllowed : anyDenied) = true;
  QRadioButton* checked = ui_->RadioButton_Secret;
  if (!anyDenied) checked = ui_->RadioButton_Allowed;
  if (!anyAllowed) checked = ui_->RadioButton_Denied;
  checked->setChecked(true);
  ShowRecap(block);
}

void TVisLogonHours::ShowRecap(const QRect& block) {
  const std::array<std::string, 7>& days = DAYS();
  // Both ends are the starting hours of their columns: columns 9 to 17 give 8 and 16.
  const int first = block.left() - 1;
  const int last = block.right() - 1;
  const std::string& firstDay = days[static_cast<std::size_t>(block.top() - 1)];
  const std::string& lastDay = days[static_cast<std::size_t>(block.bottom() - 1)];
  const std::string recap = block.top() == block.bottom()
                                ? FormatUtf8(Msg(rsLogonHoursOneDay), firstDay, first, last)
                                : FormatUtf8(Msg(rsLogonHoursDays), firstDay, lastDay, first, last);
  ui_->Label_Recap->setText(QString::fromStdString(recap));
}

void TVisLogonHours::RadioButton_Click(const QRadioButton& sender) {
  const QRect block = ui_->DrawGrid->Block();
  // The button is told by its object name, which must stay in step with the form; any other sender
  // means denied.
  const bool allowed = sender.objectName() == QLatin1String("RadioButton_Allowed");
  for (int row = block.top(); row <= block.bottom(); ++row)
    for (int column = block.left(); column <= block.right(); ++column) SetBit(CellBit(column, row), allowed);
  ui_->DrawGrid->update();
  DrawGridAfterSelection();
  Action_OKUpdate();
}

// The same hours, shown shifted: the bitmap does not change.
void TVisLogonHours::SpinEdit_UTCChange() {
  ui_->DrawGrid->update();
  // The same cells now stand for other bits, so the block's state has to be worked out again.
  DrawGridAfterSelection();
}

// Return confirms a change; without one it cancels.
void TVisLogonHours::Action_OKUpdate() {
  // The whole bitmap is compared, so setting the hours back by hand disables OK again.
  const bool changed = bitmap_ != value_;
  ui_->Action_OK->setEnabled(changed);
  ui_->Btn_OK->setDefault(changed);
  ui_->Btn_Cancel->setDefault(!changed);
}

void TVisLogonHours::Action_OKExecute() {
  value_ = bitmap_;
  accept();
}
