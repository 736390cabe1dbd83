#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTreeView>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "components/chart/kiv.ui.grid.chartoptions.h"
#include "components/kiv.ui.grid.cells.h"
#include "components/kiv.ui.grid.exportformats.h"
#include "components/kiv.ui.grid.messages.h"
#include "components/kiv.ui.grid.model.h"
#include "components/kiv.ui.grid.options.h"
#include "components/kiv.ui.grid.texttable.h"

class QAction;
class QChart;
class QMenu;
class TKivChartSource;
class TKivFindDialog;
class TKivGridControl;
class TKivGridDelegate;
class TKivGridHeader;
class TKivGridPopupMenu;
class TKivSearchEdit;

// Misuse of the grid.
class EKivGrid : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether a text is asked for display or for a static part of the cell.
enum class TVSTTextType { ttNormal, ttStatic };

// Colours the painting uses for the focused cell.
struct TKivGridColors {
  QColor SelectionRectangleBlendColor;
  QColor SelectionTextColor;
};

// The list control of the console: a tree view whose rows are the items of
// a document array owned by the grid (Data), with columns bound to member
// names. Callers append row objects to Data and call LoadData(), or hand a
// whole document to SetData or LoadData. Node pointers stay valid until the
// next load.
class TKivGrid : public QTreeView {
  Q_OBJECT

 public:
  // Events. Each is fired through the virtual Do... method of the same name,
  // which resets the in-out flags before calling the handler.
  std::function<void(TKivGrid& aSender, TKivNode* aNode, const TKivDoc& aCell, int aColumn,
                     TVSTTextType aTextType, QString& aText)>
      OnGetText;
  std::function<void(TKivGrid& aSender, const TKivDoc& aData, bool& aAbort)> OnBeforeDataChange;
  std::function<void(TKivGrid& aSender)> OnAfterDataChange;
  std::function<void(TKivGrid& aSender, const TKivDoc& aData, bool& aAbort)> OnInsert;
  std::function<int64_t(TKivGrid& aSender, const std::string& aPropertyName, const TKivDoc* aRow1,
                        const TKivDoc* aRow2, bool& aHandled)>
      OnCompareByRow;
  std::function<void(TKivGrid& aSender, std::string& aMetaData)> OnGetMetaData;
  std::function<void(TKivGrid& aSender, TKivNode* aNode, bool& aHandled)> OnNodeFiltering;
  std::function<void(TKivGrid& aSender, TKivNode* aNode, int aColumn, TKivDoc& aValue, bool& aHandled)>
      OnCalcAttributes;
  std::function<void(TKivGrid& aSender, const TKivDoc& aRowData, TKivGridColumn* aColumn,
                     QString& aHtmlResult, bool& aHandled)>
      OnBeforeHtmlRendering;

  // A right click over the rows: a handler that sets aHandled shows no menu.
  std::function<void(TKivGrid& aSender, const QPoint& aPos, bool& aHandled)> OnContextPopup;
  // The grid's context menu was filled (the form may adjust its entries).
  std::function<void(TKivGrid& aSender)> OnAfterFillPopupMenu;
  // "Cut": the grid has no cutting of its own.
  std::function<void(TKivGrid& aSender)> OnCutToClipboard;
  // Before the selected rows are deleted: aAbort keeps them; clearing
  // aAskUser deletes them without the confirmation box.
  std::function<void(TKivGrid& aSender, TKivDoc& aRows, bool& aAskUser, bool& aAbort)> OnBeforeDeleteRows;
  // Before pasted rows are added: aAbort adds nothing.
  std::function<void(TKivGrid& aSender, TKivDoc& aData, bool& aAbort)> OnBeforePaste;

