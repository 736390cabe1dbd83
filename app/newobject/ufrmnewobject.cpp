/*
 * Gives the wizard's frames their shared steps: wiring the host's buttons, building a DN, adding
 * the entry, reading and writing its security descriptor, and closing. A frame calls AddEntry
 * first, then its steps on the new entry, then Finish. The host's CreatedDN is the shared state:
 * once it is set, AddEntry adds nothing more and hands back that DN, so a frame whose later step
 * failed can be run again.
 */
#include "app/newobject/ufrmnewobject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/tasks/objecttasks.h"
#include "app/tasks/passwordreset.h"
#include "app/widgets/action_button.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_attribute.h"
#include "directory/ldap/ldap_client.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "ui_uvisnewobject.h"

using namespace quarn;

TFrmNewObject::TFrmNewObject(TVisNewObject& host, TMessage caption, int image)
    : QWidget(host.ui().Panel_Frame),
      Action_Next(new QAction(this)),
      Action_Back(new QAction(QString::fromStdString(Msg(rsNewObjectBtnBack)), this)),
      host_(host) {
  Action_Next->setObjectName("Action_Next");
  Action_Back->setObjectName("Action_Back");
  host.setWindowTitle(QString::fromStdString(Msg(caption)));
  host.SetHeaderImage(image);
  LinkButtonToAction(*host.ui().Btn_Next, *Action_Next);
  LinkButtonToAction(*host.ui().Btn_Back, *Action_Back);
}

void TFrmNewObject::UseSinglePage() {
  Action_Next->setText(QString::fromStdString(Msg(rsNewObjectBtnOk)));
  Host().ui().Btn_Back->hide();
}

std::string TFrmNewObject::NewDN(std::string_view type, const QString& name) const {
  // Only the name is escaped, so that a comma in it does not start a new part of the DN. The type
  // and the container must already be valid DN text.
  return std::string(type) + "=" + LdapEscapeDnValue(Utf8(name)) + "," + host_.ContainerDN;
}

bool TFrmNewObject::AddEntry(std::string& dn, const TLdapAttributeList& attributes) const {
  // A retry ignores the attributes and puts the DN already created into dn, for the caller's next
  // steps.
  if (!host_.CreatedDN.empty()) {
    dn = host_.CreatedDN;
    return true;
  }
  // Only an entry that carries a password needs the protected connection, and the test comes
  // before the add would send it.
  if (attributes.Find(atUnicodePwd) && !PasswordTransportProtected(Ldap())) {
    ShowErrorBox(Msg(rsTitleLdap), Msg(rsPasswordUnprotected));
    return false;
  }
  // An entry already there refuses the add; should its answer be lost, the
  // entry found afterwards is not the one added (its later steps, rights
  // among them, are not given to somebody else's object).
  const bool existed = EntryAt(Ldap(), dn) != nullptr;
  if (Ldap().Add(dn, attributes)) {
    ObjectAdded(dn);
    return true;
  }
  ShowErrorBox(Msg(rsTitleLdap), FormatUtf8(Msg(rsAddFailed), LdapFailureText(Ldap())));
  // With the answer lost, the directory tells whether the entry was made:
  // when it was, the retry goes on from it instead of adding it again.
  if (!existed && Ldap().ChangeUncertain() && EntryAt(Ldap(), dn)) ObjectAdded(dn);
  // False even when the entry was found: the user has seen the error, and pressing Next again
  // takes the early return at the top.
  return false;
}

void TFrmNewObject::ObjectAdded(const std::string& dn) const {
  host_.CreatedDN = dn;
  for (QWidget* field : findChildren<QWidget*>()) {
    auto* line = qobject_cast<QLineEdit*>(field);
    const bool input = line || qobject_cast<QAbstractButton*>(field) || qobject_cast<QComboBox*>(field);
    if (!input || std::ranges::find(afterAdd_, field) != afterAdd_.end()) continue;
    // setText, unlike clear, also drops the undo history that holds the text.
    if (line && line->echoMode() != QLineEdit::Normal) line->setText(QString());
    // The entry no longer follows these fields, so they are locked; those in afterAdd_ stay open
    // for the steps still to come.
    field->setEnabled(false);
  }
}

bool TFrmNewObject::ReadDescriptor(const std::string& dn, TSecurityDescriptor& sd) const {
  // Each failure shows its own message here, so a caller just stops on false.
  switch (ReadSecurityDescriptor(Ldap(), dn, sd)) {
    case TSdRead::sdrOk:
      return true;
    case TSdRead::sdrNotFound:
      LdapErrorMessage(Ldap());
      return false;
    case TSdRead::sdrInvalid:
      break;
  }
  ShowErrorBox(Msg(rsTitleParsing), Msg(rsAceParsing));
  return false;
}

bool TFrmNewObject::WriteDescriptor(const std::string& dn, const TSecurityDescriptor& sd) const {
  if (WriteSecurityDescriptor(Ldap(), dn, sd)) return true;
  LdapErrorMessage(Ldap());
  return false;
}

void TFrmNewObject::Finish() const {
  host_.Page = 0;
  host_.accept();
}

void TFrmNewObject::UpdateOnChange(std::initializer_list<QObject*> edits) {
  // The lambdas run after construction, so they reach the derived frame's UpdateActions. Objects
  // that are neither line edits nor buttons are passed over.
  for (QObject* edit : edits) {
    if (auto* line = qobject_cast<QLineEdit*>(edit))
      connect(line, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    else if (auto* button = qobject_cast<QAbstractButton*>(edit))
      connect(button, &QAbstractButton::toggled, this, [this] { UpdateActions(); });
  }
}

std::string Utf8(const QString& text) {
  return text.toUtf8().toStdString();
}

bool IsName(const QString& text) {
  return !text.trimmed().isEmpty();
}

QString JoinNonEmpty(const std::vector<QString>& parts) {
  QStringList kept;
  for (const QString& part : parts)
    if (!part.isEmpty()) kept << part;
  return kept.join(' ');
}

namespace {
// Shifts only the characters in the given range, whatever the locale: with a shift of -32, "b"
// (98) becomes "B" (66), while "é" stays as it is.
QString MapAscii(const QString& text, char from, char to, int shift) {
  QString mapped = text;
  for (QChar& c : mapped)
    if (c.unicode() >= from && c.unicode() <= to) c = QChar(c.unicode() + shift);
  return mapped;
}
}  // namespace

QString AsciiUpper(const QString& text) {
  return MapAscii(text, 'a', 'z', 'A' - 'a');
}

QString AsciiLower(const QString& text) {
  return MapAscii(text, 'A', 'Z', 'a' - 'A');
}
