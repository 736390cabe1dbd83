#include "app/mainwindow/objectlisting.h"

#include <QItemSelectionModel>
#include <optional>

#include "app/mainwindow/packedlistedrow.h"
#include "app/widgets/gridselection.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.node.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_entry.h"
#include "directory/ldap/ldap_paged_search.h"
#include "directory/ldap/ldap_paging_scope.h"
#include "directory/ldap/ldap_range_scope.h"

namespace {

// An entry whose attributes the user may not read comes with its DN alone:
// it is given its DN and its name (the value of its first RDN), so that its
// row names the object instead of standing blank.
void NameUnreadableEntry(quarn::TLdapResult& entry) {
  quarn::TLdapAttributeList& attributes = entry.Attributes;
  if (attributes.Find("distinguishedName") || entry.ObjectName.empty()) return;
  attributes.Add("distinguishedName", entry.ObjectName);
  if (!attributes.Find("name")) attributes.Add("name", quarn::FirstRdnValue(entry.ObjectName));
}

// Sets the client's cookie and scope for one page of the listing and puts
// back those of whoever else pages on the same client, also when the search
// raises.
class TPageScope {
 public:
  TPageScope(quarn::TQuarnLdapClient& client, int pageSize, const std::string& cookie)
      : client_(client), cookie_(client.SearchCookie), scope_(client.SearchScope) {
    client_.SearchBegin(pageSize);
    client_.SearchCookie = cookie;
    client_.SearchScope = quarn::lssSingleLevel;
  }
  ~TPageScope() {
    client_.SearchEnd();
    client_.SearchCookie = cookie_;
    client_.SearchScope = scope_;
  }
  TPageScope(const TPageScope&) = delete;
  TPageScope& operator=(const TPageScope&) = delete;

 private:
  quarn::TQuarnLdapClient& client_;
  std::string cookie_;
  quarn::TLdapSearchScope scope_;
};

}  // namespace

TObjectListing::TObjectListing(TKivGrid& grid, QObject* parent) : QObject(parent), grid_(grid) {
  pageTimer_.setSingleShot(true);
  pageTimer_.setInterval(0);
  connect(&pageTimer_, &QTimer::timeout, this, &TObjectListing::PageDue);
  // A selection or focus the user makes wins over the one still awaited.
  const auto userChange = [this] {
    if (!applying_) ForgetWanted();
  };
  connect(grid_.selectionModel(), &QItemSelectionModel::selectionChanged, this, userChange);
  connect(grid_.selectionModel(), &QItemSelectionModel::currentChanged, this, userChange);
}

bool TObjectListing::Start(quarn::TQuarnLdapClient& client, TRequest request) {
  Stop();
  client_ = &client;
  request_ = std::move(request);
  if (!ReadPage()) {
    Stop();
    return false;
  }
  applying_ = true;
  grid_.LoadData();
  applying_ = false;
  AfterPage();
  return true;
}

bool TObjectListing::NextPage() {
  if (!Active()) return true;
  const std::size_t first = grid_.Data().size();
  if (!ReadPage()) {
    Stop();
    return false;
  }
  applying_ = true;
  grid_.LoadAppendedData(first);
  applying_ = false;
  ApplyWanted(first);
  AfterPage();
  return true;
}

void TObjectListing::Stop() {
  pageTimer_.stop();
  client_ = nullptr;
  cut_ = false;
  cookie_.clear();
  pages_ = 0;
  entries_ = 0;
  bytes_ = 0;
  rowOfDN_.Clear();
  ForgetWanted();
}

// A long multi-valued attribute (a large group's member list, which Active
// Directory sends in slices of 1,500) is completed before its row is made,
// so that a row never holds a slice.
bool TObjectListing::ReadPage() {
  bool ok = false;
  try {
    const TPageScope page(*client_, request_.pageSize, cookie_);
    quarn::TSearchRangeScope ranged(*client_);
    ok = client_->Search(request_.baseDN, false, request_.filter, request_.attributes);
    cookie_ = client_->SearchCookie;
    if (ok) ranged.End();
  } catch (...) {
    Stop();
    throw;
  }
  ++pages_;
  entries_ += client_->SearchResult.Count();
  bytes_ += client_->SearchResult.Recv;
  if (ok) AppendRows(client_->SearchResult);
  return ok;
}

