#pragma once

#include <QProxyStyle>

// The application's style with the console's own images where the style would
// read image files: the extension buttons of tool bars and the menu bar. A
// style image read from a file makes Qt load every image-format plugin, which
// the start-up does not otherwise need.
class TConsoleStyle : public QProxyStyle {
 public:
  // Takes ownership of base.
  explicit TConsoleStyle(QStyle* base);

  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                     const QWidget* widget) const override;
};

// Sets a TConsoleStyle over the application's current style, once: later
// calls keep the style set. Call it before the first window is built.
void InstallConsoleStyle();
