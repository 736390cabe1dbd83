/*
 * Sends each modal box to the installed implementation, or to a stateless headless one while none
 * is installed. ShowErrorBox and Confirm look it up at every call, so a swap by SetConsoleUi takes
 * effect with the next box.
 */
#include "directory/console/console_ui.h"

#include "directory/console/messages.h"

#include <utility>

namespace quarn {
namespace {

class HeadlessUi final : public IConsoleUi {
 public:
  TModalResult MessageBox(std::string_view, std::string_view, TMsgDlgType, TMsgDlgButtons buttons) override {
    return CautiousAnswer(buttons);
  }
};

HeadlessUi gHeadless;
// Not owned: the object must outlive its installation.
IConsoleUi* gInstalled = nullptr;

}  // namespace

IConsoleUi* SetConsoleUi(IConsoleUi* ui) {
  return std::exchange(gInstalled, ui);
}

IConsoleUi& ConsoleUi() {
  return gInstalled ? *gInstalled : gHeadless;
}

// The order of the tests decides: mbYes | mbNo gives mrNo, so Confirm is false without a user, and
// mbYes alone gives mrNone.
TModalResult CautiousAnswer(TMsgDlgButtons buttons) {
  if (buttons & mbCancel) return TModalResult::mrCancel;
  if (buttons & mbNo) return TModalResult::mrNo;
  if (buttons & mbOK) return TModalResult::mrOk;
  return TModalResult::mrNone;
}

void ShowErrorBox(std::string_view title, std::string_view text) {
  ConsoleUi().MessageBox(title, text, TMsgDlgType::mtError, mbOK);
}

bool Confirm(std::string_view text) {
  return ConsoleUi().MessageBox(Msg(rsTitleConfirmation), text, TMsgDlgType::mtConfirmation, mbYes | mbNo) ==
         TModalResult::mrYes;
}

}  // namespace quarn
