/*
 * Turns a cell's value into what an input widget shows, and the widget's state back into a value,
 * with one wrapper class per kind of data. NewKivGridControl picks the wrapper from the column's
 * data type. The wrapper's constructor creates the widget without a parent and hands it to
 * SetInternal, after which Edit() casts the shared pointer back to the concrete widget. A value
 * the widget can't represent falls back to a default, and GetValue then reports that default
 * rather than the cell's content. Empty input becomes null, except in the check box, which has no
 * empty state.
 */
#include "components/kiv.ui.grid.editors.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTimeZone>
#include <array>
#include <cmath>

#include "components/kiv.ui.grid.cells.h"
#include "components/kiv.ui.grid.datetime.h"
#include "components/kiv.ui.grid.numberedit.h"
#include "components/kiv.ui.searchedit.h"

namespace {

// The text a value shows in a text control: "true"/"false" for booleans,
// empty for null.
QString ControlText(const TKivDoc& aValue) {
  return aValue.is_null() ? QString() : KivValueText(aValue);
}

TKivDoc NullIfEmpty(const QString& aText) {
  // Doesn't trim: a text of two spaces stays a value here, so callers that want it to be null trim
  // first.
  return aText.isEmpty() ? TKivDoc() : TKivDoc(aText.toStdString());
}

// The picker's lowest value: it stands for "no value".
QDateTime NoDateTime() {
  // Year 100 is the earliest QDateTimeEdit accepts as a minimum. UTC matches the picker's time
  // spec, so the comparison in GetValue isn't shifted by the system's zone.
  return QDateTime(QDate(100, 1, 1), QTime(0, 0), QTimeZone::utc());
}

constexpr const char* kIsoDateTime = "yyyy-MM-ddThh:mm:ss";

// The system's time with seconds, without a time zone: the picker's value
// is the time the cell is edited in, not a time of its own zone.
QString TimeFormat() {
  // The long format carries a zone marker made of t's: "HH:mm:ss t" becomes "HH:mm:ss " and,
  // trimmed, "HH:mm:ss".
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  return format.remove(u't').trimmed();
}

}  // namespace

TKivGridControl::~TKivGridControl() {
  // A placed widget belongs to its parent, so only a parentless one is deleted here. The QPointer
  // turns null when the widget is destroyed elsewhere, which prevents a second delete.
  if (!FInternal.isNull() && FInternal->parent() == nullptr) delete FInternal.data();
}

TKivDoc TKivGridControl::GetValue() const {
  // Reads through Qt's property system, so a widget class with a "text" property needs no
  // override. " ab " comes back as "ab"; blanks alone, or no widget, give null.
  const QString text = Internal() != nullptr ? Internal()->property("text").toString().trimmed() : QString();
  return NullIfEmpty(text);
}

void TKivGridControl::SetValue(const TKivDoc& aValue) {
  if (Internal() != nullptr) Internal()->setProperty("text", ControlText(aValue));
}

// Text ----------------------------------------------------------------------

TKivGridEditControl::TKivGridEditControl(TKivGrid& aGrid) : TKivGridControl(aGrid) {
  SetInternal(new QLineEdit);
}

QLineEdit& TKivGridEditControl::Edit() const {
  // The cast is unchecked: it relies on the constructor having installed a QLineEdit and on the
  // widget still being alive. The other Edit() methods rest on the same rule.
  return *static_cast<QLineEdit*>(Internal());
}

void TKivGridEditControl::SetReadOnly(bool aValue) {
  // The base call keeps ReadOnly() in step with the widget's own state.
  TKivGridControl::SetReadOnly(aValue);
  Edit().setReadOnly(aValue);
}

void TKivGridEditControl::SetValue(const TKivDoc& aValue) {
  Edit().setText(ControlText(aValue));
  // With everything selected, the first character typed replaces the old value.
  Edit().selectAll();
}

TKivGridPasswordEditControl::TKivGridPasswordEditControl(TKivGrid& aGrid) : TKivGridEditControl(aGrid) {
  // Only the display is masked: the inherited GetValue reads the text property, which still holds
  // the real characters.
  Edit().setEchoMode(QLineEdit::Password);
}

