#pragma once

// The Attributes tab of the property window: every attribute the object's
// classes allow (as the schema cache lists them), narrowed by a filter menu,
// with readable values; pending values are drawn in bold italic, a pending
// deletion struck out. Modify opens the attribute editor and records its
// result as a pending change of the window. The values of a secret (a LAPS
// or BitLocker password, any attribute the schema marks confidential) are
// masked, in the grid and in whatever leaves it, until the user asks to see
// them.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "directory/documents/ldap_documents.h"
#include "directory/ldap/ldap_attribute.h"

namespace Ui {
class TAttributesTab;
}
class QMenu;
class TKivGrid;
class TQuarnStorage;
class TVisProperties;

// The filter set: one bit per check item of the filter menu.
enum TAttributEditorFilter : unsigned {
  afShowValues = 0x01,
  afShowWritable = 0x02,
  afMandatory = 0x04,
  afOptional = 0x08,
  afConstructed = 0x10,
  afBacklinks = 0x20,
  afSystemOnly = 0x40,
};
using TAttributEditorFilters = unsigned;

class TAttributesTab : public QWidget {
  Q_OBJECT

 public:
  using TStorageSource = std::function<TQuarnStorage*()>;

  // The schema comes from `storage` (the main window's console store when
  // not given).
  TAttributesTab(TVisProperties& window, TStorageSource storage = {});
  ~TAttributesTab() override;

  // Shows the tab on the window's Tab_Attributes sheet and fills it.
  static TAttributesTab* InitPanelAttributes(TVisProperties& window);

  Ui::TAttributesTab& ui() { return *ui_; }
  TKivGrid& Grid() const;
  QMenu& FilterMenu() const { return *filterMenu_; }

  TAttributEditorFilters Filters() const;
  // Rebuilds the list from the schema, or from the object's own attributes
  // when the schema cannot be used.
  void UpdatePanelAttributes();
  void UpdatePanelAttributesWithSchema(TAttributEditorFilters filters);
  void UpdatePanelAttributesWithoutSchema();

  // The value cell's text, pending values first.
  QString ValueText(const quarn::TDocVariantData& row) const;
  // How a value cell is drawn: normal, pending change, pending deletion.
  enum class TValueLook { vlNormal, vlChanged, vlDeleted };
  TValueLook ValueLook(const quarn::TDocVariantData& row) const;

  // Whether an attribute's values are secrets, and whether they are still
  // masked (the user has not asked to see them in this window).
  bool Secret(std::string_view name) const;
  bool Hidden(std::string_view name) const;

  void Action_AttributesFilterExecute();
  void Action_AttributesModifyExecute();
  void Action_AttributesModifyUpdate();
  // Shows the focused secret's values, or masks them again.
  void Action_AttributesShowValueExecute();
  void Action_AttributesShowValueUpdate();

 private:
  void SetUpGrid();
  void SetUpFilterMenu();
  std::vector<std::pair<QAction*, TAttributEditorFilter>> FilterActions() const;
  void AppendRow(quarn::TDocVariantData& rows, const std::string& name) const;
  // The row's loaded values, readable, or masked while they are hidden.
  void SetRowValues(quarn::TDocVariantData& row) const;
  // The pending state of an attribute's values; none for memberOf, whose
  // pending entry lists groups to toggle.
  const quarn::TLdapAttribute* PendingOf(const std::string& name) const;

  std::unique_ptr<Ui::TAttributesTab> ui_;
  TVisProperties& window_;
  TStorageSource storage_;
  QMenu* filterMenu_;
  // The attributes the schema marks confidential, as of the last fill.
  std::vector<std::string> confidential_;
  // The secrets the user asked to see.
  std::vector<std::string> revealed_;
};
