/*
 * Shows who is named in an object's access list and which rights each of them is allowed or
 * denied. The tab works on its own decoded descriptor: SecurityFillListUser reduces its entries to
 * one row per trustee, and focusing a row makes SecurityFillRightGrid go through the entries again
 * for that trustee. Nothing is edited in the grids. The advanced dialog returns a new descriptor,
 * which replaces the tab's copy, is passed to the owner's callback if it differs, and is then
 * listed afresh.
 */
#include "app/properties/tabs/security_tab.h"

#include <array>

#include "app/properties/console_caches.h"
#include "app/properties/security/acl_images.h"
#include "app/properties/security/acl_texts.h"
#include "app/properties/security/uvisadvancedsecurity.h"
#include "app/properties/tabs/pending_descriptor.h"
#include "app/properties/uvisproperties.h"
#include "app/stores/uSidCache.h"
#include "app/widgets/action_button.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/listgrid.h"
#include "app/widgets/window_title.h"
#include "components/kiv.ui.grid.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/ldap_client.h"
#include "ui_security_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

// The rights the tab shows, by bit number, in the order it shows them.
constexpr std::array<int, 13> kSecAccess = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19};

constexpr std::string_view kSecurityDescriptor = "nTSecurityDescriptor";

std::string Member(const TDocVariantData& row, const char* name) {
  const auto found = row.find(name);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A missing member or one that is not a boolean counts as false.
bool Flag(const TDocVariantData& row, const char* name) {
  const auto found = row.find(name);
  return found != row.end() && found->is_boolean() && found->get<bool>();
}

// Gives one text per entry of the list, repeated trustees included, so that position i in the
// result belongs to entry i; SecurityFillListUser relies on this.
std::vector<std::string> TrusteeNames(const TSecAcl& dacl) {
  std::vector<RawSid> sids;
  for (const TSecAce& ace : dacl) sids.push_back(ace.sid);
  if (TSidCache* cache = ConsoleSidCache()) {
    try {
      return cache->SidsNamesFromRawSids(sids);
    } catch (const ELdap& error) {
      // After the message the code goes on to the SID texts below, the same result as when there
      // is no cache, so the tab still lists its trustees when names cannot be looked up.
      ShowErrorBox(Msg(rsTitleLdap), error.what());
    }
  }
  std::vector<std::string> texts;
  for (const RawSid& sid : sids) texts.push_back(RawSidToText(sid));
  return texts;
}

}  // namespace

TSecurityTab::TSecurityTab(QWidget* parent, TClientSource client, TSecurityDescriptor descriptor,
                           std::string distinguishedName, std::string defaultDN, std::string objectName,
                           TDescriptorChanged changed)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TSecurityTab>()),
      client_(std::move(client)),
      descriptor_(std::move(descriptor)),
      distinguishedName_(std::move(distinguishedName)),
      defaultDN_(std::move(defaultDN)),
      objectName_(std::move(objectName)),
      changed_(std::move(changed)) {
  ui_->setupUi(this);
  SetUpGrids();
  LinkButtonToAction(*ui_->BitBtn_AdvSecurity, *ui_->Action_SecurityAdvanced);
  LinkButtonToAction(*ui_->BitBtn_SecurityAddUser, *ui_->Action_SecurityAddUser);
  LinkButtonToAction(*ui_->BitBtn_SecurityDeleteUser, *ui_->Action_SecurityDeleteUser);
  connect(ui_->Action_SecurityAdvanced, &QAction::triggered, this,
          GuardedSlot(this, &TSecurityTab::Action_SecurityAdvancedExecute, Msg(rsTitleLdap)));
  // The list is filled last, since loading it needs the columns made by SetUpGrids and the
  // descriptor set above.
  SecurityFillListUser();
}

TSecurityTab::~TSecurityTab() = default;

TSecurityTab* TSecurityTab::InitPanelSecurity(TVisProperties& window) {
  TSecurityDescriptor descriptor;
  const std::string binary = window.GetAttributeIndex(kSecurityDescriptor, 0, "");
  // Decoding comes before the tab is created, so a missing or unreadable descriptor leaves nothing
  // to undo.
  if (binary.empty() || !descriptor.FromBinary(binary)) return nullptr;
  // Both lambdas hold the window by reference, so it has to outlive the tab, which is created as
  // its child.
  auto changed = [&window](const std::string& value) { TakeWrittenDescriptor(window, value); };
  const auto client = [&window]() -> TLdapClient& { return window.Ldap(); };
  auto* tab = new TSecurityTab(&window, client, std::move(descriptor), window.DistinguishedName(),
                               window.DefaultDN(), window.GetAttributeIndex("name", 0, ""), changed);
  window.ShowTab(*window.ui().Tab_Security, tab);
  return tab;
}

TKivGrid& TSecurityTab::UserGrid() const {
  return *ui_->KivGrid_SecurityListUser;
}

TKivGrid& TSecurityTab::RightGrid() const {
  return *ui_->KivGrid_SecurityListRight;
}

