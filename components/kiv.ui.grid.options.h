#pragma once

#include <QFlags>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "components/kivwildcard.h"

class TKivGrid;
class TKivGridColumn;
struct TKivNode;

// Options of the tree under the grid that the grid reads. The defaults are
// the grid's: a flat list with grid lines, one row selected at a time.
enum class TKivPaintOption {
  toShowButtons = 0x1,
  toShowRoot = 0x2,
  toShowTreeLines = 0x4,
  toShowHorzGridLines = 0x8,
  toShowVertGridLines = 0x10,
  toHideSelection = 0x20,
  toAlwaysHideSelection = 0x40,
  toPopupMode = 0x80,
};
Q_DECLARE_FLAGS(TKivPaintOptions, TKivPaintOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivPaintOptions)

enum class TKivSelectionOption {
  toMultiSelect = 0x1,
  toFullRowSelect = 0x2,  // a search from the find dialog looks through every column
};
Q_DECLARE_FLAGS(TKivSelectionOptions, TKivSelectionOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivSelectionOptions)

enum class TKivMiscOption {
  toEditable = 0x1,
  toReadOnly = 0x2,
  toVariableNodeHeight = 0x4,
  toEditOnClick = 0x8,      // a click on the focused cell opens its editor
  toEditOnDblClick = 0x10,  // a double click opens the editor
};
Q_DECLARE_FLAGS(TKivMiscOptions, TKivMiscOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivMiscOptions)

enum class TKivAutoOption { toAutoSort = 0x1 };
Q_DECLARE_FLAGS(TKivAutoOptions, TKivAutoOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivAutoOptions)

enum class TKivStringOption {
  toAutoAcceptEditChange = 0x1,  // leaving an editor writes its value; otherwise it is discarded
};
Q_DECLARE_FLAGS(TKivStringOptions, TKivStringOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivStringOptions)

// The tree options of a grid. Multi-select is the view's selection mode
// itself: a grid reports toMultiSelect exactly when the view selects several
// rows, however the mode was set.
struct TKivStringTreeOptions {
  TKivPaintOptions PaintOptions = TKivPaintOption::toShowButtons | TKivPaintOption::toShowTreeLines |
                                  TKivPaintOption::toShowHorzGridLines |
                                  TKivPaintOption::toShowVertGridLines |
                                  TKivPaintOption::toAlwaysHideSelection;
  TKivSelectionOptions SelectionOptions;
  TKivMiscOptions MiscOptions;
  TKivAutoOptions AutoOptions = TKivAutoOption::toAutoSort;
  TKivStringOptions StringOptions = TKivStringOption::toAutoAcceptEditChange;
  bool operator==(const TKivStringTreeOptions&) const = default;
};

// The entries the grid puts into its context menu.
enum class TKivPopupMenuOption {
  pmoShowFind = 0x1,
  pmoShowFindNext = 0x2,
  pmoShowCut = 0x4,
  pmoShowCopy = 0x8,
  pmoShowCopyCell = 0x10,
  pmoShowClearCell = 0x20,
  pmoShowCopySpecial = 0x40,
  pmoShowPaste = 0x80,
  pmoShowInsert = 0x100,
  pmoShowDelete = 0x200,
  pmoShowSelectAll = 0x400,
  pmoShowCustomizeColumns = 0x800,
  pmoShowChart = 0x1000,
  pmoShowExport = 0x2000,
  pmoShowCustomizeGrid = 0x4000,
};
Q_DECLARE_FLAGS(TKivPopupMenuOptions, TKivPopupMenuOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivPopupMenuOptions)

// Find, find next, cut, copy, copy cell, paste, delete, select all,
// customize columns and chart (the stored value 7839).
inline constexpr TKivPopupMenuOptions kDefaultPopupMenuOptions = TKivPopupMenuOptions::fromInt(7839);

// How rows become nodes. Changing MultiLine or MultiLineHeight reloads the
// grid.
class TKivNodeOptions {
 public:
  explicit TKivNodeOptions(TKivGrid& aGrid) : FGrid(aGrid) {}

  bool MultiEdit = false;     // an edit or a cleared cell applies to every selected row
  bool ShowChildren = false;  // every row lists its members as child nodes

  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool aValue);
  int MultiLineHeight() const { return FMultiLineHeight; }
  void SetMultiLineHeight(int aValue);

  void AssignTo(TKivNodeOptions& aDest) const;

 private:
  TKivGrid& FGrid;
  bool FMultiLine = false;
  int FMultiLineHeight = 4;
};