  // In-place editing. A form may supply its own control for a cell, or fill
  // a lookup box (setting aHandled to use it), adjust the control once it
  // holds the cell's value, and check or change the value before it is
  // written (aAbort writes nothing).
  std::function<void(TKivGrid& aSender, TKivNode* aNode, TKivGridColumn* aColumn,
                     std::unique_ptr<TKivGridControl>& aControl)>
      OnCustomEditor;
  std::function<void(TKivGrid& aSender, TKivNode* aNode, TKivGridColumn* aColumn, TKivSearchEdit& aSearchEdit,
                     bool& aHandled)>
      OnEditorLookup;
  std::function<void(TKivGrid& aSender, TKivNode* aNode, TKivGridColumn* aColumn, TKivGridControl& aControl)>
      OnPrepareEditor;
  std::function<void(TKivGrid& aSender, TKivNode* aNode, TKivGridColumn* aColumn, const TKivDoc& aCurValue,
                     TKivDoc& aNewValue, bool& aAbort)>
      OnEditValidated;

  // The chart of a column: each slice may be changed before it is added
  // (aX pulls it out of the pie), the title may be changed, and the window's
  // changes are reported. OnDefaultChartTitle, when a program sets it, makes
  // the title of every grid's charts from an empty one.
  using TOnGridChartTitle = std::function<void(TKivGrid& aSender, QChart& aChart, TKivGridColumn* aColumn,
                                               TKivChartChangeFlags& aFlags, QString& aChartTitle)>;
  std::function<void(TKivGrid& aSender, TKivGridColumn* aColumn, double& aX, double& aY, QString& aLabel,
                     QColor& aColor)>
      OnBeforeAddingChartSource;
  TOnGridChartTitle OnChartTitle;
  static TOnGridChartTitle OnDefaultChartTitle;
  std::function<void(TKivGrid& aSender, QChart& aChart, TKivGridColumn* aColumn,
                     TKivChartChangeFlags& aFlags)>
      OnChartChange;

  // The image of a cell: an index into Images, -1 (the default) for none.
  std::function<void(TKivGrid& aSender, TKivNode* aNode, int aColumn, int& aImageIndex)> OnGetImageIndex;

  explicit TKivGrid(QWidget* aParent = nullptr);
  ~TKivGrid() override;

  // The rows.
  TKivDoc& Data() { return FModel->Data(); }
  void InitData();
  // Rebuilds the nodes from Data, keeping the selection, focus and top row
  // by key. LoadData(document) first replaces Data by a copy; an empty or
  // non-document argument empties the grid instead.
  void LoadData();
  void LoadData(const TKivDoc& aData);
  // Shows the rows appended to Data from the item aFirst on, after a load
  // that showed the items before it, without rebuilding the nodes already
  // there: the view keeps its selection, focus and scroll position, the new
  // rows take their places in the sort and the filters apply to them. The
  // rows end as a LoadData would show them; in tree mode by keys it is one.
  void LoadAppendedData(std::size_t aFirst);
  void SetData(const TKivDoc& aValue);
  // Appends a row object or the row objects of an array: the index of the
  // last row appended, -1 when none was or the insert handler aborted.
  int64_t Add(const TKivDoc& aData);
  // Deletes every row equal to one of the given rows.
  void DeleteRows(const TKivDoc& aRows);
  // A row of Data and its place there.
  using TPlacedRow = std::pair<std::size_t, TKivDoc>;
  // Deletes the rows at their places (see DeleteRowsAt).
  void DeleteRowsAt(std::vector<TPlacedRow> aRows);
  virtual void Clear();
  virtual void ClearAll();
  // Appends the rows of a JSON text (an array of rows, or an object), adds a
  // column for each member not shown yet: false, and with aShowError an
  // error box, when the text is not JSON.
  bool TryLoadAllFrom(const std::string& aJson, bool aShowError);
  // Adds a column for every member of the rows that no column shows.
  void CreateColumnsFromData(bool aAutoFit, bool aHidden);
  // Opens the customisation dialog on a working copy of this grid; its
  // columns, options and keys (and, when asked, its rows) come back on OK.
  void Customize();
  // Renumbers the columns so that their order equals the order shown; the
  // focused column, the sort and the selection stay on the same columns.
  void ReorderColumns();
  // Raises EKivGrid: rows come from Data, never node by node.
  [[noreturn]] void AddChild();

