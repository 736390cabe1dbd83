// The console's drawn images: each drawn at the size asked for when it is
// first asked for, kept for the next request, and greyed by the style when
// disabled.
#include "app/widgets/consoleimages.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>

#include "app/shell/theme.h"

namespace {

// Pixels that are not transparent.
int Inked(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
  return inked;
}

TEST(ConsoleImagesTest, DrawnAtTheSizeAskedForOnceAndGreyedWhenDisabled) {
  for (const int index :
       {static_cast<int>(imgPrevious), static_cast<int>(imgUser), static_cast<int>(imgContainer)}) {
    const QIcon icon = ImageList1Icon(index);
    ASSERT_FALSE(icon.isNull()) << index;
    for (const int side : {16, 20, 54}) {
      const QPixmap drawn = icon.pixmap(side, side);
      EXPECT_EQ(drawn.size(), QSize(side, side)) << index;
      EXPECT_GT(Inked(drawn), side) << index << " at " << side;
      // Asked again, the same image comes back, not a new drawing.
      EXPECT_EQ(icon.pixmap(side, side).cacheKey(), drawn.cacheKey()) << index;
    }
    const QImage normal = icon.pixmap(16, 16).toImage();
    const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled) << index;
  }
  EXPECT_TRUE(ImageList1Icon(ImageList1Count).isNull());
  EXPECT_TRUE(ImageList1Icon(-1).isNull());
  EXPECT_FALSE(ImageListQuarnIcon(imgQuarnConnected).pixmap(24, 24).isNull());
  EXPECT_TRUE(ImageListQuarnIcon(0).isNull());
}

// Outlines drawn in a dark ink would vanish on the dark theme: the ink
// follows the palette, and each ink keeps its own drawings.
TEST(ConsoleImagesTest, TheOutlinesShowOnTheDarkThemeToo) {
  const QIcon search = ImageList1Icon(imgSearch);
  const QPoint handle(13, 13);  // on the magnifier's handle, drawn in ink
  const auto inkLightness = [&] { return QColor(search.pixmap(16, 16).toImage().pixel(handle)).lightness(); };
  ApplyTheme(ThemeLight);
  EXPECT_LT(inkLightness(), 100);
  ApplyTheme(ThemeDark);
  EXPECT_GT(inkLightness(), 160);
  ApplyTheme(ThemeLight);
  EXPECT_LT(inkLightness(), 100);
}

}  // namespace
