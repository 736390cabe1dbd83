#pragma once

// The Profile tab of users: profile path, logon script and the home folder,
// either a local path or a server share connected to a drive letter. Paths
// are checked as they are typed; one that fails is shown in red and not
// recorded.

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TProfileTab;
}
class QRadioButton;
class TVisProperties;

class TProfileTab : public QWidget {
  Q_OBJECT

 public:
  explicit TProfileTab(TVisProperties& window);
  ~TProfileTab() override;
  // Shows the tab on the window's Tab_Profile sheet, filled.
  static TProfileTab* InitPanelProfile(TVisProperties& window);
  Ui::TProfileTab& ui() { return *ui_; }

  void Edit_pro_homeDirectoryChange();
  void Edit_pr0_homeDirectoryChange();
  // Either radio button toggled: the other kind of home folder is offered,
  // filled from the loaded values when they are of that kind.
  void RadioButton_pro_Change(const QRadioButton& sender, bool checked);
  void ComboBox_pro_ConnectToChange();

 private:
  void Fill();
  // The home folder in the field of its kind: a drive listed means a share
  // connected to it; a drive that is not listed selects none.
  void ShowHome(const QString& drive, const QString& directory);
  // After the attribute editor changed `name`: when it is the home folder
  // or its drive, the fields show their pending values, so that a path
  // typed next is recorded with the drive shown.
  void ShowEditedHome(const std::string& name);
  void EnableHomeFields(bool local);

  std::unique_ptr<Ui::TProfileTab> ui_;
  TVisProperties& window_;
};
