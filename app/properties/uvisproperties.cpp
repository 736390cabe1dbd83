#include "app/properties/uvisproperties.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QWhatsThis>
#include <algorithm>
#include <unordered_set>

#include "app/properties/changed_meanwhile.h"
#include "app/properties/uvispropertieslist.h"
#include "app/widgets/tabchain.h"
#include "app/widgets/unifybuttons.h"
#include "app/widgets/waitcursor.h"
#include "directory/base/percent_format.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/ldap_filter.h"
#include "directory/ldap/ldap_result_codes.h"
#include "directory/net/socket.h"
#include "directory/permissions/acl_order.h"
#include "directory/permissions/security_descriptor_ldap.h"
#include "directory/security/security_descriptor.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

constexpr int kInsufficientAccessRights = 50;
constexpr std::size_t kFieldPrefixSize = 9;  // "Edit_usr_" or "Memo_grp_"

const std::vector<std::string> kAllUserAttributes{"*"};

// Attributes whose one value the property tabs rebuild from the loaded one,
// changing a part of it: bits toggled one by one, hours of the week, a list
// of computers.
bool IsRebuiltValue(const TLdapAttribute& attribute) {
  const std::string& name = attribute.AttributeName();
  return attribute.AttributeType() == atUserAccountControl || attribute.AttributeType() == atGroupType ||
         SameAttributeName(name, "msDS-SupportedEncryptionTypes") || SameAttributeName(name, "logonHours") ||
         SameAttributeName(name, "userWorkstations");
}

// The names of the pending entries, in the order Apply sends them.
std::vector<std::string> AllPendingNames(const TLDiff& diff) {
  std::vector<std::string> names;
  for (const TLdapAttributeList* list : {&diff.Added, &diff.Deleted, &diff.Replaced})
    for (int i = 0; i < list->Count(); ++i) names.push_back(list->Items(i).AttributeName());
  return names;
}

// The same but memberOf, whose toggles keep the loaded memberOf themselves.
std::vector<std::string> PendingNames(const TLDiff& diff) {
  std::vector<std::string> names = AllPendingNames(diff);
  std::erase_if(names, [](const std::string& name) { return SameAttributeName(name, "memberOf"); });
  return names;
}

// Rebuilds the attribute without its value at `index` (none out of range).
void DropValue(TLdapAttribute& attribute, int index) {
  if (index < 0 || index >= attribute.Count()) return;
  std::vector<std::string> values = attribute.Values();
  values.erase(values.begin() + index);
  attribute.Clear();
  for (std::string& value : values) attribute.Add(std::move(value));
}

// Rebuilds the attribute without any value equal to `value`; the number of
// values dropped.
int DropValues(TLdapAttribute& attribute, const std::string& value) {
  std::vector<std::string> values = attribute.Values();
  const auto dropped = std::erase(values, value);
  attribute.Clear();
  for (std::string& kept : values) attribute.Add(std::move(kept));
  return static_cast<int>(dropped);
}

// The values of `values` that `others` lacks, in their order, as an
// attribute of that name.
TLdapAttribute ValuesNotIn(std::string_view name, const std::vector<std::string>& values,
                           const std::vector<std::string>& others) {
  const std::unordered_set<std::string_view> excluded(others.begin(), others.end());
  TLdapAttribute result(name);
  for (const std::string& value : values)
    if (!excluded.contains(value)) result.Add(value);
  return result;
}

// Whether the directory's values `now` are what sending the entry with
// `operation` would leave: an addition's values all held, a deletion's none,
// a replacement's exactly (in any order).
bool LeavesAsItIs(const std::vector<std::string>& now, TLdapModifyOp operation, const TLdapAttribute& entry) {
  const std::vector<std::string>& values = entry.Values();
  const auto held = [&now](const std::string& value) {
    return std::find(now.begin(), now.end(), value) != now.end();
  };
  switch (operation) {
    case lmoAdd:
      return std::all_of(values.begin(), values.end(), held);
    case lmoDelete:
      return std::none_of(values.begin(), values.end(), held);
    case lmoReplace:
      break;
  }
  return now.size() == values.size() && std::is_permutation(now.begin(), now.end(), values.begin());
}

std::string Utf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// Memo lines as the directory keeps them (CR LF) and as the memo shows them.
std::string ToDirectoryLines(const QString& text) {
  QString lines = text;
  return Utf8(lines.replace(QLatin1String("\n"), QLatin1String("\r\n")));
}

QString ToMemoLines(const std::string& value) {
  QString lines = QString::fromStdString(value);
  return lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Marks the fields bound to the attribute their name ends with.
constexpr const char* kBoundField = "boundToAttribute";

// A value longer than the field's limit (one the directory made, as a
// group's generated pre-2000 name, or another tool wrote) is shown whole, so
// filling the field does not cut it.
void ShowInField(QLineEdit& edit, const std::string& value) {
  const QString text = QString::fromStdString(value);
  if (text.size() > edit.maxLength()) edit.setMaxLength(static_cast<int>(text.size()));
  edit.setText(text);
}

}  // namespace

