#pragma once

#include <QAction>
#include <QCursor>
#include <QFlags>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <string>

class TKivGrid;
class TKivGridColumn;

enum class TKivGridHeaderPopupOption {
  poOriginalOrder = 0x1,  // the column chooser lists columns in collection order, not display order
  poAllowHideAll = 0x2,   // the chooser may hide the last visible column
};
Q_DECLARE_FLAGS(TKivGridHeaderPopupOptions, TKivGridHeaderPopupOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivGridHeaderPopupOptions)

// What becomes of a column's item in the column chooser.
enum class TKivGridHeaderPopupItem { apNormal, apDisabled, apHidden };

// An item the header menu made itself: the menu frees exactly these when it
// is rebuilt, and keeps any item placed in it by others. Tag is the column
// the item acts on (-1, -2, -3 for items that name none); Value the item's
// filter pattern: a recent expression as typed, or the pattern that matches
// a listed value itself (the caption shows the value, with "&" escaped).
class TKivGridHeaderMenuItem : public QAction {
  Q_OBJECT

 public:
  TKivGridHeaderMenuItem(const QString& aCaption, int aTag, QObject* aParent);
  ~TKivGridHeaderMenuItem() override;

  int Tag;
  std::string Value;
  // A submenu opened by the item; freed with it.
  QMenu* AddSubMenu(QWidget* aParent);

 private:
  QPointer<QMenu> FSubMenu;
};

// The grid header's popup menu, rebuilt at every mouse press on the header:
// the auto-filter (when the grid's FilterOptions.Enabled is set) and the
// column chooser (show, hide, restore and remove columns).
class TKivGridHeaderPopupMenu : public QMenu {
  Q_OBJECT

 public:
  explicit TKivGridHeaderPopupMenu(QWidget* aParent = nullptr);

  TKivGridHeaderPopupOptions Options;
  // Decides, per column, whether the chooser lists it and whether it can be
  // used; the item arrives as apNormal.
  std::function<void(TKivGrid& aSender, int aColumn, TKivGridHeaderPopupItem& aItem)> OnAddPopupItem;
  // A column was shown or hidden through the menu.
  std::function<void(TKivGrid& aSender, int aColumn, bool aVisible)> OnColumnChange;

  // The control the menu belongs to; the menu fills only for a TKivGrid.
  QWidget* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(QWidget* aComponent) { FPopupComponent = aComponent; }

  // Rebuilds the items for the column under a point of the screen.
  virtual void FillPopupMenu(const QPoint& aGlobalPos);
  void FillPopupMenu() { FillPopupMenu(QCursor::pos()); }
  virtual void RemoveAutoItems();
  virtual void DoAddHeaderPopupItem(int aColumn, TKivGridHeaderPopupItem& aItem);
  virtual void DoColumnChange(int aColumn, bool aVisible);

  void AssignTo(TKivGridHeaderPopupMenu& aDest) const { aDest.Options = Options; }

 private:
  using THandler = void (TKivGridHeaderPopupMenu::*)(TKivGridHeaderMenuItem&, bool);
  TKivGrid* Grid() const;
  TKivGridHeaderMenuItem* AddItem(QMenu& aMenu, const QString& aCaption, int aTag, THandler aHandler);
  TKivGridHeaderMenuItem* AddValueItem(QMenu& aMenu, const std::string& aValue, const std::string& aPattern,
                                       int aColumn, THandler aHandler);
  void AddSeparatorItem();
  void AddFilterSection(TKivGrid& aGrid, int aColumn);
  void AddValueItems(TKivGrid& aGrid, int aColumn);
  void AddColumnChooser(TKivGrid& aGrid);

  void EnableAutoFilterClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void ValueClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void ClearFilterClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void ClearAllFiltersClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void CustomExpressionClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void RemoveCustomExpressionClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void ColumnClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void ShowAllColumnsClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void HideAllColumnsClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void RestoreColumnsClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void RemoveColumnClick(TKivGridHeaderMenuItem& aItem, bool aChecked);
  void SetAllColumnsVisible(bool aVisible);

  QPointer<QWidget> FPopupComponent;
};
