/*
 * Turns the names typed for a contact into a directory entry. Typing a first or last name refills
 * the initials, full name and display name; the full name decides whether Next is enabled and
 * becomes the CN. Next gathers the filled fields and leaves the add, with its error box, to the
 * base class.
 */
#include "app/newobject/ufrmnewcontact.h"

#include "app/widgets/guarded_slot.h"
#include "directory/console/messages.h"
#include "directory/ldap/ldap_attribute.h"
#include "ui_ufrmnewcontact.h"

using namespace quarn;

namespace {

// The first letter of a name in upper case, whole: a letter beyond the basic
// plane is both halves of its pair.
QString FirstLetterUpper(const QString& name) {
  // An empty name stays empty, since left(1) of it is empty.
  const qsizetype length = name.size() > 1 && name.front().isHighSurrogate() ? 2 : 1;
  return name.left(length).toUpper();
}

}  // namespace

TFrmNewContact::TFrmNewContact(TVisNewObject& host)
    : TFrmNewObject(host, rsNewObjectTitleContact, -1), ui_(std::make_unique<Ui::TFrmNewContact>()) {
  ui_->setupUi(this);
  UseSinglePage();
  // textEdited fires for typing only, so setting these two fields in code leaves the derived names
  // alone.
  for (QLineEdit* edit : {ui_->Edit_FirstName, ui_->Edit_LastName})
    connect(edit, &QLineEdit::textEdited, this, &TFrmNewContact::ContactChange);
  UpdateOnChange({ui_->Edit_FullName});
  connect(Action_Next, &QAction::triggered, this,
          GuardedSlot(this, &TFrmNewContact::Action_NextExecute, Msg(rsTitleLdap)));
  UpdateActions();
}

TFrmNewContact::~TFrmNewContact() = default;

void TFrmNewContact::UpdateActions() {
  Action_Next->setEnabled(IsName(ui_->Edit_FullName->text()));
}

void TFrmNewContact::ContactChange() {
  const QString first = ui_->Edit_FirstName->text();
  const QString last = ui_->Edit_LastName->text();
  const QString initials = FirstLetterUpper(first) + FirstLetterUpper(last);
  ui_->Edit_Initial->setText(initials);
  // "Ann" and "Lee" give "Ann AL. Lee", and "Ann" alone gives "Ann A.". Derived names changed by
  // hand are overwritten.
  ui_->Edit_FullName->setText(JoinNonEmpty({first, initials.isEmpty() ? initials : initials + ".", last}));
  ui_->Edit_DisplayName->setText(JoinNonEmpty({first, last}));
}

void TFrmNewContact::Action_NextExecute() {
  TLdapAttributeList attributes;
  TLdapAttribute& classes = attributes.Add("objectClass");
  for (const char* name : {"top", "person", "organizationalPerson", "contact"}) classes.Add(name);
  const std::pair<const char*, QLineEdit*> values[] = {{"givenName", ui_->Edit_FirstName},
                                                       {"sn", ui_->Edit_LastName},
                                                       {"displayName", ui_->Edit_DisplayName},
                                                       {"initials", ui_->Edit_Initial}};
  // Empty fields are left out, since the directory takes no empty value for these attributes.
  for (const auto& [name, edit] : values)
    if (!edit->text().isEmpty()) attributes.Add(name, Utf8(edit->text()));
  std::string dn = NewDN("CN", ui_->Edit_FullName->text());
  if (AddEntry(dn, attributes)) Finish();
}
