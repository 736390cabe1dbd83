/*
 * Runs the dialog that customises a grid by working on a grid of its own. LoadFrom copies the
 * source grid in, the first show fills the option boxes and builds the nodes, and ApplyTo copies
 * the result out. Controls and actions change the working grid at once, mostly through Guarded,
 * which turns exceptions into message boxes. The column panel is tied to its column by the index
 * text alone. An empty working grid shows a sample row, tracked by FSampleAdded, which must not
 * reach the target grid.
 */
#include "components/grideditor/kiv.ui.grid.editor.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "components/grideditor/kiv.ui.grid.csvreader.h"
#include "components/kiv.ui.grid.h"
#include "components/kivcoreos.h"
#include "ui_kiv.ui.grid.editor.h"

namespace {

// The row an empty working grid shows, so that its columns can be seen.
const TKivDoc& SampleRow() {
  // The nested braces make an object with one member, {"id": null}. The row carries no mark of its
  // own: it is recognised later by comparing whole rows with this value.
  static const TKivDoc kSample = {{"id", nullptr}};
  return kSample;
}

const char* const kTwoColumnsQuestion =
    "Would you like to delete all previous columns and create only Property and Value ones?";

// The columns of one grid become those of another: their properties, the
// order they are shown in, the sort and whether a header click sorts.
void CopyHeader(TKivGrid& aFrom, TKivGrid& aTo) {
  TKivGridColumns& from = aFrom.Columns();
  TKivGridColumns& to = aTo.Columns();
  to.Assign(from);
  std::vector<std::pair<int, int>> positions;
  for (int i = 0; i < from.Count(); ++i) {
    to.Items(i)->ChartSettings = from.Items(i)->ChartSettings;
    positions.emplace_back(from.Items(i)->Position(), i);
  }
  // Columns are placed from left to right, so that a later move does not push an already placed
  // column away. With A, B, C shown at 2, 0, 1, the order of the calls is B, C, A.
  std::sort(positions.begin(), positions.end());
  for (const auto& [position, index] : positions) to.Items(index)->SetPosition(position);
  aTo.HeaderClickAutoSort = aFrom.HeaderClickAutoSort;
  aTo.SetSortDirection(aFrom.SortDirection());
  aTo.SetSortColumn(aFrom.SortColumn());
}

std::set<std::string> DefaultColumnNames(TKivGrid& aGrid) {
  std::set<std::string> names;
  for (int i = 0; i < aGrid.Columns().Count(); ++i)
    if (aGrid.Columns().Items(i)->IsDefault) names.insert(aGrid.Columns().Items(i)->PropertyName());
  return names;
}

void SetKeys(TKivGrid& aGrid, const std::string& aKeys, const std::string& aParentKeys) {
  // Parent keys may not outnumber the keys, so the old ones go first. Otherwise going from two
  // keys with two parent keys to one of each would fail at the key names.
  aGrid.SetParentKeyFieldsNames({});
  aGrid.SetKeyFieldsNames(aKeys);
  aGrid.SetParentKeyFieldsNames(aParentKeys);
}

}  // namespace

