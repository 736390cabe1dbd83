// TVisMain: the tree, the object grid of the selected container, type-ahead
// and the navigation history.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "app/mainwindow/objectlisting.h"
#include "app/mainwindow/quarntreeview.h"
#include "app/mainwindow/uVisMain.h"
#include "app/properties/uvispropertieslist.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/gridimagedelegate.h"
#include "app/widgets/gridselection.h"
#include "app/widgets/waitcursor.h"
#include "components/kiv.ui.grid.columns.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.messages.h"
#include "components/kiv.ui.grid.node.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "ui_uVisMain.h"

using quarn::TDocVariantData;

namespace {

constexpr int kNoClassImage = 21;

std::string TextMember(const TDocVariantData* row, std::string_view name) {
  if (!row || !row->is_object()) return {};
  const auto found = row->find(std::string(name));
  return found != row->end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The node's child of that DN (case-sensitive), or null.
TLdapTreeNode* ChildWithDN(const TLdapTreeNode* parent, const std::string& dn) {
  for (int i = 0; parent && !dn.empty() && i < parent->childCount(); ++i)
    if (parent->ChildNode(i)->DistinguishedName() == dn) return parent->ChildNode(i);
  return nullptr;
}

}  // namespace

void TVisMain::SetUpGrid() {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  listing_ = std::make_unique<TObjectListing>(grid);
  connect(listing_.get(), &TObjectListing::PageDue, this, [this] { Guard([this] { ContinueListing(); }); });
  TKivGridColumn* name = grid.AddColumn("name", "Name", 232);
  name->Required = true;
  grid.AddColumn("objectClass", "Type", 135)->ReadOnly = true;
  grid.AddColumn("description", "Description", 349)->ReadOnly = true;
  grid.ZebraPaint = true;
  grid.FilterOptions().CaseInsensitive = true;
  // Its own context entries are the search ones, beside the window's. Ctrl+F
  // is the window's Search of the directory: the grid's text find is reached
  // through its menu, Find Next keeps its key.
  grid.PopupMenuOptions = TKivPopupMenuOption::pmoShowFind | TKivPopupMenuOption::pmoShowFindNext;
  grid.PopupMenuEntry(rsGridSearch)->setShortcut(QKeySequence());
  // The name is edited in place (a click on a selected row, or F2) and
  // renames the object.
  TKivStringTreeOptions options = grid.TreeOptions();
  options.MiscOptions |= TKivMiscOption::toEditable;
  // Whole rows are selected: the grid's find looks through every column.
  options.SelectionOptions |= TKivSelectionOption::toMultiSelect | TKivSelectionOption::toFullRowSelect;
  grid.SetTreeOptions(options);
  grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  connect(grid.model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex&) { GridNameEdited(first); });
  grid.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    Guard([this, position] { KivGrid_ObjectsViewContextPopup(position); });
  });
  grid.viewport()->setAcceptDrops(true);
  grid.SetSelectedAndTotalLabel(ui_->Label1);
  ui_->Label_ListingCut->hide();
  grid.OnGetText = [this](TKivGrid&, TKivNode*, const TDocVariantData& row, int column, TVSTTextType,
                          QString& text) { GridText(row, column, text); };
  auto* images = new TGridImageDelegate(
      grid.itemDelegate(),
      [this, &grid](const QModelIndex& index) {
        const TDocVariantData* row = grid.GetNodeAsPDocVariantData(grid.NodeOf(index), false);
        return row ? GridImage(*row) : QIcon();
      },
      &grid);
  grid.setItemDelegateForColumn(0, images);
  grid.installEventFilter(this);
  grid.viewport()->installEventFilter(this);
  connect(&grid, &QAbstractItemView::doubleClicked, this, [this] { Guard([this] { GridDoubleClick(); }); });
  connect(grid.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
  connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
  grid.Loaded();
}

// The in-place editor of a row closed: the grid sets the row's text and
// tells the views; a reload resets the model instead.
void TVisMain::GridNameEdited(const QModelIndex& first) {
  if (renaming_ || !first.isValid()) return;
  renaming_ = true;
  TKivNode* node = ui_->KivGrid_ObjectsView->NodeOf(first);
  Guard([this, node] { KivGrid_ObjectsViewEdited(node); });
  renaming_ = false;
}

