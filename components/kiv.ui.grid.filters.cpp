// The auto-filter of TKivGrid: matching rows against the filter list, the
// column marks and the shared list of recent expressions.
#include <QItemSelectionModel>

#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.json.h"
#include "components/kivwildcard.h"

#include <algorithm>

const QString TKivGridFilterOptions::kFilterMark = QStringLiteral(" \u2193");

namespace {

using TKivFilter = nlohmann::ordered_json;

// A filter is an object with the string members "field" and "value"; any
// other item of the list is ignored.
bool IsFilter(const TKivFilter& aFilter) {
  if (!aFilter.is_object()) return false;
  auto field = aFilter.find("field"), value = aFilter.find("value");
  return field != aFilter.end() && field->is_string() && value != aFilter.end() && value->is_string();
}

// A missing or non-string member reads as empty text, so DeleteFilter treats a filter without a
// "value" like one whose value is empty.
std::string FilterMember(const TKivFilter& aFilter, const char* aName) {
  if (!aFilter.is_object()) return {};
  auto it = aFilter.find(aName);
  return it != aFilter.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The order of the members matters: ordered_json compares objects member by member in order, and
// FilterExists relies on equality with what is built here.
TKivFilter MakeFilter(const std::string& aField, const std::string& aValue) {
  return TKivFilter{{"field", aField}, {"value", aValue}};
}

// True when the cell, or one item of a cell that is a JSON array, matches.
bool CellMatches(TKivGridModel& aModel, const TKivNode* aNode,
                 const TKivGridFilterOptions::TResolvedFilter& aFilter) {
  const std::string text = aModel.MemberText(aNode, aFilter.Field);
  std::vector<std::string> items;
  // The items of an array are matched instead of its whole text: ["red","blue"] matches the
  // pattern blue through its second item, while [] has no item and matches no pattern.
  if (!TKivGridFilterOptions::ArrayItems(text, items))
    return aFilter.Pattern.Matches(QString::fromStdString(text));
  for (const std::string& item : items)
    if (aFilter.Pattern.Matches(QString::fromStdString(item))) return true;
  return false;
}

}  // namespace

// One list for the whole process, built on the first call and handed out by reference, so each
// grid sees the others' changes.
nlohmann::ordered_json& TKivGridFilterOptions::MruFilters() {
  static nlohmann::ordered_json list = nlohmann::ordered_json::array();
  return list;
}

bool TKivGridFilterOptions::ArrayItems(const std::string& aCellText, std::vector<std::string>& aItems) {
  const std::size_t first = aCellText.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || aCellText[first] != '[') return false;  // no array: spare the parse
  // A leading bracket is not enough: "[draft] note" fails to parse and is then matched as plain
  // text. aItems stays untouched when the result is false.
  const TKivDoc parsed = ParseKivJson(aCellText);
  if (parsed.is_discarded() || !parsed.is_array()) return false;
  aItems.clear();
  for (const TKivDoc& item : parsed) aItems.push_back(JsonValueText(item));
  return true;
}

bool TKivGridFilterOptions::SameValue(const std::string& aLeft, const std::string& aRight) const {
  if (!CaseInsensitive) return aLeft == aRight;
  return QString::fromStdString(aLeft).compare(QString::fromStdString(aRight), Qt::CaseInsensitive) == 0;
}

// Every show or hide of a node is first offered to the grid's hook, which
// keeps its own decision when it says it handled the node.
std::vector<TKivGridFilterOptions::TResolvedFilter> TKivGridFilterOptions::ResolveFilters() const {
  std::vector<TResolvedFilter> filters;
  for (const TKivFilter& filter : FFilters) {
    const std::string field = FilterMember(filter, "field");
    TKivGridColumn* column = IsFilter(filter) ? FGrid.FindColumnByPropertyName(field) : nullptr;
    if (column == nullptr) continue;  // kept in the list, but nothing to filter
    filters.push_back({column, field,
                       TKivWildcard(QString::fromStdString(FilterMember(filter, "value")), CaseInsensitive)});
  }
  return filters;
}

// Filters of the first filter's column are alternatives; one of another column is a further
// condition. With status=a, status=b, name=x in that order, a row holding b and x starts hidden,
// is shown by the second filter and kept by the third; with name y the third hides it again. The
// result tells whether aNodes held a row, not whether one is shown.
bool TKivGridFilterOptions::FilterNodes(const std::vector<TKivNode*>& aNodes,
                                        const std::vector<TResolvedFilter>& aFilters) {
  auto show = [this](TKivNode* aNode, bool aShown) {
    if (!FGrid.DoNodeFiltering(aNode)) aNode->Hidden = !aShown;
  };
  TKivGridModel& model = FGrid.Model();
  bool anyRow = false;
  for (TKivNode* node : aNodes) {
    if (!model.HasRow(node)) continue;
    anyRow = true;
    if (aFilters.empty()) {  // also when no filter names a column: such filters are ignored
      show(node, true);
      continue;
    }
    // Start hidden, because a filter of the first column can only show a row; its miss changes
    // nothing.
    show(node, false);
    const TKivGridColumn* first = aFilters.front().Column;
    for (const TResolvedFilter& filter : aFilters) {
      if (filter.Column == first) {
        if (CellMatches(model, node, filter)) show(node, true);
      } else if (!node->Hidden) {
        show(node, CellMatches(model, node, filter));
      }
    }
  }
  if (anyRow)
    for (const TResolvedFilter& filter : aFilters) {
      // Two filters on one column would otherwise add the mark twice.
      if (filter.Column->Text().contains(kFilterMark)) continue;
      filter.Column->SetText(filter.Column->Text() + kFilterMark);
      FAutoFilter = true;
    }
  return anyRow;
}

