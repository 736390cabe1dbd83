#include "app/properties/tabs/ou_general_tab.h"

#include "app/properties/tab_fields.h"
#include "app/properties/tabs/country_codes.h"
#include "app/properties/uvisproperties.h"
#include "app/widgets/consoleimages.h"
#include "ui_ou_general_tab.h"
#include "ui_uvisproperties.h"

namespace {

constexpr int kHeaderImageSize = 32;

}  // namespace

TOUGeneralTab::TOUGeneralTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TOUGeneralTab>()), window_(window) {
  ui_->setupUi(this);
  ui_->Image_ogu->setPixmap(ImageList1Icon(imgOrganizationalUnit).pixmap(kHeaderImageSize, kHeaderImageSize));
  ShowTabFields(window, *this);
  for (QLineEdit* edit :
       {ui_->Edit_ogu_description, ui_->Edit_ogu_l, ui_->Edit_ogu_st, ui_->Edit_ogu_postalCode})
    window.BindField(*edit);
  loadedStreet_ = QString::fromStdString(window.GetAttributeAsRawUtf8("street")).replace("\r\n", "\n");
  ui_->Memo_ogu_street->setPlainText(loadedStreet_);
  connect(ui_->Memo_ogu_street, &QPlainTextEdit::textChanged, this, &TOUGeneralTab::Memo_ogu_streetChange);
  FillCountryList(*ui_->ComboBox_ogu_co, QString::fromStdString(window.GetAttributeIndex("co", 0, "")));
  connect(ui_->ComboBox_ogu_co, &QComboBox::currentIndexChanged, this,
          [this](int index) { CommitCountry(window_, index); });
}

TOUGeneralTab::~TOUGeneralTab() = default;

TOUGeneralTab* TOUGeneralTab::InitPanelOUGeneral(TVisProperties& window) {
  auto* tab = new TOUGeneralTab(window);
  window.ShowTab(*window.ui().Tab_OUGeneral, tab);
  return tab;
}

void TOUGeneralTab::Memo_ogu_streetChange() {
  if (ui_->Memo_ogu_street->toPlainText() == loadedStreet_)
    window_.Commit("street", nullptr);
  else
    window_.Edit_Change(ui_->Memo_ogu_street);
}
