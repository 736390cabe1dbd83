/*
 * Shows an organisational unit's description, address and country and passes edits to the property
 * window as pending changes. The plain line fields are bound to the window, while the street memo
 * and the country list have handlers of their own. Each of these two is filled before its handler
 * is connected, so that loading records nothing. Changes from the attribute editor arrive in
 * ShowEdited.
 */
#include "app/properties/tabs/ou_general_tab.h"

#include <QSignalBlocker>
#include <string>

#include "app/properties/tab_fields.h"
#include "app/properties/tabs/country_codes.h"
#include "app/properties/uvisproperties.h"
#include "app/widgets/consoleimages.h"
#include "directory/console/console_helpers.h"
#include "ui_ou_general_tab.h"
#include "ui_uvisproperties.h"

namespace {

constexpr int kHeaderImageSize = 32;

// The street's values joined with "; ", with the memo's line breaks.
QString StreetText(const std::string& joined) {
  // toPlainText returns lines ended by "\n" alone, so with "\r\n" kept an unedited memo would
  // never equal loadedStreet_.
  return QString::fromStdString(joined).replace("\r\n", "\n");
}

}  // namespace

TOUGeneralTab::TOUGeneralTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TOUGeneralTab>()), window_(window) {
  ui_->setupUi(this);
  ui_->Image_ogu->setPixmap(ImageList1Icon(imgOrganizationalUnit).pixmap(kHeaderImageSize, kHeaderImageSize));
  ShowTabFields(window, *this);
  for (QLineEdit* edit :
       {ui_->Edit_ogu_description, ui_->Edit_ogu_l, ui_->Edit_ogu_st, ui_->Edit_ogu_postalCode})
    window.BindField(*edit);
  loadedStreet_ = StreetText(window.GetAttributeAsRawUtf8("street"));
  ui_->Memo_ogu_street->setPlainText(loadedStreet_);
  connect(ui_->Memo_ogu_street, &QPlainTextEdit::textChanged, this, &TOUGeneralTab::Memo_ogu_streetChange);
  FillCountryList(*ui_->ComboBox_ogu_co, QString::fromStdString(window.GetAttributeIndex("co", 0, "")));
  connect(ui_->ComboBox_ogu_co, &QComboBox::currentIndexChanged, this,
          [this](int index) { CommitCountry(window_, index); });
  connect(&window_, &TVisProperties::AttributeEdited, this, &TOUGeneralTab::ShowEdited);
}

TOUGeneralTab::~TOUGeneralTab() = default;

TOUGeneralTab* TOUGeneralTab::InitPanelOUGeneral(TVisProperties& window) {
  auto* tab = new TOUGeneralTab(window);
  window.ShowTab(*window.ui().Tab_OUGeneral, tab);
  return tab;
}

void TOUGeneralTab::Memo_ogu_streetChange() {
  // Loaded values A and B show as "A; B". Back at that text, a null is committed instead of the
  // text, which would turn the two values into one.
  if (ui_->Memo_ogu_street->toPlainText() == loadedStreet_)
    window_.Commit("street", nullptr);
  else
    window_.Edit_Change(ui_->Memo_ogu_street);
}

void TOUGeneralTab::ShowEdited(const std::string& name) {
  if (quarn::SameAttributeName(name, "street")) {
    // Unblocked, setting the text would run Memo_ogu_streetChange and commit the joined text over
    // the values just edited.
    const QSignalBlocker quiet(ui_->Memo_ogu_street);
    ui_->Memo_ogu_street->setPlainText(
        StreetText(quarn::Join("; ", window_.CurrentAttribute("street").Values())));
  }
  if (quarn::SameAttributeName(name, "co"))
    ShowCountry(*ui_->ComboBox_ogu_co, QString::fromStdString(window_.CurrentValue("co")));
}