void TKivGridFilterOptions::ApplyFilters() {
  // Old marks go first, since FilterNodes only adds them: a column whose last filter was deleted
  // must lose its mark.
  ClearHeaderArrows();
  TKivGridModel& model = FGrid.Model();
  FilterNodes(model.NodesInTreeOrder(), ResolveFilters());
  model.UpdateShown();
  FGrid.viewport()->update();
  // With a focused node the selection is left as it is; without one the model's first row, if
  // there is one, becomes current and selected.
  if (FGrid.FocusedNode() != nullptr) return;
  FGrid.clearSelection();
  const QModelIndex first = model.index(0, 0);
  if (first.isValid())
    FGrid.selectionModel()->setCurrentIndex(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Sets the Hidden flags and column marks for these nodes alone; unlike ApplyFilters it removes no
// old marks and updates neither model, view nor selection.
void TKivGridFilterOptions::ApplyFiltersTo(const std::vector<TKivNode*>& aNodes) {
  FilterNodes(aNodes, ResolveFilters());
}

void TKivGridFilterOptions::ClearFilters() {
  FFilters = nlohmann::ordered_json::array();
  ApplyFilters();
}

void TKivGridFilterOptions::ClearHeaderArrows() {
  TKivGridColumns& columns = FGrid.Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    TKivGridColumn& column = *columns.Items(i);
    if (column.Text().contains(kFilterMark)) column.SetText(QString(column.Text()).remove(kFilterMark));
  }
}

// Compares whole objects, so letter case counts even with CaseInsensitive, and an item with
// additional members is not equal.
bool TKivGridFilterOptions::FilterExists(const std::string& aField, const std::string& aValue) const {
  const TKivFilter wanted = MakeFilter(aField, aValue);
  for (const TKivFilter& filter : FFilters)
    if (filter == wanted) return true;
  return false;
}

void TKivGridFilterOptions::AddFilter(const std::string& aField, const std::string& aValue) {
  // push_back throws on a JSON object or plain value, so anything but an array is replaced first.
  // Adding an equal filter twice stores it twice.
  if (!FFilters.is_array()) FFilters = nlohmann::ordered_json::array();
  FFilters.push_back(MakeFilter(aField, aValue));
  ApplyFilters();
}

// Removes every match, duplicates included, with the field compared exactly and the value by
// SameValue. The rows are filtered anew even when nothing was removed.
void TKivGridFilterOptions::DeleteFilter(const std::string& aField, const std::string& aValue) {
  if (FFilters.is_array())
    FFilters.erase(std::remove_if(FFilters.begin(), FFilters.end(),
                                  [&](const TKivFilter& aFilter) {
                                    return aFilter.is_object() && FilterMember(aFilter, "field") == aField &&
                                           SameValue(FilterMember(aFilter, "value"), aValue);
                                  }),
                   FFilters.end());
  ApplyFilters();
}

void TKivGridFilterOptions::DeleteFiltersOf(const std::string& aField) {
  if (FFilters.is_array())
    FFilters.erase(std::remove_if(FFilters.begin(), FFilters.end(),
                                  [&](const TKivFilter& aFilter) {
                                    return aFilter.is_object() &&
                                           SameValue(FilterMember(aFilter, "field"), aField);
                                  }),
                   FFilters.end());
  ApplyFilters();
}

// A known pair keeps its place and its first spelling: with CaseInsensitive, adding "ABC" after
// "abc" changes nothing.
void TKivGridFilterOptions::AddMruFilter(const std::string& aField, const std::string& aValue) {
  nlohmann::ordered_json& list = MruFilters();
  for (const TKivFilter& entry : list)
    if (FilterMember(entry, "field") == aField && SameValue(FilterMember(entry, "value"), aValue)) return;
  list.push_back(MakeFilter(aField, aValue));
}

void TKivGridFilterOptions::RemoveMruFilter(const std::string& aField, const std::string& aValue) {
  nlohmann::ordered_json& list = MruFilters();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const TKivFilter& aEntry) {
                              return aEntry.is_object() && FilterMember(aEntry, "field") == aField &&
                                     SameValue(FilterMember(aEntry, "value"), aValue);
                            }),
             list.end());
}

// Values come in list order, oldest first. Testing for the member keeps entries without a field
// out when aField is empty.
std::vector<std::string> TKivGridFilterOptions::GetMruFiltersAsArrayOfString(
    const std::string& aField) const {
  std::vector<std::string> result;
  for (const TKivFilter& entry : MruFilters())
    if (entry.is_object() && entry.contains("field") && FilterMember(entry, "field") == aField)
      result.push_back(FilterMember(entry, "value"));
  return result;
}

// Copies the settings without filtering the rows of aDest; they change at its next ApplyFilters. A
// list that IsNonEmptyDocument rejects arrives as an empty array.
void TKivGridFilterOptions::AssignTo(TKivGridFilterOptions& aDest) const {
  aDest.FFilters = IsNonEmptyDocument(FFilters) ? FFilters : nlohmann::ordered_json::array();
  aDest.CaseInsensitive = CaseInsensitive;
  aDest.DisplayedCount = DisplayedCount;
  aDest.Enabled = Enabled;
  aDest.Sort = Sort;
}
