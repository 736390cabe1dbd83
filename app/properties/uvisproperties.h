#pragma once

// The property window of one directory object: its tabs chosen by the
// object's class, the loaded attributes, the pending changes and Apply.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/properties/changed_meanwhile.h"
#include "app/properties/ldiff.h"
#include "directory/console/console_ui.h"
#include "directory/ldap/ldap_client.h"

namespace Ui {
class TVisProperties;
}
class QLineEdit;
class QPlainTextEdit;

namespace quarn {
class TQuarnLdapClient;
}

class TVisPropertiesList;

class TVisProperties : public QWidget {
  Q_OBJECT

 public:
  // Creates the window and reads its object (every user attribute, long
  // multi-valued ones whole). When the object cannot be read, the error is
  // shown, the window is freed and the result is null. The window frees
  // itself when closed and unlists itself from `list` when it goes.
  static TVisProperties* Create(QWidget* owner, TVisPropertiesList* list, quarn::TQuarnLdapClient& client,
                                std::string distinguishedName, std::string defaultDN);
  ~TVisProperties() override;

  Ui::TVisProperties& ui() { return *ui_; }
  quarn::TQuarnLdapClient& Ldap() const { return *ldap_; }
  // Works on `client` from now on when it reaches the window's object: the
  // object at the window's DN has the objectGUID the window loaded. True
  // when the window works on `client`.
  bool Reattach(quarn::TQuarnLdapClient& client);
  const std::string& DistinguishedName() const { return distinguishedName_; }
  const std::string& DefaultDN() const { return defaultDN_; }
  // The list that opened the window (null for a window opened apart).
  TVisPropertiesList* PropertiesList() const { return list_; }
  // The attributes as read from the directory: the reference of every edit.
  quarn::TLdapAttributeList& Attributes() { return attributes_; }
  // The pending changes; tabs record theirs with Commit.
  const quarn::TLDiff& Diff() const { return diff_; }
  // True while the tabs are being filled.
  bool Loading() const { return loading_; }
  // The most specific class of the object (last objectClass value).
  const std::string& ObjectClass() const { return objectClass_; }
  // The primary group's DN, once the Member Of tab found it.
  std::string PrimaryGroupDN;

  // Loaded values, by attribute name (any case). A negative index counts
  // from the end; `fallback` when the attribute is absent, empty when the
  // index is out of range.
  std::string GetAttributeIndex(std::string_view name, int index, std::string_view fallback) const;
  std::vector<std::string> GetAttribute(std::string_view name) const;
  std::string GetAttributeAsRawUtf8(std::string_view name) const;
  // True when the loaded values of the attribute are only the first ones
  // (a ranged read that failed part-way): they are never written back.
  bool LoadedIncomplete(std::string_view name) const;
  // Changes to the loaded attributes, in memory only.
  void UpdateAttribute(std::string_view name, const std::vector<std::string>& values);
  int AddAttribute(std::string_view name, std::string value);
  void RemoveAttributeIndex(std::string_view name, int index);

  // The values an editor starts from: the pending ones (none for an
  // attribute pending deletion), else the loaded ones; an attribute without
  // values when it is absent.
  quarn::TLdapAttribute CurrentAttribute(std::string_view name) const;
  // Its first value; `fallback` when it has none.
  std::string CurrentValue(std::string_view name, std::string_view fallback = {}) const;

  // Records an attribute's new state against the loaded ones and refreshes
  // Apply and OK; the way tabs record their edits.
  void Commit(std::string_view name, const quarn::TLdapAttribute* attribute);
  void Commit(quarn::TLdapAttributeType type, const quarn::TLdapAttribute* attribute);
  // Records what the attribute editor made of an attribute that other tabs
  // may show too: they show its pending values from then on, so that an
  // edit there starts from them instead of undoing them unseen.
  void CommitEdited(std::string_view name, const quarn::TLdapAttribute* attribute);
  // Commit for a list of values edited as a list (the values the user left
  // are written as loaded): written only while the directory still holds
  // the loaded list, however many values the two have.
  void CommitList(std::string_view name, const quarn::TLdapAttribute* attribute);
  // Marks an attribute as edited as a list, as CommitList does.
  void MarkList(std::string_view name);
  // A checked field (a path typed) says whether the window refuses its text:
  // a refused text is not recorded, so while the field shows one that
  // differs from what its attribute would be written with, Apply and OK
  // stay enabled and refuse with the reason, and closing asks first.
  void SetFieldRefused(QLineEdit& edit, bool refused);
  // Apply and OK are enabled exactly when something is pending or a field
  // holds a refused edit.
  void UpdateActions();

  // Tabs plug in through their initialiser: it shows its sheet with
  // `content` in it. The window opens on the first sheet shown.
  void ShowTab(QWidget& tabSheet, QWidget* content = nullptr);
  // Binds a plain field to the attribute its component name ends with
  // (Edit_usr_givenName edits givenName, Memo_grp_info edits info) and
  // fills it with the first loaded value, which leaves nothing pending.
  void BindField(QLineEdit& edit);
  void BindField(QPlainTextEdit& memo);
  // The attribute a bound field's component name stands for; empty for a
  // name that is not Edit_xxx_name or Memo_xxx_name.
  static std::string FieldAttribute(std::string_view componentName);

  // Sends the pending changes (adds, then deletes, then replaces) and reads
  // the object again; stops at the first refusal. What was written joins the
  // loaded attributes; what was not stays pending. A change the directory
  // already holds as it would be written (an earlier Apply whose answer was
  // lost went through) is not sent again. True when everything was written.
  bool Apply();

