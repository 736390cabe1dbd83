#include "app/properties/tabs/computer_general_tab.h"

#include "app/properties/tab_fields.h"
#include "app/properties/uvisproperties.h"
#include "app/widgets/consoleimages.h"
#include "directory/console/console_log.h"
#include "directory/console/ldap_error_message.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/ldap/dn.h"
#include "directory/ldap/ldap_filter.h"
#include "ui_computer_general_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

constexpr int kHeaderImageSize = 32;
// Server entries are named CN=server,CN=Servers,CN=site,CN=Sites,...
constexpr std::size_t kSiteElement = 2;

// "Workstation or server", "Domain controller", or empty for an account of
// neither kind.
std::string Role(const TVisProperties& window) {
  const TUserAccountControls controls =
      UserAccountControlsFromText(window.GetAttributeIndex("userAccountControl", 0, ""));
  if (controls.Contains(uacWorkstationTrusted)) return Msg(rsUacWorkstation);
  if (controls.Contains(uacServerTrusted)) return Msg(rsUacServer);
  return {};
}

// The site of the domain controller `dn`: the site whose servers hold an
// entry referring to it; empty for any other computer. False (with the
// client's result) when the search was refused. The entry is looked for by
// its reference, so the answer does not depend on how many servers the
// forest has.
bool ControllerSite(TLdapClient& client, const std::string& dn, std::string& site) {
  site.clear();
  const std::string filter = "(serverReference=" + LdapEscapeFilterValue(dn) + ")";
  const TLdapResult* server = client.SearchObject(
      "CN=Sites," + client.ConfigDN(), filter, std::vector<std::string>{"serverReference"}, lssWholeSubtree);
  if (!server) return client.ResultCode() == 0;
  TNameValueDNs elements;
  if (ParseDN(server->ObjectName, elements, true) && elements.size() > kSiteElement)
    site = LdapUnescape(elements[kSiteElement].second);
  return true;
}

}  // namespace

TComputerGeneralTab::TComputerGeneralTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TComputerGeneralTab>()) {
  ui_->setupUi(this);
  ui_->Image_cmp->setPixmap(ImageList1Icon(imgComputer).pixmap(kHeaderImageSize, kHeaderImageSize));
  ShowTabFields(window, *this);
  BindTabFields(window, *this);
  ui_->Edit_cmp_dcType->setText(QString::fromStdString(Role(window)));
  // A refused search leaves the site empty; the other fields stay filled.
  std::string site;
  if (ControllerSite(window.Ldap(), window.DistinguishedName(), site))
    ui_->Edit_cmp_site->setText(QString::fromStdString(site));
  else
    LdapErrorMessage(window.Ldap(), ConsoleLog());
}

TComputerGeneralTab::~TComputerGeneralTab() = default;

TComputerGeneralTab* TComputerGeneralTab::InitPanelComputerGeneral(TVisProperties& window) {
  auto* tab = new TComputerGeneralTab(window);
  window.ShowTab(*window.ui().Tab_ComputerGeneral, tab);
  return tab;
}
