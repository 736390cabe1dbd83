// One width for a row of buttons: the widest one's, or a given width.
#include "app/widgets/unifybuttons.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <vector>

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

}  // namespace
