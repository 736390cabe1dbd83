#pragma once

// A spin box of whole hours east of UTC, -12 to 12, changed only with its
// arrows (or the arrow keys); it shows its value with a sign, "+" for zero
// and above.

#include <QSpinBox>

class TUtcOffsetSpin : public QSpinBox {
  Q_OBJECT

 public:
  explicit TUtcOffsetSpin(QWidget* parent = nullptr);

 protected:
  QString textFromValue(int value) const override;
};
