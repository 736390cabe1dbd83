/*
 * Turns DNs into grid rows and chosen DNs into a directory search, for both membership tabs. RowOf
 * makes a row from the DN's text alone, while SearchChosen reads the objects through a paged
 * search; either way a row carries its DN under distinguishedName, and RowDN gets it back.
 * SetUpGrid binds the columns to the rows' name and ADSF fields and picks each image by comparing
 * the row's DN with the primary group's. GetPrimaryGroupDN finds that group by building its SID
 * from the domain's.
 */
#include "app/properties/tabs/membership_rows.h"

#include <QPainter>
#include <QPixmap>

#include "app/dialogs/uOmniselect.h"
#include "app/mainwindow/uVisMain.h"
#include "app/properties/uvisproperties.h"
#include "app/properties/uvispropertieslist.h"
#include "app/settings/options.h"
#include "app/widgets/consoleimages.h"
#include "app/widgets/listgrid.h"
#include "app/widgets/waitcursor.h"
#include "components/kiv.ui.grid.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_paged_search.h"

using namespace quarn;

namespace membership {

namespace {

constexpr const char* kDN = "distinguishedName";

// The position of the last "/" that separates two elements of a canonical
// name (an escaped "\/" belongs to a value); npos when there is none.
std::size_t LastSeparator(const std::string& canonical) {
  // The index is unsigned, so it is tested before it is decremented; that way position 0 is
  // examined and the loop still ends.
  for (std::size_t i = canonical.size(); i-- > 0;) {
    if (canonical[i] != '/') continue;
    std::size_t backslashes = 0;
    for (std::size_t j = i; j > 0 && canonical[j - 1] == '\\'; --j) ++backslashes;
    // Backslashes pair up as escaped backslashes, so only an odd count escapes the slash. In
    // corp.example/Sales\/EU the last slash has one before it and is skipped, and the result is
    // 12.
    if (backslashes % 2 == 0) return i;
  }
  return std::string::npos;
}

// A canonical element as the user reads it: without the escapes of "/", "."
// and "\".
std::string Unescaped(std::string_view element) {
  std::string text;
  for (std::size_t i = 0; i < element.size(); ++i) {
    // The character after a backslash is copied unexamined, so a doubled backslash yields one. A
    // lone backslash at the end is kept.
    if (element[i] == '\\' && i + 1 < element.size()) ++i;
    text += element[i];
  }
  return text;
}

// The primary group's picture: the group's, marked with a dot.
QIcon PrimaryGroupIcon() {
  QPixmap pixmap = ImageList1Icon(imgGroup).pixmap(16, 16);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::white);
  painter.setBrush(QColor(0xE0, 0x9A, 0x00));
  // The dot spans 9.5 to 15.5 both ways; its one-pixel outline, centred on that edge, fills it out
  // to 9 to 16, the lower right corner of the picture.
  painter.drawEllipse(QRectF(9.5, 9.5, 6, 6));
  return QIcon(pixmap);
}

// The fallback covers a missing main window as well as an option that is zero or negative.
int PageSize() {
  return VisMain && VisMain->Options().SearchPageSize() > 0 ? VisMain->Options().SearchPageSize() : 1000;
}

// A page a limit ended keeps its entries (the rows are only cut short); the
// failure is reported all the same.
bool ReadRows(TLdapClient& client, const std::string& baseDN, const std::string& filter,
              TDocVariantData& rows) {
  static const std::vector<std::string> attributes = {kDN, "objectClass", "name"};
  // Emptied before the search, so after a failure `rows` holds this search's entries and none from
  // before.
  rows = TDocVariantData::array();
  const TPagedSearch search{baseDN, filter, attributes, PageSize()};
  const bool read = ReadPagedSearch(client, search, [&rows](const TLdapResult& entry) {
    TDocVariantData row;
    LdapResultToDocVariant(entry, row, true, false);
    // Needs distinguishedName among the attributes asked for. The folder is the object's full
    // canonical name here, unlike in the rows RowsOf makes.
    row["ADSF"] = DNToCN(RowDN(row), true);
    rows.push_back(std::move(row));
  });
  if (!read) LdapErrorMessage(client, ConsoleLog());
  return read;
}

}  // namespace

TDocVariantData RowOf(std::string_view dn, bool ownFolder) {
  const std::string canonical = DNToCN(dn, true);
  const std::size_t separator = LastSeparator(canonical);
  TDocVariantData row = TDocVariantData::object();
  // For corp.example/Sales\/EU the name becomes Sales/EU and the folder corp.example. Without a
  // separator the whole text is the name and the folder is empty. The folder keeps its escapes.
  row["name"] = Unescaped(separator == std::string::npos ? canonical : canonical.substr(separator + 1));
  row["ADSF"] = ownFolder ? canonical : separator == std::string::npos ? "" : canonical.substr(0, separator);
  row[kDN] = std::string(dn);
  return row;
}

void RowsOf(const std::vector<std::string>& dns, TDocVariantData& rows) {
  rows = TDocVariantData::array();
  for (const std::string& dn : dns) rows.push_back(RowOf(dn, false));
}

void GetMemberOf(const TVisProperties& window, std::string_view attributeName, TDocVariantData& rows) {
  RowsOf(window.GetAttribute(attributeName), rows);
}

