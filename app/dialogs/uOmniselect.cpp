/*
 * Lets the user find directory objects by text and class and hands back the DNs of the rows
 * selected in a grid. Showing the dialog, a search from the edit and a click on a class in the
 * menu lead to ListRefresh, which copies the chosen rows, builds one LDAP filter, has LoadRows
 * replace the grid's data and then puts the choice back through KeepRows and Reselect. The copies
 * have to come first, because loading clears the data the selection refers to. The client's search
 * scope is changed only for the read.
 */
#include "app/dialogs/uOmniselect.h"

#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "app/mainwindow/uVisMain.h"
#include "app/widgets/action_button.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/gridimagedelegate.h"
#include "app/widgets/listgrid.h"
#include "app/widgets/unifybuttons.h"
#include "app/widgets/waitcursor.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "components/kivstrings.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/ldap_documents.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_paged_search.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "ui_uOmniselect.h"

using namespace quarn;

namespace {

const std::vector<std::string> kAttributes = {"name", "objectClass", "description", "distinguishedName"};
constexpr const char* kDN = "distinguishedName";

// Page size and page count of a refresh: the view options of the main
// window; without one, pages of the usual size with no page limit. The
// count stands for pages of that size, however many shorter pages the
// server sends them in.
struct TPaging {
  int size = 1000;
  int pages = 0;
};

// Read again at each refresh, so changed view options count from the next search on.
TPaging PagingOptions() {
  if (!VisMain) return {};
  return {VisMain->Options().SearchPageSize(), VisMain->Options().SearchPageNumber()};
}

// An absent attribute and one without values both give an empty text, so the rows have a string
// under these keys whatever the entry holds.
std::string FirstValue(const TLdapResult& entry, const char* name) {
  const TLdapAttribute* attribute = entry.Find(name);
  return attribute && attribute->Count() > 0 ? attribute->GetReadable(0) : std::string();
}

// name, description, objectClass (a text for one class, else an array),
// distinguishedName and the canonical path of the object as folder.
TDocVariantData RowOf(const TLdapResult& entry) {
  TDocVariantData row = TDocVariantData::object();
  row["name"] = FirstValue(entry, "name");
  row["description"] = FirstValue(entry, "description");
  const TLdapAttribute* classes = entry.Find("objectClass");
  const std::vector<std::string> values = classes ? classes->GetAllReadable() : std::vector<std::string>();
  row["objectClass"] = values.size() == 1 ? TDocVariantData(values.front()) : TDocVariantData(values);
  std::string dn = FirstValue(entry, kDN);
  // Exclusion, keeping and reselecting go by the DN, so an entry that came without the attribute
  // takes the name the result itself carries.
  if (dn.empty()) dn = entry.ObjectName;
  row[kDN] = dn;
  row["folder"] = DNToCN(dn, true);
  return row;
}

std::string RowDN(const TDocVariantData* row) {
  if (!row || !row->is_object()) return {};
  const auto found = row->find(kDN);
  return found != row->end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The icon of the row's most specific class; none without an array of classes.
QIcon ClassIcon(const TDocVariantData* row) {
  if (!row || !row->is_object()) return {};
  const auto classes = row->find("objectClass");
  if (classes == row->end() || !classes->is_array() || classes->empty() || !classes->back().is_string())
    return {};
  // The classes run from the general to the specific: of top, person, organizationalPerson, user
  // the last one, user, decides the icon.
  return ImageList1Icon(ObjectClassToImageIndex(classes->back().get<std::string>()));
}

// Puts the client's search scope back when a refresh ends.
class TScopeRestore {
 public:
  // Saves the scope on construction, so it has to be created before the scope is changed. The
  // destructor also runs when an exception leaves the block.
  explicit TScopeRestore(TLdapClient& client) : client_(client), saved_(client.SearchScope) {}
  ~TScopeRestore() { client_.SearchScope = saved_; }
  TScopeRestore(const TScopeRestore&) = delete;
  TScopeRestore& operator=(const TScopeRestore&) = delete;

 private:
  TLdapClient& client_;
  TLdapSearchScope saved_;
};

}  // namespace

// No search runs here: the first one comes with showEvent, which leaves the caller time to call
// Exclude. The grid has to be set up before UpdateActions, which reads its selection.
TVisOmniselect::TVisOmniselect(QWidget* owner, TLdapClient& client, std::vector<std::string> objectClasses,
                               std::string baseDN, bool multiSelect, std::string filter)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TVisOmniselect>()),
      client_(client),
      baseDN_(std::move(baseDN)),
      filter_(std::move(filter)) {
  ui_->setupUi(this);
  ui_->Label_ItemsCut->hide();
  SetUpGrid();
  ui_->KivGrid_Items->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
  FillClassMenu(objectClasses);
  ui_->SearchEdit_List->OnSearch = [this](TKivSearchEdit&, const QString&) { ListRefresh(); };
  LinkButtonToAction(*ui_->Button_OK, *ui_->Action_OK);
  connect(ui_->Action_OK, &QAction::triggered, this, &QDialog::accept);
  connect(ui_->Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  UpdateActions();
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TVisOmniselect::~TVisOmniselect() = default;

void TVisOmniselect::SetUpGrid() {
  TKivGrid& grid = *ui_->KivGrid_Items;
  grid.AddColumn("name", "Name", 180)->ReadOnly = true;
  grid.AddColumn("description", "Description", 140)->ReadOnly = true;
  grid.AddColumn("folder", "Folder", 260)->ReadOnly = true;
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  // The name shows the icon of the most specific class.
  auto* images = new TGridImageDelegate(
      grid.itemDelegate(),
      [&grid](const QModelIndex& index) {
        return ClassIcon(grid.GetNodeAsPDocVariantData(grid.NodeOf(index), false));
      },
      &grid);
  grid.setItemDelegateForColumn(0, images);
  // Keeps OK in step with the selection, whether the user or Reselect changes it.
  connect(grid.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TVisOmniselect::UpdateActions);
  FinishListGrid(grid);
}

void TVisOmniselect::FillClassMenu(const std::vector<std::string>& objectClasses) {
  classMenu_ = new QMenu(this);
  classMenu_->setObjectName("PopupMenu_objList");
  for (const std::string& objectClass : objectClasses) {
    // The item's text is also its data: CheckedClasses reads the class name back from it, so it
    // has to stay the bare class name.
    QAction* item = classMenu_->addAction(ImageList1Icon(ObjectClassToImageIndex(objectClass)),
                                          QString::fromStdString(objectClass));
    item->setCheckable(true);
    item->setChecked(true);
    // The signal is triggered and not toggled, so a setChecked call from code starts no search.
    connect(item, &QAction::triggered, this, &TVisOmniselect::ListRefresh);
  }
  attributesButton_ = new QToolButton(ui_->ToolBar_Attributes);
  attributesButton_->setObjectName("ToolButton_AttributesList");
  attributesButton_->setText("Search selection");
  attributesButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  attributesButton_->setPopupMode(QToolButton::MenuButtonPopup);
  attributesButton_->setMenu(classMenu_);
  ui_->ToolBar_Attributes->addWidget(attributesButton_);
  QWidget::setTabOrder(ui_->SearchEdit_List, attributesButton_);
  // In MenuButtonPopup mode Qt opens the menu for the arrow part alone; a click on the button's
  // text arrives here and opens the same menu.
  connect(attributesButton_, &QToolButton::clicked, this, &TVisOmniselect::ShowClassMenu);
}

void TVisOmniselect::ShowClassMenu() {
  classMenu_->popup(attributesButton_->mapToGlobal(QPoint(0, attributesButton_->height())));
}

void TVisOmniselect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, for instance when a minimised window
  // returns. It must not search again and replace the list the user is working with.
  if (event->spontaneous()) return;
  UnifyButtonsWidth({ui_->Button_OK, ui_->Button_Cancel});
  ListRefresh();
}

void TVisOmniselect::UpdateActions() {
  ui_->Action_OK->setEnabled(ui_->KivGrid_Items->selectionModel()->hasSelection());
}

// In menu order. With no class checked the result is empty, which BuildFilter takes as no
// restriction by class, not as no match.
std::vector<std::string> TVisOmniselect::CheckedClasses() const {
  std::vector<std::string> classes;
  for (const QAction* item : classMenu_->actions())
    if (item->isChecked()) classes.push_back(item->text().toStdString());
  return classes;
}

std::vector<std::string> TVisOmniselect::GetSelectedObjects() const {
  std::vector<std::string> dns;
  for (const TDocVariantData* row : ui_->KivGrid_Items->SelectedObjects()) dns.push_back(RowDN(row));
  return dns;
}

// Adds to the names excluded before; a repeated DN changes nothing. Rows already listed stay until
// a refresh, and KeepRows does not look at this set, so the call belongs before the dialog is
// shown.
void TVisOmniselect::Exclude(const std::vector<std::string>& dns) {
  for (const std::string& dn : dns) excluded_.insert(StrLowerAscii(dn));
}

// Nests the terms from the inside out: classes, then names, then the kept objects, then the
// fragment. For the text ann and the class group, with nothing kept and no fragment, the result is
// (&(|(sAMAccountName=*ann*)...(name=ann*))(|(objectClass=group))).
std::string TVisOmniselect::BuildFilter(const std::string& text, const std::vector<std::string>& keptDNs,
                                        const std::vector<std::string>& classes,
                                        const std::string& fragment) {
  std::string names;
  if (!text.empty()) {
    // Escaping turns an asterisk the user typed into plain text, so the asterisks added below are
    // the only wildcards.
    const std::string e = LdapEscapeFilterValue(text);
    for (const char* attribute : {"sAMAccountName", "name"}) {
      const std::string a = attribute;
      names += "(" + a + "=*" + e + "*)(" + a + "=" + e + ")(" + a + "=*" + e + ")(" + a + "=" + e + "*)";
    }
  }
  std::string kept;
  for (const std::string& dn : keptDNs) kept += "(distinguishedName=" + LdapEscapeFilterValue(dn) + ")";
  std::string classTerms;
  // In Active Directory a computer object also has the class user, so that class needs the
  // objectCategory term as well to keep computers out.
  for (const std::string& objectClass : classes)
    classTerms += objectClass == "user" ? "(&(objectCategory=user)(objectClass=user))"
                                        : "(objectClass=" + LdapEscapeFilterValue(objectClass) + ")";
  std::string filter;
  if (!classTerms.empty()) filter = "(|" + classTerms + ")";
  if (!names.empty()) filter = "(&(|" + names + ")" + filter + ")";
  // Without any other term every object matches, the chosen ones included.
  if (!kept.empty() && !filter.empty()) filter = "(|" + kept + filter + ")";
  // The fragment goes in as it stands, so it has to be a complete term in parentheses. On its own,
  // (mail=*) becomes (&(mail=*)).
  if (!fragment.empty()) filter = "(&" + fragment + filter + ")";
  return filter;
}

// What the user chose so far stays listed and selected, also when the page
// limits cut the search short of it or the search fails.
void TVisOmniselect::ListRefresh() {
  const std::vector<std::string> kept = GetSelectedObjects();
  // Copies of the rows, since SelectedObjects gives pointers into the grid's data and LoadRows
  // clears that data.
  std::vector<TDocVariantData> keptRows;
  for (const TDocVariantData* row : ui_->KivGrid_Items->SelectedObjects()) keptRows.push_back(*row);
  const std::string filter =
      BuildFilter(ui_->SearchEdit_List->currentText().toStdString(), kept, CheckedClasses(), filter_);
  LoadRows(filter);
  KeepRows(keptRows);
  Reselect(kept);
  UpdateActions();
}

void TVisOmniselect::KeepRows(const std::vector<TDocVariantData>& chosen) {
  TKivGrid& grid = *ui_->KivGrid_Items;
  if (chosen.empty()) return;
  // The data is not an array until something has set it up, and push_back below needs one.
  if (!grid.Data().is_array()) grid.InitData();
  std::unordered_set<std::string> listed;
  // DNs are compared letter for letter, unlike in the exclusion. A chosen row that the search
  // found again is not added twice.
  for (const TDocVariantData& row : grid.Data()) listed.insert(RowDN(&row));
  for (const TDocVariantData& row : chosen)
    if (!listed.contains(RowDN(&row))) grid.Data().push_back(row);
  grid.LoadData();
}

void TVisOmniselect::LoadRows(const std::string& filter) {
  TKivGrid& grid = *ui_->KivGrid_Items;
  const TWaitCursor wait;
  const TPaging paging = PagingOptions();
  bool cut = false;
  try {
    // Inside the try, so that an exception is reported like one from the search. It also comes
    // before Clear: if it throws, the old rows are still there and the LoadData further down shows
    // them again.
    const std::string base = client_.DefaultDN(baseDN_);
    const TScopeRestore scope(client_);
    grid.Clear();
    client_.SearchScope = lssWholeSubtree;
    const TPagedSearch search{base,  filter, kAttributes, paging.size, paging.pages, TPagedCut::WholePages,
                              false, &cut};
    const bool ok = ReadPagedSearch(client_, search, [this, &grid](const TLdapResult& entry) {
      TDocVariantData row = RowOf(entry);
      // The callback returns nothing, so the paged search cannot tell that an entry was dropped:
      // excluded objects still use up places within the page limit.
      if (!excluded_.contains(StrLowerAscii(RowDN(&row)))) grid.Data().push_back(std::move(row));
    });
    if (!ok) LdapErrorMessage(client_, ConsoleLog());
  } catch (const std::exception& error) {
    // A filter the caller's fragment made invalid, or a connection that could
    // not be brought back.
    ShowErrorBox(Msg(rsTitleLdap), RaisedFailureText(client_, error.what()));
  }
  // Reached on success, failure and exception alike, so entries handed over before a search broke
  // off are shown too.
  grid.LoadData();
  // A list the page count ended short says so.
  ui_->Label_ItemsCut->setVisible(cut);
  if (cut)
    ui_->Label_ItemsCut->setText(QString::fromStdString(FormatUtf8(
        Msg(rsPickerCut), PagedEntriesWanted(paging.size, paging.pages), paging.size, paging.pages)));
}

void TVisOmniselect::Reselect(const std::vector<std::string>& dns) {
  TKivGrid& grid = *ui_->KivGrid_Items;
  QItemSelectionModel& selection = *grid.selectionModel();
  // Also drops the current index, which is set anew below. A DN that is no longer listed finds no
  // node and is passed over.
  selection.clear();
  for (const std::string& dn : dns)
    for (TKivNode* node : grid.GetNodesBy(std::string(kDN), dn))
      selection.select(grid.IndexOf(node), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const std::vector<TDocVariantData*> selected = grid.SelectedObjects();
  if (selected.empty()) return;
  for (TKivNode* node : grid.GetNodesBy(std::string(kDN), RowDN(selected.front()))) {
    // The first selected row in grid order becomes the current one. NoUpdate moves the current
    // index without touching the selection just restored; the loop ends after one node, as there
    // can be only one current row.
    selection.setCurrentIndex(grid.IndexOf(node), QItemSelectionModel::NoUpdate);
    break;
  }
}
