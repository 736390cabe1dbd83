// The logon-hours editor: stored bitmaps shown as cells in the local zone
// (UTC, east and west of it, the week wrapping at both ends), blocks
// selected by dragging and from the day and hour headers, the radio buttons
// that allow or deny a block, and OK, which hands back only a changed value.
#include "app/properties/editors/uvislogonhours.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/properties/editors/logon_hours.h"
#include "app/properties/editors/logon_hours_grid.h"
#include "tests/app/properties/editor_drivers.h"
#include "tests/support/window_shot.h"
#include "tests/support/zone_guard.h"
#include "ui_uvislogonhours.h"

namespace {

using quarn::test::Cell;
using quarn::test::ClickCell;
using quarn::test::DragCells;
using quarn::test::ZoneGuard;

std::string WithBits(std::initializer_list<int> bits) {
  std::string bitmap(kLogonHoursBytes, '\0');
  for (int bit : bits) SetLogonHoursAllowed(bitmap, bit, true);
  return bitmap;
}

std::set<Cell> AllowedCells(const TVisLogonHours& dialog) {
  std::set<Cell> cells;
  for (int row = 1; row <= kDaysPerWeek; ++row)
    for (int column = 1; column <= kHoursPerDay; ++column)
      if (dialog.CellAllowed(column, row)) cells.insert({column, row});
  return cells;
}

// Stored bits against the cells they show, in a zone given as TZ would be.
struct ZoneCase {
  const char* zone;
  int offset;
  std::string stored;
  std::set<Cell> allowed;
};

TEST(LogonHoursEditor, StoredBitsShowInTheCellsOfTheLocalZone) {
  const std::vector<ZoneCase> cases = {
      {"UTC0", 0, WithBits({0}), {{1, 1}}},
      {"XST-3", 3, WithBits({0}), {{4, 1}}},
      {"YST5", -5, WithBits({0}), {{20, 7}}},                // Saturday 19:00, across the week's end
      {"XST-3", 3, WithBits({167}), {{3, 1}}},               // Saturday 23:00 UTC is Sunday 2:00
      {"UTC0", 0, WithBits({23, 24}), {{24, 1}, {1, 2}}},    // Sunday 23:00 and Monday 0:00
      {"YST5", -5, WithBits({24, 25}), {{20, 1}, {21, 1}}},  // Monday 0:00 UTC is Sunday 19:00
      {"IST-5:30", 5, WithBits({40}), {{22, 2}}},            // a half hour is dropped
      {"NST3:30", -3, WithBits({0}), {{22, 7}}},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.zone);
    const ZoneGuard zone(c.zone);
    std::string value = c.stored;
    TVisLogonHours dialog(nullptr, value);
    EXPECT_EQ(dialog.ui().SpinEdit_UTC->value(), c.offset);
    EXPECT_EQ(AllowedCells(dialog), c.allowed);
    // What is painted is what the cells say.
    dialog.show();
    TLogonHoursGrid& grid = *dialog.ui().DrawGrid;
    const QImage image = grid.grab().toImage();
    for (const Cell& cell : c.allowed)
      EXPECT_EQ(image.pixelColor(quarn::test::CellCentre(grid, cell)), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(quarn::test::CellCentre(grid, {2, 3})), QColor(Qt::blue));
  }
}

TEST(LogonHoursEditor, TheOffsetShowsTheSameHoursShiftedAndStaysWithinTwelveHours) {
  const ZoneGuard zone("ZST-13");
  std::string value = WithBits({0});
  TVisLogonHours dialog(nullptr, value);
  QSpinBox& spin = *dialog.ui().SpinEdit_UTC;
  EXPECT_EQ(spin.value(), 12);
  EXPECT_EQ(spin.text(), "+12");
  spin.setValue(0);
  EXPECT_EQ(spin.text(), "+0");
  EXPECT_EQ(AllowedCells(dialog), (std::set<Cell>{{1, 1}}));
  spin.setValue(-1);
  EXPECT_EQ(spin.text(), "-1");
  EXPECT_EQ(AllowedCells(dialog), (std::set<Cell>{{24, 7}}));
  EXPECT_EQ(dialog.Bitmap(), value) << "shifting the view changes no bit";
  EXPECT_FALSE(dialog.ui().Btn_OK->isEnabled());
}

class LogonHoursSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = std::make_unique<TVisLogonHours>(nullptr, value_);
    dialog_->show();
  }

  TLogonHoursGrid& Grid() { return *dialog_->ui().DrawGrid; }
  std::string Recap() { return dialog_->ui().Label_Recap->text().toStdString(); }
  void Deny() { QTest::mouseClick(dialog_->ui().RadioButton_Denied, Qt::LeftButton); }
  void Allow() { QTest::mouseClick(dialog_->ui().RadioButton_Allowed, Qt::LeftButton); }

  ZoneGuard zone_{"UTC0"};
  std::string value_ = AllLogonHours();
  std::unique_ptr<TVisLogonHours> dialog_;
};