// Accepts any JSON value: a row that is no object, or whose DN is missing or not a string, gives
// an empty string instead of an exception.
std::string RowDN(const TDocVariantData& row) {
  if (!row.is_object()) return {};
  const auto found = row.find(kDN);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> RowDNs(const TDocVariantData& rows) {
  std::vector<std::string> dns;
  // A row without a DN still adds an empty string, so positions match those of the rows.
  for (const TDocVariantData& row : rows) dns.push_back(RowDN(row));
  return dns;
}

std::vector<std::string> NotOffered(const TVisProperties& window, const TDocVariantData& rows) {
  std::vector<std::string> dns = RowDNs(rows);
  dns.push_back(window.DistinguishedName());
  return dns;
}

std::string AnyOfFilter(const std::vector<std::string>& dns) {
  std::string terms;
  // Escaping keeps parentheses, asterisks and backslashes in a DN from being read as filter
  // syntax.
  for (const std::string& dn : dns) terms += "(distinguishedName=" + LdapEscapeFilterValue(dn) + ")";
  return "(|" + terms + ")";
}

std::string NoneOfFilter(const std::vector<std::string>& dns) {
  // Without this case the result would be "(!(|))", which excludes nothing but still has to be
  // understood by the server.
  return dns.empty() ? std::string() : "(!" + AnyOfFilter(dns) + ")";
}

void SetUpGrid(TKivGrid& grid, const QString& nameCaption, const QString& folderCaption,
               const std::string& primaryGroupDN, int otherImage) {
  grid.AddColumn("name", nameCaption, 160)->ReadOnly = true;
  grid.AddColumn("ADSF", folderCaption, 260)->ReadOnly = true;
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.FilterOptions().CaseInsensitive = true;
  grid.Images.clear();
  // Blank icons fill indexes 0 to 15, so the next two appended land on kImagePrimaryGroup (16) and
  // kImageOther (17). Changing a constant or the order of the appends breaks the match.
  for (int i = 0; i < kImagePrimaryGroup; ++i) grid.Images.append(QIcon());
  grid.Images.append(PrimaryGroupIcon());
  grid.Images.append(ImageList1Icon(otherImage));
  // Captures the string by reference: it must live as long as the grid uses this callback, so
  // never pass a temporary. In return, a DN filled in later is picked up.
  grid.OnGetImageIndex = [&primaryGroupDN](TKivGrid& sender, TKivNode* node, int column, int& imageIndex) {
    const TKivGridColumn* bound = sender.FindColumnByIndex(column);
    const TDocVariantData* row = sender.GetNodeAsPDocVariantData(node, false);
    if (!bound || bound->PropertyName() != "name" || !row) return;
    imageIndex = !primaryGroupDN.empty() && RowDN(*row) == primaryGroupDN ? kImagePrimaryGroup : kImageOther;
  };
  FinishListGrid(grid);
}

// Both lookups go through the same client: first the domain object for its SID, then the whole
// subtree for the group.
std::string GetPrimaryGroupDN(TLdapClient& client, const std::string& defaultDN, int rid) {
  if (rid == -1) return {};
  std::string sid;
  const TLdapResult* domain = client.SearchObject(defaultDN, "", std::vector<std::string>{"objectSid"});
  if (!domain || !domain->CopyObjectSid(sid)) {
    NothingReturnedMessage(client, "objectSid", defaultDN);
    return {};
  }
  // A RID is unsigned, but the attribute arrives as a signed number, so -2 becomes 4294967294.
  // With 513, S-1-5-21-1-2-3 becomes S-1-5-21-1-2-3-513.
  sid += "-" + std::to_string(static_cast<std::uint32_t>(rid));
  const TLdapResult* group = client.SearchObject(defaultDN, "(objectSid=" + LdapEscapeFilterValue(sid) + ")",
                                                 std::vector<std::string>{kDN}, lssWholeSubtree);
  std::string dn;
  if (group)
    dn =
        group->GetAttr(atDistinguishedName).empty() ? group->ObjectName : group->GetAttr(atDistinguishedName);
  if (dn.empty()) NothingReturnedMessage(client, "object", sid);
  return dn;
}

bool SearchChosen(TLdapClient& client, const std::string& baseDN, const std::vector<std::string>& dns,
                  TDocVariantData& rows) {
  const TWaitCursor hourglass;
  // The scope belongs to the client, which the window uses for other searches too. ReadRows
  // reports a failed page by returning false, so the scope is put back in that case as well.
  const TLdapSearchScope scope = client.SearchScope;
  client.SearchScope = lssWholeSubtree;
  const bool read = ReadRows(client, baseDN, AnyOfFilter(dns), rows);
  client.SearchScope = scope;
  return read;
}

int ExecPicker(TVisOmniselect& picker) {
  return picker.exec();
}

void OpenFocusedRow(TVisProperties& window, TKivGrid& grid) {
  const TDocVariantData* row = grid.GetFocusedRow();
  // Does nothing without a focused row or when the window has no list to open others through.
  if (!row || !window.PropertiesList()) return;
  const auto name = row->find("name");
  window.PropertiesList()->Open(name != row->end() && name->is_string() ? name->get<std::string>() : "",
                                RowDN(*row));
}

}  // namespace membership
