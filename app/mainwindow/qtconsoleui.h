#pragma once

#include "directory/console/console_ui.h"

// The directory helpers' modal boxes as Qt message boxes, parented to the
// active window. Installed by the main window for its lifetime.
class TQtConsoleUi : public quarn::IConsoleUi {
 public:
  quarn::TModalResult MessageBox(std::string_view title, std::string_view text, quarn::TMsgDlgType type,
                                 quarn::TMsgDlgButtons buttons) override;
};