// Dates and times ---------------------------------------------------------------

TKivGridDateEditControl::TKivGridDateEditControl(TKivGrid& aGrid) : TKivGridControl(aGrid) {
  auto* edit = new QDateTimeEdit;
  // The text is already in the time the cell is edited in: no conversion here.
  edit->setTimeSpec(Qt::UTC);
  edit->setMinimumDateTime(NoDateTime());
  // Qt shows this text in place of the date when the picker stands at its minimum, so a null cell
  // looks blank. It has to be a space, because an empty string turns the feature off.
  edit->setSpecialValueText(QStringLiteral(" "));
  edit->setCalendarPopup(true);
  SetInternal(edit);
  // Must follow SetInternal, since SetDisplayFormat reaches the widget through Edit().
  SetDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
}

QDateTimeEdit& TKivGridDateEditControl::Edit() const {
  return *static_cast<QDateTimeEdit*>(Internal());
}

void TKivGridDateEditControl::SetDisplayFormat(const QString& aFormat) {
  Edit().setDisplayFormat(aFormat);
}

void TKivGridDateEditControl::SetReadOnly(bool aValue) {
  TKivGridControl::SetReadOnly(aValue);
  Edit().setReadOnly(aValue);
}

TKivDoc TKivGridDateEditControl::GetValue() const {
  const QDateTime value = Edit().dateTime();
  // The minimum is what SetValue puts in for null, so an untouched null cell reads back as null.
  if (value == NoDateTime()) return nullptr;
  return value.toString(kIsoDateTime).toStdString();
}

// Text that is not ISO 8601 shows the date-time zero.
void TKivGridDateEditControl::SetValue(const TKivDoc& aValue) {
  if (aValue.is_null()) {
    Edit().setDateTime(NoDateTime());
    return;
  }
  QDateTime value = QDateTime::fromString(ControlText(aValue), Qt::ISODate);
  if (!value.isValid()) {
    // When the whole text doesn't parse but a date can still be read from it, the picker opens at
    // midnight of that date.
    const QDate date = QDate::fromString(ControlText(aValue), Qt::ISODate);
    value = date.isValid() ? QDateTime(date, QTime(0, 0)) : KivZeroDateTime();
  }
  // Relabels the clock time as UTC without converting it: "2024-03-05T10:00:00+02:00" shows 10:00,
  // not 08:00.
  Edit().setDateTime(QDateTime(value.date(), value.time(), QTimeZone::utc()));
}

TKivGridTimeEditControl::TKivGridTimeEditControl(TKivGrid& aGrid) : TKivGridDateEditControl(aGrid) {
  // The base constructor has already built the picker with a calendar and a date format; both are
  // replaced here, as no date is shown.
  Edit().setCalendarPopup(false);
  SetDisplayFormat(TimeFormat());
}

TKivGridDateTimeEditControl::TKivGridDateTimeEditControl(TKivGrid& aGrid) : TKivGridDateEditControl(aGrid) {
  SetDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat) + u' ' + TimeFormat());
}

// Numbers ------------------------------------------------------------------------

TKivGridIntegerEditControl::TKivGridIntegerEditControl(TKivGrid& aGrid) : TKivGridControl(aGrid) {
  SetInternal(new TKivNumberEdit(TKivNumberEdit::TKind::Integer));
}

TKivNumberEdit& TKivGridIntegerEditControl::Edit() const {
  return *static_cast<TKivNumberEdit*>(Internal());
}

void TKivGridIntegerEditControl::SetReadOnly(bool aValue) {
  TKivGridControl::SetReadOnly(aValue);
  Edit().setReadOnly(aValue);
}

TKivDoc TKivGridIntegerEditControl::GetValue() const {
  const std::optional<int64_t> value = Edit().IntegerValue();
  // An empty box gives null, which stays distinct from a typed 0.
  return value ? TKivDoc(*value) : TKivDoc();
}

