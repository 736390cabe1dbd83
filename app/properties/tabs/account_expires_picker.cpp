/*
 * Converts between fractional day counts and the picker's date and time, working in UTC throughout
 * so that no local offset shifts the moment.
 */
#include "app/properties/tabs/account_expires_picker.h"

#include <cmath>

namespace {

constexpr double kMsPerDay = 86400000.0;

QDateTime DateTimeZero() {
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

}  // namespace

TAccountExpiresPicker::TAccountExpiresPicker(QWidget* parent) : QDateTimeEdit(parent) {
  setTimeSpec(Qt::UTC);
}

void TAccountExpiresPicker::SetValue(quarn::TDateTime value) {
  // 1.5 days becomes 129600000 ms, which is 1899-12-31 12:00.
  setDateTime(DateTimeZero().addMSecs(std::llround(value * kMsPerDay)));
}

quarn::TDateTime TAccountExpiresPicker::Value() const {
  return static_cast<double>(DateTimeZero().msecsTo(dateTime())) / kMsPerDay;
}