TVisProperties::TVisProperties(QWidget* owner, TVisPropertiesList* list, TQuarnLdapClient& client,
                               std::string distinguishedName, std::string defaultDN)
    : QWidget(owner, Qt::Window | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      ui_(std::make_unique<Ui::TVisProperties>()),
      list_(list),
      ldap_(&client),
      distinguishedName_(std::move(distinguishedName)),
      defaultDN_(std::move(defaultDN)) {
  setAttribute(Qt::WA_DeleteOnClose);
  ui_->setupUi(this);
  // Every sheet stays hidden until its initialiser shows it; a hidden one is
  // off too, or Ctrl+Tab would still turn to it.
  for (int i = 0; i < ui_->PageControl->count(); ++i) {
    ui_->PageControl->setTabVisible(i, false);
    ui_->PageControl->setTabEnabled(i, false);
  }
  addAction(ui_->Action_Apply);
  addAction(ui_->Action_Cancel);
  addAction(ui_->Action_OK);
  connect(ui_->Action_Apply, &QAction::triggered, this, &TVisProperties::Action_ApplyExecute);
  connect(ui_->Action_OK, &QAction::triggered, this, &TVisProperties::Action_OKExecute);
  connect(ui_->Action_Cancel, &QAction::triggered, this, &TVisProperties::Action_CancelExecute);
  connect(ui_->Btn_BottomApply, &QPushButton::clicked, ui_->Action_Apply, &QAction::trigger);
  connect(ui_->Btn_BottomOK, &QPushButton::clicked, ui_->Action_OK, &QAction::trigger);
  connect(ui_->Btn_BottomCancel, &QPushButton::clicked, ui_->Action_Cancel, &QAction::trigger);
  connect(ui_->PageControl, &QTabWidget::currentChanged, this, &TVisProperties::PageControlChange);
  UnifyButtonsWidth({ui_->Btn_BottomApply, ui_->Btn_BottomCancel, ui_->Btn_BottomOK});
}

TVisProperties* TVisProperties::Create(QWidget* owner, TVisPropertiesList* list, TQuarnLdapClient& client,
                                       std::string distinguishedName, std::string defaultDN) {
  auto* window = new TVisProperties(owner, list, client, std::move(distinguishedName), std::move(defaultDN));
  if (window->Load()) {
    window->Place();
    return window;
  }
  delete window;
  return nullptr;
}

TVisProperties::~TVisProperties() {
  if (list_) list_->Close(this);
}

// Another object may stand at the same DN on the other end of a new
// connection (another domain of the same name): pending edits never go to it.
bool TVisProperties::Reattach(TQuarnLdapClient& client) {
  if (ldap_ == &client) return true;
  const std::string loaded = GetAttributeIndex("objectGUID", 0, "");
  if (loaded.empty()) return false;
  const TLdapAttribute* found = client.SearchObject(distinguishedName_, "", "objectGUID");
  if (!found || found->Count() == 0 || found->Values()[0] != loaded) return false;
  ldap_ = &client;
  return true;
}

// A tab that cannot be filled (the connection lost half-way, data no tab
// expects) leaves no half-built window: the reason is shown and the
// window goes.
bool TVisProperties::Load() {
  try {
    if (!ReadObject()) return false;
    objectClass_ = GetAttributeIndex("objectClass", -1, "");
    const QScopedValueRollback loading(loading_, true);
    InitPanels();
  } catch (const std::exception& error) {
    const bool directory = dynamic_cast<const ELdap*>(&error) || dynamic_cast<const ENetSock*>(&error);
    ShowErrorBox(Msg(directory ? rsTitleLdap : rsTitleWarning),
                 FormatUtf8(Msg(rsPropertiesNotLoaded), error.what()));
    return false;
  }
  UpdateActions();
  return true;
}

// The window opens on its first tab, whichever tabs the class has, and
// every field shows the start of its text (a value longer than the field
// would otherwise open scrolled to its end); Tab goes through the tab's
// fields before OK, Cancel and Apply.
void TVisProperties::InitPanels() {
  for (TPanelInitialiser init : PanelsOf(objectClass_)) (this->*init)();
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setCursorPosition(0);
  MoveToEndOfTabChain(*this, {ui_->Btn_BottomOK, ui_->Btn_BottomCancel, ui_->Btn_BottomApply});
  QTabWidget& pages = *ui_->PageControl;
  for (int i = 0; i < pages.count(); ++i)
    if (pages.isTabVisible(i)) {
      pages.setCurrentIndex(i);
      break;
    }
}

// Wide enough for every tab's caption without scroll arrows (as far as the
// screen allows), and centred on the owner, or on the screen without one.
void TVisProperties::Place() {
  QTabWidget& pages = *ui_->PageControl;
  pages.setUsesScrollButtons(false);
  QSize fit = size().expandedTo(sizeHint());
  pages.setUsesScrollButtons(true);
  pages.updateGeometry();  // the user may still make the window narrower
  const QWidget* owner = parentWidget() && parentWidget()->isVisible() ? parentWidget() : nullptr;
  const QScreen* screen = owner ? owner->screen() : this->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(QPoint(), fit);
  fit = fit.boundedTo(room.size());
  resize(fit);
  QRect frame(QPoint(), fit);
  frame.moveCenter(owner ? owner->frameGeometry().center() : room.center());
  frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() - frame.width() + 1));
  frame.moveTop(std::clamp(frame.top(), room.top(), room.bottom() - frame.height() + 1));
  move(frame.topLeft());
}

