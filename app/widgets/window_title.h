#pragma once

#include <QString>

class QWidget;

// Shows text as a window's title exactly as it stands. Qt takes "[*]" in a
// title for the place of the modified mark and drops it; a name from the
// directory may hold it, so it is doubled, which Qt shows as "[*]".
void SetLiteralWindowTitle(QWidget& Window, const QString& Text);
