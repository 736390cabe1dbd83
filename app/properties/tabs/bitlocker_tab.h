#pragma once

// The BitLocker recovery tab of computers: the computer's recovery entries
// (its msFVE-RecoveryInformation children), read page by page, and the
// details of the one the user selects, recovery password included.

#include <QWidget>
#include <memory>

#include "directory/documents/ldap_documents.h"

namespace Ui {
class TBitLockerTab;
}
class TKivGrid;
class TKivNode;
class TVisProperties;

namespace quarn {
class TLdapResult;
}

// A row of the tab: when the key was stored and the recovery password's
// identifier (both cut from the entry's cn), the recovery password and the
// computer's host name.
quarn::TDocVariantData RecoveryToDoc(const quarn::TLdapResult& entry, const std::string& computer);

class TBitLockerTab : public QWidget {
  Q_OBJECT

 public:
  explicit TBitLockerTab(TVisProperties& window);
  ~TBitLockerTab() override;
  // Shows the tab on the window's Tab_Bitlocker sheet, with the recovery
  // entries of the options' page size and count. No row is selected, so no
  // password shows until the user picks one.
  static TBitLockerTab* InitPanelBitLocker(TVisProperties& window);

  Ui::TBitLockerTab& ui() { return *ui_; }
  TKivGrid& Grid() const;

  void KivGrid1Change(TKivNode* node);

 private:
  void Fill();

  std::unique_ptr<Ui::TBitLockerTab> ui_;
  TVisProperties& window_;
};
