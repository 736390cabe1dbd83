/*
 * Polls for the active modal window from a timer, since a test is blocked inside the call that
 * runs a dialog. Each new window is recorded, then handed to the next queued answer; the dialog's
 * own event loop keeps the timer firing.
 */
#include "tests/support/modal_answerer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

namespace quarn::test {

namespace {

constexpr int kPollMs = 20;
constexpr const char* kAnswered = "quarnTestAnswered";

}  // namespace

ModalAnswerer::ModalAnswerer() : timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Poll(); });
  timer_->start(kPollMs);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::ThenClick(const QString& buttonText) {
  Then([buttonText](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    ASSERT_NE(box, nullptr) << "expected a message box, got " << modal.metaObject()->className();
    for (QAbstractButton* button : box->buttons()) {
      // The shortcut mark is dropped first, so "&Yes" matches "Yes".
      if (button->text().remove('&') == buttonText) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << buttonText.toStdString();
    box->reject();
  });
}

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A new box may reuse a closed one's address: the mark tells them apart.
  if (!modal || !modal->isVisible() || modal->property(kAnswered).toBool()) return;
  // Marked before the answer runs: an answer may start another event loop, in which the timer
  // would find this same window again.
  modal->setProperty(kAnswered, true);
  const auto* box = qobject_cast<QMessageBox*>(modal);
  seen_.push_back({modal->metaObject()->className(), modal->windowTitle(), box ? box->text() : QString()});
  if (answers_.empty()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    return;
  }
  // Taken off the queue before it runs, so a window opened by this answer gets the next one.
  TAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  answer(*modal);
}

}  // namespace quarn::test