TKivGridEditor::TKivGridEditor(QWidget* aParent)
    : QDialog(aParent),
      FUi(std::make_unique<Ui::TKivGridEditor>()),
      FGridPopupMenu(new QMenu(this)),
      FMetaDataPopupMenu(new QMenu(this)) {
  // Creates the controls, Grid() among them, so nothing that reads FUi may come before it.
  FUi->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  FGridPopupMenu->setObjectName(QStringLiteral("GridPopupMenu"));
  FMetaDataPopupMenu->setObjectName(QStringLiteral("MetaDataPopupMenu"));
  // Push buttons in a dialog are auto-default in Qt, and Enter in a text box would press one of
  // them.
  for (QPushButton* button : FUi->ButtonPanel->findChildren<QPushButton*>()) button->setAutoDefault(false);
  QStringList captions;
  TKivColumnDataTypeAdapter::EnumsToStrings(
      captions, {TKivColumnDataType::cdtString, TKivColumnDataType::cdtDate, TKivColumnDataType::cdtTime,
                 TKivColumnDataType::cdtDateTime, TKivColumnDataType::cdtInteger,
                 TKivColumnDataType::cdtFloat, TKivColumnDataType::cdtBoolean, TKivColumnDataType::cdtMemo,
                 TKivColumnDataType::cdtJson, TKivColumnDataType::cdtHtml, TKivColumnDataType::cdtPassword});
  // UpdateColumn turns the chosen text back into a type with CaptionToEnum, so the entries have to
  // be the adapter's own captions.
  FUi->cbColumnDataType->addItems(captions);
  using O = TKivPopupMenuOption;
  Grid().PopupMenuOptions = O::pmoShowFind | O::pmoShowFindNext | O::pmoShowCut | O::pmoShowCopy |
                            O::pmoShowCopyCell | O::pmoShowPaste | O::pmoShowInsert | O::pmoShowDelete |
                            O::pmoShowSelectAll | O::pmoShowCustomizeColumns;
  TKivStringTreeOptions options = Grid().TreeOptions();
  options.MiscOptions |= TKivMiscOption::toEditable | TKivMiscOption::toEditOnClick;
  Grid().SetTreeOptions(options);
  Grid().SetPopupMenu(FGridPopupMenu);
  // The sample row stays in sight whatever filters the copy took over: the
  // user clicks it to reach a column's properties.
  Grid().OnNodeFiltering = [this](TKivGrid& aGrid, TKivNode* aNode, bool& aHandled) {
    const TKivDoc* row = aGrid.Model().RowOf(aNode);
    if (!FSampleAdded || row == nullptr || *row != SampleRow()) return;
    aNode->Hidden = false;
    aHandled = true;
  };
  // Comes before ColumnPanelIndexChanged, which uses the default actions that the Update and
  // Delete buttons receive here.
  CreateActions();
  ConnectControls();
  ClearPropertiesPanel();
  // Called directly because clearing an already empty box emits no textChanged, and the two
  // buttons would start out enabled.
  ColumnPanelIndexChanged();
  FUi->MainSplitter->setSizes({560, 360});
}

// Defined here, where the generated header makes the Ui type complete, as deleting FUi requires.
TKivGridEditor::~TKivGridEditor() = default;

TKivGrid& TKivGridEditor::Grid() const {
  return *FUi->Grid;
}

QAction* TKivGridEditor::NewAction(const QString& aCaption, const char* aName,
                                   void (TKivGridEditor::*aStep)()) {
  auto* action = new QAction(aCaption, this);
  action->setObjectName(QString::fromLatin1(aName));
  // A null step leaves the new action unconnected; the caller then connects a lambda, as for "Add
  // column", or leaves it disabled.
  if (aStep != nullptr)
    connect(action, &QAction::triggered, this, [this, aStep] { Guarded([=, this] { (this->*aStep)(); }); });
  FActions.append(action);
  return action;
}

QAction* TKivGridEditor::Action(const QString& aCaption) const {
  // The search goes by the translated caption. If two actions share one, the action created first
  // is returned; an unknown caption gives null.
  for (QAction* action : FActions)
    if (action->text() == aCaption) return action;
  return nullptr;
}

void TKivGridEditor::CreateActions() {
  QAction* pasteJson = NewAction(tr("Paste JSON template data"), "actPasteJsonTemplate",
                                 &TKivGridEditor::PasteJsonTemplateData);
  QAction* addColumn = NewAction(tr("Add column"), "actAddColumn", nullptr);
  connect(addColumn, &QAction::triggered, this,
          [this] { Guarded([this] { AddColumn({}, {}, TKivColumnDataType::cdtString, false); }); });
  // Listed where users know it, but there is no such copy: never enabled.
  QAction* copyConfig =
      NewAction(tr("Copy grid configuration to clipboard"), "actCopyGridConfiguration", nullptr);
  copyConfig->setEnabled(false);
  QAction* pasteCsv = NewAction(tr("Paste CSV data"), "actPasteCsv", &TKivGridEditor::PasteCsvData);
  QAction* addMissing =
      NewAction(tr("Add missing columns from sample data"), "actAddMissingColumns", nullptr);
  connect(addMissing, &QAction::triggered, this,
          [this] { Guarded([this] { Grid().CreateColumnsFromData(false, false); }); });
  QAction* removeColumns =
      NewAction(tr("Remove all columns"), "actRemoveAllColumns", &TKivGridEditor::RemoveAllColumns);
  QAction* clearRows = NewAction(tr("Clear rows"), "actClearRows", &TKivGridEditor::ClearRows);
  QAction* clearSelected =
      NewAction(tr("Clear selected rows"), "actClearSelectedRows", &TKivGridEditor::ClearSelectedRows);
  QAction* clearAll = NewAction(tr("Clear All"), "actClearAll", &TKivGridEditor::ClearAll);
  FGridPopupMenu->addActions({addColumn, copyConfig, pasteJson, pasteCsv, addMissing, removeColumns});
  FGridPopupMenu->addSeparator();
  FGridPopupMenu->addActions({clearRows, clearSelected, clearAll});
  FMetaDataPopupMenu->addAction(
      NewAction(tr("Copy to Clipboard"), "actCopyMetaData", &TKivGridEditor::CopyMetaDataToClipboard));
  FMetaDataPopupMenu->addAction(
      NewAction(tr("Paste from Clipboard"), "actPasteMetaData", &TKivGridEditor::PasteMetaDataFromClipboard));
  // These buttons share their actions with the popup menu, so a change to an action shows in both
  // places.
  FUi->PasteJsonButton->setDefaultAction(pasteJson);
  FUi->AddColumnButton->setDefaultAction(addColumn);
  FUi->RemoveAllColumnsButton->setDefaultAction(removeColumns);
  FUi->ClearAllButton->setDefaultAction(clearAll);
  FUi->UpdateButton->setDefaultAction(NewAction(tr("Update"), "actUpdate", &TKivGridEditor::UpdateColumn));
  FUi->DeleteButton->setDefaultAction(NewAction(tr("Delete"), "actDelete", &TKivGridEditor::DeleteColumn));
  FUi->LoadDataButton->setDefaultAction(
      NewAction(tr("Load Data"), "actLoadData", &TKivGridEditor::LoadDataFromKeys));
  FUi->LoadDataButton->defaultAction()->setToolTip(FUi->LoadDataButton->toolTip());
}