  // Copies the tree's properties, header, zebra settings and metadata hook
  // of another grid; its rows, keys and other events are not copied.
  void Assign(const TKivGrid& aSource);

  // Nodes and rows.
  TKivGridModel& Model() { return *FModel; }
  TKivNodeAdapter& NodeAdapter() { return FAdapter; }
  TKivNode* NodeOf(const QModelIndex& aIndex) const { return FModel->NodeOf(aIndex); }
  QModelIndex IndexOf(const TKivNode* aNode, int aColumn = 0) const {
    return FModel->IndexOf(aNode, aColumn);
  }
  TKivNode* FocusedNode() const;
  // Nodes shown, in the order they are shown (a collapsed node's children too).
  std::vector<TKivNode*> VisibleNodes() const;
  TKivDoc* GetNodeAsPDocVariantData(const TKivNode* aNode, bool aUseFocused = true);
  TKivDoc* GetFocusedRow();
  void SetFocusedRow(const TKivDoc* aRow);
  void SetFocusedRowNoClearSelection(const TKivDoc* aRow, bool aScroll);
  // Copies of the selected rows, in the order they stand in the grid.
  TKivDoc GetSelectedRows();
  void SetSelectedRows(const TKivDoc& aRows);
  // The selected rows themselves, in grid order; valid until Data changes.
  std::vector<TKivDoc*> SelectedObjects();
  std::vector<TKivNode*> GetNodesBy(const TKivDoc& aData, bool aUseKeyFieldsList);
  std::vector<TKivNode*> GetNodesBy(const std::string& aPropertyName, const std::string& aValue);
  // Two literals would otherwise pick the document overload (a pointer is a bool).
  std::vector<TKivNode*> GetNodesBy(const char* aPropertyName, const char* aValue) {
    return GetNodesBy(std::string(aPropertyName), std::string(aValue));
  }
  TKivNode* GetNodeBy(const TKivDoc& aData, bool aUseKeyFieldsList, int64_t aIndex);
  // The key members of a row (names matched without regard to case, absent
  // members as null) as one text: equal for rows with equal keys.
  std::string KeySignature(const TKivDoc& aRow) const;
  bool SameKeys(const TKivDoc& aRow, const TKivDoc& aOther) const;

  // Columns.
  TKivGridColumns& Columns() { return FModel->Columns(); }
  TKivGridColumn* AddColumn(const std::string& aPropertyName, const QString& aText = {}, int aWidth = 100);
  TKivGridColumn* FindColumnByIndex(int aIndex) const;
  TKivGridColumn* FindColumnByPropertyName(const std::string& aName) const;
  TKivGridColumn* GetFocusedColumnObject() const;
  void SetFocusedColumnObject(const TKivGridColumn* aColumn);
  // Moves the focus off a hidden column to the nearest shown one of the same
  // row, the next one first; nothing while the focused column is shown or
  // every column is hidden.
  void FocusShownColumn();
  TKivGridHeader& Header() const { return *FHeader; }
  int SortColumn() const { return FSortColumn; }
  int SortDirection() const { return FSortDirection; }
  void SetSortColumn(int aColumn);
  void SetSortDirection(int aDirection);
  // A left click on a header section: ascending, descending, then unsorted.
  void HandleHeaderClick(int aColumn);
  bool HeaderClickAutoSort = true;

  // Keys and tree mode.
  const std::vector<std::string>& KeyFieldsList() const { return FKeyFields; }
  std::string KeyFieldsNames() const;
  void SetKeyFieldsNames(const std::string& aNames);
  std::string ParentKeyFieldsNames() const;
  void SetParentKeyFieldsNames(const std::string& aNames);
  bool IsTreeMode() const;
  bool IsTreeModeKeyParent() const;