// A value that is no whole number shows 0; null shows an empty box.
void TKivGridIntegerEditControl::SetValue(const TKivDoc& aValue) {
  if (aValue.is_null()) {
    Edit().SetIntegerValue(std::nullopt);
    return;
  }
  // Stays 0 when the conversion throws. GetValue then returns 0 although the cell holds something
  // else, so a change by the user can only be told by comparing with the value read back right
  // after SetValue.
  int64_t number = 0;
  try {
    number = KivToInteger(aValue);
  } catch (const EKivVariantConversion&) {
  }
  Edit().SetIntegerValue(number);
  Edit().selectAll();
}

TKivGridFloatEditControl::TKivGridFloatEditControl(TKivGrid& aGrid) : TKivGridControl(aGrid) {
  SetInternal(new TKivNumberEdit(TKivNumberEdit::TKind::Float));
}

TKivNumberEdit& TKivGridFloatEditControl::Edit() const {
  return *static_cast<TKivNumberEdit*>(Internal());
}

void TKivGridFloatEditControl::SetReadOnly(bool aValue) {
  TKivGridControl::SetReadOnly(aValue);
  Edit().setReadOnly(aValue);
}

TKivDoc TKivGridFloatEditControl::GetValue() const {
  const std::optional<double> value = Edit().FloatValue();
  return value ? TKivDoc(*value) : TKivDoc();
}

void TKivGridFloatEditControl::SetValue(const TKivDoc& aValue) {
  if (aValue.is_null()) {
    Edit().SetFloatValue(std::nullopt);
    return;
  }
  // Same fallback as for whole numbers: a text such as "abc" that fails to convert shows 0, while
  // null leaves the box empty.
  double number = 0;
  try {
    number = KivToFloat(aValue);
  } catch (const EKivVariantConversion&) {
  }
  Edit().SetFloatValue(number);
  Edit().selectAll();
}

// Booleans ---------------------------------------------------------------------------

TKivGridBooleanEditControl::TKivGridBooleanEditControl(TKivGrid& aGrid) : TKivGridControl(aGrid) {
  auto* box = new QCheckBox(QStringLiteral(" "));
  // An editor lies over the painted cell; without its own background the cell's content would show
  // through around the box.
  box->setAutoFillBackground(true);
  SetInternal(box);
}

QCheckBox& TKivGridBooleanEditControl::Edit() const {
  return *static_cast<QCheckBox*>(Internal());
}

void TKivGridBooleanEditControl::SetReadOnly(bool aValue) {
  TKivGridControl::SetReadOnly(aValue);
  // QCheckBox has no read-only mode, so the box is disabled instead.
  Edit().setEnabled(!aValue);
}

TKivDoc TKivGridBooleanEditControl::GetValue() const {
  // Yields true or false, never null: a null cell opens unchecked and reads back as false.
  return Edit().isChecked();
}

// A value that is no boolean leaves the box unchecked.
void TKivGridBooleanEditControl::SetValue(const TKivDoc& aValue) {
  bool checked = false;
  try {
    // The null test comes first, so null never reaches the conversion.
    checked = !aValue.is_null() && KivToBoolean(aValue);
  } catch (const EKivVariantConversion&) {
  }
  Edit().setChecked(checked);
}

// Memo and HTML ------------------------------------------------------------------------

TKivGridMemoControl::TKivGridMemoControl(TKivGrid& aGrid) : TKivGridControl(aGrid) {
  auto* memo = new QPlainTextEdit;
  // Tab leaves the memo instead of inserting a tab character.
  memo->setTabChangesFocus(true);
  SetInternal(memo);
}

QPlainTextEdit& TKivGridMemoControl::Edit() const {
  return *static_cast<QPlainTextEdit*>(Internal());
}

void TKivGridMemoControl::SetReadOnly(bool aValue) {
  TKivGridControl::SetReadOnly(aValue);
  Edit().setReadOnly(aValue);
}

TKivDoc TKivGridMemoControl::GetValue() const {
  // Not trimmed, unlike the base class: leading blanks and trailing line breaks are part of the
  // value.
  return NullIfEmpty(Edit().toPlainText());
}

