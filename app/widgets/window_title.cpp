/*
 * Works on a copy of the text: "a[*]" is set as "a[*][*]".
 */
#include "app/widgets/window_title.h"

#include <QWidget>

void SetLiteralWindowTitle(QWidget& Window, const QString& Text) {
  static const QString kMark = QStringLiteral("[*]");
  Window.setWindowTitle(QString(Text).replace(kMark, kMark + kMark));
}
