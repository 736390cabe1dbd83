/*
 * Shows a user's profile path, logon script and home folder, and passes changes of the home folder
 * on to the property window. The home folder is held in two attributes, homeDirectory and
 * homeDrive, and the drive decides which of the two folder fields is in use. Values reach these
 * controls through ShowHome, from the loaded data when the tab is built and from the pending data
 * after an edit elsewhere. User input goes back through the change handlers, so code that only
 * displays must keep them from recording.
 */
#include "app/properties/tabs/profile_tab.h"

#include <QSignalBlocker>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/properties/tab_fields.h"
#include "app/properties/tabs/checked_path.h"
#include "app/properties/uvisproperties.h"
#include "directory/console/console_helpers.h"
#include "ui_profile_tab.h"
#include "ui_uvisproperties.h"

using namespace quarn;

namespace {

QString Loaded(const TVisProperties& window, const char* name) {
  return QString::fromStdString(window.GetAttributeIndex(name, 0, ""));
}

// A drive letter names the same drive in either case (h: is H:).
int DriveIndex(const QComboBox& drives, const QString& drive) {
  // MatchFixedString compares the whole text without regard to case, and findText gives -1 when
  // nothing matches, which setCurrentIndex takes as no selection.
  return drives.findText(drive, Qt::MatchFixedString);
}

}  // namespace

TProfileTab::TProfileTab(TVisProperties& window)
    : QWidget(&window), ui_(std::make_unique<Ui::TProfileTab>()), window_(window) {
  ui_->setupUi(this);
  connect(ui_->Edit_pro_homeDirectory, &QLineEdit::textChanged, this,
          &TProfileTab::Edit_pro_homeDirectoryChange);
  connect(ui_->Edit_pr0_homeDirectory, &QLineEdit::textChanged, this,
          &TProfileTab::Edit_pr0_homeDirectoryChange);
  for (QRadioButton* button : {ui_->RadioButton_pro_homeDirectory, ui_->RadioButton_pro_ConnectTo})
    connect(button, &QRadioButton::toggled, this,
            [this, button](bool checked) { RadioButton_pro_Change(*button, checked); });
  connect(ui_->ComboBox_pro_ConnectTo, &QComboBox::currentIndexChanged, this,
          &TProfileTab::ComboBox_pro_ConnectToChange);
  connect(&window_, &TVisProperties::AttributeEdited, this, &TProfileTab::ShowEditedHome);
  // Filling comes after the connections, so a loaded path runs through the same handlers as a
  // typed one.
  Fill();
}

TProfileTab::~TProfileTab() = default;

TProfileTab* TProfileTab::InitPanelProfile(TVisProperties& window) {
  auto* tab = new TProfileTab(window);
  window.ShowTab(*window.ui().Tab_Profile, tab);
  return tab;
}

// The loaded home folder is shown in the field of its kind: a drive listed
// means a share connected to it. A drive that is not listed selects none
// and records nothing, so the loaded one stays as it is.
void TProfileTab::Fill() {
  window_.BindField(*ui_->Edit_pro_profilePath);
  window_.BindField(*ui_->Edit_pro_scriptPath);
  ShowHome(Loaded(window_, "homeDrive"), Loaded(window_, "homeDirectory"));
}

void TProfileTab::ShowHome(const QString& drive, const QString& directory) {
  {
    // Without the blocker, merely showing a drive would run ComboBox_pro_ConnectToChange, and an
    // unlisted one would be committed as an empty homeDrive.
    const QSignalBlocker quiet(ui_->ComboBox_pro_ConnectTo);
    ui_->ComboBox_pro_ConnectTo->setCurrentIndex(DriveIndex(*ui_->ComboBox_pro_ConnectTo, drive));
  }
  const bool local = ui_->ComboBox_pro_ConnectTo->currentIndex() < 0;
  (local ? ui_->RadioButton_pro_homeDirectory : ui_->RadioButton_pro_ConnectTo)->setChecked(true);
  // Set here directly because the radio button's handler does not do it when the button was
  // already checked, its signals are blocked or the window is loading.
  EnableHomeFields(local);
  (local ? ui_->Edit_pr0_homeDirectory : ui_->Edit_pro_homeDirectory)->clear();
  (local ? ui_->Edit_pro_homeDirectory : ui_->Edit_pr0_homeDirectory)->setText(directory);
}

