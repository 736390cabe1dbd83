/*
 * Keeps the number only as the text of the line edit: reading parses it, setting rewrites it, and
 * stepping does both. Validation uses the same parsers, so a text that is not blank is acceptable
 * exactly when it reads as a number of the box's kind.
 */
#include "components/kiv.ui.grid.numberedit.h"

#include <QLineEdit>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

std::optional<int64_t> ParseInteger(const QString& aText) {
  const std::string text = aText.trimmed().toStdString();
  int64_t result = 0;
  // Parsing stops at the first character that does not fit, so "12a" is caught by comparing end; a
  // value beyond 64 bits sets error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return result;
}

// The C form first (what is stored), then the user's own.
std::optional<double> ParseFloat(const QString& aText) {
  const QString text = aText.trimmed();
  bool ok = false;
  // With the C form first, "1.500" reads as 1.5 even where the point groups thousands.
  double result = QLocale::c().toDouble(text, &ok);
  if (!ok) result = QLocale::system().toDouble(text, &ok);
  // "inf" and "nan" parse successfully but are not finite numbers.
  if (!ok || !std::isfinite(result)) return std::nullopt;
  return result;
}

// Text a number is on the way to: empty, a sign, digits, a point, an exponent.
bool IsPartialNumber(const QString& aText, bool aFloat) {
  for (const QChar c : aText) {
    // isDigit() also accepts digits of other scripts, hence the ASCII limit.
    const bool digit = c.isDigit() && c.unicode() < 128;
    const bool sign = c == u'-' || c == u'+';
    const bool floatPart = aFloat && (c == u'.' || c == u',' || c == u'e' || c == u'E');
    if (!digit && !sign && !floatPart) return false;
  }
  return true;
}

}  // namespace

TKivNumberEdit::TKivNumberEdit(TKind aKind, QWidget* aParent) : QAbstractSpinBox(aParent), FKind(aKind) {
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
}

std::optional<int64_t> TKivNumberEdit::IntegerValue() const {
  return ParseInteger(lineEdit()->text());
}

std::optional<double> TKivNumberEdit::FloatValue() const {
  return ParseFloat(lineEdit()->text());
}

void TKivNumberEdit::SetIntegerValue(std::optional<int64_t> aValue) {
  lineEdit()->setText(aValue ? QString::number(*aValue) : QString());
}

// The shortest text that reads back as the same number.
void TKivNumberEdit::SetFloatValue(std::optional<double> aValue) {
  QString text;
  // 0.1 stops at one digit, while 0.1 + 0.2 needs all 17, which are enough for any finite double.
  // Without a value the loop is skipped and the box is emptied.
  for (int digits = 1; aValue && digits <= 17; ++digits) {
    text = QString::number(*aValue, 'g', digits);
    if (text.toDouble() == *aValue) break;
  }
  lineEdit()->setText(text);
}

// Steps from an empty box start at zero; whole numbers stop at their limits.
void TKivNumberEdit::stepBy(int aSteps) {
  if (FKind == TKind::Integer) {
    const int64_t current = IntegerValue().value_or(0);
    int64_t next = 0;
    // Signed overflow is undefined in C++, so the sum is checked as it is made: one step up from
    // the maximum stays there.
    if (__builtin_add_overflow(current, static_cast<int64_t>(aSteps), &next))
      next = aSteps > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    SetIntegerValue(next);
  } else {
    SetFloatValue(FloatValue().value_or(0) + aSteps);
  }
  lineEdit()->selectAll();
}

QValidator::State TKivNumberEdit::validate(QString& aInput, int&) const {
  if (aInput.trimmed().isEmpty()) return QValidator::Acceptable;
  const bool valid =
      FKind == TKind::Integer ? ParseInteger(aInput).has_value() : ParseFloat(aInput).has_value();
  if (valid) return QValidator::Acceptable;
  // "-" or "1e" must count as intermediate, since an invalid result would block the keystroke.
  return IsPartialNumber(aInput, FKind == TKind::Float) ? QValidator::Intermediate : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled TKivNumberEdit::stepEnabled() const {
  return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}