 signals:
  // Apply changed the loaded attributes (every entry written, or those
  // written before a refusal).
  void Applied();
  // The values of `name` changed outside the tabs that show them: the
  // attribute editor changed its pending values, or the advanced security
  // dialog wrote the descriptor.
  void AttributeEdited(const std::string& name);

 public slots:
  void Edit_Change(QObject* sender);
  void Action_ApplyExecute() { Apply(); }
  void Action_OKExecute();
  void Action_CancelExecute() { close(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TVisProperties(QWidget* owner, TVisPropertiesList* list, quarn::TQuarnLdapClient& client,
                 std::string distinguishedName, std::string defaultDN);
  bool Load();
  bool ReadObject();
  // The names of the loaded attributes marked incomplete, comma-separated.
  std::string IncompleteAttributes() const;
  // Says that the named attributes were not read whole and cannot be
  // changed here; false.
  bool WarnIncomplete(const std::string& names) const;
  // The first enabled field whose refused text is not what its attribute
  // would be written with; null when none.
  QLineEdit* WithheldField() const;
  // Says which field holds a text that cannot be written and turns to it;
  // false.
  bool ReportWithheldField(QLineEdit& field);
  void InitPanels();
  // The bound fields of the attribute show its first current value; nothing
  // is committed.
  void ShowCurrentInFields(std::string_view name);
  void Place();
  bool ApplyList(quarn::TLdapAttributeList& list, quarn::TLdapModifyOp operation);
  bool ApplyEntry(quarn::TLdapAttribute& entry, quarn::TLdapModifyOp operation);
  // What the directory holds now against what the window loaded and what
  // the entry would leave, for the entries whose write depends on it.
  TChangedMeanwhile ChangedMeanwhile(const quarn::TLdapAttribute& entry,
                                     quarn::TLdapModifyOp operation) const;
  TChangedMeanwhile ValueChangedMeanwhile(const quarn::TLdapAttribute& entry,
                                          const std::vector<std::string>& loaded) const;
  TChangedMeanwhile WrittenMeanwhile(const quarn::TLdapAttribute& entry,
                                     quarn::TLdapModifyOp operation) const;
  TChangedMeanwhile DescriptorMeanwhile(const quarn::TLdapAttribute& entry,
                                        const std::vector<std::string>& loaded) const;
  bool EditedAsList(std::string_view name) const;
  bool ApplyModify(quarn::TLdapModifyOp operation, const quarn::TLdapAttribute& attribute);
  bool ApplyMemberChanges(const quarn::TLdapAttribute& members);
  // Whether a refused addition or deletion finds the directory already
  // holding what it would leave.
  bool MadeMeanwhile(quarn::TLdapModifyOp operation, const quarn::TLdapAttribute& attribute) const;
  // Shows why the client's last modification was refused; false.
  bool ReportRefusal() const;
  // Shows why a step was refused (during Apply, followed by what Apply
  // wrote before it and what is still to be applied); false.
  bool Refuse(std::string_view title, const std::string& reason,
              quarn::TMsgDlgType type = quarn::TMsgDlgType::mtError) const;
  std::string ApplyProgress() const;
  std::string RefusalText() const;
  bool ApplyMemberOf(quarn::TLdapAttribute& groups);
  bool IsMemberOf(const std::string& group, bool& member) const;
  // Puts the DACL of a pending descriptor in canonical order; false, after a
  // box, when it cannot be decoded or put in order.
  bool OrderDescriptor(quarn::TLdapAttribute& entry) const;
  bool ApplySecurityDescriptor(const quarn::TLdapAttribute& entry, quarn::TLdapModifyOp operation);
  void ReadBackWritten(const std::vector<std::string>& pending);
  bool Reload();
  void PageControlChange(int index);

  // Panel initialisers, called while Loading is set for the sets of tabs of
  // each object class; each tab fills its own in uvisproperties_panels.cpp.
  void InitPanelDefaultGeneral();
  void InitPanelUserGeneral();
  void InitPanelGroupGeneral();
  void InitPanelComputerGeneral();
  void InitPanelOUGeneral();
  void InitPanelVolumeGeneral();
  void InitPanelOperatingSystem();
  void InitPanelAddress();
  void InitPanelAccount();
  void InitPanelProfile();
  void InitPanelTelephone();
  void InitPanelLocation();
  void InitPanelOrganization();
  void InitPanelPublishedCertificates();
  void InitPanelMembers();
  void InitPanelMemberOf();
  void InitPanelManagedBy();
  void InitPanelObject();
  void InitPanelSecurity();
  void InitPanelAttributes();
  void InitPanelBitLocker();
  void InitPanelLAPS();
  using TPanelInitialiser = void (TVisProperties::*)();
  static const std::vector<TPanelInitialiser>& PanelsOf(std::string_view objectClass);

  std::unique_ptr<Ui::TVisProperties> ui_;
  TVisPropertiesList* list_;
  quarn::TQuarnLdapClient* ldap_;
  std::string distinguishedName_;
  std::string defaultDN_;
  quarn::TLdapAttributeList attributes_;
  quarn::TLDiff diff_;
  bool loading_ = false;
  std::string objectClass_;
  // Why the last read left attributes incomplete; empty when it did not.
  std::string incompleteReason_;
  // The attributes committed as lists.
  std::vector<std::string> lists_;
  // The checked fields whose text is refused.
  std::vector<QPointer<QLineEdit>> refusedFields_;
  // The last Apply ended with a change whose answer was lost: it may have
  // been made.
  bool answerLost_ = false;
  // While Apply runs: the names of the entries pending when it started.
  std::vector<std::string> applying_;
};