// Array members show their last element (the most specific class).
void TVisMain::GridText(const TDocVariantData& row, int column, QString& text) const {
  const TKivGridColumn* bound = ui_->KivGrid_ObjectsView->FindColumnByIndex(column);
  if (!bound || !row.is_object()) return;
  const auto member = row.find(bound->PropertyName());
  if (member == row.end() || !member->is_array() || member->empty()) return;
  const TDocVariantData& last = member->back();
  text = QString::fromStdString(last.is_string() ? last.get<std::string>() : last.dump());
}

QIcon TVisMain::GridImage(const TDocVariantData& row) const {
  const auto classes = row.is_object() ? row.find("objectClass") : row.end();
  if (!row.is_object() || classes == row.end() || !classes->is_array() || classes->empty() ||
      !classes->back().is_string())
    return ImageList1Icon(kNoClassImage);
  return ImageList1Icon(quarn::ObjectClassToImageIndex(classes->back().get<std::string>()));
}

// Refresh -----------------------------------------------------------------

void TVisMain::Action_RefreshExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Refresh);
  Refresh(TTreeReload::trSelectedNode);
}

void TVisMain::Refresh(TTreeReload reload) {
  if (!ldap_) return;
  {
    const TWaitCursor wait;
    TraceLine(quarn::TLogLevel::sllInfo, "Reload tree");
    history_.Clear();
    ui_->Tree_User->RefreshLdap(*ldap_, defaultDN_, reload);
  }
  // A base the session may not read leaves the tree empty: the user is told
  // why (an anonymous session, say) rather than shown an empty window.
  if (!ui_->Tree_User->RootNode())
    quarn::NothingReturnedMessage(*ldap_, "object", defaultDN_, quarn::ConsoleLog());
  // The restored selection is shown as a selection by the user would be,
  // without reading its children a second time.
  if (TLdapTreeNode* node = ui_->Tree_User->Selected()) {
    UpdateTreeImages(node);
    UpdateObjectsView(node);
    history_.Push(node);
  }
  UpdateActions();
}

void TVisMain::Tree_UserChange(TLdapTreeNode* node) {
  if (node && ldap_) {
    const TWaitCursor wait;
    ui_->Tree_User->RefreshNodeLdap(*ldap_, node);
    UpdateTreeImages(node);
    UpdateObjectsView(node);
    history_.Push(node);
  }
  UpdateActions();
}

void TVisMain::UpdateTreeImages(TLdapTreeNode* node) {
  if (!node) return;
  const auto update = [](TLdapTreeNode* item) {
    item->SetImageIndex(quarn::ObjectClassToImageIndex(item->LastObjectClass()));
  };
  update(node);
  for (int i = 0; i < node->childCount(); ++i) update(node->ChildNode(i));
}

// The object grid -----------------------------------------------------------

// The rows selected and focused before stay so, by DN; so do those still
// awaited from a listing cut short.
void TVisMain::UpdateObjectsView(TLdapTreeNode* node) {
  if (!node) node = ui_->Tree_User->Selected();
  if (!node || !ldap_) return;
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  std::vector<std::string> selected = listing_->PendingSelection();
  for (const TDocVariantData* row : grid.SelectedObjects())
    selected.push_back(TextMember(row, "distinguishedName"));
  std::string focused = TextMember(grid.GetFocusedRow(), "distinguishedName");
  if (focused.empty()) focused = listing_->PendingFocus();
  listing_->Stop();
  grid.Clear();
  bool listed = false;
  {
    const TWaitCursor wait;
    listed = FillGrid(node->DistinguishedName());
  }
  if (listed) listing_->ShowRows(std::move(selected), std::move(focused));
  ShowGridTotals();
  grid.viewport()->update();
}

// A listing its page count ended short says so, and how to list it whole.
void TVisMain::ShowGridTotals() {
  ui_->KivGrid_ObjectsView->UpdateSelectedAndTotalLabel();
  QLabel& cut = *ui_->Label_ListingCut;
  cut.setVisible(listing_->Cut());
  if (!listing_->Cut()) return;
  const int size = Options().SearchPageSize();
  const int number = Options().SearchPageNumber();
  cut.setText(QString::fromStdString(quarn::FormatUtf8(
      quarn::Msg(quarn::rsListingCut), quarn::PagedEntriesWanted(size, number), size, number)));
}

