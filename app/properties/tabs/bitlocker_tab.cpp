#include "app/properties/tabs/bitlocker_tab.h"

#include <QItemSelectionModel>

#include "app/mainwindow/uVisMain.h"
#include "app/properties/uvisproperties.h"
#include "app/widgets/listgrid.h"
#include "components/kiv.ui.grid.h"
#include "directory/console/console_log.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/ldap_paged_search.h"
#include "ui_bitlocker_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

// A recovery entry's cn: the 25-character time with its UTC offset, "{",
// the 36-character GUID of the password, "}".
constexpr std::size_t kDateLength = 25;
constexpr std::size_t kIdStart = 26;
constexpr std::size_t kIdLength = 36;

const std::vector<std::string> kRecoveryAttributes = {"cn", "msFVE-RecoveryPassword"};

std::string Cut(const std::string& text, std::size_t start, std::size_t length) {
  return start < text.size() ? text.substr(start, length) : std::string();
}

std::string FirstReadable(const TLdapResult& entry, std::string_view name) {
  const TLdapAttribute* attribute = entry.Find(name);
  return attribute ? attribute->GetReadable(0) : std::string();
}

// The view options' page size and count (every page for 0); without a main
// window, pages of the usual size, every one.
std::pair<int, int> Paging() {
  if (!VisMain) return {1000, 0};
  return {VisMain->Options().SearchPageSize(), VisMain->Options().SearchPageNumber()};
}

}  // namespace

TDocVariantData RecoveryToDoc(const TLdapResult& entry, const std::string& computer) {
  const std::string cn = FirstReadable(entry, "cn");
  return {{"date", Cut(cn, 0, kDateLength)},
          {"passwordID", Cut(cn, kIdStart, kIdLength)},
          {"recoveryPassword", FirstReadable(entry, "msFVE-RecoveryPassword")},
          {"computer", computer}};
}

TBitLockerTab::TBitLockerTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TBitLockerTab>()), window_(window) {
  ui_->setupUi(this);
  TKivGrid& grid = Grid();
  grid.AddColumn("date", QString::fromStdString(Msg(rsBitLockerDateColumn)), 190)->ReadOnly = true;
  grid.AddColumn("passwordID", QString::fromStdString(Msg(rsBitLockerPasswordIdColumn)), 280)->ReadOnly =
      true;
  // The recovery password rides in each row for the details of the row
  // picked. As a hidden password column it is never copied or exported,
  // shown masked if the user shows the column, and no customisation finds it
  // as a member that no column shows.
  TKivGridColumn* password =
      grid.AddColumn("recoveryPassword", QString::fromStdString(Msg(rsBitLockerRecoveryPasswordColumn)));
  password->DataType = TKivColumnDataType::cdtPassword;
  password->ReadOnly = true;
  password->SetVisible(false);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  FinishListGrid(grid);
}

TBitLockerTab::~TBitLockerTab() = default;

TBitLockerTab* TBitLockerTab::InitPanelBitLocker(TVisProperties& window) {
  auto* tab = new TBitLockerTab(window);
  window.ShowTab(*window.ui().Tab_Bitlocker, tab);
  tab->Fill();
  TKivGrid& grid = tab->Grid();
  grid.selectionModel()->clear();
  connect(&grid, &TKivGrid::FocusChanged, tab, [tab](TKivNode* node, int) { tab->KivGrid1Change(node); });
  return tab;
}

TKivGrid& TBitLockerTab::Grid() const {
  return *ui_->KivGrid1;
}

// Page after page until the last one or the options' page count; a refused
// page ends the listing after its box, keeping the rows read before (and
// those of a page a limit cut short).
void TBitLockerTab::Fill() {
  TLdapClient& client = window_.Ldap();
  const auto [pageSize, pageCount] = Paging();
  const std::string computer = window_.GetAttributeIndex("dNSHostName", 0, "");
  client.SearchScope = lssSingleLevel;
  TKivGrid& grid = Grid();
  const TPagedSearch search{window_.DistinguishedName(),
                            "objectClass=msFVE-RecoveryInformation",
                            kRecoveryAttributes,
                            pageSize,
                            pageCount,
                            TPagedCut::WholePages};
  const bool ok = ReadPagedSearch(client, search, [&grid, &computer](const TLdapResult& entry) {
    grid.Data().push_back(RecoveryToDoc(entry, computer));
  });
  grid.LoadData();
  if (!ok) LdapErrorMessage(client, ConsoleLog());
}

void TBitLockerTab::KivGrid1Change(TKivNode* node) {
  const TDocVariantData* row = node ? Grid().GetNodeAsPDocVariantData(node, false) : nullptr;
  if (!row || !row->is_object()) return;
  QStringList lines{QString::fromStdString(Msg(rsBitLockerRecoveryPassword))};
  const auto line = [&row, &lines](const char* member, const QString& caption) {
    const auto found = row->find(member);
    if (found != row->end() && found->is_string())
      lines << caption + QString::fromStdString(found->get<std::string>());
  };
  line("recoveryPassword", QString());
  // Every recovery entry holds a password, readable only with the right to
  // read confidential attributes: one read without it is not an empty one.
  if (lines.size() > 1 && lines[1].isEmpty()) lines[1] = QString::fromStdString(Msg(rsPasswordUnreadable));
  line("computer", QString::fromStdString(Msg(rsBitLockerComputer)));
  line("date", QString::fromStdString(Msg(rsBitLockerDate)));
  line("passwordID", QString::fromStdString(Msg(rsBitLockerPasswordId)));
  ui_->Memo1->setPlainText(lines.join(u'\n'));
}
