// The panel initialisers of the property window, one per tab sheet. Each
// tab plugs in here: its initialiser builds the tab's content from the loaded
// attributes and shows it with ShowTab (binding its plain fields with
// BindField). A sheet whose tab is not built stays hidden.
#include "app/properties/uvisproperties.h"

#include "app/properties/tabs/account_tab.h"
#include "app/properties/tabs/address_tab.h"
#include "app/properties/tabs/attributes_tab.h"
#include "app/properties/tabs/bitlocker_tab.h"
#include "app/properties/tabs/computer_general_tab.h"
#include "app/properties/tabs/general_tabs.h"
#include "app/properties/tabs/laps_tab.h"
#include "app/properties/tabs/location_tab.h"
#include "app/properties/tabs/managed_by_tab.h"
#include "app/properties/tabs/memberof_tab.h"
#include "app/properties/tabs/members_tab.h"
#include "app/properties/tabs/object_tab.h"
#include "app/properties/tabs/operating_system_tab.h"
#include "app/properties/tabs/organization_tab.h"
#include "app/properties/tabs/ou_general_tab.h"
#include "app/properties/tabs/profile_tab.h"
#include "app/properties/tabs/published_certificates_tab.h"
#include "app/properties/tabs/security_tab.h"
#include "app/properties/tabs/telephone_tab.h"
#include "app/properties/tabs/volume_general_tab.h"

// Forwards each panel initialiser of the property window to a static function of the same name in
// the class that builds that tab, handing over the window itself. No state is kept here and no
// result comes back: what a tab reads or changes, it reaches through the window it was given.
// Nothing is caught either, so an exception from a tab's code passes straight on to the caller of
// the initialiser. Which initialisers run, and in what order, is likewise left to that caller.
void TVisProperties::InitPanelDefaultGeneral() {
  TDefaultGeneralTab::InitPanelDefaultGeneral(*this);
}
void TVisProperties::InitPanelUserGeneral() {
  TUserGeneralTab::InitPanelUserGeneral(*this);
}
void TVisProperties::InitPanelGroupGeneral() {
  TGroupGeneralTab::InitPanelGroupGeneral(*this);
}
void TVisProperties::InitPanelComputerGeneral() {
  TComputerGeneralTab::InitPanelComputerGeneral(*this);
}
// No general variant looks at the object's kind: the choice between default, user, group,
// computer, OU and volume has to be made before the call.
void TVisProperties::InitPanelOUGeneral() {
  TOUGeneralTab::InitPanelOUGeneral(*this);
}
void TVisProperties::InitPanelVolumeGeneral() {
  TVolumeGeneralTab::InitPanelVolumeGeneral(*this);
}
void TVisProperties::InitPanelOperatingSystem() {
  TOperatingSystemTab::InitPanelOperatingSystem(*this);
}
void TVisProperties::InitPanelAddress() {
  // The class name in front is needed: the bare name would find this member, which takes no
  // argument, and the call would not compile.
  TAddressTab::InitPanelAddress(*this);
}
void TVisProperties::InitPanelAccount() {
  TAccountTab::InitPanelAccount(*this);
}
void TVisProperties::InitPanelProfile() {
  TProfileTab::InitPanelProfile(*this);
}
void TVisProperties::InitPanelTelephone() {
  TTelephoneTab::InitPanelTelephone(*this);
}
void TVisProperties::InitPanelLocation() {
  TLocationTab::InitPanelLocation(*this);
}
void TVisProperties::InitPanelOrganization() {
  TOrganizationTab::InitPanelOrganization(*this);
}
void TVisProperties::InitPanelPublishedCertificates() {
  TPublishedCertificatesTab::InitPanelPublishedCertificates(*this);
}
void TVisProperties::InitPanelMembers() {
  TMembersTab::InitPanelMembers(*this);
}
void TVisProperties::InitPanelMemberOf() {
  TMemberOfTab::InitPanelMemberOf(*this);
}
void TVisProperties::InitPanelManagedBy() {
  TManagedByTab::InitPanelManagedBy(*this);
}
void TVisProperties::InitPanelObject() {
  TObjectTab::InitPanelObject(*this);
}
void TVisProperties::InitPanelSecurity() {
  TSecurityTab::InitPanelSecurity(*this);
}
void TVisProperties::InitPanelAttributes() {
  TAttributesTab::InitPanelAttributes(*this);
}
void TVisProperties::InitPanelBitLocker() {
  TBitLockerTab::InitPanelBitLocker(*this);
}
// A further tab takes the same three steps: its header included above, its initialiser declared in
// the window class, and one forwarding body here.
void TVisProperties::InitPanelLAPS() {
  TLapsTab::InitPanelLAPS(*this);
}