// The first page is listed now, the others as the event loop comes round.
bool TVisMain::FillGrid(const std::string& baseDN) {
  TObjectListing::TRequest request{baseDN, gridFilter_, gridAttributes_, Options().SearchPageSize(),
                                   Options().SearchPageNumber()};
  if (listing_->Start(*ldap_, std::move(request))) return true;
  quarn::LdapErrorMessage(*ldap_, quarn::ConsoleLog());
  return false;
}

// A page refused after others leaves the grid empty, as a refused first page.
void TVisMain::ContinueListing() {
  if (!ldap_ || listing_->Client() != ldap_.get()) {
    listing_->Stop();
    return;
  }
  if (listing_->NextPage()) {
    if (!listing_->Active()) ShowGridTotals();
    return;
  }
  ui_->KivGrid_ObjectsView->Clear();
  ShowGridTotals();
  quarn::LdapErrorMessage(*ldap_, quarn::ConsoleLog());
}

// The row of an object shows what the directory holds now, long
// multi-valued attributes whole, as the listing shows them. What it does not
// return (an attribute the account may write but not read, an object it may
// no longer read) shows what the property window knows the object holds;
// an attribute known to neither is gone.
void TVisMain::UpdateGridRow(const std::string& dn, const quarn::TLdapAttributeList& known) {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  const std::vector<TKivNode*> nodes = grid.GetNodesBy("distinguishedName", dn);
  if (nodes.empty() || !ldap_) return;
  bool complete = true;
  const quarn::TLdapResult* entry = ldap_->SearchObjectWhole(dn, "", gridAttributes_, complete);
  TDocVariantData* row = grid.GetNodeAsPDocVariantData(nodes.front(), false);
  if (!row || !row->is_object()) return;
  for (const std::string& name : gridAttributes_) {
    const quarn::TLdapAttribute* attribute = entry ? entry->Find(name) : nullptr;
    if (!attribute) attribute = known.Find(name);
    if (attribute)
      (*row)[attribute->AttributeName()] = attribute->GetVariant();
    else
      row->erase(name);
  }
  grid.viewport()->update();
}

void TVisMain::RereadUncertainRow(const std::string& dn) {
  if (ldap_ && ldap_->ChangeUncertain()) UpdateGridRow(dn, {});
}

// Type-ahead, mouse and double-click ----------------------------------------

bool TVisMain::eventFilter(QObject* watched, QEvent* event) {
  TKivGrid* grid = ui_ ? ui_->KivGrid_ObjectsView : nullptr;
  if (grid && watched == grid && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // A space goes on with a search under way (names hold spaces); alone it
    // keeps the grid's own meaning.
    const bool typed = text.size() == 1 && text.at(0).isPrint() &&
                       (!text.at(0).isSpace() || timerSearchInGrid_.isActive()) &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed) {
      TypeAhead(text);
      return true;
    }
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) FocusNameCell();
  }
  if (grid && watched == grid->viewport() && event->type() == QEvent::MouseButtonPress)
    GridMousePress(*static_cast<QMouseEvent*>(event));
  if (grid && watched == grid->viewport() && event->type() == QEvent::MouseMove)
    GridMouseMove(*static_cast<QMouseEvent*>(event));
  if (ui_ && DragEvent(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

// F2 renames the focused row whichever of its cells was clicked or found by
// type-ahead: the row's Name cell becomes the focused one, the selection
// stays as it is.
void TVisMain::FocusNameCell() {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  const TKivGridColumn* name = grid.FindColumnByPropertyName("name");
  const QModelIndex current = grid.currentIndex();
  if (!name || !current.isValid()) return;
  grid.selectionModel()->setCurrentIndex(current.siblingAtColumn(name->Index()),
                                         QItemSelectionModel::NoUpdate);
}

// Characters typed less than a second apart build one search text.
void TVisMain::TypeAhead(const QString& character) {
  if (timerSearchInGrid_.isActive())
    timerSearchInGrid_.stop();
  else
    gridSearchText_.clear();
  gridSearchText_ += character;
  SearchGrid(gridSearchText_);
  timerSearchInGrid_.start();
}

// Focuses the first row, from the top, with a cell that holds the text
// (letter case aside); false when none does.
bool TVisMain::SearchGrid(const QString& text) {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  if (text.trimmed().isEmpty()) return false;
  const int columns = grid.Columns().Count();
  for (TKivNode* node : grid.VisibleNodes()) {
    for (int column = 0; column < columns; ++column) {
      if (!grid.CellText(node, column).contains(text, Qt::CaseInsensitive)) continue;
      const QModelIndex index = grid.IndexOf(node, column);
      grid.selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      grid.scrollTo(index);
      return true;
    }
  }
  return false;
}

// Over a selected row the left button may start a drag; over no row the
// selection goes.
void TVisMain::GridMousePress(const QMouseEvent& event) {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  const QPoint position = event.position().toPoint();
  dragStart_ = QPoint();
  if (grid.indexAt(position).isValid()) {
    if (event.button() == Qt::LeftButton) dragStart_ = position;
    return;
  }
  TKivGridClearSelection(grid);
}

void TVisMain::GridDoubleClick() {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  const std::string dn = TextMember(grid.GetFocusedRow(), "distinguishedName");
  if (TLdapTreeNode* child = ChildWithDN(ui_->Tree_User->Selected(), dn)) {
    ui_->Tree_User->SetSelected(child);
    return;
  }
  Action_PropertiesExecute();
}

// Navigation ---------------------------------------------------------------

void TVisMain::Action_PreviousExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Previous);
  if (TLdapTreeNode* node = history_.Previous()) ui_->Tree_User->SetSelected(node);
}