void TKivGridEditor::ConnectControls() {
  TKivGrid& grid = Grid();
  connect(FUi->ButtonPanel, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FUi->ButtonPanel, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FUi->MetaDataButton, &QToolButton::clicked, this,
          [this] { FMetaDataPopupMenu->popup(QCursor::pos()); });
  connect(&grid, &QAbstractItemView::clicked, this, [this] { Guarded([this] { GridClick(); }); });
  connect(&grid, &TKivGrid::FocusChanged, this,
          [this](TKivNode* aNode, int aColumn) { Guarded([=, this] { GridFocusChanged(aNode, aColumn); }); });
  // A drag ends inside the header's own handling: the columns are renumbered
  // once it is done.
  connect(grid.header(), &QHeaderView::sectionMoved, this, [this] {
    // Loading moves sections as well, and FLoading keeps those moves from being taken for a drag.
    // The dialog is the timer's context, so a pending call is dropped if the dialog is destroyed
    // first.
    if (!FLoading) QTimer::singleShot(0, this, [this] { Guarded([this] { GridHeaderDragged(); }); });
  });
  // The index text drives the Update and Delete buttons: whoever fills or clears it switches them
  // too.
  connect(FUi->EdColumnIndex, &QLineEdit::textChanged, this, &TKivGridEditor::ColumnPanelIndexChanged);
  connect(FUi->EdColumnTitle, &QLineEdit::editingFinished, this,
          [this] { Guarded([this] { CaptionEdited(); }); });
  connect(FUi->EdColumnProperty, &QLineEdit::editingFinished, this,
          [this] { Guarded([this] { PropertyNameEdited(); }); });
  FUi->EdColumnTitle->installEventFilter(this);
  FUi->EdColumnProperty->installEventFilter(this);
  // clicked is emitted for the user's clicks but not for setChecked, so filling the boxes from the
  // grid does not run these steps. The step is copied into the connection because aStep ends with
  // this call; Guarded runs at once, so references suffice inside it.
  auto onClick = [this](QAbstractButton* aBox, std::function<void(bool)> aStep) {
    connect(aBox, &QAbstractButton::clicked, this, [this, aStep](bool aOn) { Guarded([&] { aStep(aOn); }); });
  };
  onClick(FUi->AutoSortCheckBox, [this](bool aOn) { Grid().HeaderClickAutoSort = aOn; });
  onClick(FUi->MultiSelectCheckBox, [this](bool aOn) {
    TKivStringTreeOptions options = Grid().TreeOptions();
    options.SelectionOptions.setFlag(TKivSelectionOption::toMultiSelect, aOn);
    Grid().SetTreeOptions(options);
  });
  onClick(FUi->EditableCheckBox, [this](bool aOn) { SetMiscOption(TKivMiscOption::toEditable, aOn); });
  onClick(FUi->MultilineCheckBox, [this](bool aOn) { Grid().NodeOptions().SetMultiLine(aOn); });
  onClick(FUi->VariableNodeHeightCheckBox, [this](bool aOn) {
    SetMiscOption(TKivMiscOption::toVariableNodeHeight, aOn);
    Grid().LoadData();
  });
  onClick(FUi->TreeModeCheckBox, [this](bool aOn) { TreeModeClicked(aOn); });
  onClick(FUi->ShowChildrenNodesCheckBox, [this](bool aOn) { ShowChildrenClicked(aOn); });
  // Unlike clicked, valueChanged also fires when code sets the value, which is why
  // LoadGridCommonProps blocks this box's signals.
  connect(FUi->MultilineHeightEdit, &QSpinBox::valueChanged, this,
          [this](int aValue) { Guarded([&] { Grid().NodeOptions().SetMultiLineHeight(aValue); }); });
  connect(FUi->SortColumnClearLabel, &QLabel::linkActivated, this,
          [this] { Guarded([this] { Grid().SetSortColumn(-1); }); });
  connect(FUi->SortColumnClearLabel1, &QLabel::linkActivated, this,
          [this] { Guarded([this] { CreatePropertyValueColumns(); }); });
}