const std::vector<TVisProperties::TPanelInitialiser>& TVisProperties::PanelsOf(std::string_view objectClass) {
  using V = TVisProperties;
  static const std::vector<TPanelInitialiser> user{&V::InitPanelUserGeneral,
                                                   &V::InitPanelAddress,
                                                   &V::InitPanelAccount,
                                                   &V::InitPanelProfile,
                                                   &V::InitPanelTelephone,
                                                   &V::InitPanelOrganization,
                                                   &V::InitPanelPublishedCertificates,
                                                   &V::InitPanelMemberOf,
                                                   &V::InitPanelObject,
                                                   &V::InitPanelSecurity,
                                                   &V::InitPanelAttributes};
  static const std::vector<TPanelInitialiser> inetOrgPerson{
      &V::InitPanelUserGeneral,  &V::InitPanelAddress,
      &V::InitPanelAccount,      &V::InitPanelProfile,
      &V::InitPanelTelephone,    &V::InitPanelObject,
      &V::InitPanelSecurity,     &V::InitPanelAttributes,
      &V::InitPanelOrganization, &V::InitPanelPublishedCertificates,
      &V::InitPanelMemberOf};
  static const std::vector<TPanelInitialiser> contact{
      &V::InitPanelUserGeneral, &V::InitPanelAddress, &V::InitPanelTelephone, &V::InitPanelOrganization,
      &V::InitPanelMemberOf,    &V::InitPanelObject,  &V::InitPanelSecurity,  &V::InitPanelAttributes};
  static const std::vector<TPanelInitialiser> group{
      &V::InitPanelGroupGeneral, &V::InitPanelMembers,  &V::InitPanelMemberOf,  &V::InitPanelManagedBy,
      &V::InitPanelObject,       &V::InitPanelSecurity, &V::InitPanelAttributes};
  static const std::vector<TPanelInitialiser> computer{
      &V::InitPanelComputerGeneral, &V::InitPanelOperatingSystem,
      &V::InitPanelMemberOf,        &V::InitPanelLAPS,
      &V::InitPanelLocation,        &V::InitPanelManagedBy,
      &V::InitPanelObject,          &V::InitPanelSecurity,
      &V::InitPanelAttributes,      &V::InitPanelBitLocker};
  static const std::vector<TPanelInitialiser> organizationalUnit{
      &V::InitPanelOUGeneral, &V::InitPanelManagedBy, &V::InitPanelObject, &V::InitPanelSecurity,
      &V::InitPanelAttributes};
  static const std::vector<TPanelInitialiser> volume{&V::InitPanelVolumeGeneral, &V::InitPanelManagedBy,
                                                     &V::InitPanelObject, &V::InitPanelSecurity,
                                                     &V::InitPanelAttributes};
  static const std::vector<TPanelInitialiser> other{&V::InitPanelDefaultGeneral, &V::InitPanelObject,
                                                    &V::InitPanelSecurity, &V::InitPanelAttributes};
  if (objectClass == "user") return user;
  if (objectClass == "inetOrgPerson") return inetOrgPerson;
  if (objectClass == "contact") return contact;
  if (objectClass == "group") return group;
  if (objectClass == "computer") return computer;
  if (objectClass == "organizationalUnit") return organizationalUnit;
  if (objectClass == "volume") return volume;
  return other;
}

void TVisProperties::ShowTab(QWidget& tabSheet, QWidget* content) {
  if (content) tabSheet.layout()->addWidget(content);
  const int index = ui_->PageControl->indexOf(&tabSheet);
  ui_->PageControl->setTabVisible(index, true);
  ui_->PageControl->setTabEnabled(index, true);
}

// Loaded attributes.

std::string TVisProperties::GetAttributeIndex(std::string_view name, int index,
                                              std::string_view fallback) const {
  const TLdapAttribute* attribute = attributes_.Find(name);
  if (!attribute) return std::string(fallback);
  if (index < 0) index += attribute->Count();
  if (index < 0 || index >= attribute->Count()) return {};
  return attribute->Values()[index];
}

std::vector<std::string> TVisProperties::GetAttribute(std::string_view name) const {
  const TLdapAttribute* attribute = attributes_.Find(name);
  return attribute ? attribute->Values() : std::vector<std::string>{};
}

std::string TVisProperties::GetAttributeAsRawUtf8(std::string_view name) const {
  return Join("; ", GetAttribute(name));
}

void TVisProperties::UpdateAttribute(std::string_view name, const std::vector<std::string>& values) {
  attributes_.Delete(name);
  TLdapAttribute& attribute = attributes_.Add(name);
  for (const std::string& value : values) attribute.Add(value);
}

