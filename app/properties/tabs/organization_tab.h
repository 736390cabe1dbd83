#pragma once

// The Organization tab of users and contacts: job title, department and
// company, the manager (chosen in the object picker, opened or cleared) and
// the direct reports.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TOrganizationTab;
}
class TKivGrid;
class TVisOmniselect;
class TVisProperties;

class TOrganizationTab : public QWidget {
  Q_OBJECT

 public:
  // Shows the picker modally; QDialog::Accepted when the user chose.
  using TPickerRunner = std::function<int(TVisOmniselect& picker)>;

  explicit TOrganizationTab(TVisProperties& window);
  ~TOrganizationTab() override;
  // Shows the tab on the window's Tab_Organization sheet, filled.
  static TOrganizationTab* InitPanelOrganization(TVisProperties& window);

  Ui::TOrganizationTab& ui() { return *ui_; }
  TKivGrid& Grid() const;
  // How the picker is shown (exec() unless replaced).
  TPickerRunner RunPicker;

  void BitBtn_org_changeClick();
  void Action_OrganizationPropertiesExecute();
  void Action_OrganizationClearExecute();
  // Properties and Clear are enabled exactly when a manager is shown.
  void Action_OrganizationUpdate();
  void KivGrid_org_directReportsDblClick();

 private:
  void FillManagerAndReports();
  // The name of the manager `dn`; false after a box when it cannot be read.
  bool ManagerName(const std::string& dn, QString& shown) const;
  // After the attribute editor changed `name`: when it is manager, the
  // field names the manager it left pending (none when that cannot be read).
  void ShowEditedManager(const std::string& name);

  std::unique_ptr<Ui::TOrganizationTab> ui_;
  TVisProperties& window_;
};