// Exceptions must not travel through Qt's event handling, so slots run their work in here. A step
// that throws is abandoned where it stood, so steps should check their input before changing
// anything.
void TKivGridEditor::Guarded(const std::function<void()>& aStep) {
  try {
    aStep();
  } catch (const std::exception& error) {
    QMessageBox::critical(this, windowTitle(), QString::fromUtf8(error.what()));
  } catch (...) {
    QMessageBox::critical(this, windowTitle(), KivMsg(rsGridUnknownError));
  }
}

void TKivGridEditor::LoadFrom(TKivGrid& aSource) {
  TKivGrid& grid = Grid();
  FLoading = true;
  // The guard lowers the flag even when copying throws; a flag left up would make the dialog
  // ignore header drags from then on.
  const auto loaded = qScopeGuard([this] { FLoading = false; });
  grid.ClearAll();
  grid.Assign(aSource);
  // Set once more after Assign, so that the editor's own menu opens on the working grid whatever
  // was copied.
  grid.SetPopupMenu(FGridPopupMenu);
  CopyHeader(aSource, grid);
  aSource.NodeOptions().AssignTo(grid.NodeOptions());
  aSource.FilterOptions().AssignTo(grid.FilterOptions());
  grid.SetSettings(aSource.GetSettings());
  SetKeys(grid, aSource.KeyFieldsNames(), aSource.ParentKeyFieldsNames());
  // The document is copied by value, so edits in the dialog do not touch the source's rows. The
  // nodes are built from it at the first show, through AddFakeDataIfNeedIt.
  grid.Data() = aSource.Data();
  FSampleAdded = false;
}

void TKivGridEditor::ApplyTo(TKivGrid& aTarget) {
  TKivGrid& grid = Grid();
  const bool keepData = FUi->KeepDataCheckBox->isChecked();
  // Without "keep data" the target is left with its own rows and just loads them again under the
  // new columns.
  const TKivDoc rows = keepData ? RowsToKeep() : TKivDoc();
  // Collected before CopyHeader replaces the target's columns. Names are used rather than indexes
  // because the user may have reordered, added or deleted columns.
  const std::set<std::string> defaults = DefaultColumnNames(aTarget);
  CopyHeader(grid, aTarget);
  for (int i = 0; i < aTarget.Columns().Count(); ++i) {
    TKivGridColumn& column = *aTarget.Columns().Items(i);
    // A column counts as default only if the target had a default column of that name; a renamed
    // one therefore loses the mark.
    column.IsDefault = defaults.contains(column.PropertyName());
  }
  aTarget.SetTreeOptions(grid.TreeOptions());
  grid.NodeOptions().AssignTo(aTarget.NodeOptions());
  grid.FilterOptions().AssignTo(aTarget.FilterOptions());
  // Taken from the text boxes, not the working grid. done() accepts the dialog after trying these
  // same texts on the working grid.
  SetKeys(aTarget, FUi->KeyNamesEdit->text().toStdString(), FUi->ParentNamesEdit->text().toStdString());
  aTarget.LoadData();
  if (keepData) aTarget.SetData(rows);
}

