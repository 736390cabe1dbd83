// Settings (columns, sort, filters) and column metadata of TKivGrid.
#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <limits>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.json.h"

namespace {

// A missing member and one of another type both read as empty text, so a caller cannot tell them
// apart.
std::string StringMember(const TKivDoc& aObject, const char* aName) {
  const TKivDoc* member = MemberNamedCI(aObject, aName);
  return member != nullptr && member->is_string() ? member->get<std::string>() : std::string();
}

// A number as an int, out-of-range values clamped; 0 for anything else.
int ClampedInt(const TKivDoc* aValue) {
  // The int limits are exact as doubles, so the clamp brings no rounding of its own.
  constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
  if (aValue == nullptr || !aValue->is_number()) return 0;
  const double number = aValue->get<double>();
  // NaN is caught first because clamping leaves it NaN, and casting that to int is undefined.
  // Fractions are cut toward zero: 12.9 gives 12, while 3e9 gives 2147483647.
  return std::isnan(number) ? 0 : static_cast<int>(std::clamp(number, kLow, kHigh));
}

int IntegerMember(const TKivDoc& aObject, const char* aName) {
  return ClampedInt(MemberNamedCI(aObject, aName));
}

// Only a JSON true counts. A missing member, the number 1 and the text "true" all read as false,
// so SetSettings hides a column whose entry has no "visible".
bool BooleanMember(const TKivDoc& aObject, const char* aName) {
  const TKivDoc* member = MemberNamedCI(aObject, aName);
  return member != nullptr && member->is_boolean() && member->get<bool>();
}

bool IsNonEmptyArray(const TKivDoc* aValue) {
  return aValue != nullptr && aValue->is_array() && !aValue->empty();
}

// The index a stored sort column has now: "columns" lists the columns in
// the order the stored index counts them, so the column is found again by
// its name when the grid's columns changed since. An index without such an
// entry stands as it is.
int SortColumnNow(const TKivGrid& aGrid, const TKivDoc* aColumns, int aStored) {
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index. A stored
  // -1 therefore comes back as -1.
  if (aStored < 0 || aColumns == nullptr || !aColumns->is_array() ||
      static_cast<std::size_t>(aStored) >= aColumns->size())
    return aStored;
  // With stored columns a, b, c and a stored index of 2, the entry names c. If c is the grid's
  // first column now, the result is 0.
  const TKivDoc& entry = (*aColumns)[static_cast<std::size_t>(aStored)];
  const TKivGridColumn* column =
      entry.is_object() ? aGrid.FindColumnByPropertyName(StringMember(entry, "propertyname")) : nullptr;
  return column != nullptr ? column->Index() : aStored;
}

TKivDoc ColumnSettings(const TKivGridColumn& aColumn) {
  // Each inner list is a pair starting with a string, which is what makes the JSON library build
  // an object here. One entry of another shape would turn the whole value into an array.
  return TKivDoc{
      {"propertyname", aColumn.PropertyName()}, {"text", aColumn.Text().toStdString()},
      {"position", aColumn.Position()},         {"width", aColumn.Width()},
      {"visible", aColumn.Visible()},           {"chartsettings", aColumn.ChartSettings.toStdString()}};
}

}  // namespace

// The columns are written in index order, not in order of position, because SortColumnNow uses the
// place in this array to tell which column "sortcolumn" meant.
TKivDoc TKivGrid::GetSettings() const {
  TKivDoc result = TKivDoc::object();
  result["sortcolumn"] = FSortColumn;
  result["sortdirection"] = FSortDirection;
  TKivDoc& columns = result["columns"] = TKivDoc::array();
  const TKivGridColumns& all = FModel->Columns();
  for (int i = 0; i < all.Count(); ++i) columns.push_back(ColumnSettings(*all.Items(i)));
  const TKivDoc& filters = FFilterOptions.Filters();
  if (IsNonEmptyDocument(filters)) result["filters"] = filters;
  // The recent filters are reached through the class, not through FFilterOptions: they are shared,
  // and loading settings into one grid replaces them for the others too.
  if (IsNonEmptyDocument(TKivGridFilterOptions::MruFilters()))
    result["mrufilters"] = TKivGridFilterOptions::MruFilters();
  return result;
}