void TVisMain::Action_NextExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Next);
  if (TLdapTreeNode* node = history_.Next()) ui_->Tree_User->SetSelected(node);
}

void TVisMain::Action_ParentExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Parent);
  TLdapTreeNode* node = ui_->Tree_User->Selected();
  if (node && node->ParentNode()) ui_->Tree_User->SetSelected(node->ParentNode());
}

// Properties and the selected object -----------------------------------------

bool TVisMain::ChooseProperties(std::string& name, std::string& dn) const {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  TLdapTreeNode* node = ui_->Tree_User->Selected();
  const auto fromNode = [&] {
    name = node->Caption();
    dn = node->DistinguishedName();
    return true;
  };
  const auto fromRow = [&](const TDocVariantData* row) {
    name = TextMember(row, "name");
    dn = TextMember(row, "distinguishedName");
    return !name.empty() && !dn.empty();
  };
  if (node && TreePointed()) return fromNode();
  if (const TDocVariantData* focused = grid.GetFocusedRow()) return fromRow(focused);
  if (const std::vector<TDocVariantData*> rows = grid.SelectedObjects(); !rows.empty())
    return fromRow(rows.front());
  return node ? fromNode() : false;
}

void TVisMain::Action_PropertiesExecute() {
  const quarn::TLogScope trace = ActionTrace(ui_->Action_Properties);
  std::string name;
  std::string dn;
  if (ChooseProperties(name, dn)) propertiesList_->Open(name, dn);
}

bool TVisMain::GridPointed() const {
  return menuView_ == TMenuView::mvGrid ||
         (menuView_ == TMenuView::mvNone && ui_->KivGrid_ObjectsView->hasFocus());
}

bool TVisMain::TreePointed() const {
  return menuView_ == TMenuView::mvTree || (menuView_ == TMenuView::mvNone && ui_->Tree_User->hasFocus());
}

// The focused row takes new objects only when the tree shows it as a
// container: a user or a contact holds none.
std::string TVisMain::GetSelectedDN() const {
  TKivGrid& grid = *ui_->KivGrid_ObjectsView;
  const TLdapTreeNode* node = ui_->Tree_User->Selected();
  if (GridPointed()) {
    const std::string dn = TextMember(grid.GetFocusedRow(), "distinguishedName");
    if (ChildWithDN(node, dn)) return dn;
  }
  return node ? node->DistinguishedName() : std::string();
}

void TVisMain::Focus(const std::string& dn) {
  if (!ldap_) return;
  const std::string parent = dn == ldap_->DefaultDN(defaultDN_) ? std::string() : quarn::GetParentDN(dn);
  if (!ui_->Tree_User->Select(parent)) {
    if (TLdapTreeNode* node = ui_->Tree_User->Search(*ldap_, parent)) ui_->Tree_User->SetSelected(node);
  }
  UpdateObjectsView(ui_->Tree_User->Selected());
  listing_->ShowRows({dn}, {});
}
