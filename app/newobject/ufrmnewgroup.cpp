/*
 * Adds a group from a name, an account name and the chosen scope and type. The name fills the
 * account name as it changes, and neither may be blank before Next is enabled. Next packs the
 * radio choices into one groupType number and hands the entry to the base class to add.
 */
#include "app/newobject/ufrmnewgroup.h"

#include <cstdint>

#include "app/widgets/guarded_slot.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_attribute.h"
#include "ui_ufrmnewgroup.h"

using namespace quarn;

namespace {
constexpr int kGroupImage = 16;
constexpr std::uint32_t kSecurityEnabled = 0x80000000u;
}  // namespace

TFrmNewGroup::TFrmNewGroup(TVisNewObject& host)
    : TFrmNewObject(host, rsNewObjectTitleGroup, kGroupImage), ui_(std::make_unique<Ui::TFrmNewGroup>()) {
  ui_->setupUi(this);
  UseSinglePage();
  // Blanks at the ends of the name are no part of the account's.
  connect(ui_->Edit_Name, &QLineEdit::textChanged, this,
          [this](const QString& text) { ui_->Edit_nETBIOSName->setText(text.trimmed()); });
  UpdateOnChange({ui_->Edit_Name, ui_->Edit_nETBIOSName});
  connect(Action_Next, &QAction::triggered, this,
          GuardedSlot(this, &TFrmNewGroup::Action_NextExecute, Msg(rsTitleLdap)));
  UpdateActions();
}

TFrmNewGroup::~TFrmNewGroup() = default;

void TFrmNewGroup::UpdateActions() {
  Action_Next->setEnabled(IsName(ui_->Edit_Name->text()) && IsName(ui_->Edit_nETBIOSName->text()));
}

std::string TFrmNewGroup::GroupType() const {
  // With neither Local nor Universal checked, the scope is global, 2.
  std::uint32_t type = ui_->RadioBtn_Local->isChecked() ? 4 : ui_->RadioBtn_Universal->isChecked() ? 8 : 2;
  if (ui_->RadioBtn_Security->isChecked()) type |= kSecurityEnabled;
  // The attribute is a signed integer, so the high bit makes it negative: a global security group,
  // 0x80000002, becomes "-2147483646", while a universal distribution group is "8".
  return std::to_string(static_cast<std::int32_t>(type));
}

void TFrmNewGroup::Action_NextExecute() {
  TLdapAttributeList attributes;
  TLdapAttribute& classes = attributes.Add("objectClass");
  for (const char* name : {"top", "group"}) classes.Add(name);
  const QString account = ui_->Edit_nETBIOSName->text().trimmed();
  if (!account.isEmpty()) attributes.Add("sAMAccountName", Utf8(account));
  attributes.Add("groupType", GroupType());
  std::string dn = NewDN("CN", ui_->Edit_Name->text());
  if (AddEntry(dn, attributes)) Finish();
}