int TVisProperties::AddAttribute(std::string_view name, std::string value) {
  TLdapAttribute& attribute = attributes_.Add(name);
  attribute.Add(value);
  return attribute.FindIndex(value);
}

void TVisProperties::RemoveAttributeIndex(std::string_view name, int index) {
  if (TLdapAttribute* attribute = attributes_.Find(name)) DropValue(*attribute, index);
}

// Pending changes.

TLdapAttribute TVisProperties::CurrentAttribute(std::string_view name) const {
  const TLdapAttribute* current = diff_.Deleted.Find(name) ? nullptr : diff_.Get(&attributes_, name);
  return current ? *current : TLdapAttribute(name);
}

std::string TVisProperties::CurrentValue(std::string_view name, std::string_view fallback) const {
  const TLdapAttribute current = CurrentAttribute(name);
  return current.Count() > 0 ? current.Values().front() : std::string(fallback);
}

void TVisProperties::Commit(std::string_view name, const TLdapAttribute* attribute) {
  diff_.Commit(&attributes_, name, attribute);
  UpdateActions();
}

void TVisProperties::Commit(TLdapAttributeType type, const TLdapAttribute* attribute) {
  diff_.Commit(&attributes_, type, attribute);
  // memberOf holds groups to toggle, not values: a list that happens to
  // equal the loaded groups is still to be applied.
  if (type == atMemberOf && attribute && attribute->Count() > 0 && !diff_.Added.Find(type) &&
      !diff_.Replaced.Find(type))
    diff_.Replaced.Add(attribute->AttributeName()) = *attribute;
  UpdateActions();
}

void TVisProperties::CommitEdited(std::string_view name, const TLdapAttribute* attribute) {
  Commit(name, attribute);
  ShowCurrentInFields(name);
  emit AttributeEdited(std::string(name));
}

void TVisProperties::CommitList(std::string_view name, const TLdapAttribute* attribute) {
  MarkList(name);
  Commit(name, attribute);
}

void TVisProperties::MarkList(std::string_view name) {
  if (!EditedAsList(name)) lists_.emplace_back(name);
}

bool TVisProperties::EditedAsList(std::string_view name) const {
  return std::any_of(lists_.begin(), lists_.end(),
                     [name](const std::string& list) { return SameAttributeName(list, name); });
}

void TVisProperties::SetFieldRefused(QLineEdit& edit, bool refused) {
  std::erase_if(refusedFields_,
                [&edit](const QPointer<QLineEdit>& field) { return !field || field.data() == &edit; });
  if (refused) refusedFields_.emplace_back(&edit);
  UpdateActions();
}

// A refused text the field was filled with (a value another tool wrote) or
// one that stands for what is written anyway (an emptied field whose
// attribute is to be deleted) withholds nothing; a field the user cannot
// edit now (the other kind of home folder) neither.
QLineEdit* TVisProperties::WithheldField() const {
  for (const QPointer<QLineEdit>& field : refusedFields_)
    if (field && field->isEnabled() &&
        Utf8(field->text()) != CurrentValue(FieldAttribute(Utf8(field->objectName()))))
      return field.data();
  return nullptr;
}

bool TVisProperties::ReportWithheldField(QLineEdit& field) {
  QTabWidget& pages = *ui_->PageControl;
  for (int i = 0; i < pages.count(); ++i)
    if (pages.widget(i)->isAncestorOf(&field)) pages.setCurrentIndex(i);
  ShowErrorBox(Msg(rsTitleInvalidValue), FormatUtf8(Msg(rsFieldNotValid), Utf8(field.text()),
                                                    FieldAttribute(Utf8(field.objectName()))));
  field.setFocus();
  return false;
}

void TVisProperties::UpdateActions() {
  const bool pending = !diff_.IsEmpty() || WithheldField();
  for (QAction* action : {ui_->Action_Apply, ui_->Action_OK}) action->setEnabled(pending);
  ui_->Btn_BottomApply->setEnabled(pending);
  ui_->Btn_BottomOK->setEnabled(pending);
}

// Generic binding of plain fields.

std::string TVisProperties::FieldAttribute(std::string_view componentName) {
  const bool bound = componentName.starts_with("Edit_") || componentName.starts_with("Memo_");
  if (!bound || componentName.size() <= kFieldPrefixSize) return {};
  return std::string(componentName.substr(kFieldPrefixSize));
}

void TVisProperties::BindField(QLineEdit& edit) {
  connect(&edit, &QLineEdit::textChanged, this, [this, &edit] { Edit_Change(&edit); });
  edit.setProperty(kBoundField, true);
  ShowInField(edit, GetAttributeIndex(FieldAttribute(Utf8(edit.objectName())), 0, ""));
}

void TVisProperties::BindField(QPlainTextEdit& memo) {
  connect(&memo, &QPlainTextEdit::textChanged, this, [this, &memo] { Edit_Change(&memo); });
  memo.setProperty(kBoundField, true);
  memo.setPlainText(ToMemoLines(GetAttributeIndex(FieldAttribute(Utf8(memo.objectName())), 0, "")));
}

