#include "app/properties/tabs/general_tabs.h"

#include <QRadioButton>
#include <array>
#include <string>
#include <utility>

#include "app/properties/tab_fields.h"
#include "app/properties/tabs/other_values.h"
#include "app/properties/uvisproperties.h"
#include "ui_default_general_tab.h"
#include "ui_group_general_tab.h"
#include "ui_user_general_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

constexpr std::uint32_t kGlobal = 0x2;
constexpr std::uint32_t kDomainLocal = 0x4;
constexpr std::uint32_t kUniversal = 0x8;
constexpr std::uint32_t kSecurity = 0x80000000;
constexpr std::uint32_t kButtonBits = kGlobal | kDomainLocal | kUniversal | kSecurity;

QString LoadedName(const TVisProperties& window) {
  return QString::fromStdString(window.GetAttributeIndex("name", 0, ""));
}

}  // namespace

// Users and contacts.

TUserGeneralTab::TUserGeneralTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TUserGeneralTab>()) {
  ui_->setupUi(this);
  ui_->Edit_usr_cn->setText(LoadedName(window));
  BindTabFields(window, *this);
  BindOtherButton(window, *ui_->BitBtn_usr_otherTelephone);
  BindOtherButton(window, *ui_->BitBtn_usr_url);
}

TUserGeneralTab::~TUserGeneralTab() = default;

TUserGeneralTab* TUserGeneralTab::InitPanelUserGeneral(TVisProperties& window) {
  auto* tab = new TUserGeneralTab(window);
  window.ShowTab(*window.ui().Tab_UserGeneral, tab);
  return tab;
}

// Groups.

TGroupGeneralTab::TGroupGeneralTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TGroupGeneralTab>()), window_(window) {
  ui_->setupUi(this);
  ui_->Edit_grp_cn->setText(LoadedName(window));
  BindTabFields(window, *this);
  const auto loaded = static_cast<std::uint32_t>(DecimalValue(window.GetAttributeIndex("groupType", 0, "0")));
  otherBits_ = loaded & ~kButtonBits;
  ui_->RadioBtn_Local->setChecked(loaded & kDomainLocal);
  ui_->RadioBtn_Global->setChecked(loaded & kGlobal);
  ui_->RadioBtn_Universal->setChecked(loaded & kUniversal);
  ui_->RadioBtn_Security->setChecked(loaded & kSecurity);
  ui_->RadioBtn_Distribution->setChecked(!ui_->RadioBtn_Security->isChecked());
  for (QRadioButton* button : {ui_->RadioBtn_Local, ui_->RadioBtn_Global, ui_->RadioBtn_Universal,
                               ui_->RadioBtn_Security, ui_->RadioBtn_Distribution})
    connect(button, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) RadioBtn_Change();
    });
}

TGroupGeneralTab::~TGroupGeneralTab() = default;

TGroupGeneralTab* TGroupGeneralTab::InitPanelGroupGeneral(TVisProperties& window) {
  auto* tab = new TGroupGeneralTab(window);
  window.ShowTab(*window.ui().Tab_GroupGeneral, tab);
  return tab;
}

std::uint32_t TGroupGeneralTab::CheckedTypeBits() const {
  const std::array<std::pair<const QRadioButton*, std::uint32_t>, 4> buttons{{
      {ui_->RadioBtn_Local, kDomainLocal},
      {ui_->RadioBtn_Global, kGlobal},
      {ui_->RadioBtn_Universal, kUniversal},
      {ui_->RadioBtn_Security, kSecurity},
  }};
  std::uint32_t bits = 0;
  for (const auto& [button, bit] : buttons)
    if (button->isChecked()) bits |= bit;
  return bits;
}

// groupType is a signed 32-bit number: a global security group is
// -2147483646. A loaded value's other bits go with every new value.
void TGroupGeneralTab::RadioBtn_Change() {
  const auto value = static_cast<std::int32_t>(CheckedTypeBits() | otherBits_);
  TLdapAttribute attribute(AttributeTypeName(atGroupType));
  attribute.Add(std::to_string(value));
  window_.Commit(atGroupType, &attribute);
}

// Objects of any other class.

TDefaultGeneralTab::TDefaultGeneralTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TDefaultGeneralTab>()) {
  ui_->setupUi(this);
  ui_->Edit_dft_cn->setText(LoadedName(window));
  BindTabFields(window, *this);
}

TDefaultGeneralTab::~TDefaultGeneralTab() = default;

TDefaultGeneralTab* TDefaultGeneralTab::InitPanelDefaultGeneral(TVisProperties& window) {
  auto* tab = new TDefaultGeneralTab(window);
  window.ShowTab(*window.ui().Tab_DefaultGeneral, tab);
  return tab;
}
