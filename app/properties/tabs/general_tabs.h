#pragma once

// The General tabs of the property window: of users and contacts, of groups
// (with the group's scope and type), and of objects of any other class.

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class TUserGeneralTab;
class TGroupGeneralTab;
class TDefaultGeneralTab;
}  // namespace Ui
class QRadioButton;
class TVisProperties;

class TUserGeneralTab : public QWidget {
  Q_OBJECT

 public:
  explicit TUserGeneralTab(TVisProperties& window);
  ~TUserGeneralTab() override;
  // Shows the tab on the window's Tab_UserGeneral sheet, filled.
  static TUserGeneralTab* InitPanelUserGeneral(TVisProperties& window);
  Ui::TUserGeneralTab& ui() { return *ui_; }

 private:
  std::unique_ptr<Ui::TUserGeneralTab> ui_;
};

class TGroupGeneralTab : public QWidget {
  Q_OBJECT

 public:
  explicit TGroupGeneralTab(TVisProperties& window);
  ~TGroupGeneralTab() override;
  static TGroupGeneralTab* InitPanelGroupGeneral(TVisProperties& window);
  Ui::TGroupGeneralTab& ui() { return *ui_; }

  // A scope or type button just checked: groupType from the four buttons.
  void RadioBtn_Change();

 private:
  std::uint32_t CheckedTypeBits() const;
  // Scope (local, global, universal), then type (security, distribution).
  std::array<QRadioButton*, 5> Buttons() const;
  // The buttons and the other bits of a groupType value; nothing is committed.
  void ShowGroupType(std::uint32_t value);
  // After the attribute editor changed `name`: when it is groupType, the
  // buttons show its pending value, so that a scope or type chosen next
  // keeps the rest of it.
  void ShowEditedGroupType(const std::string& name);

  std::unique_ptr<Ui::TGroupGeneralTab> ui_;
  TVisProperties& window_;
  // Loaded bits no button stands for (built-in, application groups): kept.
  std::uint32_t otherBits_ = 0;
};

class TDefaultGeneralTab : public QWidget {
  Q_OBJECT

 public:
  explicit TDefaultGeneralTab(TVisProperties& window);
  ~TDefaultGeneralTab() override;
  static TDefaultGeneralTab* InitPanelDefaultGeneral(TVisProperties& window);
  Ui::TDefaultGeneralTab& ui() { return *ui_; }

 private:
  std::unique_ptr<Ui::TDefaultGeneralTab> ui_;
};
