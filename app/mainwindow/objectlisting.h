#pragma once

// The listing of a container's objects into the main window's grid, page by
// page: the first page is read and shown at once, each further page once the
// event loop has had a turn, so the window paints and takes input between
// two pages. Only one listing runs at a time, and the connection is idle
// between two pages: whatever else the window asks of the directory meanwhile
// is its own search, never one beside a page still arriving.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/mainwindow/rowsbydn.h"
#include "components/kiv.ui.grid.packedrow.h"
#include "directory/documents/quarn_ldap_client.h"

class TKivGrid;

class TObjectListing : public QObject {
  Q_OBJECT

 public:
  // What to list: a one-level paged search under the base DN.
  struct TRequest {
    std::string baseDN;
    std::string filter;
    std::vector<std::string> attributes;
    int pageSize = 1000;
    int pageLimit = 0;  // pages of pageSize listed at most; 0: every page
  };

  explicit TObjectListing(TKivGrid& grid, QObject* parent = nullptr);

  // Ends any listing, then reads the first page into the grid (which the
  // caller has emptied). False when the directory refused it: nothing is
  // listed, the client holds the reason. While further pages are due,
  // Active() is true and PageDue is emitted for each.
  bool Start(quarn::TQuarnLdapClient& client, TRequest request);
  // Reads the next page and appends its rows. False when the directory
  // refused it: the listing has ended and the caller empties the grid.
  bool NextPage();
  // Ends the listing in progress, if any; the rows listed stay.
  void Stop();
  bool Active() const { return client_ != nullptr; }
  // The last listing ended at its page limit while the directory held more
  // objects: the rows shown are not all. Cleared when a listing starts or
  // is stopped.
  bool Cut() const { return cut_; }
  const quarn::TQuarnLdapClient* Client() const { return client_; }

  // The rows to select and the row to focus, by distinguished name: applied
  // at once to the rows shown (clearing the selection and focus first) and,
  // while the listing runs, to the rows of each page as they come, until
  // the user changes the selection or focus.
  void ShowRows(std::vector<std::string> selectedDNs, std::string focusedDN);
  // What is still to be selected and focused when the listing ends sooner.
  std::vector<std::string> PendingSelection() const;
  const std::string& PendingFocus() const { return focusedDN_; }

 signals:
  // The next page is due: the receiver calls NextPage.
  void PageDue();

 private:
  // One search of the sequence, the client's own paging state set aside for
  // it; its entries become packed rows (an entry met again is merged into
  // its row, unpacked).
  bool ReadPage();
  // After a page: ends the listing, or schedules the next page.
  void AfterPage();
  // Whether the directory holds an entry past the last page read.
  bool MoreLeft();
  void AppendRows(quarn::TLdapResultList& entries);
  // Selects and focuses the wanted rows among the nodes from aFirst on.
  void ApplyWanted(std::size_t aFirst);
  void ForgetWanted();

  TKivGrid& grid_;
  QTimer pageTimer_;
  quarn::TQuarnLdapClient* client_ = nullptr;
  TRequest request_;
  std::string cookie_;
  int pages_ = 0;
  std::int64_t entries_ = 0;
  std::uint64_t bytes_ = 0;
  TRowsByDN rowOfDN_;
  TKivPackedRowWriter rowWriter_;
  std::unordered_set<std::string> selectedDNs_;
  std::string focusedDN_;
  bool applying_ = false;
  bool cut_ = false;
};
