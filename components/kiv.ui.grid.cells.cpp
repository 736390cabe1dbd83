/*
 * Converts JSON values to the type a column stores and gives the grid's nodes one way to read and
 * write their cells. A member node leads straight to its own value in the model, while a row node
 * is resolved through the column's property name into the row object. GetValue returns a pointer
 * into the model's data, and SetValue writes through that same pointer. The conversions throw
 * rather than fall back to a default.
 */
#include "components/kiv.ui.grid.cells.h"

#include <QLocale>
#include <charconv>
#include <cmath>

#include "components/kiv.ui.grid.datetime.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.json.h"

namespace {

// The result is a view into aText, so the string behind it must outlive the view. Text of blanks
// alone gives an empty view.
std::string_view Trimmed(std::string_view aText) {
  const auto first = aText.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return aText.substr(first, aText.find_last_not_of(" \t\r\n") - first + 1);
}

[[noreturn]] void ConversionError(const TKivDoc& aValue, const char* aType) {
  throw EKivVariantConversion("Could not convert " + JsonDump(aValue) + " into " + aType);
}

}  // namespace

int64_t KivToInteger(const TKivDoc& aValue) {
  if (aValue.is_number_integer()) return aValue.get<int64_t>();
  if (aValue.is_boolean()) return aValue.get<bool>() ? 1 : 0;
  if (aValue.is_number_float()) {
    const double number = aValue.get<double>();
    // The bound lies just below 2^63 (about 9.223e18), so the rounded result fits int64_t. Halves
    // round away from zero: 2.5 gives 3 and -2.5 gives -3. NaN, infinities and larger numbers fall
    // through to the throw.
    if (std::isfinite(number) && std::fabs(number) < 9.2e18) return std::llround(number);
  } else if (aValue.is_string()) {
    const std::string_view text = Trimmed(aValue.get_ref<const std::string&>());
    int64_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // from_chars stops at the first character it can't use, so the end check is what refuses
    // "12abc". It refuses the text "3.7" too, although the number 3.7 is rounded to 4 above.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return result;
  }
  ConversionError(aValue, "an integer");
}

double KivToFloat(const TKivDoc& aValue) {
  if (aValue.is_number()) return aValue.get<double>();
  if (aValue.is_boolean()) return aValue.get<bool>() ? 1 : 0;
  if (aValue.is_string()) {
    const QString text = QString::fromStdString(std::string(Trimmed(aValue.get_ref<const std::string&>())));
    bool ok = false;
    // The C locale goes first so that "1.5" reads the same on every system. The user's locale is
    // only the second try, for text such as "1,5" where the comma is the decimal sign.
    double result = QLocale::c().toDouble(text, &ok);
    if (!ok) result = QLocale::system().toDouble(text, &ok);
    if (ok && std::isfinite(result)) return result;
  }
  ConversionError(aValue, "a number");
}

