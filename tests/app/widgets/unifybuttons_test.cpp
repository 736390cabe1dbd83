// One width for a row of buttons: the widest one's, or a given width.
#include "app/widgets/unifybuttons.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <vector>

#include "app/tasks/uVisTaskResetPassword.h"
#include "tests/support/window_shot.h"
#include "ui_uVisTaskResetPassword.h"

namespace {

TEST(UnifyButtonsWidthTest, WidestOrGivenWidth) {
  QPushButton ok("OK");
  QPushButton cancel("Cancel");
  QPushButton longer("A much longer caption than the others");
  const int widest = longer.sizeHint().width();
  ASSERT_GT(widest, ok.sizeHint().width());

  UnifyButtonsWidth({&ok, &cancel, &longer});
  for (const QPushButton* button : {&ok, &cancel, &longer}) {
    EXPECT_EQ(button->minimumWidth(), widest) << button->text().toStdString();
    EXPECT_EQ(button->width(), widest) << button->text().toStdString();
  }

  // A given width wins, also below the natural one (an icon-only tool bar).
  QToolButton first;
  QToolButton second;
  second.setText("Caption");
  const std::vector<QWidget*> tools{&first, &second};
  UnifyButtonsWidth(tools, 24);
  for (const QToolButton* tool : {&first, &second}) {
    EXPECT_EQ(tool->minimumWidth(), 24);
    EXPECT_EQ(tool->width(), 24);
  }

  // A control made wider before counts with its width.
  ok.setMinimumWidth(widest + 40);
  UnifyButtonsWidth({&ok, &cancel});
  EXPECT_EQ(cancel.minimumWidth(), widest + 40);

  UnifyButtonsWidth(std::vector<QWidget*>{});  // no controls: nothing to do
}

// The width a control has now counts: one made wider than its caption
// needs (by a layout, or by a resize) gives the common width; one made
// narrower still counts with its caption's width, which nothing clips.
TEST(UnifyButtonsWidthTest, TheWidestCurrentWidth) {
  QPushButton ok("OK");
  QPushButton cancel("Cancel");
  const int natural = cancel.sizeHint().width();
  ok.resize(natural + 50, ok.height());
  UnifyButtonsWidth({&ok, &cancel});
  EXPECT_EQ(cancel.width(), natural + 50);
  EXPECT_EQ(ok.minimumWidth(), natural + 50);

  QToolButton icon;
  QToolButton captioned;
  captioned.setText("A caption");
  const int caption = captioned.sizeHint().width();
  UnifyButtonsWidth({&icon, &captioned}, 24);  // an icon-only tool bar
  icon.setMinimumWidth(0);
  captioned.setMinimumWidth(0);
  UnifyButtonsWidth({&icon, &captioned});  // captions shown again
  EXPECT_EQ(icon.width(), caption);
  EXPECT_EQ(captioned.width(), caption);
}

// A dialog shown at the size a user opens it: its buttons have one width,
// that of the widest caption.
TEST(UnifyButtonsWidthTest, ADialogsButtonsHaveOneWidth) {
  TVisTaskResetPassword dialog(nullptr);
  dialog.show();
  const Ui::TVisTaskResetPassword& ui = dialog.ui();
  EXPECT_EQ(ui.Btn_Ok->width(), ui.Btn_Cancel->width());
  EXPECT_GE(ui.Btn_Ok->width(), ui.Btn_Cancel->sizeHint().width());
  quarn::test::SaveWindowShot(dialog, "reset_password_buttons");
}

}  // namespace