// Removes at most one row, and only while FSampleAdded is set, so a user's own {"id": null} row is
// left alone in a grid that never needed a sample. A sample row the user has edited, say to {"id":
// 5}, no longer matches and stays as data. Returns whether a row was removed, which lets a caller
// update the flag.
bool TKivGridEditor::DropSampleRow(TKivDoc& aRows) const {
  if (!FSampleAdded || !aRows.is_array()) return false;
  const auto sample = std::find(aRows.begin(), aRows.end(), SampleRow());
  if (sample == aRows.end()) return false;
  aRows.erase(sample);
  return true;
}

TKivDoc TKivGridEditor::RowsToKeep() const {
  // Works on a copy, so the working grid goes on showing the sample row.
  TKivDoc rows = Grid().Data();
  DropSampleRow(rows);
  return rows;
}

void TKivGridEditor::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  // The button box makes OK the default once shown: Enter belongs to the
  // boxes of the column panel.
  FUi->ButtonPanel->button(QDialogButtonBox::Ok)->setDefault(false);
  // A dialog can be shown more than once; filling the boxes again would overwrite key names typed
  // but not yet applied.
  if (FShown) return;
  FShown = true;
  Guarded([this] {
    LoadGridCommonProps();
    AddFakeDataIfNeedIt();
  });
}

// accept() and reject() both end up here, so this is where closing can be refused. Cancel skips
// the key check and closes whatever the boxes hold.
void TKivGridEditor::done(int aResult) {
  bool keysFit = true;
  Guarded([&] { keysFit = aResult != Accepted || ApplyKeyNames(); });
  if (keysFit) QDialog::done(aResult);
}

bool TKivGridEditor::ApplyKeyNames() {
  const std::string keys = FUi->KeyNamesEdit->text().toStdString();
  const std::string parents = FUi->ParentNamesEdit->text().toStdString();
  try {
    SetKeys(Grid(), keys, parents);
    return true;
  } catch (const EKivGrid&) {
    // Leaves the working grid with the new keys and no parent keys, a state that is valid, while
    // the texts stay in the boxes to be corrected.
    SetKeys(Grid(), keys, {});
    QMessageBox::warning(this, windowTitle(),
                         tr("\"Parent Names\" can not name more members than \"Key Names\": a parent key "
                            "matches the keys of the row above, member by member."));
    // The page must be in front before its edit box can take the focus.
    FUi->PropsPageControl->setCurrentWidget(FUi->GridPropsTab);
    FUi->ParentNamesEdit->setFocus();
    return false;
  }
}

// Handles Enter in the title and property boxes. The key is swallowed, so neither the box nor the
// dialog sees it, and for that reason the edit step is called directly. When the box later loses
// focus, editingFinished runs the same step again, which finds the text unchanged and does
// nothing.
bool TKivGridEditor::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() != QEvent::KeyPress) return QDialog::eventFilter(aWatched, aEvent);
  const int key = static_cast<QKeyEvent*>(aEvent)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  if (aWatched == FUi->EdColumnTitle)
    Guarded([this] { CaptionEdited(); });
  else if (aWatched == FUi->EdColumnProperty)
    Guarded([this] { PropertyNameEdited(); });
  else
    return false;
  return true;
}

void TKivGridEditor::LoadGridCommonProps() {
  TKivGrid& grid = Grid();
  const TKivStringTreeOptions options = grid.TreeOptions();
  // setValue would emit valueChanged and write the height straight back into the grid it is being
  // read from.
  const QSignalBlocker blockHeight(FUi->MultilineHeightEdit);
  FUi->AutoSortCheckBox->setChecked(grid.HeaderClickAutoSort);
  FUi->MultiSelectCheckBox->setChecked(options.SelectionOptions.testFlag(TKivSelectionOption::toMultiSelect));
  FUi->EditableCheckBox->setChecked(options.MiscOptions.testFlag(TKivMiscOption::toEditable));
  FUi->MultilineCheckBox->setChecked(grid.NodeOptions().MultiLine());
  FUi->MultilineHeightEdit->setValue(grid.NodeOptions().MultiLineHeight());
  FUi->VariableNodeHeightCheckBox->setChecked(
      options.MiscOptions.testFlag(TKivMiscOption::toVariableNodeHeight));
  FUi->TreeModeCheckBox->setChecked(grid.IsTreeMode());
  FUi->ShowChildrenNodesCheckBox->setChecked(grid.NodeOptions().ShowChildren);
  // Children nodes can be switched only in tree mode; TreeModeClicked keeps to the same rule.
  FUi->ShowChildrenNodesCheckBox->setEnabled(grid.IsTreeMode());
  FUi->KeyNamesEdit->setText(QString::fromStdString(grid.KeyFieldsNames()));
  FUi->ParentNamesEdit->setText(QString::fromStdString(grid.ParentKeyFieldsNames()));
}