TEST_F(LogonHoursSelection, DraggingSelectsABlockThatTheButtonsDenyAndAllow) {
  EXPECT_EQ(Recap(), "On Sunday from 0:00 to 0:59");
  EXPECT_TRUE(dialog_->ui().RadioButton_Allowed->isChecked());
  DragCells(Grid(), {3, 2}, {6, 4});
  EXPECT_EQ(Grid().Block(), QRect(QPoint(3, 2), QPoint(6, 4)));
  EXPECT_EQ(Recap(), "On Monday to Wednesday from 2:00 to 5:59");
  Deny();
  std::set<int> denied;
  for (int bit = 0; bit < kHoursPerWeek; ++bit)
    if (!dialog_->GetBit(bit)) denied.insert(bit);
  EXPECT_EQ(denied, (std::set<int>{26, 27, 28, 29, 50, 51, 52, 53, 74, 75, 76, 77}));
  EXPECT_TRUE(dialog_->ui().Btn_OK->isEnabled());
  EXPECT_TRUE(dialog_->ui().Btn_OK->isDefault());
  EXPECT_EQ(value_, AllLogonHours()) << "nothing reaches the caller before OK";

  // A block that mixes allowed and denied hours checks neither button.
  DragCells(Grid(), {6, 4}, {7, 4});
  EXPECT_FALSE(dialog_->ui().RadioButton_Allowed->isChecked());
  EXPECT_FALSE(dialog_->ui().RadioButton_Denied->isChecked());

  // Allowing what was denied gives back the value the dialog was given.
  DragCells(Grid(), {3, 2}, {6, 4});
  Allow();
  EXPECT_EQ(dialog_->Bitmap(), AllLogonHours());
  EXPECT_FALSE(dialog_->ui().Btn_OK->isEnabled());
  EXPECT_TRUE(dialog_->ui().Btn_Cancel->isDefault());
}

TEST_F(LogonHoursSelection, HeadersSelectAWholeDayAnHourOfEveryDayOrTheWeek) {
  ClickCell(Grid(), {0, 1});
  EXPECT_EQ(Recap(), "On Sunday from 0:00 to 23:59");
  Deny();
  for (int bit = 0; bit < kHoursPerWeek; ++bit) EXPECT_EQ(dialog_->GetBit(bit), bit >= 24) << bit;

  ClickCell(Grid(), {9, 0});
  EXPECT_EQ(Recap(), "On Sunday to Saturday from 8:00 to 8:59");
  EXPECT_FALSE(dialog_->ui().RadioButton_Allowed->isChecked());  // Sunday 8:00 is denied now
  Deny();
  for (int day = 0; day < kDaysPerWeek; ++day) EXPECT_FALSE(dialog_->GetBit(day * 24 + 8)) << day;

  ClickCell(Grid(), {0, 0});
  EXPECT_EQ(Grid().Block(), QRect(QPoint(1, 1), QPoint(24, 7)));
  Deny();
  EXPECT_EQ(dialog_->Bitmap(), std::string(kLogonHoursBytes, '\0'));

  QTest::mouseClick(dialog_->ui().Btn_OK, Qt::LeftButton);
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_EQ(value_, std::string(kLogonHoursBytes, '\0'));
}

TEST_F(LogonHoursSelection, ArrowKeysMoveAndShiftExtendsTheBlock) {
  QTest::keyClick(&Grid(), Qt::Key_Right);
  QTest::keyClick(&Grid(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&Grid(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Grid().Block(), QRect(QPoint(2, 1), QPoint(3, 2)));
  EXPECT_EQ(Recap(), "On Sunday to Monday from 1:00 to 2:59");
}

TEST_F(LogonHoursSelection, CancelLeavesTheCallersValue) {
  ClickCell(Grid(), {0, 0});
  Deny();
  QTest::mouseClick(dialog_->ui().Btn_Cancel, Qt::LeftButton);
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
  EXPECT_EQ(value_, AllLogonHours());
}

// A stored value of another length is edited as 21 bytes: its own bytes
// first, the hours it lacks denied, bytes beyond the 21st dropped; OK can
// write that at once.
TEST(LogonHoursEditor, AValueOfAnotherLengthIsEditedAsTwentyOneBytes) {
  const ZoneGuard zone("UTC0");
  for (const std::string& stored : {std::string("\xff\x01\x80", 3), std::string(30, '\x0f'), std::string()}) {
    SCOPED_TRACE(stored.size());
    std::string value = stored;
    TVisLogonHours dialog(nullptr, value);
    EXPECT_EQ(dialog.Bitmap(), LogonHoursOf(stored));
    EXPECT_EQ(dialog.Bitmap().size(), 21u);
    EXPECT_EQ(dialog.Bitmap().substr(0, std::min<std::size_t>(stored.size(), 21)), stored.substr(0, 21));
    EXPECT_TRUE(dialog.ui().Btn_OK->isEnabled());
    dialog.ui().Btn_OK->click();
    EXPECT_EQ(value, LogonHoursOf(stored));
  }
}

TEST(LogonHoursEditor, Screenshot) {
  const ZoneGuard zone("XST-2");
  std::string value = WithBits({});
  for (int day = 1; day <= 5; ++day)
    for (int hour = 8; hour < 18; ++hour) SetLogonHoursAllowed(value, day * 24 + hour - 2, true);
  TVisLogonHours dialog(nullptr, value);
  dialog.show();
  DragCells(*dialog.ui().DrawGrid, {9, 2}, {18, 6});
  EXPECT_FALSE(quarn::test::SaveWindowShot(dialog, "logon_hours_editor").isEmpty());
}

}  // namespace
