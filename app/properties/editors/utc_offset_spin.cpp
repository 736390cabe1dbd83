/*
 * Shows a whole-hour UTC offset with its sign, in a read-only field.
 */
#include "app/properties/editors/utc_offset_spin.h"

#include <QLineEdit>
#include <cstdlib>

namespace {

constexpr int kMaxOffset = 12;

}  // namespace

TUtcOffsetSpin::TUtcOffsetSpin(QWidget* parent) : QSpinBox(parent) {
  setRange(-kMaxOffset, kMaxOffset);
  lineEdit()->setReadOnly(true);
}

// The sign is written apart from the magnitude: -5 gives "-5", 0 gives "+0".
QString TUtcOffsetSpin::textFromValue(int value) const {
  return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(value));
}
