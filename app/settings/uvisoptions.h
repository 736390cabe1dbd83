#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "directory/console/console_log.h"

class QAction;
class TOptions;

namespace quarn {
class TLdapClient;
}

namespace Ui {
class TVisOptions;
}

// The options window: the disk space of the profile files and their
// deletion, the grid search's page size, page count and filter, and what the
// directory tree shows (an LDAP filter and object classes chosen from the
// schema). Nothing reaches the options until Apply or OK, which write every
// change as one batch (options.ini written once).
class TVisOptions : public QDialog {
  Q_OBJECT

 public:
  enum TPage : std::uint8_t { pgDiscCleaning, pgGridView, pgTreeView, PAGE_COUNT };

  // `ldap` lists the schema's classes; null while disconnected. The log may
  // be null.
  TVisOptions(QWidget* owner, quarn::ILog* log, TOptions& options, quarn::TLdapClient* ldap);
  ~TVisOptions() override;

  Ui::TVisOptions& ui() { return *ui_; }

  // Selects the page's item in the page list, which shows the page.
  void SelectPage(TPage page);
  // The schema's class names as read, in list order (empty until the
  // TreeView page is first entered while connected).
  const std::vector<std::string>& ClassNames() const { return classNames_; }

  // "0 " for no byte, "1.536 K" for 1536 bytes: the size scaled by steps of
  // 1000 up to "G", in its shortest decimal form.
  static std::string FilesSizeText(std::uint64_t bytes);

  // The handlers, as the form binds them.
  void LoadGridView();
  void LoadTreeView();
  void TreeView1Change();
  void KivSearchEdit1Search(const QString& text);
  void PageControlChange();
  void TabSheet_TreeViewEnter();
  void KivSearchEdit_TreeViewObjectListSearch(const QString& text);
  void Action_TreeView_AddExecute();
  void Action_TreeView_DeleteExecute();
  void Action_ApplyGridViewExecute();
  void Action_ApplyTreeViewExecute();
  // Runs every enabled page apply as one batch of changes; false when the
  // page size or count typed is not a valid number (nothing applied) or when
  // options.ini could not be written (said in a box).
  bool Action_ApplyExecute();
  void Action_OKExecute();
  void Action_CancelExecute();
  void Action_DeleteExecute();
  // The enabled states of the actions (their Update handlers).
  void UpdateActions();

  // Escape and the close button cancel as the Cancel button does.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetUpActions();
  void ShowFilesSize();
  void ReadClassNames();
  void FillClassChooser(const QString& text);
  bool ListedClass(const QString& name) const;
  // The grid page differs from the options' but its numbers are no valid
  // numbers: said in a box, and the page is shown.
  bool GridNumbersRefused();
  // The tree filter typed is no valid LDAP filter: said in a box, and the
  // page is shown.
  bool TreeFilterRefused();
  bool WriteRefused();
  bool GridNumbersEdited() const;
  bool GridPageChanged() const;
  bool GridNumbersValid() const;
  void Log(quarn::TLogLevel level, const std::string& text) const;

  std::unique_ptr<Ui::TVisOptions> ui_;
  quarn::ILog* log_ = nullptr;
  TOptions& options_;
  quarn::TLdapClient* ldap_ = nullptr;
  // The page apply actions, in page order.
  std::vector<QAction*> pageApplies_;
  std::vector<std::string> classNames_;
  bool classNamesRead_ = false;
};