// Adds the sample row when there is no data and rebuilds the nodes in either case, so callers that
// changed rows or columns use it as their reload.
void TKivGridEditor::AddFakeDataIfNeedIt() {
  TKivGrid& grid = Grid();
  if (!IsNonEmptyDocument(grid.Data())) {
    grid.InitData();
    grid.Data().push_back(SampleRow());
    FSampleAdded = true;
  }
  grid.LoadData();
}

void TKivGridEditor::AddColumn(const QString& aTitle, const std::string& aPropertyName,
                               TKivColumnDataType aDataType, bool aReadOnly) {
  TKivGrid& grid = Grid();
  // The count before adding is the new column's index, used for its default names: the third
  // column becomes "column2" with the title "Col 2".
  const int index = grid.Columns().Count();
  TKivGridColumn* column =
      grid.AddColumn(aPropertyName.empty() ? "column" + std::to_string(index) : aPropertyName,
                     aTitle.isEmpty() ? QStringLiteral("Col %1").arg(index) : aTitle);
  column->DataType = aDataType;
  column->ReadOnly = aReadOnly;
  AddFakeDataIfNeedIt();
  // With no current cell yet, the first visible row is made current, so that the new column has a
  // focused row to go with. A current row chosen by the user is kept.
  if (!grid.currentIndex().isValid() && !grid.VisibleNodes().empty())
    grid.setCurrentIndex(grid.IndexOf(grid.VisibleNodes().front(), column->Index()));
  grid.SetFocusedColumnObject(column);
  SetPropertiesPanel(column);
}

void TKivGridEditor::SetPropertiesPanel(const TKivGridColumn* aColumn) {
  // This text is the panel's only link to its column: PanelColumn reads it back, and its change
  // enables the Update and Delete buttons.
  FUi->EdColumnIndex->setText(QString::number(aColumn->Index()));
  FUi->EdColumnTitle->setText(aColumn->Text());
  FUi->EdColumnProperty->setText(QString::fromStdString(aColumn->PropertyName()));
  FUi->cbColumnDataType->setCurrentText(TKivColumnDataTypeAdapter::EnumToCaption(aColumn->DataType));
  FUi->EdPosition->setText(QString::number(aColumn->Position()));
  FUi->RequiredCheckBox->setChecked(aColumn->Required);
  FUi->ReadOnlyCheckBox->setChecked(aColumn->ReadOnly);
}

void TKivGridEditor::ClearPropertiesPanel() {
  // Emptying the index detaches the panel: PanelColumn then gives null, and edits in the other
  // boxes have no column to act on.
  FUi->EdColumnIndex->clear();
  FUi->EdColumnTitle->clear();
  FUi->EdColumnProperty->clear();
  FUi->cbColumnDataType->setCurrentIndex(-1);
  FUi->EdPosition->clear();
  FUi->RequiredCheckBox->setChecked(false);
  FUi->ReadOnlyCheckBox->setChecked(false);
}

void TKivGridEditor::ColumnPanelIndexChanged() {
  const bool shown = !FUi->EdColumnIndex->text().isEmpty();
  FUi->UpdateButton->defaultAction()->setEnabled(shown);
  FUi->DeleteButton->defaultAction()->setEnabled(shown);
}

TKivGridColumn* TKivGridEditor::PanelColumn() const {
  // toInt gives 0 for an empty text, which would name the first column; the flag tells the two
  // apart.
  bool isNumber = false;
  const int index = FUi->EdColumnIndex->text().toInt(&isNumber);
  return isNumber ? Grid().FindColumnByIndex(index) : nullptr;
}

// Pasted rows take the place of the sample row, which would otherwise give
// its member "id" a column.
void TKivGridEditor::PasteJsonTemplateData() {
  const TClipboardAdapter clipboard;
  if (!clipboard.IsValidFor(TClipboardKind::Json) && !clipboard.IsValidFor(TClipboardKind::Text)) return;
  TKivGrid& grid = Grid();
  // A full copy, sample row included, for putting everything back if the clipboard's JSON is not
  // taken.
  const TKivDoc before = grid.Data();
  const bool sampleDropped = DropSampleRow(grid.Data());
  if (grid.TryLoadAllFrom(clipboard.AsJson(), true)) {
    // The flag falls only if the sample row was found and removed; a failed load leaves it as it
    // was, matching the restored rows.
    FSampleAdded = FSampleAdded && !sampleDropped;
    return;
  }
  grid.Data() = before;
  grid.LoadData();
}

