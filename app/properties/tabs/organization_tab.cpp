/*
 * Shows a person's manager and direct reports and turns a new or cleared manager into a pending
 * change of the property window. The constructor connects the handlers before it fills the fields,
 * so a manager's name set there already switches Properties and Clear. The manager field holds a
 * readable name alone: the DN stays in the window's loaded attributes and pending changes, and
 * Properties takes it from there. Changes made elsewhere in the window come back through
 * AttributeEdited and refresh the field.
 */
#include "app/properties/tabs/organization_tab.h"

#include <QDialog>
#include <algorithm>

#include "app/dialogs/uOmniselect.h"
#include "app/properties/tab_fields.h"
#include "app/properties/tabs/membership_rows.h"
#include "app/properties/uvisproperties.h"
#include "app/properties/uvispropertieslist.h"
#include "app/widgets/action_button.h"
#include "app/widgets/guarded_slot.h"
#include "app/widgets/listgrid.h"
#include "app/widgets/unifybuttons.h"
#include "components/kiv.ui.grid.h"
#include "directory/console/console_ui.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "ui_organization_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

const std::vector<std::string> kManagerClasses = {"user"};

// Empty when the row has no name or holds one that is not a string, so that the typed get cannot
// throw.
std::string RowName(const TDocVariantData& row) {
  const auto name = row.find("name");
  return name != row.end() && name->is_string() ? name->get<std::string>() : std::string();
}

}  // namespace

TOrganizationTab::TOrganizationTab(TVisProperties& window)
    : QWidget(&window),
      RunPicker(membership::ExecPicker),
      ui_(std::make_unique<Ui::TOrganizationTab>()),
      window_(window) {
  ui_->setupUi(this);
  TKivGrid& grid = Grid();
  grid.AddColumn("name", "Name", 300)->ReadOnly = true;
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.SetSortColumn(0);
  FinishListGrid(grid);
  LinkButtonToAction(*ui_->BitBtn_org_properties, *ui_->Action_OrganizationProperties);
  LinkButtonToAction(*ui_->BitBtn_org_clear, *ui_->Action_OrganizationClear);
  UnifyButtonsWidth({ui_->BitBtn_org_change, ui_->BitBtn_org_properties, ui_->BitBtn_org_clear});
  connect(ui_->BitBtn_org_change, &QPushButton::clicked, this,
          GuardedSlot(this, &TOrganizationTab::BitBtn_org_changeClick, Msg(rsTitleLdap)));
  connect(ui_->Action_OrganizationProperties, &QAction::triggered, this,
          &TOrganizationTab::Action_OrganizationPropertiesExecute);
  connect(ui_->Action_OrganizationClear, &QAction::triggered, this,
          &TOrganizationTab::Action_OrganizationClearExecute);
  // Code that sets or clears the manager's name need not switch the actions itself: the changed
  // text does it.
  connect(ui_->Edit_org_manager, &QLineEdit::textChanged, this, &TOrganizationTab::Action_OrganizationUpdate);
  connect(&grid, &QAbstractItemView::doubleClicked, this,
          &TOrganizationTab::KivGrid_org_directReportsDblClick);
  connect(&window_, &TVisProperties::AttributeEdited, this,
          GuardedSlot(this, &TOrganizationTab::ShowEditedManager, Msg(rsTitleLdap)));
  BindTabFields(window, *this);
  FillManagerAndReports();
  // Without a manager the text stays empty and emits no textChanged, so the actions get their
  // first state here.
  Action_OrganizationUpdate();
}

TOrganizationTab::~TOrganizationTab() = default;

TOrganizationTab* TOrganizationTab::InitPanelOrganization(TVisProperties& window) {
  auto* tab = new TOrganizationTab(window);
  window.ShowTab(*window.ui().Tab_Organization, tab);
  return tab;
}

TKivGrid& TOrganizationTab::Grid() const {
  return *ui_->KivGrid_org_directReports;
}