  // Options. The multi-select option is the view's selection mode, however
  // it was set.
  TKivStringTreeOptions TreeOptions() const;
  void SetTreeOptions(const TKivStringTreeOptions& aOptions);
  TKivNodeOptions& NodeOptions() { return FNodeOptions; }
  TKivGridFilterOptions& FilterOptions() { return FFilterOptions; }
  TKivGridColors& Colors() { return FColors; }
  int DefaultNodeHeight() const { return FDefaultNodeHeight; }
  QString DefaultText;  // shown in cells without text; names a member when no column exists
  bool ZebraPaint = false;
  QColor ZebraColor = QColor(0xF1, 0xF0, 0xED);  // kept and copied; painting does not read it
  int ZebraLightness() const { return FZebraLightness; }
  void SetZebraLightness(int aValue);

  // The context menu: the form's own menu when it gave one (its entries
  // first, then a separator and the grid's), else a menu of the grid's.
  // The grid's entries are put in when the menu is about to show, when the
  // grid gets the focus and after each load, and taken out when it loses
  // the focus; the form's entries are never touched.
  TKivPopupMenuOptions PopupMenuOptions = kDefaultPopupMenuOptions;
  QMenu* PopupMenu() const;
  void SetPopupMenu(QMenu* aMenu);
  virtual void FillPopupMenu();
  virtual void CleanPopupMenu();
  // The grid's menu entry of a caption (its QAction); none when unknown.
  QAction* PopupMenuEntry(TKivGridMessage aCaption) const;

  // The context menu's actions.
  virtual void DoFindText();
  virtual void DoFindNext();
  virtual void DoInsert();
  virtual void DoDeleteRows();
  void DeleteSelectedRows();
  virtual void DoPaste();
  virtual void DoCutToClipboard();
  virtual void DoCopyToClipboard();
  virtual void DoCopyCellToClipboard();
  virtual void DoClearCell();
  virtual void DoCopySpecialToClipboard();
  virtual void DoExport();
  virtual void DoSelectAllRows();
  virtual void DoExpandAll();
  virtual void DoCollapseAll();
  virtual void DoCustomizeColumns();
  virtual void DoAdvancedCustomizeColumns();
  // Printing is not offered: raises EKivGrid.
  [[noreturn]] virtual void DoPrint();
  // The pie chart of the focused column's values among the rows shown (the
  // selected ones when two or more are), in a modal window whose settings
  // the column keeps.
  virtual void DoShowChart();
  TKivFindDialog& FindDialog();

  // Export and the clipboard. CSV and JSON take the rows themselves (every
  // row of Data in its order, or the selected rows); the plain-text, HTML
  // and RTF exports take the shown texts of the visible columns. Password
  // columns are never written.
  TKivGridExportFormatOptions ExportFormatOptions = kDefaultExportFormatOptions;
  const std::string& CsvSeparator() const { return FCsvSeparator; }
  std::string ContentToCsv(TVSTTextSourceType aSource, const std::string& aSeparator,
                           bool aColumnsVisibleOnly, bool aColumnsTranslated);
  std::string ContentToJson(TVSTTextSourceType aSource, bool aColumnsVisibleOnly);
  TKivTextTable ContentToTable(TVSTTextSourceType aSource);
  // The save dialog's filters of the formats in ExportFormatOptions, JSON first.
  virtual QString GetExportDialogFilter() const;
  // Writes the rows to a file in the format its extension names (RTF for
  // any other); a file that can not be written raises EKivGrid and an
  // existing file is then left as it was.
  void ExportData(const QString& aFileName, TVSTTextSourceType aSource);

  // Runs a user's action: an exception is shown in an error box instead of
  // leaving the event handler.
  void RunGuarded(const std::function<void()>& aTask);
  // Shows an error box once the current event is handled.
  void ReportError(const QString& aTitle, const QString& aText);