void TVisProperties::ShowCurrentInFields(std::string_view name) {
  const std::string value = CurrentValue(name);
  const auto showing = [name](const QWidget& field) {
    return field.property(kBoundField).toBool() &&
           SameAttributeName(FieldAttribute(Utf8(field.objectName())), name);
  };
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    if (showing(*edit)) {
      const QSignalBlocker quiet(edit);
      ShowInField(*edit, value);
    }
  for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
    if (showing(*memo)) {
      const QSignalBlocker quiet(memo);
      memo->setPlainText(ToMemoLines(value));
    }
}

// A field shows the first loaded value, a memo with its own line breaks:
// shown unchanged, it leaves the whole loaded attribute as it is. An edit
// replaces that value only, and an emptied field takes it out: the loaded
// values after it, which the field does not show, stay. A loaded attribute
// keeps the directory's spelling of its name (Edit_adr_PostalCode edits
// postalCode), so a field shown unchanged compares equal.
void TVisProperties::Edit_Change(QObject* sender) {
  std::string name = FieldAttribute(Utf8(sender->objectName()));
  if (name.empty()) return;
  if (const TLdapAttribute* found = attributes_.Find(name)) name = found->AttributeName();
  std::vector<std::string> values = GetAttribute(name);
  const std::string shown = values.empty() ? std::string() : values.front();
  std::string value;
  if (const auto* memo = qobject_cast<QPlainTextEdit*>(sender)) {
    const QString text = memo->toPlainText();
    value = text == ToMemoLines(shown) ? shown : ToDirectoryLines(text);
  } else if (const auto* edit = qobject_cast<QLineEdit*>(sender)) {
    value = Utf8(edit->text());
  }
  if (!values.empty()) values.erase(values.begin());
  if (!value.empty()) values.insert(values.begin(), value);
  TLdapAttribute attribute(name);
  for (std::string& kept : values) attribute.Add(std::move(kept));
  Commit(name, &attribute);
}

// Apply.

// Each entry the directory accepts leaves the pending changes and joins the
// loaded attributes, so that a retry after a refusal sends only what is left.
// A connection lost on the way is reported like a refusal: what was not
// written stays pending for a retry, and the window stays.
bool TVisProperties::Apply() {
  // What the window shows is what it writes: a field it would leave out
  // stops it before anything is sent.
  if (QLineEdit* field = WithheldField()) return ReportWithheldField(*field);
  TWaitCursor hourglass;
  bool reloaded = false;
  TLdapAttributeList known;
  applying_ = AllPendingNames(diff_);
  try {
    const std::vector<std::string> pending = PendingNames(diff_);
    const bool written = ApplyList(diff_.Added, lmoAdd) && ApplyList(diff_.Deleted, lmoDelete) &&
                         ApplyList(diff_.Replaced, lmoReplace);
    applying_.clear();
    answerLost_ = !written && (answerLost_ || ldap_->ChangeUncertain());
    if (!written) ReadBackWritten(pending);
    UpdateActions();
    if (written) known = attributes_;
    reloaded = written && Reload();
  } catch (const std::exception& error) {
    answerLost_ = answerLost_ || ldap_->ChangeUncertain();
    Refuse(Msg(rsTitleLdap), RaisedFailureText(*ldap_, error.what()));
    applying_.clear();
    UpdateActions();
  }
  emit Applied();
  if (reloaded && list_ && list_->OnApplied) list_->OnApplied(distinguishedName_, known);
  return reloaded;
}

// After a refusal, what was written before it joins the loaded attributes as
// the directory stored it (a DN in its object's case, values in the
// directory's order, a descriptor as the server completed it), so that a
// later edit is compared with that and not with what was sent. An attribute
// the directory does not return, or not whole, keeps what was sent.
void TVisProperties::ReadBackWritten(const std::vector<std::string>& pending) {
  std::vector<std::string> written;
  for (const std::string& name : pending)
    if (!diff_.Get(nullptr, name)) written.push_back(name);
  if (written.empty()) return;
  bool complete = true;
  const TLdapResult* entry = ldap_->SearchObjectWhole(distinguishedName_, "", written, complete);
  if (!entry) return;
  for (const std::string& name : written)
    if (const TLdapAttribute* stored = entry->Find(name); stored && !stored->Incomplete())
      UpdateAttribute(name, stored->Values());
}

bool TVisProperties::ApplyList(TLdapAttributeList& list, TLdapModifyOp operation) {
  while (list.Count() > 0) {
    TLdapAttribute& entry = list.Items(0);
    if (!ApplyEntry(entry, operation)) return false;
    const std::string name = entry.AttributeName();
    // The toggled groups have already joined the loaded memberOf.
    if (entry.AttributeType() != atMemberOf) {
      if (operation == lmoDelete)
        attributes_.Delete(name);
      else
        UpdateAttribute(name, entry.Values());
    }
    list.Delete(name);
  }
  return true;
}