// The client's own limits against a server whose pages never end hold for
// the whole listing, however many other searches come between its pages.
// The page limit counts pages of the size asked, however many shorter pages
// the server sends them in.
void TObjectListing::AfterPage() {
  const std::int64_t wanted = quarn::PagedEntriesWanted(request_.pageSize, request_.pageLimit);
  const bool atLimit = wanted >= 0 && entries_ >= wanted;
  const bool last =
      cookie_.empty() || atLimit || pages_ >= client_->SearchMaxPages || bytes_ >= client_->SearchMaxBytes;
  const bool cut = atLimit && !cookie_.empty() && MoreLeft();
  if (last)
    Stop();
  else
    pageTimer_.start();
  cut_ = cut;
}

// The directory is asked whether anything follows the limit, within the
// listing's own paging state.
bool TObjectListing::MoreLeft() {
  try {
    const TPageScope page(*client_, 1, cookie_);
    return quarn::PagedSearchHasMore(*client_, request_.baseDN, request_.filter, request_.attributes);
  } catch (...) {
    Stop();
    throw;
  }
}

void TObjectListing::AppendRows(quarn::TLdapResultList& entries) {
  TKivDoc& rows = grid_.Data();
  if (!rows.is_array()) rows = TKivDoc::array();
  bool merged = false;
  for (int i = 0; i < entries.Count(); ++i) {
    quarn::TLdapResult& entry = entries.Items(i);
    NameUnreadableEntry(entry);
    const std::optional<std::uint32_t> found = rowOfDN_.Find(rows, entry.ObjectName);
    if (found) {
      merged = true;
      TKivDoc& row = rows[*found];
      if (IsPackedRow(row)) row = UnpackRow(row);
      quarn::MergeEntryInto(entry, row);
      continue;
    }
    const auto row = static_cast<std::uint32_t>(rows.size());
    rows.push_back(PackListedRow(entry, rowWriter_));
    rowOfDN_.Add(rows, entry.ObjectName, row);
  }
  // A row that changed keeps its place in the sort only by sorting again.
  if (merged && pages_ > 1) grid_.SetSortColumn(grid_.SortColumn());
}

void TObjectListing::ShowRows(std::vector<std::string> selectedDNs, std::string focusedDN) {
  selectedDNs_ = {std::make_move_iterator(selectedDNs.begin()), std::make_move_iterator(selectedDNs.end())};
  focusedDN_ = std::move(focusedDN);
  applying_ = true;
  TKivGridClearSelection(grid_);
  applying_ = false;
  ApplyWanted(0);
  if (!Active()) ForgetWanted();
}

std::vector<std::string> TObjectListing::PendingSelection() const {
  return {selectedDNs_.begin(), selectedDNs_.end()};
}

void TObjectListing::ApplyWanted(std::size_t aFirst) {
  if (selectedDNs_.empty() && focusedDN_.empty()) return;
  applying_ = true;
  QItemSelection selection;
  for (const TKivNode* node : grid_.Model().Root().Children()) {
    if (node->Row < aFirst) continue;
    // Read without unpacking the row.
    const std::string_view dn = ListedRowDNAt(grid_.Data(), node->Row).value_or(std::string_view());
    if (dn.empty()) continue;
    const QModelIndex index = grid_.IndexOf(node);
    if (!index.isValid()) continue;
    if (selectedDNs_.count(std::string(dn)) > 0) selection.select(index, index);
    if (dn == focusedDN_) grid_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  grid_.selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  applying_ = false;
}

void TObjectListing::ForgetWanted() {
  selectedDNs_.clear();
  focusedDN_.clear();
}
