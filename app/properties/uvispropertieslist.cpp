/*
 * Keeps the open property windows in a vector and, where a menu was given, one item per window at
 * the same position in it. A clicked item is turned into a window, and a closing window into the
 * item to delete, by index alone, so nothing else may add to or reorder that menu. A request to
 * open raises the window already holding the DN or creates one on the current client. Freeing a
 * window makes it take itself off the list through Close.
 */
#include "app/properties/uvispropertieslist.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <exception>

#include "app/properties/uvisproperties.h"
#include "app/widgets/window_title.h"
#include "directory/console/console_helpers.h"
#include "directory/console/console_log.h"
#include "directory/documents/quarn_ldap_client.h"

using namespace quarn;

TVisPropertiesList::TVisPropertiesList(QWidget* owner, QMenu* windowsMenu, TClientSource client,
                                       TImageSource images)
    : owner_(owner), menu_(windowsMenu), client_(std::move(client)), images_(std::move(images)) {}

// The windows call back into this list as they go, so they are freed while its members still
// exist.
TVisPropertiesList::~TVisPropertiesList() {
  CloseAll();
}

bool TVisPropertiesList::Open(std::string_view name, std::string_view dn) {
  LogLine(ConsoleLog(), TLogLevel::sllDebug, "Open new view: " + std::string(name) + ".");
  if (Exists(dn)) return Focus(dn);
  return New(name, dn);
}

bool TVisPropertiesList::Exists(std::string_view dn) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [dn](const TVisProperties* window) { return window->DistinguishedName() == dn; });
}

bool TVisPropertiesList::New(std::string_view name, std::string_view dn) {
  // Asked anew for each window, so a window starts on the client connected at that moment; an
  // empty source counts as disconnected.
  TQuarnLdapClient* client = client_ ? client_() : nullptr;
  if (!client) return false;
  TVisProperties* window =
      TVisProperties::Create(owner_, this, *client, std::string(dn), client->DefaultDN());
  if (!window) return true;
  const QString caption = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  SetLiteralWindowTitle(*window, caption);
  windows_.push_back(window);
  if (menu_) {
    // A menu takes "&" for a shortcut mark: doubled, the name shows whole.
    QAction* item = menu_->addAction(QString(caption).replace('&', QStringLiteral("&&")));
    if (images_) item->setIcon(images_(ObjectClassToImageIndex(window->ObjectClass())));
    // The position is looked up at the click, not captured: with three items, closing the first
    // moves the third from index 2 to 1.
    QObject::connect(item, &QAction::triggered, menu_,
                     [this, item] { Focus(static_cast<int>(menu_->actions().indexOf(item))); });
  }
  window->show();
  return true;
}

bool TVisPropertiesList::Close(TVisProperties* window) {
  LogLine(ConsoleLog(), TLogLevel::sllDebug, "Close view: " + window->objectName().toStdString());
  const auto found = std::find(windows_.begin(), windows_.end(), window);
  if (found == windows_.end()) return false;
  // Taken before the erase, which invalidates the iterator; the menu item to delete stands at this
  // same index.
  const auto index = found - windows_.begin();
  windows_.erase(found);
  if (menu_) delete menu_->actions().value(static_cast<qsizetype>(index));
  return true;
}

bool TVisPropertiesList::CloseAll() {
  // A copy, because each delete leads to Close, which erases from windows_ and would invalidate a
  // loop over it.
  const std::vector<TVisProperties*> windows = windows_;
  for (TVisProperties* window : windows) delete window;  // each unlists itself
  return windows_.empty();
}

bool TVisPropertiesList::CloseAllAsking() {
  const std::vector<TVisProperties*> windows = windows_;
  // A closed window goes at once, not at the next turn of the event loop:
  // the client it used may go next.
  for (TVisProperties* window : windows)
    if (window->close()) delete window;
  return windows_.empty();
}

// A window that cannot tell (the new connection failed under it) stays on
// its client; its next Apply says why that one cannot write.
void TVisPropertiesList::Reattach(TQuarnLdapClient& client) {
  // The try covers one window at a time, so a failure does not keep the later ones from moving.
  for (TVisProperties* window : windows_) try {
      window->Reattach(client);
    } catch (const std::exception& error) {
      LogLine(ConsoleLog(), TLogLevel::sllWarning,
              "Properties of " + window->DistinguishedName() + " kept on their connection: " + error.what());
    }
}

bool TVisPropertiesList::Uses(const TQuarnLdapClient& client) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [&client](const TVisProperties* window) { return &window->Ldap() == &client; });
}

bool TVisPropertiesList::Focus(std::string_view dn) {
  for (TVisProperties* window : windows_)
    if (window->DistinguishedName() == dn) {
      Raise(*window);
      return true;
    }
  return false;
}

bool TVisPropertiesList::Focus(int index) {
  // The menu lookup gives -1 for an item it does not find, which ends here.
  if (index < 0 || index >= Count()) return false;
  Raise(*windows_[index]);
  return true;
}

void TVisPropertiesList::Raise(TVisProperties& window) {
  window.show();
  window.raise();
  window.activateWindow();
}