void TProfileTab::ShowEditedHome(const std::string& name) {
  if (!SameAttributeName(name, "homeDirectory") && !SameAttributeName(name, "homeDrive")) return;
  // The blockers last until this method returns, so they cover ShowHome. A toggled signal let
  // through would refill the fields from the loaded values and commit those over the edit being
  // shown.
  std::vector<QSignalBlocker> quiet;
  for (QObject* control :
       std::initializer_list<QObject*>{ui_->RadioButton_pro_homeDirectory, ui_->RadioButton_pro_ConnectTo,
                                       ui_->Edit_pro_homeDirectory, ui_->Edit_pr0_homeDirectory})
    quiet.emplace_back(control);
  // Both values are read whichever one changed, since a new drive alone can move the same folder
  // to the other field.
  ShowHome(QString::fromStdString(window_.CurrentValue("homeDrive")),
           QString::fromStdString(window_.CurrentValue("homeDirectory")));
}

void TProfileTab::EnableHomeFields(bool local) {
  ui_->Edit_pro_homeDirectory->setEnabled(local);
  ui_->ComboBox_pro_ConnectTo->setEnabled(!local);
  ui_->Label_pro_ConnectTo->setEnabled(!local);
  ui_->Edit_pr0_homeDirectory->setEnabled(!local);
}

void TProfileTab::Edit_pro_homeDirectoryChange() {
  CheckedPathChange(window_, *ui_->Edit_pro_homeDirectory, IsLocalPath);
}

void TProfileTab::Edit_pr0_homeDirectoryChange() {
  CheckedPathChange(window_, *ui_->Edit_pr0_homeDirectory, IsServerPath);
}

// Both fields and the drive are emptied, then the loaded folder comes back
// when it is of the chosen kind; a share without a loaded drive gets Z:.
void TProfileTab::RadioButton_pro_Change(const QRadioButton& sender, bool checked) {
  // One switch toggles both buttons, and only the one becoming checked does the work.
  if (window_.Loading() || !checked) return;
  const bool local = &sender == ui_->RadioButton_pro_homeDirectory;
  QComboBox& drives = *ui_->ComboBox_pro_ConnectTo;
  EnableHomeFields(local);
  ui_->Edit_pro_homeDirectory->clear();
  drives.setCurrentIndex(-1);
  ui_->Edit_pr0_homeDirectory->clear();
  // clear() raises textChanged only if there was text, so both checks are run by hand to bring
  // fields that were already empty up to date.
  Edit_pro_homeDirectoryChange();
  Edit_pr0_homeDirectoryChange();
  const QString drive = Loaded(window_, "homeDrive");
  if (local) {
    if (drive.isEmpty()) ui_->Edit_pro_homeDirectory->setText(Loaded(window_, "homeDirectory"));
  } else {
    const int index = DriveIndex(drives, drive);
    drives.setCurrentIndex(index >= 0 ? index : drives.count() - 1);
    if (!drive.isEmpty()) ui_->Edit_pr0_homeDirectory->setText(Loaded(window_, "homeDirectory"));
  }
  // At least one field is empty here, so the sum is simply the other's text. These commits settle
  // what the clearing above recorded on the way: with H: loaded, choosing the local folder ends
  // with both values empty, and going back restores H: and its folder.
  CommitText(window_, "homeDirectory",
             (ui_->Edit_pro_homeDirectory->text() + ui_->Edit_pr0_homeDirectory->text()).toStdString());
  CommitText(window_, "homeDrive", drives.currentText().toStdString());
}

void TProfileTab::ComboBox_pro_ConnectToChange() {
  CommitText(window_, "homeDrive", ui_->ComboBox_pro_ConnectTo->currentText().toStdString());
}
