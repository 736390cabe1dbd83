#pragma once

#include <QString>

class QWidget;

namespace quarn::test {

// Renders a window, dialog or any widget to a PNG so that a developer can
// look at it. The file goes to QUARN_SHOTS_DIR (set by ctest to the build
// folder's "shots") or the current folder; returns its path, or an empty
// string when it could not be written.
QString SaveWindowShot(QWidget& widget, const QString& name);

}  // namespace quarn::test