bool TVisProperties::ApplyEntry(TLdapAttribute& entry, TLdapModifyOp operation) {
  // A memberOf entry lists groups to toggle; one filed as deleted toggles none.
  if (entry.AttributeType() == atMemberOf) return operation == lmoDelete || ApplyMemberOf(entry);
  // Values read only in part would replace, or delete, values never shown.
  if (LoadedIncomplete(entry.AttributeName())) return WarnIncomplete(entry.AttributeName());
  const bool descriptor = entry.AttributeType() == atNTSecurityDescriptor;
  if (descriptor && !OrderDescriptor(entry)) return false;
  const TChangedMeanwhile changed = ChangedMeanwhile(entry, operation);
  if (changed == TChangedMeanwhile::cmWritten) return true;
  if (const std::string refusal =
          WriteOverRefusal(changed, entry.AttributeName(), distinguishedName_, *ldap_);
      !refusal.empty())
    return Refuse(Msg(rsTitleLdap), refusal);
  if (descriptor) return ApplySecurityDescriptor(entry, operation);
  if (operation == lmoReplace && entry.AttributeType() == atMember) return ApplyMemberChanges(entry);
  return ApplyModify(operation, entry);
}

// A list of values (a group's members, a user's other telephone numbers),
// a value an editor changes in part (the account's flags, a group's scope
// and type, logon hours, the computers a user may log on to: what the user
// left is written as loaded) and a descriptor are rebuilt whole from the loaded
// ones: they are written only while the directory still holds what was
// loaded, so that a change someone else made meanwhile is not undone
// unseen; a directory that already holds what they would leave needs
// nothing sent. An addition or a deletion of values leaves the others as
// they are.
TChangedMeanwhile TVisProperties::ChangedMeanwhile(const TLdapAttribute& entry,
                                                   TLdapModifyOp operation) const {
  const std::string& name = entry.AttributeName();
  const std::vector<std::string> loaded = GetAttribute(name);
  if (operation != lmoReplace)
    return answerLost_ ? WrittenMeanwhile(entry, operation) : TChangedMeanwhile::cmUnchanged;
  if (entry.AttributeType() == atNTSecurityDescriptor) return DescriptorMeanwhile(entry, loaded);
  if (entry.AttributeType() == atMember || IsRebuiltValue(entry) || EditedAsList(name) || loaded.size() > 1 ||
      entry.Count() > 1)
    return ValuesChangedMeanwhile(*ldap_, distinguishedName_, name, loaded, entry.Values(),
                                  entry.AttributeType() == atMember);
  return ValueChangedMeanwhile(entry, loaded);
}

// A single value is the user's to set, unless the directory now holds
// several values where it was read with others: one value written over them
// would drop values never shown. The directory judges a write it cannot be
// read for.
TChangedMeanwhile TVisProperties::ValueChangedMeanwhile(const TLdapAttribute& entry,
                                                        const std::vector<std::string>& loaded) const {
  std::vector<std::string> now;
  if (!ValuesNow(*ldap_, distinguishedName_, entry.AttributeName(), now))
    return TChangedMeanwhile::cmUnchanged;
  if (answerLost_ && LeavesAsItIs(now, lmoReplace, entry)) return TChangedMeanwhile::cmWritten;
  const bool dropsUnseen = now.size() > 1 && CompareValues(now, loaded, {}) != TChangedMeanwhile::cmUnchanged;
  return dropsUnseen ? TChangedMeanwhile::cmChanged : TChangedMeanwhile::cmUnchanged;
}

// After a change whose answer was lost, an entry the directory already holds
// as its write would leave it was written then, and is not sent again.
TChangedMeanwhile TVisProperties::WrittenMeanwhile(const TLdapAttribute& entry,
                                                   TLdapModifyOp operation) const {
  std::vector<std::string> now;
  const bool written = ValuesNow(*ldap_, distinguishedName_, entry.AttributeName(), now) &&
                       LeavesAsItIs(now, operation, entry);
  return written ? TChangedMeanwhile::cmWritten : TChangedMeanwhile::cmUnchanged;
}

// A descriptor is compared in the parts its write replaces (the client's
// flags); one the window cannot decode is written as it is.
TChangedMeanwhile TVisProperties::DescriptorMeanwhile(const TLdapAttribute& entry,
                                                      const std::vector<std::string>& loaded) const {
  TSecurityDescriptor read;
  TSecurityDescriptor written;
  if (loaded.empty() || !read.FromBinary(loaded.front()) || entry.Count() == 0 ||
      !written.FromBinary(entry.Values().front()))
    return TChangedMeanwhile::cmUnchanged;
  const auto parts = static_cast<TSecurityDescriptorInfos>(ldap_->SearchSDFlags);
  return DescriptorChangedMeanwhile(*ldap_, distinguishedName_, read, written, parts);
}