  // The count label.
  void SetSelectedAndTotalLabel(QLabel* aLabel);
  QLabel* SelectedAndTotalLabel() const { return FLabel; }
  void UpdateSelectedAndTotalLabel();

  // Chart hooks: the slices of the focused column (a slice per distinct
  // text, weighing its rows or the sum of a values column's numbers), the
  // title and the window's changes.
  TKivGridChartOptions ChartOptions;
  virtual void DoBeforeAddingChartSource(TKivGridColumn* aColumn, double& aX, double& aY, QString& aLabel,
                                         QColor& aColor);
  virtual void DoChartTitle(QChart& aChart, TKivGridColumn* aColumn, TKivChartChangeFlags& aFlags);
  virtual void DoChartFillSource(QChart& aChart, TKivChartSource& aSource,
                                 const TKivChartFillSourceFlags& aFlags);
  virtual void DoChartChange(QChart& aChart, TKivChartChangeFlags& aFlags);

  // Settings and metadata.
  TKivDoc GetSettings() const;
  void SetSettings(const TKivDoc& aSettings);
  QString GridSettings() const;
  void SetGridSettings(const QString& aText);
  std::string GetMetaData();
  void SetMetaData(const std::string& aMetaData);
  // Called once the grid is set up as its form wants it: the settings then
  // become the defaults and the columns present the default columns.
  void Loaded();
  void RestoreSettings();

  // The images cells may show, by index.
  QList<QIcon> Images;
  QIcon ImageOf(TKivNode* aNode, int aColumn);

  // Cell texts as the model asks for them.
  QString CellText(TKivNode* aNode, int aColumn);
  QString EditText(TKivNode* aNode, int aColumn);

  // Searching the displayed texts (letter case ignored). Search (type-ahead)
  // starts at the first node shown and looks through every column;
  // DoFindNext goes on from the focused node, wrapping round, focuses and
  // selects the first match, and says so when there is none.
  bool Search(const QString& aText);
  bool Found() const { return FFind.Found; }

  // Overridable behaviour.
  virtual QString DoGetText(TKivNode* aNode, int aColumn, TVSTTextType aTextType, const QString& aDefault);
  virtual void DoNewText(TKivNode* aNode, int aColumn, const QString& aText);
  virtual bool DoCanEdit(TKivNode* aNode, int aColumn);
  // Whether a cell opens an editor: the grid allows it (DoCanEdit), the
  // column is not read-only, the node has no children, and the cell holds a
  // simple value (null included) or the calc-attributes hook gives one; an
  // HTML cell always does.
  bool CanEditCell(TKivNode* aNode, int aColumn);
  // Writes a value into one column of the nodes (as the node adapter's
  // SetValue does), all or none: a value the column can not take changes no
  // cell and is reported to the user. False when nothing was written.
  bool WriteCells(const std::vector<TKivNode*>& aNodes, int aColumn, const TKivDoc& aValue, bool aKeepText);
  // The selected nodes, in the order they stand in the grid.
  std::vector<TKivNode*> SelectedNodes() const;
  virtual std::unique_ptr<TKivGridControl> DoCustomEditor(TKivNode* aNode, TKivGridColumn* aColumn);
  virtual std::unique_ptr<TKivGridControl> DoEditorLookup(TKivNode* aNode, TKivGridColumn* aColumn);
  virtual void DoPrepareEditor(TKivNode* aNode, int aColumn, TKivGridControl& aControl);
  // True when the hook aborts the write.
  virtual bool DoEditValidated(TKivNode* aNode, int aColumn, const TKivDoc& aCurValue, TKivDoc& aNewValue);
  virtual int64_t DoCompareByRow(const std::string& aPropertyName, const TKivDoc* aRow1,
                                 const TKivDoc* aRow2);
  virtual bool DoBeforeDataChange(const TKivDoc& aData);
  virtual void DoAfterDataChange();
  virtual void DoGetMetaData(std::string& aMetaData);
  virtual bool DoNodeFiltering(TKivNode* aNode);
  virtual bool DoCalcAttributes(TKivNode* aNode, int aColumn, TKivDoc& aValue);
  virtual QString DoBeforeHtmlRendering(TKivNode* aNode, int aColumn);