bool KivToBoolean(const TKivDoc& aValue) {
  if (aValue.is_boolean()) return aValue.get<bool>();
  if (aValue.is_number()) return aValue.get<double>() != 0;
  if (aValue.is_string()) {
    const QString text = QString::fromStdString(std::string(Trimmed(aValue.get_ref<const std::string&>())));
    if (text.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    // Numeric text follows the rule for numbers: "0" and "0.0" are false, "0.5" is true. Other
    // words, such as "yes", throw.
    if (ok) return number != 0;
  }
  ConversionError(aValue, "a boolean");
}

QString KivValueText(const TKivDoc& aValue) {
  if (aValue.is_boolean()) return aValue.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  return QString::fromStdString(JsonValueText(aValue));
}

TKivDoc JsonFromTypedText(const std::string& aText) {
  TKivDoc parsed = ParseKivJson(aText);
  // A parsed string is dropped in favour of the raw text, so "12" typed with its quotes keeps
  // them, while 12 without quotes becomes a number. Text that is no JSON, such as abc, stays as
  // typed.
  if (parsed.is_discarded() || parsed.is_string()) return aText;
  return parsed;
}

// Null gets no special treatment here and the integer, float and boolean conversions throw on it,
// so SetValue handles null before calling.
TKivDoc ConvertForColumn(const TKivDoc& aValue, const TKivGridColumn& aColumn) {
  switch (aColumn.DataType) {
    case TKivColumnDataType::cdtString:
    case TKivColumnDataType::cdtMemo:
      return KivValueText(aValue).toStdString();
    case TKivColumnDataType::cdtDate:
    case TKivColumnDataType::cdtTime:
    case TKivColumnDataType::cdtDateTime:
      return DateTimeForStorage(aValue, aColumn.DataTypeOptions.DateTimeOptions);
    case TKivColumnDataType::cdtInteger:
      return KivToInteger(aValue);
    case TKivColumnDataType::cdtFloat:
      return KivToFloat(aValue);
    case TKivColumnDataType::cdtBoolean:
      return KivToBoolean(aValue);
    default:
      return aValue;
  }
}

QString TKivNodeAdapter::GetName(const TKivNode* aNode) {
  if (aNode == nullptr) return {};
  if (aNode->IsChild) {
    if (aNode->HasName) return QString::fromStdString(aNode->Name());
    // The last step of an unnamed member's path is its index in the array.
    return aNode->Path().empty() ? QString() : QString::number(aNode->Path().back());
  }
  const TKivDoc* row = FGrid.Model().RowOf(aNode);
  if (row != nullptr && row->is_object() && row->size() == 1)
    return QString::fromStdString(row->begin().key());
  return row != nullptr && row->is_object() ? QStringLiteral("{}") : QStringLiteral("[]");
}

TKivDoc* TKivNodeAdapter::GetValue(const TKivNode* aNode, int aColumn) {
  if (aNode == nullptr) return nullptr;
  if (aNode->IsChild) return FGrid.Model().ValueOf(aNode);
  const TKivGridColumn* column = FGrid.FindColumnByIndex(aColumn);
  TKivDoc* row = FGrid.Model().RowOf(aNode);
  if (column == nullptr || row == nullptr || !row->is_object()) return nullptr;
  // find leaves the row as it is when the member is absent, so reading a cell never adds one.
  auto it = row->find(column->PropertyName());
  return it == row->end() ? nullptr : &*it;
}

std::optional<bool> TKivNodeAdapter::HoldsDocument(const TKivNode* aNode, int aColumn) {
  if (aNode == nullptr) return std::nullopt;
  if (aNode->IsChild) {
    const TKivDoc* value = FGrid.Model().ValueOf(aNode);
    return value == nullptr ? std::nullopt : std::optional<bool>(IsKivDocument(*value));
  }
  const TKivGridColumn* column = FGrid.FindColumnByIndex(aColumn);
  if (column == nullptr) return std::nullopt;
  return FGrid.Model().MemberIsDocument(aNode, column->PropertyName());
}

TKivDoc* TKivNodeAdapter::GetValueAsSimple(const TKivNode* aNode, int aColumn) {
  TKivDoc* value = GetValue(aNode, aColumn);
  return value == nullptr || IsKivDocument(*value) ? nullptr : value;
}

QString TKivNodeAdapter::GetValueAsSimpleString(const TKivNode* aNode, int aColumn, const QString& aDefault) {
  const TKivDoc* value = GetValueAsSimple(aNode, aColumn);
  if (value == nullptr) return aDefault;
  const TKivGridColumn* column = FGrid.FindColumnByIndex(aColumn);
  if (value->is_null()) {
    // A column that can't be found is treated like a JSON column, so its null shows as text.
    const bool json = column == nullptr || column->DataType == TKivColumnDataType::cdtJson;
    return json ? QStringLiteral("null") : QString();
  }
  return KivValueText(*value);
}

TKivDoc TKivNodeAdapter::GetValueAsVariant(TKivNode* aNode, int aColumn) {
  // A stored null counts as a value and ends the search here; the handler is asked only when the
  // cell has no value at all.
  if (const TKivDoc* value = GetValue(aNode, aColumn)) return *value;
  TKivDoc result;
  if (FGrid.DoCalcAttributes(aNode, aColumn, result)) return result;
  const TKivGridColumn* column = FGrid.FindColumnByIndex(aColumn);
  if (column != nullptr && column->DataType == TKivColumnDataType::cdtHtml) {
    if (const TKivDoc* row = FGrid.Model().RowOf(aNode)) return *row;
  }
  return result;
}

// A member node writes only in the value column (1); a row node only into a
// member its row already has. Null is refused by a Required column; other
// values are converted by the column's type (a JSON column parses typed
// text unless aKeepText).
void TKivNodeAdapter::SetValue(const TKivNode* aNode, const TKivDoc& aValue, int aColumn, bool aKeepText) {
  const TKivGridColumn* column = FGrid.FindColumnByIndex(aColumn);
  if (aNode == nullptr || column == nullptr || column->ReadOnly) return;
  TKivDoc value = aValue;
  if (column->DataType == TKivColumnDataType::cdtJson && !aKeepText && !aValue.is_null())
    value = JsonFromTypedText(JsonValueText(aValue));
  // This check must follow the parsing above: the text "null" typed into a JSON column has become
  // a real null by now, and a Required column has to refuse it too.
  if (value.is_null() && column->Required) return;
  TKivDoc* target = nullptr;
  if (aNode->IsChild) {
    if (aColumn != 1) return;
    target = FGrid.Model().ValueOf(aNode);
    // A member node's value is stored without ConvertForColumn, so the column's type doesn't
    // change it beyond the JSON parsing above.
    if (target != nullptr) *target = std::move(value);
    return;
  }
  target = GetValue(aNode, aColumn);
  // An absent member is not created. Below, null bypasses the conversion, and a conversion that
  // throws does so before the assignment, which leaves the old value in place.
  if (target == nullptr) return;
  *target = value.is_null() ? TKivDoc() : ConvertForColumn(value, *column);
}
