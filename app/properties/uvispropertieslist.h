#pragma once

// The open property windows of the main window, at most one per object, each
// listed as an item of the "Opened windows" menu.

#include <QIcon>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QWidget;
class TVisProperties;

namespace quarn {
class TLdapAttributeList;
class TQuarnLdapClient;
}  // namespace quarn

class TVisPropertiesList {
 public:
  // The connected client, or null while disconnected.
  using TClientSource = std::function<quarn::TQuarnLdapClient*()>;
  // The icon of an image index of the console's image list.
  using TImageSource = std::function<QIcon(int imageIndex)>;

  // `owner` owns the windows (the main window); `windowsMenu` gets one item
  // per window, and a click on it brings that window to the front.
  TVisPropertiesList(QWidget* owner, QMenu* windowsMenu, TClientSource client, TImageSource images = {});
  // Frees every window still listed.
  ~TVisPropertiesList();
  TVisPropertiesList(const TVisPropertiesList&) = delete;
  TVisPropertiesList& operator=(const TVisPropertiesList&) = delete;

  // Told the DN of an object whose window applied its changes, with what the
  // window holds of it once its writes were accepted, before reading it
  // again: what an account that may write an attribute but not read it
  // cannot read back.
  std::function<void(const std::string& dn, const quarn::TLdapAttributeList& known)> OnApplied;

  // Brings the window of `dn` to the front, or opens a new one. False only
  // when there is no connected client.
  bool Open(std::string_view name, std::string_view dn);
  bool Exists(std::string_view dn) const;
  // Opens a window; one whose object cannot be read has shown its error and
  // is neither shown nor listed.
  bool New(std::string_view name, std::string_view dn);
  // Unlists a window (called by the window as it goes); false when it was
  // not listed.
  bool Close(TVisProperties* window);
  // Frees every listed window, asking nothing: their pending changes go.
  bool CloseAll();
  // Closes every window as its own close button does: a window holding
  // pending changes asks first and stays, with them, on No. True when no
  // window is left.
  bool CloseAllAsking();
  // The windows working on another client whose object `client` reaches
  // (the same objectGUID at their DN) work on `client` from now on: their
  // Apply goes to it. The others stay on theirs.
  void Reattach(quarn::TQuarnLdapClient& client);
  // Whether a listed window works on that client.
  bool Uses(const quarn::TQuarnLdapClient& client) const;
  bool Focus(std::string_view dn);
  bool Focus(int index);

  int Count() const { return static_cast<int>(windows_.size()); }
  TVisProperties* Windows(int index) const { return windows_[index]; }

 private:
  static void Raise(TVisProperties& window);

  QWidget* owner_;
  QMenu* menu_;
  TClientSource client_;
  TImageSource images_;
  std::vector<TVisProperties*> windows_;
};