  // Row height of a node: the default height, or with toVariableNodeHeight
  // as measured (cached per text) plus the node options' extra height.
  int MeasureNode(TKivNode* aNode);

 signals:
  void HeaderClicked(int aColumn);
  // The focused node or column changed (none: no node has the focus).
  void FocusChanged(TKivNode* aNode, int aColumn);
  // Text typed in the grid that did not open an editor (for type-ahead).
  void KeyPress(const QString& aText);
  // An in-place editor wrote its value into the cell of a node.
  void Edited(TKivNode* aNode, int aColumn);

 protected:
  bool event(QEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void contextMenuEvent(QContextMenuEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override;
  void selectionChanged(const QItemSelection& aSelected, const QItemSelection& aDeselected) override;

 private:
  struct TKeyView;
  // Where a search stands: the node it started at (reset by every reload),
  // the column searched (-1: all), the text and whether the last step found it.
  struct TFindState {
    TKivNode* StartNode = nullptr;
    int ColumnToFind = -1;
    QString TextToFind;
    bool Found = false;
  };
  int MatchingColumn(TKivNode* aNode);
  bool CellMatches(TKivNode* aNode, int aColumn);
  void FindStep(bool aReportMiss);
  void FindDlgFind();
  bool ConfirmDeletion(int aCount);
  // Says in a box why a JSON text gave no rows: nested too deeply, or no
  // JSON array of records.
  void ReportUnreadableRows(const std::string& aJson);
  std::vector<const TKivDoc*> RowsOf(TVSTTextSourceType aSource);
  std::vector<TKivNode*> RowNodesOf(TVSTTextSourceType aSource);
  // The columns CSV and JSON write, in collection order.
  std::vector<const TKivGridColumn*> ExportedColumns(bool aVisibleOnly) const;
  void ColumnsRemoved(int aFirst, int aLast);
  TKeyView CaptureView();
  void RestoreView(const TKeyView& aView);
  // Reloads the nodes; aNewData (moved from) replaces Data first.
  void Reload(TKivDoc* aNewData);
  void ScrollFocusedColumnIntoView();
  void RebuildNodes();
  void ConvertObjectData();
  void ApplyTreeOptions();
  void ApplySort();
  std::vector<TKivNode*> FindNodes(const TKivDoc& aRow, bool aUseKeys);
  void FocusLastRowWhenNone();
  std::vector<TPlacedRow> SelectedPlacedRows();
  TKivNode* RowNodeAt(std::size_t aPlace) const;
  bool StartEditByKey(QKeyEvent* aEvent);
  bool EndsEdit(const QKeyEvent& aEvent) const;

  TKivGridModel* FModel;
  TKivNodeAdapter FAdapter;
  TKivGridHeader* FHeader;
  TKivGridDelegate* FDelegate;
  std::unique_ptr<TKivGridPopupMenu> FPopupMenu;
  QPointer<TKivFindDialog> FFindDialog;
  TKivStringTreeOptions FTreeOptions;
  TKivNodeOptions FNodeOptions;
  TKivGridFilterOptions FFilterOptions;
  TKivGridColors FColors;
  std::vector<std::string> FKeyFields;
  std::vector<std::string> FParentKeyFields;
  QPointer<QLabel> FLabel;
  TKivDoc FDefaultSettings;
  TFindState FFind;
  int FSortColumn = -1;
  int FSortDirection = 0;
  int FZebraLightness = 250;
  int FDefaultNodeHeight = 18;
  std::string FCsvSeparator = ";";
};
