#include "app/mainwindow/qtconsoleui.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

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
  return result ? result : QMessageBox::StandardButtons(QMessageBox::Ok);
}

// The buttons of a box and the answers they give.
constexpr std::pair<QMessageBox::StandardButton, TModalResult> kAnswers[] = {
    {QMessageBox::Yes, TModalResult::mrYes},
    {QMessageBox::No, TModalResult::mrNo},
    {QMessageBox::Ok, TModalResult::mrOk},
    {QMessageBox::Cancel, TModalResult::mrCancel},
};

TModalResult ResultOf(int button) {
  for (const auto& [standard, result] : kAnswers)
    if (standard == button) return result;
  return TModalResult::mrNone;
}

QMessageBox::StandardButton ButtonOf(TModalResult answer) {
  for (const auto& [standard, result] : kAnswers)
    if (result == answer) return standard;
  return QMessageBox::Ok;
}

}  // namespace

TModalResult TQtConsoleUi::MessageBox(std::string_view title, std::string_view text, quarn::TMsgDlgType type,
                                      quarn::TMsgDlgButtons buttons) {
  QMessageBox box(IconOf(type), QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), ButtonsOf(buttons),
                  QApplication::activeWindow());
  // Directory texts are shown as they are, never as rich text.
  box.setTextFormat(Qt::PlainText);
  // Closing the box without a choice answers its most cautious button; so
  // does Enter in a warning or a question (a delete, say), whose Yes is the
  // risky answer.
  const QMessageBox::StandardButton cautious = ButtonOf(quarn::CautiousAnswer(buttons));
  box.setEscapeButton(cautious);
  if (type == quarn::TMsgDlgType::mtWarning || type == quarn::TMsgDlgType::mtConfirmation)
    box.setDefaultButton(cautious);
  return ResultOf(box.exec());
}
