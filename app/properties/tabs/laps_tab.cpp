#include "app/properties/tabs/laps_tab.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <array>
#include <nlohmann/json.hpp>

#include "app/properties/uvisproperties.h"
#include "app/widgets/action_button.h"
#include "app/widgets/guarded_slot.h"
#include "directory/console/console_ui.h"
#include "directory/console/messages.h"
#include "directory/documents/quarn_ldap_client.h"
#include "directory/values/ldap_attribute_readable.h"
#include "ui_laps_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

constexpr const char* kJsonPassword = "msLAPS-Password";
constexpr const char* kPassword = "ms-Mcs-AdmPwd";
constexpr const char* kJsonExpiration = "msLAPS-PasswordExpirationTime";
constexpr const char* kExpiration = "ms-Mcs-AdmPwdExpirationTime";

// 1601-01-01 to 1970-01-01 in 100-nanosecond intervals.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;

// The first value, a time when it reads as one.
std::string ExpirationText(const TLdapAttribute& attribute) {
  const std::string value = attribute.Values().empty() ? std::string() : attribute.Values()[0];
  std::string text;
  return FileTimeToText(value, text) ? text : value;
}

bool HasValue(const TLdapResult& entry, const char* name) {
  const TLdapAttribute* attribute = entry.Find(name);
  return attribute && attribute->Count() > 0;
}

// The expiration of the password shown: the older one's with the older
// password alone; otherwise (the newer password, or none readable) the
// newer one's first.
const char* ExpirationOf(const TLdapResult& entry) {
  const bool older = !HasValue(entry, kJsonPassword) && HasValue(entry, kPassword);
  const std::array<const char*, 2> names =
      older ? std::array{kExpiration, kJsonExpiration} : std::array{kJsonExpiration, kExpiration};
  for (const char* name : names)
    if (entry.Find(name)) return name;
  return nullptr;
}

// A member of the newer attribute's JSON object, when it is text.
std::string JsonText(const nlohmann::json& object, const char* member) {
  const auto found = object.is_object() ? object.find(member) : object.end();
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::int64_t DateTimeToFileTime(const QDateTime& moment) {
  return moment.toMSecsSinceEpoch() * 10000 + kUnixEpochAsFileTime;
}

TLapsTab::TLapsTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TLapsTab>()), window_(window) {
  ui_->setupUi(this);
  LinkButtonToAction(*ui_->BitBtn1, *ui_->Action_LAPSExpireNow);
  LinkButtonToAction(*ui_->BitBtn2, *ui_->Action_LAPSCopyPassword);
  LinkButtonToAction(*ui_->BitBtn3, *ui_->Action_LAPSShowPassword);
  connect(ui_->DateTimePicker1, &QDateTimeEdit::dateTimeChanged, this,
          GuardedSlot(this, &TLapsTab::DateTimePicker1Change, Msg(rsTitleLdap)));
  connect(ui_->Action_LAPSExpireNow, &QAction::triggered, this,
          GuardedSlot(this, &TLapsTab::Action_LAPSExpireNowExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_LAPSCopyPassword, &QAction::triggered, this,
          GuardedSlot(this, &TLapsTab::Action_LAPSCopyPasswordExecute, Msg(rsTitleLdap)));
  connect(ui_->Action_LAPSShowPassword, &QAction::triggered, this,
          GuardedSlot(this, &TLapsTab::Action_LAPSShowPasswordExecute, Msg(rsTitleLdap)));
}

TLapsTab::~TLapsTab() = default;

TLapsTab* TLapsTab::InitPanelLAPS(TVisProperties& window) {
  auto* tab = new TLapsTab(window);
  window.ShowTab(*window.ui().Tab_LAPS, tab);
  tab->Fill();
  const bool password = !tab->ui_->Edit3->text().isEmpty();
  tab->ui_->Action_LAPSCopyPassword->setEnabled(password);
  tab->ui_->Action_LAPSShowPassword->setEnabled(password);
  return tab;
}

// The newer attributes win over the older ones, and the expiration shown is
// that of the password shown; a computer without LAPS shows empty fields,
// and nothing is said.
void TLapsTab::Fill() {
  const TLdapResult* entry = window_.Ldap().SearchObject(
      window_.DistinguishedName(), "", {kJsonPassword, kPassword, kJsonExpiration, kExpiration});
  if (!entry) return;
  expiration_ = ExpirationOf(*entry);
  if (expiration_) ui_->Edit1->setText(QString::fromStdString(ExpirationText(*entry->Find(expiration_))));
  if (const TLdapAttribute* json = entry->Find(kJsonPassword); json && json->Count() > 0) {
    const nlohmann::json object = nlohmann::json::parse(json->Values()[0], nullptr, false);
    ui_->Edit2->setText(QString::fromStdString(JsonText(object, "n")));
    ui_->Edit3->setText(QString::fromStdString(JsonText(object, "p")));
  } else if (const TLdapAttribute* password = entry->Find(kPassword); password && password->Count() > 0) {
    ui_->Edit3->setText(QString::fromStdString(password->Values()[0]));
  }
  // The solution writes a password with each expiration, readable only with
  // the right to read confidential attributes: none read is not none kept.
  if (expiration_ && ui_->Edit3->text().isEmpty())
    ui_->Edit3->setPlaceholderText(QString::fromStdString(Msg(rsPasswordUnreadable)));
}

// The expiration shown is the one replaced, so that the password shown is
// the one that expires. The picker shows local time; the directory keeps UTC.
void TLapsTab::DateTimePicker1Change() {
  if (!expiration_) return;
  TLdapAttribute attribute(expiration_);
  attribute.Add(std::to_string(DateTimeToFileTime(ui_->DateTimePicker1->dateTime())));
  window_.Commit(expiration_, &attribute);
}

void TLapsTab::Action_LAPSExpireNowExecute() {
  {
    const QSignalBlocker quiet(ui_->DateTimePicker1);
    ui_->DateTimePicker1->setDateTime(QDateTime::currentDateTime());
  }
  DateTimePicker1Change();
}

// Marked as a secret, so that clipboard managers keep no copy.
void TLapsTab::Action_LAPSCopyPasswordExecute() {
  auto* data = new QMimeData;
  data->setText(ui_->Edit3->text());
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  QApplication::clipboard()->setMimeData(data);
}

void TLapsTab::Action_LAPSShowPasswordExecute() {
  const bool hidden = ui_->Edit3->echoMode() == QLineEdit::Password;
  ui_->Edit3->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
  ui_->Action_LAPSShowPassword->setText(
      QString::fromStdString(Msg(hidden ? rsLapsHidePassword : rsLapsShowPassword)));
}