// A refusal for a change someone else made meanwhile (the values to delete
// already gone, those to add already there) leaves nothing to send: the
// entry counts as written, so that it neither blocks the entries after it
// nor stays pending for a retry that the directory would refuse again.
bool TVisProperties::ApplyModify(TLdapModifyOp operation, const TLdapAttribute& attribute) {
  if (ldap_->Modify(distinguishedName_, operation, attribute)) return true;
  const std::string refusal = RefusalText();
  if (MadeMeanwhile(operation, attribute)) return true;
  return Refuse(Msg(rsTitleLdap), refusal);
}

// A deletion counts as made only while the attribute has no value left: one
// someone else replaced is theirs, and the refusal is shown.
bool TVisProperties::MadeMeanwhile(TLdapModifyOp operation, const TLdapAttribute& attribute) const {
  const TLdapError refused = ldap_->ResultError();
  const bool gone = operation == lmoDelete && refused == leNoSuchAttribute;
  const bool there = operation == lmoAdd && refused == leAttributeOrValueExists;
  std::vector<std::string> now;
  if (!(gone || there) || !ValuesNow(*ldap_, distinguishedName_, attribute.AttributeName(), now))
    return false;
  return gone ? now.empty() : LeavesAsItIs(now, lmoAdd, attribute);
}

// A group's new member list is written as the members taken out and those
// put in, in one modification: a member someone else added or took out
// meanwhile stays as they left it, and a list of thousands is not sent
// again for one row. The same members in another order send nothing.
bool TVisProperties::ApplyMemberChanges(const TLdapAttribute& members) {
  const std::string& name = members.AttributeName();
  const std::vector<std::string> loaded = GetAttribute(name);
  const TLdapAttribute removed = ValuesNotIn(name, loaded, members.Values());
  const TLdapAttribute added = ValuesNotIn(name, members.Values(), loaded);
  std::vector<std::string> changes;
  if (removed.Count() > 0) changes.push_back(TLdapClient::Modifier(lmoDelete, removed.ExportToAsnSeq()));
  if (added.Count() > 0) changes.push_back(TLdapClient::Modifier(lmoAdd, added.ExportToAsnSeq()));
  return changes.empty() || ldap_->Modify(distinguishedName_, changes) || ReportRefusal();
}

bool TVisProperties::ReportRefusal() const {
  return Refuse(Msg(rsTitleLdap), RefusalText());
}

bool TVisProperties::Refuse(std::string_view title, const std::string& reason, TMsgDlgType type) const {
  const std::string text = applying_.empty() ? reason : reason + "\n\n" + ApplyProgress();
  ConsoleUi().MessageBox(title, text, type, mbOK);
  return false;
}

// What Apply wrote before it stopped, and what is left pending for the next.
std::string TVisProperties::ApplyProgress() const {
  std::vector<std::string> written;
  std::vector<std::string> left;
  for (const std::string& name : applying_) (diff_.Get(nullptr, name) ? left : written).push_back(name);
  const std::string pending = FormatUtf8(Msg(rsApplyPending), Join(", ", left));
  return written.empty() ? pending : FormatUtf8(Msg(rsApplyWritten), Join(", ", written)) + " " + pending;
}

std::string TVisProperties::RefusalText() const {
  return ldap_->ResultCode() == kInsufficientAccessRights ? Msg(rsRights) : LdapFailureText(*ldap_);
}

// The values are groups whose membership of this object is toggled: a group
// the loaded memberOf lacks was added to the list, one it holds was deleted
// from it. The directory judges what is to be done, so that a group someone
// else changed meanwhile is left as the user wants it, never turned the
// other way. A group toggled twice (added, then deleted again, as the user
// withdraws a refused addition) is left as it was, and nothing is sent to
// it. Each group done leaves the list and the loaded memberOf follows it, so
// a retry never toggles a group twice.
bool TVisProperties::ApplyMemberOf(TLdapAttribute& groups) {
  while (groups.Count() > 0) {
    TLdapAttribute remaining = groups;
    const std::string group = remaining.Values().front();
    if (DropValues(remaining, group) % 2 == 0) {
      groups = std::move(remaining);
      continue;
    }
    TLdapAttribute* loaded = attributes_.Find(atMemberOf);
    const bool wanted = !loaded || loaded->FindIndex(group) < 0;
    bool isMember = false;
    if (!IsMemberOf(group, isMember)) return Refuse(Msg(rsTitleLdap), LdapFailureText(*ldap_));
    if (isMember != wanted &&
        !ldap_->Modify(group, wanted ? lmoAdd : lmoDelete, atMember, distinguishedName_))
      return Refuse(Msg(rsTitleLdap), LdapFailureText(*ldap_));
    groups = std::move(remaining);
    if (wanted)
      AddAttribute("memberOf", group);
    else
      DropValue(*loaded, loaded->FindIndex(group));
  }
  return true;
}

// The directory judges membership: a base search of the group for the
// object's DN answers however many members the group has, however a server
// splits their list, and whatever the case of the DN. False when the group
// cannot be read.
bool TVisProperties::IsMemberOf(const std::string& group, bool& member) const {
  const std::string filter = "(member=" + LdapEscapeFilterValue(distinguishedName_) + ")";
  member = ldap_->SearchObject(group, filter, std::vector<std::string>{"distinguishedName"}) != nullptr;
  return member || ldap_->ResultCode() == 0;
}

