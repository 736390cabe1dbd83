#pragma once

// The Security tab of the property window: the trustees named in the
// object's DACL and, for the one focused, which of thirteen directory
// rights it is allowed or denied. Editing happens in the advanced security
// dialog, opened by "Advanced" on the tab's own copy of the descriptor.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "directory/security/security_descriptor.h"

namespace Ui {
class TSecurityTab;
}
class TKivGrid;
class TKivNode;
class TVisProperties;

namespace quarn {
class TLdapClient;
}

class TSecurityTab : public QWidget {
  Q_OBJECT

 public:
  // Tells the owner the descriptor the advanced dialog wrote, encoded.
  using TDescriptorChanged = std::function<void(const std::string& binary)>;
  // The client the tab works on at that moment (a property window's may
  // change when it follows a new connection).
  using TClientSource = std::function<quarn::TLdapClient&()>;

  TSecurityTab(QWidget* parent, TClientSource client, quarn::TSecurityDescriptor descriptor,
               std::string distinguishedName, std::string defaultDN, std::string objectName,
               TDescriptorChanged changed);
  ~TSecurityTab() override;

  // Decodes the window's loaded nTSecurityDescriptor and, when it decodes,
  // shows the tab on the window's Tab_Security sheet; otherwise the sheet
  // stays hidden and nothing is said. Returns the tab or null.
  static TSecurityTab* InitPanelSecurity(TVisProperties& window);

  Ui::TSecurityTab& ui() { return *ui_; }
  quarn::TSecurityDescriptor& Descriptor() { return descriptor_; }
  TKivGrid& UserGrid() const;
  TKivGrid& RightGrid() const;

  void SecurityFillListUser();
  void SecurityFillRightGrid(const std::string& sid, const std::string& name);
  void Action_SecurityAdvancedExecute();

 private:
  void SetUpGrids();
  void KivGrid_SecurityListUserFocusChanged(TKivNode* node);
  void KivGrid_SecurityListRightGetImageIndex(TKivNode* node, int column, int& imageIndex);

  std::unique_ptr<Ui::TSecurityTab> ui_;
  TClientSource client_;
  quarn::TSecurityDescriptor descriptor_;
  std::string distinguishedName_;
  std::string defaultDN_;
  std::string objectName_;
  TDescriptorChanged changed_;
};
