#pragma once

#include <string_view>

namespace quarn {

// The modal boxes that the directory helpers open. The console installs an
// implementation with real windows; tests install one that answers for the
// user. Without one, a headless default answers every question with its most
// cautious button (Cancel, else No, else OK), so nothing is done unasked.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;  // an OR of TMsgDlgBtn

enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

class IConsoleUi {
 public:
  virtual ~IConsoleUi() = default;
  // Shows a modal box and returns the button the user chose.
  virtual TModalResult MessageBox(std::string_view title, std::string_view text, TMsgDlgType type,
                                  TMsgDlgButtons buttons) = 0;
};

// Installs the console's boxes (nullptr restores the headless default); the
// caller keeps ownership. Returns the previously installed one.
IConsoleUi* SetConsoleUi(IConsoleUi* ui);
IConsoleUi& ConsoleUi();

// The button a headless console chooses among the given ones.
TModalResult CautiousAnswer(TMsgDlgButtons buttons);

// An error box with one OK button.
void ShowErrorBox(std::string_view title, std::string_view text);
// A Yes/No confirmation titled "Confimation"; true only for Yes.
bool Confirm(std::string_view text);

}  // namespace quarn
