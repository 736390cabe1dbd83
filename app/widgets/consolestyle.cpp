#include "app/widgets/consolestyle.h"

#include <QApplication>
#include <QStyleOption>
#include <QWidget>

#include "app/widgets/consoleimages.h"

namespace {

// The direction Qt's own styles mirror their images by.
Qt::LayoutDirection Direction(const QStyleOption* option) {
  return option ? option->direction : QGuiApplication::layoutDirection();
}

}  // namespace

TConsoleStyle::TConsoleStyle(QStyle* base) : QProxyStyle(base) {}

QIcon TConsoleStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const {
  switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
      return ExtensionButtonIcon(Qt::Horizontal, Direction(option));
    case SP_ToolBarVerticalExtensionButton:
      return ExtensionButtonIcon(Qt::Vertical, Direction(option));
    default:
      return QProxyStyle::standardIcon(standardIcon, option, widget);
  }
}

void InstallConsoleStyle() {
  if (dynamic_cast<const TConsoleStyle*>(QApplication::style())) return;
  // The proxy becomes the current style's parent, so the application does
  // not delete it when the proxy replaces it.
  QApplication::setStyle(new TConsoleStyle(QApplication::style()));
}
