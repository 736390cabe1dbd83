#include "app/properties/tabs/attributes_tab.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <deque>
#include <stdexcept>

#include "app/properties/attribute_syntax.h"
#include "app/properties/console_caches.h"
#include "app/properties/uvisattributeeditor.h"
#include "app/properties/uvisproperties.h"
#include "app/stores/quarnstorage.h"
#include "app/widgets/action_button.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/listgrid.h"
#include "components/kiv.ui.grid.h"
#include "components/kiv.ui.grid.painting.h"
#include "directory/console/console_helpers.h"
#include "directory/console/messages.h"
#include "directory/values/secret_attributes.h"
#include "ui_attributes_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

constexpr std::size_t kMostValuesShown = 10;

// memberOf is computed from the groups' member values; a pending memberOf is
// the Member Of tab's list of groups to toggle, not values.
bool IsMembership(std::string_view name) {
  return AttributeNameType(name) == atMemberOf;
}

std::string Member(const TDocVariantData& row, const char* name) {
  const auto found = row.find(name);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> RowValues(const TDocVariantData& row) {
  std::vector<std::string> values;
  const auto found = row.find("value");
  if (found == row.end() || !found->is_array()) return values;
  for (const auto& value : *found)
    if (value.is_string()) values.push_back(value.get<std::string>());
  return values;
}

// A mask per value of a secret not asked for.
std::vector<std::string> Masked(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), Msg(rsValueHidden));
}

bool NameListed(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [name](const std::string& listed) { return SameAttributeName(listed, name); });
}

// All values joined by "; ", or past ten only the first and how many there are.
std::string JoinShown(const std::vector<std::string>& values) {
  if (values.size() <= kMostValuesShown) return Join("; ", values);
  return values.front() + "; range=0-" + std::to_string(values.size());
}

// Draws the value column with the font the tab chooses for each row.
class TValueDelegate : public TKivGridDelegate {
 public:
  TValueDelegate(TKivGrid& grid, const TAttributesTab& tab)
      : TKivGridDelegate(grid), grid_(grid), tab_(tab) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem styled(option);
    const TDocVariantData* row = grid_.GetNodeAsPDocVariantData(grid_.NodeOf(index), false);
    const TAttributesTab::TValueLook look = row ? tab_.ValueLook(*row) : TAttributesTab::TValueLook::vlNormal;
    if (look != TAttributesTab::TValueLook::vlNormal) {
      styled.font.setItalic(true);
      styled.font.setBold(look == TAttributesTab::TValueLook::vlChanged);
      styled.font.setStrikeOut(look == TAttributesTab::TValueLook::vlDeleted);
    }
    TKivGridDelegate::paint(painter, styled, index);
  }

 private:
  TKivGrid& grid_;
  const TAttributesTab& tab_;
};

}  // namespace

