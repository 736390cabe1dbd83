#pragma once

// The search dialog of the main window: the user builds a filter from a
// name, from a list of attribute conditions or as a raw LDAP filter, chooses
// the scope and the paging, and runs a paged search under a path. An object
// of the results can be shown in the main window, opened in its property
// window, or become the path of a new search.

#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "components/kiv.ui.grid.node.h"
#include "directory/documents/ldap_documents.h"

class QMenu;

namespace Ui {
class TVisSearch;
}
namespace quarn {
class TLdapClient;
}

class TVisSearch : public QDialog {
  Q_OBJECT

 public:
  // The dialog frees itself when closed. baseDN is the root offered by the
  // container picker; the caller sets the path (Edit_Path).
  TVisSearch(QWidget* owner, quarn::TLdapClient& client, std::string baseDN);
  ~TVisSearch() override;

  Ui::TVisSearch& ui() { return *ui_; }
  QMenu& PopupMenu1() const { return *popupMenu_; }
  QTimer& Timer_SearchInGrid() { return timerSearchInGrid_; }

  void Action_AdvAddExecute();
  void Action_AdvDelExecute();
  // Builds the filter of the active page and lists what the search finds.
  void Action_SearchExecute();
  void Action_ChangeDNExecute();
  void Action_SearchNewExecute();
  void Action_SearchFromExecute();
  void Action_ShowInViewExecute();
  void Action_PropertiesExecute();
  // Enables the actions from the pages, the conditions and the results.
  void UpdateActions();

  // The texts of the condition list, in its order.
  static const std::vector<QString>& Conditions();
  // The Basic page's filter: objects whose cn, dn or name contains the
  // escaped text; empty (every object) for a blank text.
  static std::string BasicFilter(const std::string& text);
  // The Advanced page's filter from condition rows (key, condition, value):
  // the AND (all) or OR of one term per row; rows of an unknown condition
  // add nothing. Values are escaped.
  static std::string AdvancedFilter(const quarn::TDocVariantData& rows, bool all);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetUpGrids();
  void SetUpActions();
  void ComboBox_AdvConditionChange();
  std::string BuildFilter() const;
  // Reads the pages of the search into the result grid.
  void RunSearch(const std::string& filter, int pageSize, int pageCount);
  std::string FocusedDN();
  void KivGrid_ResultKeyPress(const QString& text);
  void KivGrid_ResultGetImageIndex(TKivNode* node, int column, int& imageIndex);

  std::unique_ptr<Ui::TVisSearch> ui_;
  QMenu* popupMenu_ = nullptr;
  quarn::TLdapClient& client_;
  std::string baseDN_;
  QString searchInGrid_;
  QTimer timerSearchInGrid_;
};