// Columns are found by property name; unknown ones are added (100 pixels
// wide, nothing else applied). Positions are applied last, from the first
// place to the last, so that a whole order given comes out as given. The
// sort goes to the column it was stored for, wherever that column is now.
void TKivGrid::SetSettings(const TKivDoc& aSettings) {
  // Anything but a non-empty object leaves the grid as it is.
  if (!IsNonEmptyDocument(aSettings) || !aSettings.is_object()) return;
  std::vector<std::pair<int, TKivGridColumn*>> positions;
  const TKivDoc* columns = MemberNamedCI(aSettings, "columns");
  if (columns != nullptr && columns->is_array()) {
    for (const TKivDoc& item : *columns) {
      if (!item.is_object()) continue;
      const std::string name = StringMember(item, "propertyname");
      TKivGridColumn* column = FindColumnByPropertyName(name);
      if (column == nullptr) {
        AddColumn(name, QString::fromStdString(StringMember(item, "text")), 100);
        continue;
      }
      // An entry for a known column is applied whole: a missing position or width reads as 0, a
      // missing "visible" as false and missing chart settings as empty text.
      positions.emplace_back(IntegerMember(item, "position"), column);
      column->SetWidth(IntegerMember(item, "width"));
      column->SetVisible(BooleanMember(item, "visible"));
      column->ChartSettings = QString::fromStdString(StringMember(item, "chartsettings"));
    }
  }
  // Stored positions 2, 0, 1 are applied as 0, 1, 2. The sort is stable, so columns that share a
  // position are placed in the order of the document.
  std::stable_sort(positions.begin(), positions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [position, column] : positions) column->SetPosition(position);
  // GetSettings leaves out an empty filter list, and a missing or empty one here keeps the filters
  // the grid already has.
  if (const TKivDoc* filters = MemberNamedCI(aSettings, "filters"); IsNonEmptyArray(filters)) {
    FFilterOptions.Filters() = *filters;
    FFilterOptions.ApplyFilters();
  }
  if (const TKivDoc* mru = MemberNamedCI(aSettings, "mrufilters"); IsNonEmptyArray(mru))
    TKivGridFilterOptions::MruFilters() = *mru;
  const TKivDoc* sortColumn = MemberNamedCI(aSettings, "sortcolumn");
  // Without a whole number here, neither the sort column nor the direction changes and the rows
  // are not sorted again.
  if (sortColumn == nullptr || !sortColumn->is_number_integer()) return;
  // This has to follow the loop over the columns: a sort column that was only just added can be
  // found by its name only then.
  const int column = SortColumnNow(*this, columns, ClampedInt(sortColumn));
  // An index that no column has becomes -1, so FSortColumn never names a column that is not there.
  FSortColumn = FindColumnByIndex(column) == nullptr ? -1 : column;
  // A missing direction keeps the present one. 1 means descending, and any other whole number is
  // taken as 0, ascending.
  if (const TKivDoc* direction = MemberNamedCI(aSettings, "sortdirection");
      direction && direction->is_number_integer())
    FSortDirection = ClampedInt(direction) == 1 ? 1 : 0;
  ApplySort();
}

QString TKivGrid::GridSettings() const {
  // Base64 text is pure ASCII, so passing it through Latin-1 loses nothing, whatever characters
  // the JSON holds.
  return QString::fromLatin1(QByteArray::fromStdString(JsonDump(GetSettings())).toBase64());
}

void TKivGrid::SetGridSettings(const QString& aText) {
  if (aText.isEmpty()) return;
  // By default Qt skips characters that are not Base64 and decodes the rest. Aborting instead
  // rejects damaged text as a whole, before any setting is touched.
  const auto decoded =
      QByteArray::fromBase64Encoding(aText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return;
  const TKivDoc settings = ParseKivJson(decoded.decoded.toStdString());
  // Text that decodes but does not parse as JSON is dropped here, and the grid keeps its settings.
  if (!settings.is_discarded()) SetSettings(settings);
}

std::string TKivGrid::GetMetaData() {
  TKivDoc columns = TKivDoc::array();
  for (int i = 0; i < Columns().Count(); ++i) {
    const TKivGridColumn& column = *Columns().Items(i);
    columns.push_back({{"propertyname", column.PropertyName()},
                       {"datatype", TKivColumnDataTypeAdapter::EnumToRawUtf8(column.DataType)},
                       {"required", column.Required},
                       {"readonly", column.ReadOnly},
                       {"width", column.Width()}});
  }
  std::string result = JsonDump(TKivDoc{{"columns", columns}});
  // The hook is handed the finished JSON text, not the document it was made from.
  DoGetMetaData(result);
  return result;
}

// Unlike SetSettings, this adds no columns: entries with an unknown name are skipped, and columns
// not listed keep their metadata.
void TKivGrid::SetMetaData(const std::string& aMetaData) {
  const TKivDoc metadata = ParseKivJson(aMetaData);
  if (metadata.is_discarded() || !IsNonEmptyDocument(metadata)) return;
  const TKivDoc* columns = MemberNamedCI(metadata, "columns");
  if (columns == nullptr || !columns->is_array()) return;
  for (const TKivDoc& item : *columns) {
    TKivGridColumn* column =
        item.is_object() ? FindColumnByPropertyName(StringMember(item, "propertyname")) : nullptr;
    if (column == nullptr) continue;
    column->DataType = TKivColumnDataTypeAdapter::RawUtf8ToEnum(StringMember(item, "datatype"));
    // A missing "required" or "readonly" clears the flag; it does not keep the old value.
    column->Required = BooleanMember(item, "required");
    column->ReadOnly = BooleanMember(item, "readonly");
    // The width alone is kept when the entry has no number for it.
    if (const TKivDoc* width = MemberNamedCI(item, "width"); width != nullptr && width->is_number())
      column->SetWidth(ClampedInt(width));
  }
  // The type and the flags are plain fields, so writing them triggers no repaint. One update after
  // the loop covers all the columns.
  viewport()->update();
}
