#pragma once

// What the frames of the new-object wizard share: the wizard's buttons
// bound to the frame's actions, the add request with its error box, and the
// reading and writing of the new object's security descriptor.

#include <QAction>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "app/newobject/uvisnewobject.h"
#include "directory/console/messages.h"

namespace quarn {
class TLdapAttributeList;
class TLdapClient;
struct TSecurityDescriptor;
}  // namespace quarn

class TFrmNewObject : public QWidget {
  Q_OBJECT

 public:
  QAction* Action_Next;
  QAction* Action_Back;

  // Enables the actions for the current state of the fields.
  virtual void UpdateActions() = 0;

 protected:
  // Sets the wizard's caption and header image, and binds its Next button to
  // Action_Next and its Back button to Action_Back.
  TFrmNewObject(TVisNewObject& host, quarn::TMessage caption, int image);

  TVisNewObject& Host() const { return host_; }
  quarn::TLdapClient& Ldap() const { return *host_.Ldap; }
  // One-page frames: Next reads "OK", Back is hidden.
  void UseSinglePage();
  // "<type>=<escaped name>,<container>".
  std::string NewDN(std::string_view type, const QString& name) const;
  // Sends the add request; a refusal is shown as "Ldap Add failed". Once
  // the object exists (a later step failed), nothing is sent again and dn
  // becomes the object's DN, so that only the later steps are retried. An
  // entry with a password is refused, in a box, on a connection that is
  // neither encrypted nor sealed (unless it allows unsafe password binds).
  bool AddEntry(std::string& dn, const quarn::TLdapAttributeList& attributes) const;
  // Reads the new object's descriptor; a failure is shown in a box.
  bool ReadDescriptor(const std::string& dn, quarn::TSecurityDescriptor& sd) const;
  // Replaces the object's DACL with that of `sd`; a refusal is shown.
  bool WriteDescriptor(const std::string& dn, const quarn::TSecurityDescriptor& sd) const;
  // Closes the wizard with OK.
  void Finish() const;
  // Runs UpdateActions whenever one of the line edits changes.
  void UpdateOnChange(std::initializer_list<QObject*> edits);
  // The controls of the steps that follow the add: they stay usable once
  // the object exists.
  void KeepAfterAdd(std::initializer_list<QWidget*> controls) { afterAdd_ = controls; }

 private:
  // From now on OK retries only the later steps. The fields show what the
  // object was added with, so they take no more changes (the later steps'
  // controls aside), and a password typed for it is no longer held.
  void ObjectAdded(const std::string& dn) const;

  TVisNewObject& host_;
  std::vector<QWidget*> afterAdd_;
};

// Text helpers of the frames.
std::string Utf8(const QString& text);
// Whether a typed name has more than blanks: a name of blanks names no
// object anyone could find again (blanks around a name are kept).
bool IsName(const QString& text);
// The non-empty parts joined by one blank.
QString JoinNonEmpty(const std::vector<QString>& parts);
// ASCII letters changed, every other character kept.
QString AsciiUpper(const QString& text);
QString AsciiLower(const QString& text);
