/*
 * Sets the application-wide palette for the chosen theme: a fixed dark one, the style's own light
 * one, or the platform's. The light palette is asked of the current style, so the console's style
 * has to be installed before ApplyTheme runs, as StartConsole does.
 */
#include "app/shell/theme.h"

#include <QApplication>
#include <QStyle>

namespace {

// Red, green and blue without an alpha byte; QColor built from a QRgb ignores alpha and is opaque.
constexpr QRgb kDarkWindow = 0x323232;
constexpr QRgb kDarkBase = 0x1f1f1f;
constexpr QRgb kDarkAlternateBase = 0x2a2a2a;
constexpr QRgb kDarkButton = 0x3a3a3a;
constexpr QRgb kDarkText = 0xe8e8e8;
constexpr QRgb kDarkDisabledText = 0x808080;
constexpr QRgb kDarkHighlight = 0x2f6fc0;
constexpr QRgb kDarkDisabledHighlight = 0x4a4a4a;

}  // namespace

QPalette DarkPalette() {
  QPalette palette;
  // Active and Inactive get the same colour, so a window looks the same when it loses the focus.
  // Disabled is set apart: Base and Button fall back to the window's colour there, which makes
  // disabled fields and buttons blend into it.
  const auto set = [&palette](QPalette::ColorRole role, QRgb active, QRgb disabled) {
    palette.setColor(QPalette::Active, role, QColor(active));
    palette.setColor(QPalette::Inactive, role, QColor(active));
    palette.setColor(QPalette::Disabled, role, QColor(disabled));
  };
  set(QPalette::Window, kDarkWindow, kDarkWindow);
  set(QPalette::WindowText, kDarkText, kDarkDisabledText);
  set(QPalette::Base, kDarkBase, kDarkWindow);
  set(QPalette::AlternateBase, kDarkAlternateBase, kDarkAlternateBase);
  set(QPalette::ToolTipBase, 0x3c3c3c, 0x3c3c3c);
  set(QPalette::ToolTipText, kDarkText, kDarkDisabledText);
  set(QPalette::PlaceholderText, 0x8c8c8c, 0x606060);
  set(QPalette::Text, kDarkText, kDarkDisabledText);
  set(QPalette::Button, kDarkButton, kDarkWindow);
  set(QPalette::ButtonText, kDarkText, kDarkDisabledText);
  set(QPalette::BrightText, 0xff6b6b, 0xff6b6b);
  set(QPalette::Light, 0x505050, 0x505050);
  set(QPalette::Midlight, 0x444444, 0x444444);
  set(QPalette::Mid, 0x2a2a2a, 0x2a2a2a);
  set(QPalette::Dark, 0x1a1a1a, 0x1a1a1a);
  set(QPalette::Shadow, 0x0a0a0a, 0x0a0a0a);
  set(QPalette::Highlight, kDarkHighlight, kDarkDisabledHighlight);
  set(QPalette::HighlightedText, 0xffffff, kDarkDisabledText);
  set(QPalette::Link, 0x6ca8f0, 0x6ca8f0);
  set(QPalette::LinkVisited, 0xb08cf0, 0xb08cf0);
  return palette;
}

void ApplyTheme(ThemeMode theme) {
  switch (theme) {
    case ThemeDark:
      QApplication::setPalette(DarkPalette());
      break;
    case ThemeLight:
      // Replaces every colour a dark palette may have left from an earlier call.
      QApplication::setPalette(QApplication::style()->standardPalette());
      break;
    case ThemeSystem:
      // A palette that sets no colour follows the platform's.
      QApplication::setPalette(QPalette());
      break;
  }
}
