/*
 * Takes a name and a network path and adds them to the directory as one volume object. Every
 * change of the path recolours it and decides again whether OK is enabled. OK builds the
 * attributes and the DN from the fields, and the wizard closes only when AddEntry reports success,
 * so after a refusal the frame stays open.
 */
#include "app/newobject/ufrmnewsharedfolder.h"

#include <QPalette>

#include "app/widgets/guarded_slot.h"
#include "directory/console/console_helpers.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_attribute.h"
#include "ui_ufrmnewsharedfolder.h"

using namespace quarn;

TFrmNewSharedFolder::TFrmNewSharedFolder(TVisNewObject& host)
    : TFrmNewObject(host, rsNewObjectTitleSharedFolder, -1),
      ui_(std::make_unique<Ui::TFrmNewSharedFolder>()) {
  ui_->setupUi(this);
  UseSinglePage();
  connect(ui_->Edit_Path, &QLineEdit::textChanged, this, &TFrmNewSharedFolder::PathChange);
  UpdateOnChange({ui_->Edit_Name, ui_->Edit_Path});
  connect(Action_Next, &QAction::triggered, this,
          GuardedSlot(this, &TFrmNewSharedFolder::Action_NextExecute, Msg(rsTitleLdap)));
  // No textChanged has come yet, so this first call marks the path as it stands and, through
  // UpdateActions, sets the first state of OK.
  PathChange();
}

TFrmNewSharedFolder::~TFrmNewSharedFolder() = default;

void TFrmNewSharedFolder::UpdateActions() {
  Action_Next->setEnabled(IsName(ui_->Edit_Name->text()) && IsServerPath(Utf8(ui_->Edit_Path->text())));
}

void TFrmNewSharedFolder::PathChange() {
  // The name field is never turned red here, so starting from its palette gives the path its
  // normal colour back once it is valid.
  QPalette palette = ui_->Edit_Name->palette();
  if (!IsServerPath(Utf8(ui_->Edit_Path->text()))) palette.setColor(QPalette::Text, Qt::red);
  ui_->Edit_Path->setPalette(palette);
  UpdateActions();
}

void TFrmNewSharedFolder::Action_NextExecute() {
  TLdapAttributeList attributes;
  TLdapAttribute& classes = attributes.Add("objectClass");
  for (const char* name : {"top", "leaf", "connectionPoint", "volume"}) classes.Add(name);
  if (!ui_->Edit_Name->text().isEmpty()) attributes.Add("name", Utf8(ui_->Edit_Name->text()));
  if (!ui_->Edit_Path->text().isEmpty()) attributes.Add("uNCName", Utf8(ui_->Edit_Path->text()));
  std::string dn = NewDN("CN", ui_->Edit_Name->text());
  if (AddEntry(dn, attributes)) Finish();
}
