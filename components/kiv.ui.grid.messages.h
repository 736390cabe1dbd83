#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The grid library's own table of user-visible texts. Each text may be
// replaced by a translation at start-up; "%1", "%2" ... are filled by
// QString::arg.
// clang-format off
#define KIV_GRID_MESSAGES(X) \
  /* Count label */ \
  X(rsGridTotal, "Total : %1 elements") \
  X(rsGridSelectedTotal, "Selected / Total : %1 / %2") \
  /* Context menu */ \
  X(rsGridSearch, "Search...") \
  X(rsGridFindNext, "Find next") \
  X(rsGridInsert, "Insert") \
  X(rsGridCut, "Cut") \
  X(rsGridCopy, "Copy") \
  X(rsGridCopyCell, "Copy cell") \
  X(rsGridClearCell, "Clear cell") \
  X(rsGridCopySpecial, "Copy special...") \
  X(rsGridPaste, "Paste") \
  X(rsGridDeleteRows, "Delete selected rows") \
  X(rsGridSelectAll, "Select all rows") \
  X(rsGridShowChart, "Show chart") \
  X(rsGridExportSelected, "Export selected rows to file...") \
  X(rsGridExportAll, "Export all rows to file...") \
  X(rsGridExpandAll, "Expand all") \
  X(rsGridCollapseAll, "Collapse all") \
  X(rsGridCustomizeColumns, "Customize columns...") \
  X(rsGridAdvancedCustomize, "Advanced customize of table...") \
  /* Find, delete, load */ \
  X(rsGridNoMoreFound, "No more record found for \"%1\"") \
  X(rsGridFindTitle, "Find") \
  X(rsGridFindWhat, "Find what:") \
  X(rsGridFindWholeWord, "Whole word") \
  X(rsGridFindButton, "Find next") \
  X(rsGridConfirmTitle, "Confirm") \
  X(rsGridConfirmDelete, "Confirm the deletion of the %1 selected rows ?") \
  X(rsGridInvalidJson, "Invalid JSON array of records") \
  X(rsGridJsonTooDeep, "The rows nest more than %1 levels of arrays and objects deep and can not be read.") \
  X(rsGridInvalidValueTitle, "Invalid value") \
  X(rsGridInvalidValue, "The value \"%1\" can not be stored in the column \"%2\" (%3): the cell keeps its value.") \
  X(rsGridExportFailed, "The rows could not be written to \"%1\": %2") \
  X(rsGridFormatNotEnabled, "Format not enabled to copy from it.") \
  X(rsGridNotImplemented, "Not implemented") \
  X(rsGridUnknownError, "The action failed for an unknown reason.") \
  /* Header menu */ \
  X(rsGridEnableAutoFilter, "Enable AutoFilter") \
  X(rsGridClearFilter, "Clear filter") \
  X(rsGridCustomExpressionItem, "Custom expression...") \
  X(rsGridRemoveCustomExpression, "Remove custom expression") \
  X(rsGridClearAllFilters, "Clear all filters") \
  X(rsGridShowHideColumns, "Show/hide columns") \
  X(rsGridShowAllColumns, "Show all columns") \
  X(rsGridHideAllColumns, "Hide all columns") \
  X(rsGridRestoreColumns, "Restore default columns") \
  X(rsGridRemoveCustomColumn, "Remove custom column") \
  X(rsGridCustomExpressionTitle, "Custom expression") \
  X(rsGridCustomExpressionPrompt, "Type a custom expression:\n(you can add \"*\" at the beginning and/or end for partial match)") \
  /* Chart */ \
  X(rsGridOthers, "Others") \
  X(rsGridChartPer, "Chart per %1") \
  X(rsGridChartSettingsTitle, "Chart settings") \
  X(rsGridChartSettingsTooDeep, "The chart settings kept for the column \"%1\" nest more than %2 levels of arrays and objects deep and were not read.") \
  /* Search edit box */ \
  X(rsGridClearAll, "Clear all")
// clang-format on

enum TKivGridMessage : int {
#define KIV_GRID_MESSAGE_ENUM(name, text) name,
  KIV_GRID_MESSAGES(KIV_GRID_MESSAGE_ENUM)
#undef KIV_GRID_MESSAGE_ENUM
      KIV_GRID_MESSAGE_COUNT
};

// The current text of an entry (the English text until translated).
const QString& KivMsg(TKivGridMessage aId);
// The name under which a translation catalogue knows the entry: the module
// and the lower-case entry name joined by a point ("kiv.ui.grid.rsgridtotal").
std::string KivGridMessageTranslationId(TKivGridMessage aId);

// Replaces the texts the lookup knows (by translation id); an empty
// translation keeps the English text.
using TKivTranslationLookup = std::function<std::optional<std::string>(const std::string& aTranslationId)>;
void TranslateKivGridMessages(const TKivTranslationLookup& aLookup);
// Back to the English texts.
void ResetKivGridMessages();
