#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <memory>

#include "components/kiv.ui.grid.columns.h"
#include "components/kiv.ui.grid.node.h"

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class TKivGrid;
class TKivNumberEdit;
class TKivSearchEdit;

// One in-place editor of a grid cell: a wrapper around the control that
// stands over the cell while it is edited. The control is made without a
// parent; the grid's view places it and frees it when the edit ends (a
// control never placed is freed with its wrapper).
// GetValue and SetValue speak the grid's values (null for no value).
class TKivGridControl {
 public:
  explicit TKivGridControl(TKivGrid& aGrid) : FGrid(aGrid) {}
  virtual ~TKivGridControl();
  TKivGridControl(const TKivGridControl&) = delete;
  TKivGridControl& operator=(const TKivGridControl&) = delete;

  QWidget* Internal() const { return FInternal; }
  TKivGrid& Grid() const { return FGrid; }
  bool ReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool aValue) { FReadOnly = aValue; }
  // The control's text, trimmed; null when empty.
  virtual TKivDoc GetValue() const;
  virtual void SetValue(const TKivDoc& aValue);
  // Up and Down move in the control itself (a memo) rather than end the edit.
  virtual bool KeepsUpDown() const { return false; }

 protected:
  void SetInternal(QWidget* aWidget) { FInternal = aWidget; }

 private:
  TKivGrid& FGrid;
  QPointer<QWidget> FInternal;
  bool FReadOnly = false;
};

// Text, and JSON typed as text.
class TKivGridEditControl : public TKivGridControl {
 public:
  explicit TKivGridEditControl(TKivGrid& aGrid);
  QLineEdit& Edit() const;
  void SetReadOnly(bool aValue) override;
  void SetValue(const TKivDoc& aValue) override;
};

class TKivGridPasswordEditControl : public TKivGridEditControl {
 public:
  explicit TKivGridPasswordEditControl(TKivGrid& aGrid);
};

// A date, time or date-time picker. Values come and go as ISO 8601 text
// (YYYY-MM-DDThh:mm:ss, no zone) in the time the cell is edited in; the
// whole date-time is kept, so editing the time of a value keeps its date.
// The picker's lowest value stands for no value.
class TKivGridDateEditControl : public TKivGridControl {
 public:
  explicit TKivGridDateEditControl(TKivGrid& aGrid);
  QDateTimeEdit& Edit() const;
  void SetReadOnly(bool aValue) override;
  TKivDoc GetValue() const override;
  void SetValue(const TKivDoc& aValue) override;

 protected:
  void SetDisplayFormat(const QString& aFormat);
};

class TKivGridTimeEditControl : public TKivGridDateEditControl {
 public:
  explicit TKivGridTimeEditControl(TKivGrid& aGrid);
};

class TKivGridDateTimeEditControl : public TKivGridDateEditControl {
 public:
  explicit TKivGridDateTimeEditControl(TKivGrid& aGrid);
};

// A 64-bit whole number that may be empty.
class TKivGridIntegerEditControl : public TKivGridControl {
 public:
  explicit TKivGridIntegerEditControl(TKivGrid& aGrid);
  TKivNumberEdit& Edit() const;
  void SetReadOnly(bool aValue) override;
  TKivDoc GetValue() const override;
  void SetValue(const TKivDoc& aValue) override;
};

class TKivGridFloatEditControl : public TKivGridControl {
 public:
  explicit TKivGridFloatEditControl(TKivGrid& aGrid);
  TKivNumberEdit& Edit() const;
  void SetReadOnly(bool aValue) override;
  TKivDoc GetValue() const override;
  void SetValue(const TKivDoc& aValue) override;
};

class TKivGridBooleanEditControl : public TKivGridControl {
 public:
  explicit TKivGridBooleanEditControl(TKivGrid& aGrid);
  QCheckBox& Edit() const;
  void SetReadOnly(bool aValue) override;
  TKivDoc GetValue() const override;
  void SetValue(const TKivDoc& aValue) override;
};

// Several lines; Shift+Enter starts a new line, the text is kept as typed.
class TKivGridMemoControl : public TKivGridControl {
 public:
  explicit TKivGridMemoControl(TKivGrid& aGrid);
  QPlainTextEdit& Edit() const;
  void SetReadOnly(bool aValue) override;
  TKivDoc GetValue() const override;
  void SetValue(const TKivDoc& aValue) override;
  bool KeepsUpDown() const override { return true; }
};

// The text area in which HTML cells are laid out.
class TKivHtmlViewer : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TKivHtmlViewer(QWidget* aParent = nullptr) : QPlainTextEdit(aParent) {}
};

class TKivGridHtmlControl : public TKivGridControl {
 public:
  explicit TKivGridHtmlControl(TKivGrid& aGrid);
  TKivHtmlViewer& Edit() const;
  TKivDoc GetValue() const override;
  void SetValue(const TKivDoc& aValue) override;
  bool KeepsUpDown() const override { return true; }
};

// A choice among lookup rows: with LookupKeyField set, the value is the
// key of the chosen row; otherwise the text.
class TKivGridSearchEditControl : public TKivGridControl {
 public:
  explicit TKivGridSearchEditControl(TKivGrid& aGrid);
  TKivSearchEdit& Edit() const;
  void SetReadOnly(bool aValue) override;
  TKivDoc GetValue() const override;
  void SetValue(const TKivDoc& aValue) override;
};

// A new control of the class a data type is edited with.
std::unique_ptr<TKivGridControl> NewKivGridControl(TKivColumnDataType aType, TKivGrid& aGrid);
