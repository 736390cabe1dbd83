#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QWidget;

namespace quarn::test {

// A box or dialog that opened while a test ran, as the user saw it.
struct SeenModal {
  QString className;
  QString title;
  QString text;  // a message box's text, else empty
};

// Answers the modal windows that open, in order, from a script. A modal
// window with no answer left is rejected (and recorded), so that a test never
// hangs on a window it did not expect.
class ModalAnswerer {
 public:
  using TAnswer = std::function<void(QWidget& modal)>;

  ModalAnswerer();
  ~ModalAnswerer();

  void Then(TAnswer answer) { answers_.push_back(std::move(answer)); }
  // Clicks the message box's button with that text ("OK", "Yes", ...).
  void ThenClick(const QString& buttonText);

  const std::vector<SeenModal>& Seen() const { return seen_; }
  bool AllAnswered() const { return answers_.empty(); }

 private:
  void Poll();

  std::deque<TAnswer> answers_;
  std::vector<SeenModal> seen_;
  std::unique_ptr<QTimer> timer_;
};

}  // namespace quarn::test