// The rows of the clipboard's CSV text replace the working rows; its header
// names the members, and a column is added for each name none shows.
void TKivGridEditor::PasteCsvData() {
  const TClipboardAdapter clipboard;
  std::vector<std::string> names;
  // An unclosed quote throws here, before the grid is touched, and Guarded shows the message.
  TKivDoc rows = CsvToRows(clipboard.AsUtf8(), names);
  // Names are empty only when the text holds no record at all. A text with just a header passes
  // and adds its columns.
  if (names.empty()) {
    QMessageBox::information(this, windowTitle(), tr("The clipboard holds no CSV text."));
    return;
  }
  TKivGrid& grid = Grid();
  grid.Data() = std::move(rows);
  // Cleared before the call below, which may set it again when the CSV had a header but no rows.
  FSampleAdded = false;
  for (const std::string& name : names)
    if (grid.FindColumnByPropertyName(name) == nullptr) grid.AddColumn(name, QString::fromStdString(name));
  AddFakeDataIfNeedIt();
}

void TKivGridEditor::RemoveAllColumns() {
  Grid().Columns().Clear();
  // The index in the panel would otherwise name a column that is gone, or a later one that takes
  // its number.
  ClearPropertiesPanel();
}

void TKivGridEditor::ClearAll() {
  Grid().ClearAll();
  // No sample row is put back here; adding a column does that through AddFakeDataIfNeedIt.
  FSampleAdded = false;
  ClearPropertiesPanel();
}

void TKivGridEditor::ClearRows() {
  Grid().Clear();
  // The old sample row went with the others, and the next call adds a fresh one and sets the flag
  // again.
  FSampleAdded = false;
  AddFakeDataIfNeedIt();
}

void TKivGridEditor::ClearSelectedRows() {
  Grid().DoDeleteRows();
  // If the selection was all there was, the sample row takes its place.
  AddFakeDataIfNeedIt();
}

void TKivGridEditor::CopyMetaDataToClipboard() {
  const std::string metadata = Grid().GetMetaData();
  TClipboardAdapter clipboard;
  clipboard.Open();
  clipboard.Clear();
  // The same bytes are offered as text and as JSON, so that a text editor can take them as well as
  // the paste action here.
  clipboard.Add(TClipboardKind::Text, metadata.data(), metadata.size());
  clipboard.Add(TClipboardKind::Json, metadata.data(), metadata.size());
  clipboard.Close();
}

void TKivGridEditor::PasteMetaDataFromClipboard() {
  const TClipboardAdapter clipboard;
  if (clipboard.IsValidFor(TClipboardKind::Json) || clipboard.IsValidFor(TClipboardKind::Text))
    Grid().SetMetaData(clipboard.AsJson());
  // The panel still shows the values from before the paste, and a later "Update" would write them
  // over the new ones.
  if (const TKivGridColumn* column = PanelColumn()) SetPropertiesPanel(column);
}

void TKivGridEditor::UpdateColumn() {
  TKivGridColumn* column = PanelColumn();
  if (column == nullptr) return;
  const std::string name = FUi->EdColumnProperty->text().toStdString();
  // Checked before the first write, so a refused update leaves the column as it was.
  if (name.empty()) throw EKivGrid(tr("A column needs a property name.").toStdString());
  column->SetPropertyName(name);
  column->SetText(FUi->EdColumnTitle->text());
  column->DataType = TKivColumnDataTypeAdapter::CaptionToEnum(FUi->cbColumnDataType->currentText());
  column->Required = FUi->RequiredCheckBox->isChecked();
  column->ReadOnly = FUi->ReadOnlyCheckBox->isChecked();
  Grid().viewport()->update();
}

void TKivGridEditor::DeleteColumn() {
  TKivGrid& grid = Grid();
  const TKivGridColumn* column = PanelColumn();
  if (column == nullptr) return;
  // The index is read before Delete, after which the column pointer must not be used.
  const int index = column->Index();
  grid.Columns().Delete(index);
  // The left neighbour by index is shown next: deleting column 2 shows column 1. Where there is
  // none, the loop walks the header from the right and takes the first column that is not hidden.
  // If that fails too, the panel is emptied.
  const TKivGridColumn* shown = grid.FindColumnByIndex(index - 1);
  for (int position = grid.header()->count() - 1; shown == nullptr && position >= 0; --position) {
    const int logical = grid.header()->logicalIndex(position);
    if (!grid.header()->isSectionHidden(logical)) shown = grid.FindColumnByIndex(logical);
  }
  if (shown == nullptr) {
    ClearPropertiesPanel();
    return;
  }
  grid.SetFocusedColumnObject(shown);
  SetPropertiesPanel(shown);
}