TAttributesTab::TAttributesTab(TVisProperties& window, TStorageSource storage)
    : QWidget(&window),
      ui_(std::make_unique<Ui::TAttributesTab>()),
      window_(window),
      storage_(storage ? std::move(storage) : TStorageSource(ConsoleStorage)),
      filterMenu_(new QMenu(this)) {
  ui_->setupUi(this);
  SetUpGrid();
  SetUpFilterMenu();
  LinkButtonToAction(*ui_->BitBtn_AttributesFilter, *ui_->Action_AttributesFilter);
  LinkButtonToAction(*ui_->BitBtn_AttributeModify, *ui_->Action_AttributesModify);
  LinkButtonToAction(*ui_->BitBtn_AttributesShowValue, *ui_->Action_AttributesShowValue);
  connect(ui_->Action_AttributesFilter, &QAction::triggered, this,
          &TAttributesTab::Action_AttributesFilterExecute);
  connect(ui_->Action_AttributesModify, &QAction::triggered, this,
          GuardedSlot(this, &TAttributesTab::Action_AttributesModifyExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_AttributesShowValue, &QAction::triggered, this,
          GuardedSlot(this, &TAttributesTab::Action_AttributesShowValueExecute, Msg(rsTitleWarning)));
  // After Apply the list shows what the directory now holds.
  connect(&window_, &TVisProperties::Applied, this, &TAttributesTab::UpdatePanelAttributes);
  // Entering the tab lists the attributes afresh.
  connect(window_.ui().PageControl, &QTabWidget::currentChanged, this, [this](int index) {
    if (window_.ui().PageControl->widget(index) == window_.ui().Tab_Attributes) UpdatePanelAttributes();
  });
}

TAttributesTab::~TAttributesTab() = default;

TAttributesTab* TAttributesTab::InitPanelAttributes(TVisProperties& window) {
  auto* tab = new TAttributesTab(window);
  window.ShowTab(*window.ui().Tab_Attributes, tab);
  tab->UpdatePanelAttributes();
  return tab;
}

TKivGrid& TAttributesTab::Grid() const {
  return *ui_->List_Attributes;
}

void TAttributesTab::SetUpGrid() {
  TKivGrid& grid = Grid();
  grid.AddColumn("attribute", "Attribute", 200)->ReadOnly = true;
  grid.AddColumn("value", "value", 300)->ReadOnly = true;
  TKivStringTreeOptions options = grid.TreeOptions();
  options.SelectionOptions |= TKivSelectionOption::toMultiSelect;
  grid.SetTreeOptions(options);
  grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.FilterOptions().CaseInsensitive = true;
  grid.SetSortColumn(0);
  grid.setItemDelegateForColumn(1, new TValueDelegate(grid, *this));
  grid.OnGetText = [this](TKivGrid& sender, TKivNode* node, const TDocVariantData&, int column, TVSTTextType,
                          QString& text) {
    const TKivGridColumn* bound = sender.FindColumnByIndex(column);
    const TDocVariantData* row = sender.GetNodeAsPDocVariantData(node, false);
    if (bound && row && bound->PropertyName() == "value") text = ValueText(*row);
  };
  connect(&grid, &QAbstractItemView::doubleClicked, ui_->Action_AttributesModify, [this] {
    Action_AttributesModifyUpdate();
    if (ui_->Action_AttributesModify->isEnabled()) ui_->Action_AttributesModify->trigger();
  });
  connect(&grid, &TKivGrid::FocusChanged, this, &TAttributesTab::Action_AttributesModifyUpdate);
  connect(&grid, &TKivGrid::FocusChanged, this, &TAttributesTab::Action_AttributesShowValueUpdate);
  FinishListGrid(grid);
}

void TAttributesTab::SetUpFilterMenu() {
  filterMenu_->setObjectName("PopupMenu_AttributesFilter");
  auto heading = [this](const char* text, const char* name, bool visible) {
    QAction* action = filterMenu_->addAction(QString::fromUtf8(text));
    action->setObjectName(name);
    action->setEnabled(false);
    action->setVisible(visible);
  };
  auto separator = [this](const char* name, bool visible) {
    QAction* action = filterMenu_->addSeparator();
    action->setObjectName(name);
    action->setVisible(visible);
  };
  // The items are the actions themselves (each keeps its own object name),
  // so an item's check mark is its action's.
  filterMenu_->addAction(ui_->Action_AttributesShowValues);
  filterMenu_->addAction(ui_->Action_AttributesShowWritable);
  separator("Sep_AF_1", true);
  heading("Show attributes:", "MI_AF_ShowAttribute", true);
  filterMenu_->addAction(ui_->Action_AttributesMandatory);
  filterMenu_->addAction(ui_->Action_AttributesOptional);
  separator("Sep_AF_2", true);
  heading("Show read-only attributes:", "MI_AF_ShowReadOnly", false);
  filterMenu_->addAction(ui_->Action_AttributesConstructed);
  filterMenu_->addAction(ui_->Action_AttributesBacklinks);
  filterMenu_->addAction(ui_->Action_AttributesSystemOnly);
  for (const auto& [action, flag] : FilterActions())
    connect(action, &QAction::triggered, this, &TAttributesTab::UpdatePanelAttributes);
}

std::vector<std::pair<QAction*, TAttributEditorFilter>> TAttributesTab::FilterActions() const {
  return {{ui_->Action_AttributesShowValues, afShowValues},
          {ui_->Action_AttributesShowWritable, afShowWritable},
          {ui_->Action_AttributesMandatory, afMandatory},
          {ui_->Action_AttributesOptional, afOptional},
          {ui_->Action_AttributesConstructed, afConstructed},
          {ui_->Action_AttributesBacklinks, afBacklinks},
          {ui_->Action_AttributesSystemOnly, afSystemOnly}};
}

TAttributEditorFilters TAttributesTab::Filters() const {
  TAttributEditorFilters filters = 0;
  for (const auto& [action, flag] : FilterActions())
    if (action->isChecked()) filters |= flag;
  return filters;
}

// Any failure of the schema fill (no console store, no schema cache) lists
// the object's own attributes instead, silently.
void TAttributesTab::UpdatePanelAttributes() {
  const TAttributEditorFilters filters = Filters();
  try {
    UpdatePanelAttributesWithSchema(filters);
  } catch (const std::exception&) {
    UpdatePanelAttributesWithoutSchema();
  }
  Action_AttributesModifyUpdate();
  Action_AttributesShowValueUpdate();
}

void TAttributesTab::AppendRow(TDocVariantData& rows, const std::string& name) const {
  TDocVariantData row = {{"attribute", name}};
  SetRowValues(row);
  rows.push_back(std::move(row));
}

// The grid copies and exports the rows themselves: a hidden secret's row
// holds masks, never its values.
void TAttributesTab::SetRowValues(TDocVariantData& row) const {
  const std::string name = Member(row, "attribute");
  row.erase("value");
  if (const TLdapAttribute* attribute = window_.Attributes().Find(name))
    row["value"] = Hidden(name) ? Masked(attribute->Count()) : attribute->GetAllReadable();
}

bool TAttributesTab::Secret(std::string_view name) const {
  return IsSecretAttributeName(name) || NameListed(confidential_, name);
}

bool TAttributesTab::Hidden(std::string_view name) const {
  return Secret(name) && !NameListed(revealed_, name);
}

void TAttributesTab::UpdatePanelAttributesWithSchema(TAttributEditorFilters filters) {
  TQuarnStorage* storage = storage_();
  TLdapStorage* cache = storage ? storage->GetStorage() : nullptr;
  if (!cache) throw std::runtime_error("no schema cache");
  confidential_ = storage->ConfidentialAttributeNames();
  std::vector<std::string> kinds;
  if (filters & afMandatory) kinds.insert(kinds.end(), {"mustContain", "systemMustContain"});
  if (filters & afOptional) kinds.insert(kinds.end(), {"mayContain", "systemMayContain"});
  const std::vector<std::string> classes = window_.GetAttribute("objectClass");
  std::deque<std::string> queue(classes.begin(), classes.end());
  std::vector<std::string> handled;
  std::vector<std::string> listed;
  TDocVariantData rows = TDocVariantData::array();
  for (; !queue.empty(); queue.pop_front()) {
    const std::string objectClass = queue.front();
    if (std::find(handled.begin(), handled.end(), objectClass) != handled.end()) continue;
    handled.push_back(objectClass);
    const std::string schemaDN = storage->GetSchemaObjectName("lDAPDisplayName", objectClass);
    if (schemaDN.empty()) continue;
    for (const char* auxiliary : {"auxiliaryClass", "systemAuxiliaryClass"})
      for (std::string& name : cache->GetAll(schemaDN, auxiliary)) queue.push_back(std::move(name));
    for (const std::string& kind : kinds)
      for (const std::string& name : cache->GetAll(schemaDN, kind)) {
        if (std::find(listed.begin(), listed.end(), name) != listed.end()) continue;
        const bool present = window_.Attributes().Find(name) != nullptr;
        if (!present && (filters & (afShowValues | afShowWritable))) continue;
        AppendRow(rows, name);
        listed.push_back(name);
      }
  }
  Grid().LoadData(rows);
}

void TAttributesTab::UpdatePanelAttributesWithoutSchema() {
  TDocVariantData rows = TDocVariantData::array();
  const TLdapAttributeList& attributes = window_.Attributes();
  for (int i = 0; i < attributes.Count(); ++i) AppendRow(rows, attributes.Items(i).AttributeName());
  Grid().LoadData(rows);
}

const TLdapAttribute* TAttributesTab::PendingOf(const std::string& name) const {
  return IsMembership(name) ? nullptr : window_.Diff().Get(nullptr, name);
}

QString TAttributesTab::ValueText(const TDocVariantData& row) const {
  const std::string name = Member(row, "attribute");
  const TLdapAttribute* pending = PendingOf(name);
  if (!pending) return QString::fromStdString(JoinShown(RowValues(row)));
  return QString::fromStdString(
      JoinShown(Hidden(name) ? Masked(pending->Count()) : pending->GetAllReadable()));
}

// A pending deletion keeps the loaded values: it is drawn struck out, any
// other pending change (whatever its text) as changed.
TAttributesTab::TValueLook TAttributesTab::ValueLook(const TDocVariantData& row) const {
  const std::string name = Member(row, "attribute");
  if (!PendingOf(name)) return TValueLook::vlNormal;
  return window_.Diff().Deleted.Find(name) ? TValueLook::vlDeleted : TValueLook::vlChanged;
}

void TAttributesTab::Action_AttributesFilterExecute() {
  QPushButton& button = *ui_->BitBtn_AttributesFilter;
  filterMenu_->popup(button.mapToGlobal(button.rect().bottomLeft()));
}

void TAttributesTab::Action_AttributesModifyUpdate() {
  ui_->Action_AttributesModify->setEnabled(Grid().GetFocusedRow() != nullptr);
}

void TAttributesTab::Action_AttributesModifyExecute() {
  const TDocVariantData* row = Grid().GetFocusedRow();
  if (!row) return;
  const std::string name = Member(*row, "attribute");
  // An attribute pending deletion opens without values, so OK keeps it deleted.
  const TLdapAttribute current = window_.CurrentAttribute(name);
  TVisAttributeEditor editor(window(), current, LookUpAttributeSchema(storage_(), name));
  if (IsMembership(name)) editor.SetReadOnly(QString::fromStdString(Msg(rsMemberOfReadOnly)));
  if (Hidden(name)) editor.HideValues();
  if (editor.exec() != QDialog::Accepted) return;
  if (const std::optional<TLdapAttribute> result = editor.Result()) {
    // A list edited in the editor is written only over the list it showed.
    if (editor.IsSingleValued() != "TRUE") window_.MarkList(name);
    window_.CommitEdited(name, &*result);
  }
  Grid().viewport()->update();
}

void TAttributesTab::Action_AttributesShowValueUpdate() {
  const TDocVariantData* row = Grid().GetFocusedRow();
  const std::string name = row ? Member(*row, "attribute") : std::string();
  const bool secret = row && Secret(name);
  ui_->Action_AttributesShowValue->setEnabled(secret);
  ui_->Action_AttributesShowValue->setText(
      QString::fromStdString(Msg(secret && !Hidden(name) ? rsHideValue : rsShowValue)));
}

void TAttributesTab::Action_AttributesShowValueExecute() {
  TDocVariantData* row = Grid().GetFocusedRow();
  const std::string name = row ? Member(*row, "attribute") : std::string();
  if (!row || !Secret(name)) return;
  if (Hidden(name))
    revealed_.push_back(name);
  else
    std::erase_if(revealed_, [&name](const std::string& shown) { return SameAttributeName(shown, name); });
  SetRowValues(*row);
  Grid().viewport()->update();
  Action_AttributesShowValueUpdate();
}
