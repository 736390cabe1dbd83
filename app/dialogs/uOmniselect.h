#pragma once

// The object picker: a modal dialog in which the user finds directory
// objects by name and chooses one or several of them. The caller gives the
// object classes offered, whether several objects may be chosen and a
// filter fragment of its own, shows the dialog and, after OK, reads the
// distinguished names of the chosen objects.

#include <QDialog>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "directory/documents/ldap_documents.h"

class QMenu;
class QToolButton;

namespace Ui {
class TVisOmniselect;
}
namespace quarn {
class TLdapClient;
}

class TVisOmniselect : public QDialog {
  Q_OBJECT

 public:
  // The search covers the subtree of baseDN (empty: the default naming
  // context). A non-empty fragment restricts every search.
  TVisOmniselect(QWidget* owner, quarn::TLdapClient& client, std::vector<std::string> objectClasses,
                 std::string baseDN, bool multiSelect, std::string filter = {});
  ~TVisOmniselect() override;

  Ui::TVisOmniselect& ui() { return *ui_; }
  QToolButton& ToolButton_AttributesList() const { return *attributesButton_; }
  QMenu& PopupMenu_objList() const { return *classMenu_; }

  // Searches the directory again with the typed text and the checked
  // classes; the rows selected before stay listed and selected.
  void ListRefresh();
  // The DNs of the selected rows in grid order; empty when none is selected.
  std::vector<std::string> GetSelectedObjects() const;
  // Objects never offered (those the caller lists already, letter case
  // aside): they are left out as the entries arrive, since a filter term for
  // each would have the server compare every object with all of them.
  void Exclude(const std::vector<std::string>& dns);

  // The filter of a refresh: objects whose account name or name contains
  // the text, of one of the classes, or already chosen (keptDNs), all
  // within the caller's fragment. Every value is escaped. Empty: every
  // object.
  static std::string BuildFilter(const std::string& text, const std::vector<std::string>& keptDNs,
                                 const std::vector<std::string>& classes, const std::string& fragment);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetUpGrid();
  void FillClassMenu(const std::vector<std::string>& objectClasses);
  void ShowClassMenu();
  void UpdateActions();
  std::vector<std::string> CheckedClasses() const;
  // Reads the matching entries into the grid; a failed search is reported.
  void LoadRows(const std::string& filter);
  // Lists again the rows of `chosen` that the grid no longer holds.
  void KeepRows(const std::vector<quarn::TDocVariantData>& chosen);
  void Reselect(const std::vector<std::string>& dns);

  std::unique_ptr<Ui::TVisOmniselect> ui_;
  QToolButton* attributesButton_ = nullptr;
  QMenu* classMenu_ = nullptr;
  quarn::TLdapClient& client_;
  std::string baseDN_;
  std::string filter_;
  std::unordered_set<std::string> excluded_;  // DNs in lower case
};