void TKivGridEditor::CaptionEdited() {
  TKivGridColumn* column = PanelColumn();
  // The step runs on Enter and again when the box loses focus, so an unchanged caption is the
  // usual second call.
  if (column == nullptr || column->Text() == FUi->EdColumnTitle->text()) return;
  column->SetText(FUi->EdColumnTitle->text());
  Grid().viewport()->update();
}

void TKivGridEditor::PropertyNameEdited() {
  TKivGridColumn* column = PanelColumn();
  const std::string name = FUi->EdColumnProperty->text().toStdString();
  if (column == nullptr || column->PropertyName() == name) return;
  if (name.empty()) {
    // The old name is put back before throwing. The message box takes the focus from the edit box,
    // which can bring this step up again; it then finds the name unchanged and returns.
    FUi->EdColumnProperty->setText(QString::fromStdString(column->PropertyName()));
    throw EKivGrid(tr("A column needs a property name.").toStdString());
  }
  column->SetPropertyName(name);
  SetPropertiesPanel(column);
  Grid().viewport()->update();
}

void TKivGridEditor::CreatePropertyValueColumns() {
  // Anything but an explicit Yes, closing the box included, leaves the columns alone.
  if (QMessageBox::question(this, windowTitle(), tr(kTwoColumnsQuestion), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
    return;
  RemoveAllColumns();
  AddColumn(QStringLiteral("Property"), "Property", TKivColumnDataType::cdtString, true);
  AddColumn(QStringLiteral("Value"), "Value", TKivColumnDataType::cdtJson, false);
}

void TKivGridEditor::LoadDataFromKeys() {
  // Names that do not fit have already been reported by ApplyKeyNames, and the shown rows then
  // stay as they are.
  if (ApplyKeyNames()) Grid().LoadData();
}

void TKivGridEditor::GridClick() {
  FUi->PropsPageControl->setCurrentWidget(Grid().FocusedNode() != nullptr ? FUi->ColumnPropsTab
                                                                          : FUi->GridPropsTab);
}

void TKivGridEditor::GridFocusChanged(TKivNode*, int aColumn) {
  // The index may name no column, as when nothing has the focus; the panel is then emptied instead
  // of keeping the last column.
  if (const TKivGridColumn* column = Grid().FindColumnByIndex(aColumn))
    SetPropertiesPanel(column);
  else
    ClearPropertiesPanel();
}

void TKivGridEditor::GridHeaderDragged() {
  Grid().ReorderColumns();
  // Renumbering makes the panel's index stale: a column dragged from 2 to the front now has index
  // 0, and "Delete" would otherwise hit another column.
  if (const TKivGridColumn* column = Grid().GetFocusedColumnObject()) SetPropertiesPanel(column);
}

void TKivGridEditor::SetMiscOption(TKivMiscOption aOption, bool aOn) {
  // Works on a copy that is handed back whole, so the other options keep their values and the grid
  // takes the change through its setter.
  TKivStringTreeOptions options = Grid().TreeOptions();
  options.MiscOptions.setFlag(aOption, aOn);
  Grid().SetTreeOptions(options);
}

// Tree mode shows every row's members below it at once; leaving it hides
// them again.
void TKivGridEditor::TreeModeClicked(bool aOn) {
  TKivStringTreeOptions options = Grid().TreeOptions();
  options.PaintOptions.setFlag(TKivPaintOption::toShowRoot, aOn);
  options.PaintOptions.setFlag(TKivPaintOption::toShowButtons, aOn);
  options.PaintOptions.setFlag(TKivPaintOption::toShowTreeLines, aOn);
  Grid().SetTreeOptions(options);
  FUi->ShowChildrenNodesCheckBox->setEnabled(aOn);
  // setChecked emits no clicked signal, so the box's own step is called by hand in the next
  // statement.
  FUi->ShowChildrenNodesCheckBox->setChecked(aOn);
  ShowChildrenClicked(aOn);
}

void TKivGridEditor::ShowChildrenClicked(bool aOn) {
  Grid().NodeOptions().ShowChildren = aOn;
  // Nodes come from loading, so the new setting shows only after a reload. TreeModeClicked relies
  // on this reload too.
  Grid().LoadData();
}
