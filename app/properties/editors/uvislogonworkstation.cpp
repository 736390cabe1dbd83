/*
 * Splits the caller's comma-joined text into a list of names and joins it again on OK. The radio
 * buttons choose between all computers and the listed ones; the group box is enabled only for the
 * latter, but the list keeps its names while disabled, so switching back and forth loses nothing.
 * Typed names go through NameRefusal, while names from the stored text are inserted without it.
 * The text is held by reference and must outlive the dialog.
 */
#include "app/properties/editors/uvislogonworkstation.h"

#include <QPushButton>
#include <algorithm>

#include "app/properties/editors/sorted_list_editor.h"
#include "app/widgets/action_button.h"
#include "app/widgets/unifybuttons.h"
#include "directory/base/percent_format.h"
#include "directory/console/messages.h"
#include "ui_uvislogonworkstation.h"

using namespace quarn;

namespace {

constexpr int kFormWidth = 360;

// A name with a comma would come back as two names; no computer's name holds
// a blank, so one with a blank (two names typed apart) matches none.
QString NameRefusal(const QString& name) {
  // The comma is tested first, so "A, B" gets the comma message although it also holds a blank.
  if (name.contains(QLatin1Char(',')))
    return QString::fromStdString(FormatUtf8(Msg(rsNameWithComma), name.toStdString()));
  if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSpace(); }))
    return QString::fromStdString(FormatUtf8(Msg(rsNameWithBlank), name.toStdString()));
  // An empty text tells the list editor that the name may be listed.
  return {};
}

}  // namespace

TVisLogonWorkstation::TVisLogonWorkstation(QWidget* owner, std::string& text)
    : QDialog(owner), ui_(std::make_unique<Ui::TVisLogonWorkstation>()), text_(text) {
  ui_->setupUi(this);
  LinkButtonToAction(*ui_->Btn_Add, *ui_->Action_Add);
  LinkButtonToAction(*ui_->Btn_Edit, *ui_->Action_Edit);
  LinkButtonToAction(*ui_->Btn_Remove, *ui_->Action_Remove);
  LinkButtonToAction(*ui_->Btn_OK, *ui_->Action_OK);
  names_ = new TSortedListEditor(*ui_->Edit_Name, *ui_->ListBox_Names, *ui_->Action_Add, *ui_->Action_Edit,
                                 *ui_->Action_Remove, *ui_->Btn_Add, *ui_->Btn_OK,
                                 TSortedListEditor::TAfterRemove::SelectNothing, NameRefusal);
  connect(ui_->Action_OK, &QAction::triggered, this, &TVisLogonWorkstation::Action_OKExecute);
  connect(ui_->RadioButton_Following, &QRadioButton::toggled, this,
          &TVisLogonWorkstation::RadioButton_FollowingChange);
  // Splitting an empty text would still give one empty name, so the loop is skipped for it.
  const bool following = !text.empty();
  if (following)
    for (const QString& name : QString::fromStdString(text).split(QLatin1Char(','))) names_->Insert(name);
  (following ? ui_->RadioButton_Following : ui_->RadioButton_All)->setChecked(true);
  // The toggled signal comes only when the state changes, so this call sets the group box even if
  // the form already had the right button checked.
  RadioButton_FollowingChange();
  UnifyButtonsWidth({ui_->Btn_Add, ui_->Btn_Edit, ui_->Btn_Remove});
  UnifyButtonsWidth({ui_->Btn_OK, ui_->Btn_Cancel});
  setFixedWidth(kFormWidth);
}

TVisLogonWorkstation::~TVisLogonWorkstation() = default;

void TVisLogonWorkstation::RadioButton_FollowingChange() {
  ui_->GroupBox_Following->setEnabled(ui_->RadioButton_Following->isChecked());
}

// "All computers" is the empty text, whatever the list still holds.
void TVisLogonWorkstation::Action_OKExecute() {
  // Text left in the box matters only when the list is used; with all computers chosen it does not
  // hold up OK.
  if (ui_->RadioButton_Following->isChecked() && !names_->NothingLeftTyped()) return;
  text_ = ui_->RadioButton_All->isChecked() ? std::string()
                                            : names_->Items().join(QLatin1Char(',')).toStdString();
  accept();
}
