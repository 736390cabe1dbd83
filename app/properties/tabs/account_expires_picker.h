#pragma once

// The account tab's expiry date: a date picker that keeps the time of day of
// the value it was given (the directory's expiry is a moment, the picker
// shows its UTC date).

#include <QDateTimeEdit>

#include "directory/console/console_time.h"

class TAccountExpiresPicker : public QDateTimeEdit {
  Q_OBJECT

 public:
  explicit TAccountExpiresPicker(QWidget* parent = nullptr);

  // Days since 1899-12-30 00:00 UTC, the fraction being the time of day.
  void SetValue(quarn::TDateTime value);
  quarn::TDateTime Value() const;
};
