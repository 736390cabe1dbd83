/*
 * Builds three General tabs on one pattern: set up the form, show the name, bind the fields to the
 * window and put the tab on its sheet. The group tab also translates between the bits of groupType
 * and five radio buttons. A checked button leads to a commit, while an edit announced by
 * AttributeEdited redraws the buttons without one. Bits without a button wait in otherBits_
 * between the two directions, so a value must be shown before a new one is composed.
 */
#include "app/properties/tabs/general_tabs.h"

#include <QRadioButton>
#include <QSignalBlocker>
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
// The bits the buttons own; ShowGroupType sets all others aside.
constexpr std::uint32_t kButtonBits = kGlobal | kDomainLocal | kUniversal | kSecurity;

QString LoadedName(const TVisProperties& window) {
  return QString::fromStdString(window.GetAttributeIndex("name", 0, ""));
}

}  // namespace

// Users and contacts.

TUserGeneralTab::TUserGeneralTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TUserGeneralTab>()) {
  // The widgets exist only after setupUi, so it comes before every use of ui_.
  ui_->setupUi(this);
  ui_->Edit_usr_cn->setText(LoadedName(window));
  BindTabFields(window, *this);
  BindOtherButton(window, *ui_->BitBtn_usr_otherTelephone);
  BindOtherButton(window, *ui_->BitBtn_usr_url);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TUserGeneralTab::~TUserGeneralTab() = default;

TUserGeneralTab* TUserGeneralTab::InitPanelUserGeneral(TVisProperties& window) {
  // The window is the tab's Qt parent and deletes it; callers must not delete the returned
  // pointer.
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
  // A missing groupType counts as 0, which checks Distribution and no scope.
  ShowGroupType(static_cast<std::uint32_t>(DecimalValue(window.GetAttributeIndex("groupType", 0, "0"))));
  for (QRadioButton* button : Buttons())
    connect(button, &QRadioButton::toggled, this, [this](bool checked) {
      // One click can toggle two buttons, the old one off and the new one on; acting only on the
      // checked one commits once.
      if (checked) RadioBtn_Change();
    });
  connect(&window_, &TVisProperties::AttributeEdited, this, &TGroupGeneralTab::ShowEditedGroupType);
}

std::array<QRadioButton*, 5> TGroupGeneralTab::Buttons() const {
  return {ui_->RadioBtn_Local, ui_->RadioBtn_Global, ui_->RadioBtn_Universal, ui_->RadioBtn_Security,
          ui_->RadioBtn_Distribution};
}

// An auto-exclusive button cannot be unchecked: each one is set with its
// exclusivity off, so that the buttons show exactly the value's bits.
void TGroupGeneralTab::ShowGroupType(std::uint32_t value) {
  // For 0x80000005, Local and Security get checked and 0x1 is kept here.
  otherBits_ = value & ~kButtonBits;
  // Same order as Buttons(), since the loop pairs the two arrays by index. Distribution has no bit
  // of its own: it stands for a clear security bit.
  const std::array<bool, 5> checked = {(value & kDomainLocal) != 0, (value & kGlobal) != 0,
                                       (value & kUniversal) != 0, (value & kSecurity) != 0,
                                       (value & kSecurity) == 0};
  const std::array<QRadioButton*, 5> buttons = Buttons();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Without the blocker, setChecked would emit toggled and RadioBtn_Change would commit a value
    // while the buttons are only half set.
    const QSignalBlocker quiet(buttons[i]);
    buttons[i]->setAutoExclusive(false);
    buttons[i]->setChecked(checked[i]);
    buttons[i]->setAutoExclusive(true);
  }
}

void TGroupGeneralTab::ShowEditedGroupType(const std::string& name) {
  if (!SameAttributeName(name, "groupType")) return;
  ShowGroupType(static_cast<std::uint32_t>(DecimalValue(window_.CurrentValue(name, "0"))));
}

TGroupGeneralTab::~TGroupGeneralTab() = default;

TGroupGeneralTab* TGroupGeneralTab::InitPanelGroupGeneral(TVisProperties& window) {
  auto* tab = new TGroupGeneralTab(window);
  window.ShowTab(*window.ui().Tab_GroupGeneral, tab);
  return tab;
}

std::uint32_t TGroupGeneralTab::CheckedTypeBits() const {
  // Distribution is left out because it adds no bit; checking it unchecks Security, and that alone
  // clears the bit.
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
  // The cast makes to_string write the signed form: 0x80000002 would otherwise come out as
  // 2147483650.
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