// Order of the values the header menu lists for a column.
enum class TKivGridFilterSort { gfsMostUsedValues, gfsFirstValues };

// The grid's auto-filter: a list of {"field","value"} objects, each a column's
// PropertyName and a wildcard pattern (see TKivWildcard), that hides the rows
// whose cells do not match; and the list of recent custom expressions shared
// by every grid of the process, of the same shape. Filters on the column
// named first are alternatives; each filter on another column narrows the
// rows shown at the moment it is applied, so the order of the list counts.
class TKivGridFilterOptions {
 public:
  explicit TKivGridFilterOptions(TKivGrid& aGrid) : FGrid(aGrid) {}

  // The mark appended to the caption of every filtered column.
  static const QString kFilterMark;

  bool CaseInsensitive = false;        // matching, value counting and removal ignore case
  bool ClearAfterLoadingData = false;  // empty the filter list after each load
  int DisplayedCount = 10;             // values the header menu lists per column
  bool Enabled = false;                // the header menu offers the auto-filter
  int MaxCaptionLength = 45;           // longer values are listed cut, as a prefix pattern
  TKivGridFilterSort Sort = TKivGridFilterSort::gfsMostUsedValues;

  TKivGrid& Grid() const { return FGrid; }
  nlohmann::ordered_json& Filters() { return FFilters; }
  const nlohmann::ordered_json& Filters() const { return FFilters; }
  static nlohmann::ordered_json& MruFilters();
  // On when the user switched the auto-filter on or a filter took effect.
  bool AutoFilter() const { return FAutoFilter; }
  void SetAutoFilter(bool aValue) { FAutoFilter = aValue; }

  // Shows or hides every node with a row as the filters say, marks the
  // filtered columns, and moves the focus to the first node shown when the
  // focused node went. The grid's node-filtering hook may decide any node.
  void ApplyFilters();
  // The same for nodes just added to the grid and not shown yet (they are
  // shown afterwards as their Hidden flags say), leaving the others and the
  // focus as they are.
  void ApplyFiltersTo(const std::vector<TKivNode*>& aNodes);
  void ClearFilters();
  void ClearHeaderArrows();
  // Exact comparison, whatever CaseInsensitive says.
  bool FilterExists(const std::string& aField, const std::string& aValue) const;
  // Appends {aField, aValue}, then applies the filters.
  void AddFilter(const std::string& aField, const std::string& aValue);
  // Deletes every filter on aField (exact) whose value equals aValue (as
  // CaseInsensitive says), then applies the filters.
  void DeleteFilter(const std::string& aField, const std::string& aValue);
  // Deletes every filter on aField (names compared as CaseInsensitive says),
  // then applies the filters.
  void DeleteFiltersOf(const std::string& aField);

  // The shared recent expressions: no duplicate is added; values compare
  // as CaseInsensitive says, fields exactly.
  void AddMruFilter(const std::string& aField, const std::string& aValue);
  void RemoveMruFilter(const std::string& aField, const std::string& aValue);
  std::vector<std::string> GetMruFiltersAsArrayOfString(const std::string& aField) const;

  // Copies the filter list, CaseInsensitive, DisplayedCount, Enabled and Sort.
  void AssignTo(TKivGridFilterOptions& aDest) const;

  // The items of a cell text that is a JSON array, as texts; false for any
  // other text (an array nested deeper than the grid reads included).
  static bool ArrayItems(const std::string& aCellText, std::vector<std::string>& aItems);
  bool SameValue(const std::string& aLeft, const std::string& aRight) const;

  // A filter of the list bound to its column, with its pattern ready.
  struct TResolvedFilter {
    TKivGridColumn* Column;
    std::string Field;
    TKivWildcard Pattern;
  };

 private:
  // The filters of the list that name a column.
  std::vector<TResolvedFilter> ResolveFilters() const;
  // Shows or hides the nodes and marks the filtered columns; false when no
  // node has a row.
  bool FilterNodes(const std::vector<TKivNode*>& aNodes, const std::vector<TResolvedFilter>& aFilters);

  TKivGrid& FGrid;
  nlohmann::ordered_json FFilters = nlohmann::ordered_json::array();
  bool FAutoFilter = false;
};
