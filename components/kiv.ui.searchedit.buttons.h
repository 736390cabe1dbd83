#pragma once

// Small flat buttons that stand in a row just right of a control (the
// search edit box's search, clear and custom buttons).

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QMenu;
class QToolButton;
class QWidget;
class TButtonCollection;
class TButtonItem;

// What an embedded button does, and which picture it shows.
enum TButtonKind { bkCustom, bkSearch, bkClear };

// The control a button collection belongs to: it wires each button before
// the collection places it.
class IButtonProperties {
 public:
  virtual ~IButtonProperties() = default;
  virtual void Setup(TButtonItem& aItem) = 0;
};

// The pictures of the embedded buttons, by resource name
// ("searchedit_search" 16 x 16, "searchedit_clear" 15 x 15); a null image
// for any other name.
QImage SearchEditResourceImage(const QString& aName);

// One embedded button. It owns a flat tool button, made on first use, which
// shows itself only once the collection has put it beside its control.
class TButtonItem {
 public:
  TButtonItem(TButtonCollection& aCollection, int aIndex);
  ~TButtonItem();
  TButtonItem(const TButtonItem&) = delete;
  TButtonItem& operator=(const TButtonItem&) = delete;

  int Index() const { return FIndex; }
  QToolButton& Button();

  bool Flat() const { return FFlat; }
  void SetFlat(bool aValue);
  QPixmap Glyph() const { return FGlyph; }
  void SetGlyph(const QPixmap& aValue);
  TButtonKind Kind() const { return FKind; }
  // A new kind renames the item (search0, clear1, ...) and gives it the
  // kind's picture, or none when there is no such picture.
  void SetKind(TButtonKind aValue);
  const QString& Name() const { return FName; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool aValue);

  // The button's popup menu (owned by the control); null until set.
  QMenu* PopupMenu() const;
  void SetPopupMenu(QMenu* aMenu);

 private:
  friend class TButtonCollection;
  void ShowPopupMenu(const QPoint& aPosition);

  TButtonCollection& FCollection;
  int FIndex;
  QPointer<QToolButton> FButton;
  QPointer<QMenu> FPopupMenu;
  QPixmap FGlyph;
  TButtonKind FKind = bkCustom;
  QString FName;
  bool FFlat = true;
  bool FVisible = true;
};

// The embedded buttons of one control, in order.
class TButtonCollection {
 public:
  explicit TButtonCollection(QWidget& aOwner) : FOwner(aOwner) {}

  QWidget& GetOwner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TButtonItem* GetButtonItem(int aIndex) const;
  TButtonItem& Add();
  void Clear();

  // Lets the owner wire the item's button (when it implements
  // IButtonProperties).
  void Setup(TButtonItem& aItem);
  // Lays the buttons out: visible ones in a row from 2 pixels right of the
  // owner, 2 pixels apart, on the owner's parent.
  void Invalidate();

 private:
  QWidget& FOwner;
  std::vector<std::unique_ptr<TButtonItem>> FItems;
};
