#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "components/kiv.ui.grid.columns.h"
#include "components/kiv.ui.grid.node.h"
#include "components/kiv.ui.grid.options.h"

class QAction;
class QMenu;
class TKivGrid;

namespace Ui {
class TKivGridEditor;
}

// The "Grid Editor": the columns, options, keys and sample rows of a grid,
// changed on a working copy (Grid) that the grid takes back only on OK.
// Without "Keep data" the grid keeps its own rows; with it, the grid takes
// the working copy's rows, but never the sample row the dialog adds to an
// empty working copy.
class TKivGridEditor : public QDialog {
  Q_OBJECT

 public:
  explicit TKivGridEditor(QWidget* aParent);
  ~TKivGridEditor() override;

  Ui::TKivGridEditor& ui() const { return *FUi; }
  TKivGrid& Grid() const;
  // The actions of the buttons and menus, by caption (for tests).
  QAction* Action(const QString& aCaption) const;
  QMenu& GridPopupMenu() const { return *FGridPopupMenu; }
  QMenu& MetaDataPopupMenu() const { return *FMetaDataPopupMenu; }

  // Makes the working copy of a grid: its properties, header, options,
  // settings, keys and rows.
  void LoadFrom(TKivGrid& aSource);
  // Gives a grid the working copy's header, options and keys; its rows
  // stay, unless "Keep data" is checked: then it takes the working rows.
  void ApplyTo(TKivGrid& aTarget);

  // The dialog's steps, as the buttons and menus run them.
  void LoadGridCommonProps();
  void AddFakeDataIfNeedIt();
  void AddColumn(const QString& aTitle, const std::string& aPropertyName, TKivColumnDataType aDataType,
                 bool aReadOnly);
  void SetPropertiesPanel(const TKivGridColumn* aColumn);
  void ClearPropertiesPanel();
  void PasteJsonTemplateData();
  void PasteCsvData();
  void RemoveAllColumns();
  void ClearAll();
  void ClearRows();
  void ClearSelectedRows();
  void CopyMetaDataToClipboard();
  void PasteMetaDataFromClipboard();
  void UpdateColumn();
  void DeleteColumn();
  void CreatePropertyValueColumns();
  void LoadDataFromKeys();

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void done(int aResult) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void CreateActions();
  QAction* NewAction(const QString& aCaption, const char* aName, void (TKivGridEditor::*aStep)());
  void ConnectControls();
  // Runs a step of the user's: an error is shown, never thrown to Qt.
  void Guarded(const std::function<void()>& aStep);
  void ColumnPanelIndexChanged();
  void CaptionEdited();
  void PropertyNameEdited();
  void GridClick();
  void GridFocusChanged(TKivNode* aNode, int aColumn);
  void GridHeaderDragged();
  void SetMiscOption(TKivMiscOption aOption, bool aOn);
  void TreeModeClicked(bool aOn);
  void ShowChildrenClicked(bool aOn);
  // The column the index box names; none when the box holds no index.
  TKivGridColumn* PanelColumn() const;
  // The working rows as the target grid takes them: the sample row left out.
  TKivDoc RowsToKeep() const;
  // Takes the sample row the dialog added out of the rows: false when they
  // hold none.
  bool DropSampleRow(TKivDoc& aRows) const;
  // Applies the key boxes to the working grid: false, and the user told why,
  // when they do not fit together.
  bool ApplyKeyNames();

  std::unique_ptr<Ui::TKivGridEditor> FUi;
  QMenu* FGridPopupMenu;
  QMenu* FMetaDataPopupMenu;
  QList<QAction*> FActions;
  bool FShown = false;
  bool FLoading = false;      // the working copy is being made: its header moves are no drags
  bool FSampleAdded = false;  // the working rows hold the sample row added by the dialog
};