// The DACL goes in canonical order whatever order the editing left it in.
// One that cannot be put in order (its ancestors unreadable) is not
// written: a denial in it would be weighed after the allowances it is to
// override.
bool TVisProperties::OrderDescriptor(TLdapAttribute& entry) const {
  TSecurityDescriptor descriptor;
  std::string why;
  try {
    if (entry.Count() == 0 || !descriptor.FromBinary(entry.Values()[0])) throw EOSSecurity("undecodable");
    if (!TryOrderAcl(*ldap_, distinguishedName_, defaultDN_, descriptor.dacl, why))
      return Refuse(Msg(rsTitleLdap), why);
    entry.Add(descriptor.ToBinary(), aoReplaceValue);
  } catch (const EOSSecurity&) {
    return Refuse(Msg(rsTitleParsing), Msg(rsAceParsing));
  }
  return true;
}

// A replacement names the parts the window read (the client's flags), so
// the server keeps the others (the SACL) as they are.
bool TVisProperties::ApplySecurityDescriptor(const TLdapAttribute& entry, TLdapModifyOp operation) {
  TSecurityDescriptor descriptor;
  if (operation != lmoReplace || ldap_->SearchSDFlags == 0 || !descriptor.FromBinary(entry.Values()[0]))
    return ApplyModify(operation, entry);
  const auto parts = static_cast<TSecurityDescriptorInfos>(ldap_->SearchSDFlags);
  return WriteSecurityDescriptor(*ldap_, distinguishedName_, descriptor, parts) || ReportRefusal();
}

// Every user attribute, long multi-valued ones whole (a large group's member
// list arrives in slices that ranged retrieval joins), becomes the loaded
// attributes. A failure is shown; so is a list whose slices could not all be
// read, which is loaded marked incomplete.
bool TVisProperties::ReadObject() {
  incompleteReason_.clear();
  bool complete = true;
  const TLdapResult* entry = ldap_->SearchObjectWhole(distinguishedName_, "", kAllUserAttributes, complete);
  if (!entry) {
    // A search that succeeds without the entry: gone, or hidden from this account.
    ShowErrorBox(Msg(rsTitleLdap), NothingReturnedReason(*ldap_, "object", distinguishedName_));
    return false;
  }
  if (!complete) incompleteReason_ = ldap_->ResultString();
  attributes_ = entry->Attributes;
  if (!incompleteReason_.empty()) WarnIncomplete(IncompleteAttributes());
  return true;
}

std::string TVisProperties::IncompleteAttributes() const {
  std::string names;
  for (int i = 0; i < attributes_.Count(); ++i)
    if (const TLdapAttribute& attribute = attributes_.Items(i); attribute.Incomplete())
      names += (names.empty() ? "" : ", ") + attribute.AttributeName();
  return names;
}

bool TVisProperties::LoadedIncomplete(std::string_view name) const {
  const TLdapAttribute* loaded = attributes_.Find(name);
  return loaded && loaded->Incomplete();
}

bool TVisProperties::WarnIncomplete(const std::string& names) const {
  return Refuse(Msg(rsTitleWarning), FormatPercent(Msg(rsIncompleteValues), {names, incompleteReason_}),
                TMsgDlgType::mtWarning);
}

// After Apply the object is read again, whole as when the window opened: a
// member list cut to its first slice would turn the next Members edit into
// an addition of every member. The tabs keep what they show and later edits
// compare with what was read.
bool TVisProperties::Reload() {
  if (ReadObject()) return true;
  close();
  return false;
}

// A failed Apply keeps the window open with its changes pending.
void TVisProperties::Action_OKExecute() {
  if (!Apply()) return;
  if (auto* unlock = findChild<QCheckBox*>(QStringLiteral("CheckBox_acc_Unlock"))) unlock->setChecked(false);
  close();
}

// Closing with pending changes asks first; No keeps the window and them.
void TVisProperties::closeEvent(QCloseEvent* event) {
  if ((!diff_.IsEmpty() || WithheldField()) &&
      ConsoleUi().MessageBox(Msg(rsTitleWarning), Msg(rsUnsavedChangeQuit), TMsgDlgType::mtWarning,
                             mbYes | mbNo) != TModalResult::mrYes) {
    event->ignore();
    return;
  }
  event->accept();
}

bool TVisProperties::event(QEvent* event) {
  if (event->type() == QEvent::EnterWhatsThisMode) {
    QWhatsThis::leaveWhatsThisMode();
    ConsoleUi().MessageBox("", Msg(rsHelp), TMsgDlgType::mtInformation, mbOK);
    return true;
  }
  return QWidget::event(event);
}

void TVisProperties::PageControlChange(int index) {
  const QWidget* sheet = ui_->PageControl->widget(index);
  if (!sheet) return;
  LogLine(ConsoleLog(), TLogLevel::sllDebug,
          "TVisProperties: PageControlChange: " + Utf8(sheet->objectName()));
}
