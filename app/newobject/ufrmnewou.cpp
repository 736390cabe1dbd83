#include "app/newobject/ufrmnewou.h"

#include "app/widgets/guarded_slot.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_client.h"
#include "directory/permissions/accidental_deletion.h"
#include "ui_ufrmnewou.h"

using namespace quarn;

namespace {
constexpr int kOuImage = 20;  // the console's organisational-unit image
}

TFrmNewOU::TFrmNewOU(TVisNewObject& host)
    : TFrmNewObject(host, rsNewObjectTitleOu, kOuImage), ui_(std::make_unique<Ui::TFrmNewOU>()) {
  ui_->setupUi(this);
  UseSinglePage();
  KeepAfterAdd({ui_->CheckBox_Protected});
  UpdateOnChange({ui_->Edit_Name});
  connect(Action_Next, &QAction::triggered, this,
          GuardedSlot(this, &TFrmNewOU::Action_NextExecute, Msg(rsTitleLdap)));
  UpdateActions();
}

TFrmNewOU::~TFrmNewOU() = default;

void TFrmNewOU::UpdateActions() {
  Action_Next->setEnabled(IsName(ui_->Edit_Name->text()));
}

void TFrmNewOU::Action_NextExecute() {
  TLdapAttributeList attributes;
  TLdapAttribute& classes = attributes.Add("objectClass");
  for (const char* name : {"top", "organizationalUnit"}) classes.Add(name);
  std::string dn = NewDN("OU", ui_->Edit_Name->text());
  if (!AddEntry(dn, attributes)) return;
  if (ui_->CheckBox_Protected->isChecked() && !Protect(dn)) {
    // A change whose answer was lost may have been made: OK tries the
    // protection again from what the directory holds.
    if (Ldap().ChangeUncertain()) return;
    // Declined or refused, the protection is not made: the unit is there all
    // the same, and the user is told what it lacks.
    ConsoleUi().MessageBox(Msg(rsTitleWarning),
                           FormatUtf8(Msg(rsNewOuNotProtected), Utf8(ui_->Edit_Name->text())),
                           TMsgDlgType::mtWarning, mbOK);
  }
  Finish();
}

// The unit's own descriptor, with the deny entry for Everyone added.
bool TFrmNewOU::Protect(const std::string& dn) {
  TSecurityDescriptor sd;
  if (!ReadDescriptor(dn, sd)) return false;
  if (!ProtectAgainstAccidentalDeletion(Ldap(), dn, Host().BaseDN, sd, true)) return false;
  return WriteDescriptor(dn, sd);
}
