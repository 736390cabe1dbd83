#pragma once

#include <QFlags>
#include <nlohmann/json.hpp>

class TKivGrid;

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

enum class TKivSelectionOption { toMultiSelect = 0x1 };
Q_DECLARE_FLAGS(TKivSelectionOptions, TKivSelectionOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivSelectionOptions)

enum class TKivMiscOption { toEditable = 0x1, toReadOnly = 0x2, toVariableNodeHeight = 0x4 };
Q_DECLARE_FLAGS(TKivMiscOptions, TKivMiscOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivMiscOptions)

enum class TKivAutoOption { toAutoSort = 0x1 };
Q_DECLARE_FLAGS(TKivAutoOptions, TKivAutoOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivAutoOptions)

struct TKivStringTreeOptions {
  TKivPaintOptions PaintOptions = TKivPaintOption::toShowButtons | TKivPaintOption::toShowTreeLines |
                                  TKivPaintOption::toShowHorzGridLines |
                                  TKivPaintOption::toShowVertGridLines |
                                  TKivPaintOption::toAlwaysHideSelection;
  TKivSelectionOptions SelectionOptions;
  TKivMiscOptions MiscOptions;
  TKivAutoOptions AutoOptions = TKivAutoOption::toAutoSort;
  bool operator==(const TKivStringTreeOptions&) const = default;
};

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

// What the grid knows of its filters: the active filter list and the list
// of recent filter expressions shared by every grid of the process, both
// arrays of {"field","value"} objects. Matching rows against the filters is
// asked from the grid's node-filtering hook.
class TKivGridFilterOptions {
 public:
  explicit TKivGridFilterOptions(TKivGrid& aGrid) : FGrid(aGrid) {}

  bool CaseInsensitive = false;
  bool ClearAfterLoadingData = false;  // empty the filter list after each load

  nlohmann::ordered_json& Filters() { return FFilters; }
  const nlohmann::ordered_json& Filters() const { return FFilters; }
  static nlohmann::ordered_json& MruFilters();

  // Shows or hides every node as the filters say.
  void ApplyFilters();
  void ClearFilters();

 private:
  TKivGrid& FGrid;
  nlohmann::ordered_json FFilters = nlohmann::ordered_json::array();
};
