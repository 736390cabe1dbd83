/*
 * Shows the console's message boxes with QMessageBox, translating the dialog type and button set
 * on the way in and the pressed button on the way out. The call blocks in exec until the user
 * answers. ButtonsOf, ButtonOf and ResultOf must agree on the same four buttons, or an answer
 * would come back as mrNone.
 */
#include "app/qtconsoleui.h"

#include <QApplication>
#include <QMessageBox>

using quarn::TModalResult;

namespace {

QMessageBox::Icon IconOf(quarn::TMsgDlgType type) {
  switch (type) {
    case quarn::TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case quarn::TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case quarn::TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
    case quarn::TMsgDlgType::mtInformation:
      break;
  }
  return QMessageBox::Information;
}

QMessageBox::StandardButtons ButtonsOf(quarn::TMsgDlgButtons buttons) {
  QMessageBox::StandardButtons result;
  if (buttons & quarn::mbYes) result |= QMessageBox::Yes;
  if (buttons & quarn::mbNo) result |= QMessageBox::No;
  if (buttons & quarn::mbOK) result |= QMessageBox::Ok;
  if (buttons & quarn::mbCancel) result |= QMessageBox::Cancel;
  // A set with none of the four flags still gets OK, the same button ButtonOf falls back to, so
  // the box can be answered. Yes and No together stay just those two.
  return result ? result : QMessageBox::StandardButtons(QMessageBox::Ok);
}

TModalResult ResultOf(int button) {
  switch (button) {
    case QMessageBox::Yes:
      return TModalResult::mrYes;
    case QMessageBox::No:
      return TModalResult::mrNo;
    case QMessageBox::Ok:
      return TModalResult::mrOk;
    case QMessageBox::Cancel:
      return TModalResult::mrCancel;
    default:
      return TModalResult::mrNone;
  }
}

QMessageBox::StandardButton ButtonOf(TModalResult result) {
  switch (result) {
    case TModalResult::mrCancel:
      return QMessageBox::Cancel;
    case TModalResult::mrNo:
      return QMessageBox::No;
    case TModalResult::mrYes:
      return QMessageBox::Yes;
    default:
      return QMessageBox::Ok;
  }
}

}  // namespace

TModalResult TQtConsoleUi::MessageBox(std::string_view title, std::string_view text, quarn::TMsgDlgType type,
                                      quarn::TMsgDlgButtons buttons) {
  // The lengths are passed along because a string_view need not end in a null character. With no
  // active window the parent is null and the box stands alone.
  QMessageBox box(IconOf(type), QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), ButtonsOf(buttons),
                  QApplication::activeWindow());
  // Directory texts are shown as they are, never as rich text.
  box.setTextFormat(Qt::PlainText);
  // Closing the box without a choice answers its most cautious button.
  box.setEscapeButton(ButtonOf(quarn::CautiousAnswer(buttons)));
  return ResultOf(box.exec());
}
