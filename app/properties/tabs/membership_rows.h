#pragma once

// What the Members and Member Of tabs share: grid rows of name, folder and
// distinguished name made from DNs, the filters that keep listed objects out
// of the object picker and find the chosen ones, the images of the rows, and
// the DN of a primary group.

#include <string>
#include <string_view>
#include <vector>

#include "directory/documents/ldap_documents.h"

namespace quarn {
class TLdapClient;
}
class QString;
class TKivGrid;
class TVisOmniselect;
class TVisProperties;

namespace membership {

// Image indexes of the grids' rows: the primary group and any other row.
constexpr int kImagePrimaryGroup = 16;
constexpr int kImageOther = 17;

// A row for a DN: `name` the last element of its canonical name, `ADSF` the
// canonical name of its container (ownFolder: its own full canonical name).
quarn::TDocVariantData RowOf(std::string_view dn, bool ownFolder);

// Makes `rows` an array with one row per DN, in order (RowOf, the folder
// being the container's).
void RowsOf(const std::vector<std::string>& dns, quarn::TDocVariantData& rows);
// Makes `rows` an array with one row per loaded value of `attributeName`
// (member or memberOf), in value order.
void GetMemberOf(const TVisProperties& window, std::string_view attributeName, quarn::TDocVariantData& rows);

// The distinguishedName of a row; empty when it has none.
std::string RowDN(const quarn::TDocVariantData& row);
// The distinguishedName of every row, in row order.
std::vector<std::string> RowDNs(const quarn::TDocVariantData& rows);

// What the picker leaves out: the DN of every row, and the window's own
// object, which never is a member of itself.
std::vector<std::string> NotOffered(const TVisProperties& window, const quarn::TDocVariantData& rows);

// "(|(distinguishedName=a)(distinguishedName=b))", each DN escaped.
std::string AnyOfFilter(const std::vector<std::string>& dns);
// The picker's fragment that leaves out every DN: "(!(|...))"; empty for none.
std::string NoneOfFilter(const std::vector<std::string>& dns);

// Sets up a membership grid: name and folder columns, case-insensitive
// filtering, the images and the image of each row (the primary group's,
// read from `primaryGroupDN` when asked, or `otherImage`, an image of the
// console's list, for any other).
void SetUpGrid(TKivGrid& grid, const QString& nameCaption, const QString& folderCaption,
               const std::string& primaryGroupDN, int otherImage);

// The DN of the group whose SID is the domain's with `rid` appended, found
// under defaultDN; empty for -1, and empty after an "LDAP Error" box when
// the domain or the group cannot be read.
std::string GetPrimaryGroupDN(quarn::TLdapClient& client, const std::string& defaultDN, int rid);

// Reads the chosen objects (distinguishedName, objectClass and name) in the
// whole subtree of baseDN, a page at a time with the view options' page
// size, into `rows` (ADSF: their full canonical name). A failed page is
// reported and gives false; the rows read before stay, with those of a page
// a time, size or administrative limit cut short. The client's scope is kept.
bool SearchChosen(quarn::TLdapClient& client, const std::string& baseDN, const std::vector<std::string>& dns,
                  quarn::TDocVariantData& rows);

// Shows the picker modally (the tabs' default way).
int ExecPicker(TVisOmniselect& picker);

// Opens the property window of the grid's focused row through the list
// that opened `window`.
void OpenFocusedRow(TVisProperties& window, TKivGrid& grid);

}  // namespace membership
