// The panel initialisers of the property window, one per tab sheet. Each
// tab plugs in here: its initialiser builds the tab's content from the loaded
// attributes and shows it with ShowTab (binding its plain fields with
// BindField). A sheet whose tab is not built stays hidden.
#include "app/properties/uvisproperties.h"

#include "app/properties/tabs/account_tab.h"
#include "app/properties/tabs/attributes_tab.h"
#include "app/properties/tabs/bitlocker_tab.h"
#include "app/properties/tabs/general_tabs.h"
#include "app/properties/tabs/laps_tab.h"
#include "app/properties/tabs/memberof_tab.h"
#include "app/properties/tabs/members_tab.h"
#include "app/properties/tabs/object_tab.h"
#include "app/properties/tabs/published_certificates_tab.h"
#include "app/properties/tabs/security_tab.h"
#include "app/properties/tabs/telephone_tab.h"

void TVisProperties::InitPanelDefaultGeneral() {
  TDefaultGeneralTab::InitPanelDefaultGeneral(*this);
}
void TVisProperties::InitPanelUserGeneral() {
  TUserGeneralTab::InitPanelUserGeneral(*this);
}
void TVisProperties::InitPanelGroupGeneral() {
  TGroupGeneralTab::InitPanelGroupGeneral(*this);
}
void TVisProperties::InitPanelComputerGeneral() {}
void TVisProperties::InitPanelOUGeneral() {}
void TVisProperties::InitPanelVolumeGeneral() {}
void TVisProperties::InitPanelOperatingSystem() {}
void TVisProperties::InitPanelAddress() {}
void TVisProperties::InitPanelAccount() {
  TAccountTab::InitPanelAccount(*this);
}
void TVisProperties::InitPanelProfile() {}
void TVisProperties::InitPanelTelephone() {
  TTelephoneTab::InitPanelTelephone(*this);
}
void TVisProperties::InitPanelLocation() {}
void TVisProperties::InitPanelOrganization() {}
void TVisProperties::InitPanelPublishedCertificates() {
  TPublishedCertificatesTab::InitPanelPublishedCertificates(*this);
}
void TVisProperties::InitPanelMembers() {
  TMembersTab::InitPanelMembers(*this);
}
void TVisProperties::InitPanelMemberOf() {
  TMemberOfTab::InitPanelMemberOf(*this);
}
void TVisProperties::InitPanelManagedBy() {}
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
void TVisProperties::InitPanelLAPS() {
  TLapsTab::InitPanelLAPS(*this);
}
