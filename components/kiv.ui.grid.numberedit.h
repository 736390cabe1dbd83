#pragma once

#include <QAbstractSpinBox>
#include <cstdint>
#include <optional>

// A spin box for a number that may be absent: whole numbers over the full
// 64-bit range, or floating numbers. An empty text is no number (null).
class TKivNumberEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  enum class TKind { Integer, Float };
  explicit TKivNumberEdit(TKind aKind, QWidget* aParent = nullptr);

  TKind Kind() const { return FKind; }
  // The number the text stands for; none for an empty or unreadable text.
  std::optional<int64_t> IntegerValue() const;
  std::optional<double> FloatValue() const;
  void SetIntegerValue(std::optional<int64_t> aValue);
  void SetFloatValue(std::optional<double> aValue);

  void stepBy(int aSteps) override;
  QValidator::State validate(QString& aInput, int& aPos) const override;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  TKind FKind;
};