// One search finds the manager's name and the direct reports. A refused
// search is reported and leaves both empty; the window stays open. A
// manager who also reports to this user (or a user managing themselves) is
// one entry of the answer, and stays listed among the direct reports.
void TOrganizationTab::FillManagerAndReports() {
  const std::string manager = window_.GetAttributeIndex("manager", 0, "");
  std::vector<std::string> dns = window_.GetAttribute("directReports");
  const bool reports = std::find(dns.begin(), dns.end(), manager) != dns.end();
  // The manager joins the search only when not among the reports already: manager A with reports B
  // and C asks for A, B, C, while reports A and B are asked for as they are.
  if (!manager.empty() && !reports) dns.insert(dns.begin(), manager);
  if (dns.empty()) return;
  TDocVariantData rows;
  if (!membership::SearchChosen(window_.Ldap(), window_.DefaultDN(), dns, rows)) return;
  if (!manager.empty())
    for (auto row = rows.begin(); row != rows.end(); ++row)
      if (membership::RowDN(*row) == manager) {
        ui_->Edit_org_manager->setText(QString::fromStdString(RowName(*row)));
        // A manager who was added for the name alone must not show as a direct report. The erase
        // invalidates the iterator, so the loop has to end right after it.
        if (!reports) rows.erase(row);
        break;
      }
  // A search made for the manager alone leaves the grid untouched.
  if (window_.Attributes().Find("directReports")) Grid().LoadData(rows);
}

// A manager whose name cannot be read is not recorded; the window and its
// pending changes stay.
void TOrganizationTab::BitBtn_org_changeClick() {
  TVisOmniselect picker(&window_, window_.Ldap(), kManagerClasses, window_.DefaultDN(), false,
                        membership::NoneOfFilter({window_.DistinguishedName()}));
  picker.setWindowTitle(QString::fromStdString(Msg(rsTitleSelectNewManager)));
  if (RunPicker(picker) != QDialog::Accepted) return;
  const std::vector<std::string> chosen = picker.GetSelectedObjects();
  // An accepted picker with nothing selected keeps the manager as it is.
  if (chosen.empty()) return;
  QString shown;
  if (!ManagerName(chosen.front(), shown)) return;
  ui_->Edit_org_manager->setText(shown);
  // The field shows the name, but the attribute takes the DN.
  CommitText(window_, "manager", chosen.front());
}

// Asks the directory for the name on each call. `shown` is written on success alone, so a caller's
// own initial value survives a failure.
bool TOrganizationTab::ManagerName(const std::string& dn, QString& shown) const {
  const TLdapAttribute* name = window_.Ldap().SearchObject(atName, dn);
  if (!name) {
    NothingReturnedMessage(window_.Ldap(), "name", dn);
    return false;
  }
  shown = QString::fromStdString(name->GetReadable(0));
  return true;
}

void TOrganizationTab::ShowEditedManager(const std::string& name) {
  if (!SameAttributeName(name, "manager")) return;
  const std::string dn = window_.CurrentValue(name);
  QString shown;
  // The result is left unused on purpose of the empty `shown`: with no current manager, or one
  // whose name cannot be read, the field is emptied, which also disables Properties and Clear.
  if (!dn.empty()) ManagerName(dn, shown);
  ui_->Edit_org_manager->setText(shown);
}

// The pending manager comes before the loaded one, so one just chosen can be opened before it is
// applied. The count is checked first because back() needs at least one value.
void TOrganizationTab::Action_OrganizationPropertiesExecute() {
  const TLdapAttribute* manager = window_.Diff().Get(&window_.Attributes(), "manager");
  if (!manager || manager->Count() == 0 || !window_.PropertiesList()) return;
  window_.PropertiesList()->Open(ui_->Edit_org_manager->text().toStdString(), manager->Values().back());
}

void TOrganizationTab::Action_OrganizationClearExecute() {
  // Emptying the field disables both actions through textChanged.
  ui_->Edit_org_manager->clear();
  CommitText(window_, "manager", "");
}

void TOrganizationTab::Action_OrganizationUpdate() {
  const bool shown = !ui_->Edit_org_manager->text().isEmpty();
  ui_->Action_OrganizationProperties->setEnabled(shown);
  ui_->Action_OrganizationClear->setEnabled(shown);
}

void TOrganizationTab::KivGrid_org_directReportsDblClick() {
  membership::OpenFocusedRow(window_, Grid());
}