void TKivGridMemoControl::SetValue(const TKivDoc& aValue) {
  Edit().setPlainText(ControlText(aValue));
  Edit().selectAll();
}

TKivGridHtmlControl::TKivGridHtmlControl(TKivGrid& aGrid) : TKivGridControl(aGrid) {
  SetInternal(new TKivHtmlViewer);
}

TKivHtmlViewer& TKivGridHtmlControl::Edit() const {
  return *static_cast<TKivHtmlViewer*>(Internal());
}

TKivDoc TKivGridHtmlControl::GetValue() const {
  return NullIfEmpty(Edit().toPlainText());
}

// Only text is shown; anything else clears the viewer.
void TKivGridHtmlControl::SetValue(const TKivDoc& aValue) {
  // The type is tested first because get<std::string>() throws on a value that isn't a string. A
  // number 5 therefore shows as empty here, where the plain text control would show its text.
  Edit().setPlainText(aValue.is_string() ? QString::fromStdString(aValue.get<std::string>()) : QString());
}

// Lookup -------------------------------------------------------------------------------

TKivGridSearchEditControl::TKivGridSearchEditControl(TKivGrid& aGrid) : TKivGridControl(aGrid) {
  auto* box = new TKivSearchEdit;
  // Completes the typed text within the line itself rather than in a popup. A combo box has a
  // completer only while it is editable.
  box->completer()->setCompletionMode(QCompleter::InlineCompletion);
  box->AutoSearch = false;
  SetInternal(box);
}

TKivSearchEdit& TKivGridSearchEditControl::Edit() const {
  return *static_cast<TKivSearchEdit*>(Internal());
}

void TKivGridSearchEditControl::SetReadOnly(bool aValue) {
  TKivGridControl::SetReadOnly(aValue);
  Edit().lineEdit()->setReadOnly(aValue);
}

TKivDoc TKivGridSearchEditControl::GetValue() const {
  // SetValue branches on the same field, so LookupKeyField has to be set before the value is given
  // and left alone until it is read; otherwise a key would be taken for text or the reverse.
  if (!Edit().LookupKeyField.empty()) return Edit().KeyValue();
  return NullIfEmpty(Edit().currentText().trimmed());
}

void TKivGridSearchEditControl::SetValue(const TKivDoc& aValue) {
  if (!Edit().LookupKeyField.empty())
    Edit().SetKeyValue(aValue);
  else
    Edit().setEditText(ControlText(aValue));
}

// The control class of each data type.
std::unique_ptr<TKivGridControl> NewKivGridControl(TKivColumnDataType aType, TKivGrid& aGrid) {
  // Types without a case of their own get the plain text editor. No data type leads to the lookup
  // control, so this function never creates one.
  switch (aType) {
    case TKivColumnDataType::cdtDate:
      return std::make_unique<TKivGridDateEditControl>(aGrid);
    case TKivColumnDataType::cdtTime:
      return std::make_unique<TKivGridTimeEditControl>(aGrid);
    case TKivColumnDataType::cdtDateTime:
      return std::make_unique<TKivGridDateTimeEditControl>(aGrid);
    case TKivColumnDataType::cdtInteger:
      return std::make_unique<TKivGridIntegerEditControl>(aGrid);
    case TKivColumnDataType::cdtFloat:
      return std::make_unique<TKivGridFloatEditControl>(aGrid);
    case TKivColumnDataType::cdtBoolean:
      return std::make_unique<TKivGridBooleanEditControl>(aGrid);
    case TKivColumnDataType::cdtMemo:
      return std::make_unique<TKivGridMemoControl>(aGrid);
    case TKivColumnDataType::cdtHtml:
      return std::make_unique<TKivGridHtmlControl>(aGrid);
    case TKivColumnDataType::cdtPassword:
      return std::make_unique<TKivGridPasswordEditControl>(aGrid);
    default:
      return std::make_unique<TKivGridEditControl>(aGrid);
  }
}