void TSecurityTab::SetUpGrids() {
  TKivGrid& users = UserGrid();
  users.AddColumn("name", "Group or user names", 360)->ReadOnly = true;
  users.setSelectionBehavior(QAbstractItemView::SelectRows);
  // This connection is the only link between the grids: the rights are filled from the trustee row
  // that gets the focus.
  connect(&users, &TKivGrid::FocusChanged, this,
          [this](TKivNode* node, int) { KivGrid_SecurityListUserFocusChanged(node); });

  TKivGrid& rights = RightGrid();
  rights.AddColumn("name", "Permissions for", 240)->ReadOnly = true;
  for (const auto& [member, caption] : {std::pair{"allow", "Allow"}, std::pair{"deny", "Deny"}}) {
    TKivGridColumn* column = rights.AddColumn(member, caption, 60);
    column->DataType = TKivColumnDataType::cdtBoolean;
    column->ReadOnly = true;
  }
  // Sorting by header is switched off so that the rights keep the order of kSecAccess.
  rights.HeaderClickAutoSort = false;
  rights.Images = AclImages();
  // Allow and deny are drawn as images, so the text of their cells is cleared; only the name
  // column keeps its text.
  rights.OnGetText = [](TKivGrid& grid, TKivNode*, const TDocVariantData&, int column, TVSTTextType,
                        QString& text) {
    const TKivGridColumn* bound = grid.FindColumnByIndex(column);
    if (!bound || bound->PropertyName() != "name") text.clear();
  };
  rights.OnGetImageIndex = [this](TKivGrid&, TKivNode* node, int column, int& index) {
    KivGrid_SecurityListRightGetImageIndex(node, column, index);
  };
  FinishListGrid(users);
  FinishListGrid(rights);
}

// Each trustee once, at the place of its first entry.
void TSecurityTab::SecurityFillListUser() {
  const std::vector<std::string> names = TrusteeNames(descriptor_.dacl);
  TDocVariantData rows = TDocVariantData::array();
  std::vector<std::string> listed;
  // Entries for A, B and A again give two rows, A with names[0] and B with names[1]; the third is
  // skipped because its SID is already listed.
  for (std::size_t i = 0; i < descriptor_.dacl.size(); ++i) {
    const std::string sid = descriptor_.dacl[i].SidText({});
    if (std::find(listed.begin(), listed.end(), sid) != listed.end()) continue;
    listed.push_back(sid);
    // Should the lookup return fewer names than there are entries, the SID text stands in for the
    // missing name.
    rows.push_back({{"sid", sid}, {"name", i < names.size() ? names[i] : sid}});
  }
  UserGrid().LoadData(rows);
}

void TSecurityTab::SecurityFillRightGrid(const std::string& sid, const std::string& name) {
  TKivGrid& rights = RightGrid();
  // The trustee's name goes into the column heading, so the rights grid itself says whose rights
  // it shows.
  rights.FindColumnByPropertyName("name")->SetText(
      QString::fromStdString(FormatUtf8(Msg(rsTitlePermissionsFor), name)));
  TDocVariantData rows = TDocVariantData::array();
  for (int bit : kSecAccess) {
    bool allow = false;
    bool deny = false;
    // The flags collect what the entries say and do not work out which of them wins. If one entry
    // allows mask 0x30 and another denies 0x20, bit 4 shows allow only, while bit 5 shows both. An
    // entry whose verdict is neither allow nor deny sets no flag.
    for (const TSecAce& ace : descriptor_.dacl) {
      if ((ace.mask & (1u << bit)) == 0 || ace.SidText({}) != sid) continue;
      allow = allow || AceVerdict(ace.type) == TAceVerdict::avAllow;
      deny = deny || AceVerdict(ace.type) == TAceVerdict::avDeny;
    }
    // The names are looked up by bit number and not by position in kSecAccess, so the table has to
    // reach index 19.
    rows.push_back({{"id", bit}, {"name", SEC_ACCESS_NAMES()[bit]}, {"allow", allow}, {"deny", deny}});
  }
  rights.LoadData(rows);
}

void TSecurityTab::KivGrid_SecurityListUserFocusChanged(TKivNode* node) {
  const TDocVariantData* row = node ? UserGrid().GetNodeAsPDocVariantData(node, false) : nullptr;
  // When the focus is lost there is no row, and the rights grid keeps the trustee it showed last.
  if (row) SecurityFillRightGrid(Member(*row, "sid"), Member(*row, "name"));
}

void TSecurityTab::KivGrid_SecurityListRightGetImageIndex(TKivNode* node, int column, int& imageIndex) {
  const TKivGridColumn* bound = RightGrid().FindColumnByIndex(column);
  const TDocVariantData* row = RightGrid().GetNodeAsPDocVariantData(node, false);
  if (!bound || !row) return;
  const std::string& member = bound->PropertyName();
  // One image marks a set flag in either column, and the column tells which is meant. In other
  // cells imageIndex is left as it was passed in.
  if ((member == "allow" || member == "deny") && Flag(*row, member.c_str())) imageIndex = imgAclAllow;
}

// The dialog writes to the directory itself; what the directory holds when
// it closes (never an edit it did not write) becomes the loaded value, and
// the owner is told when the dialog wrote something.
void TSecurityTab::Action_SecurityAdvancedExecute() {
  // This copy is the state before the dialog, needed because descriptor_ is overwritten before the
  // comparison below.
  const TSecurityDescriptor shown = descriptor_;
  {
    // The client is asked for at this moment and not kept, so the dialog gets the connection the
    // window is using now. The block ends the dialog's life before the owner's callback runs.
    TVisAdvancedSecurity dialog(window(), client_(), descriptor_, distinguishedName_, defaultDN_);
    SetLiteralWindowTitle(dialog,
                          QString::fromStdString(FormatUtf8(Msg(rsTitleAdvancedSecurity), objectName_)));
    dialog.exec();
    // The result of exec() is not consulted: the snapshot is taken however the dialog was closed.
    descriptor_ = dialog.Snapshot();
  }
  try {
    // The callback may be empty, and calling an empty std::function would throw. An unchanged
    // descriptor is not reported, so just looking at the dialog does not call the owner.
    if (changed_ && !descriptor_.IsEqual(shown)) changed_(descriptor_.ToBinary());
  } catch (const EOSSecurity&) {
    ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
  }
  // Reached after an encoding error too, so the list matches descriptor_, which already holds the
  // snapshot.
  SecurityFillListUser();
}
