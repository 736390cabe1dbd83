/*
 * Draws the pictures of a control's embedded buttons, creates the buttons and keeps them in a row
 * beside the control. The collection owns the items, and an item owns its tool button, which
 * Button() makes when first asked. Setters that change how a button looks or whether it shows
 * store the value and then call the collection's Invalidate, which has the owner wire the buttons,
 * gives them the owner's parent and places them. Invalidate also stores the item's index in the
 * button's "tag" property, from which the owner's click handler finds the item again.
 */
#include "components/kiv.ui.searchedit.buttons.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <map>

namespace {

constexpr int kGap = 2;
constexpr int kButtonSize = 24;

QImage Transparent(int aSize) {
  QImage image(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it has to be cleared before anything is painted on
  // it.
  image.fill(Qt::transparent);
  return image;
}

// A magnifier: a ring with a handle to the lower right.
QImage DrawSearch() {
  QImage image = Transparent(16);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.6));
  painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2.4, Qt::SolidLine, Qt::RoundCap));
  // The ring is centred on (6, 6), and its outer edge is 4.5 + 0.8 = 5.3 away. On the diagonal
  // that is about 9.75, so the handle starts right where the ring ends.
  painter.drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
  return image;
}

// A cross in a grey disc.
QImage DrawClear() {
  QImage image = Transparent(15);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x9A, 0x9A, 0x9A));
  painter.drawEllipse(QRectF(0.5, 0.5, 14, 14));
  painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
  // Both strokes run from 4.5 to 10.5 and so cross at 7.5, the centre of the disc. They are drawn
  // after it, or it would cover them.
  painter.drawLine(QPointF(4.5, 4.5), QPointF(10.5, 10.5));
  painter.drawLine(QPointF(10.5, 4.5), QPointF(4.5, 10.5));
  return image;
}

// The word serves twice in SetKind: as the start of the item's name and as the end of the
// picture's name.
QString KindWord(TButtonKind aKind) {
  switch (aKind) {
    case bkSearch:
      return QStringLiteral("search");
    case bkClear:
      return QStringLiteral("clear");
    case bkCustom:
      break;
  }
  return QStringLiteral("custom");
}

}  // namespace

QImage SearchEditResourceImage(const QString& aName) {
  // The pictures are drawn once, at the first call. Later calls return copies that share the same
  // pixels.
  static const std::map<QString, QImage> images = {{QStringLiteral("searchedit_search"), DrawSearch()},
                                                   {QStringLiteral("searchedit_clear"), DrawClear()}};
  const auto found = images.find(aName);
  return found == images.end() ? QImage() : found->second;
}

// TButtonItem -----------------------------------------------------------------

TButtonItem::TButtonItem(TButtonCollection& aCollection, int aIndex)
    : FCollection(aCollection), FIndex(aIndex) {}

TButtonItem::~TButtonItem() {
  // Once placed, the button is also a child of the owner's parent, which may delete it first. The
  // guarded pointer is then null, and nothing is deleted twice.
  delete FButton.data();
}

QToolButton& TButtonItem::Button() {
  if (!FButton) {
    FButton = new QToolButton();
    FButton->setAutoRaise(FFlat);
    FButton->resize(kButtonSize, kButtonSize);
    FButton->setContextMenuPolicy(Qt::CustomContextMenu);
    // Capturing this is sound because the item's destructor deletes the button, and the connection
    // goes with it.
    QObject::connect(FButton, &QWidget::customContextMenuRequested, FButton,
                     [this](const QPoint& aPosition) { ShowPopupMenu(aPosition); });
  }
  return *FButton;
}

void TButtonItem::SetFlat(bool aValue) {
  FFlat = aValue;
  Button().setAutoRaise(aValue);
  FCollection.Invalidate();
}

void TButtonItem::SetGlyph(const QPixmap& aValue) {
  FGlyph = aValue;
  Button().setIcon(aValue.isNull() ? QIcon() : QIcon(aValue));
  // The icon size follows the picture, so that it is shown unscaled. A null picture leaves the
  // size as it was.
  if (!aValue.isNull()) Button().setIconSize(aValue.size());
  FCollection.Invalidate();
}

void TButtonItem::SetKind(TButtonKind aValue) {
  // Setting the same kind again leaves the name and a glyph set by hand untouched.
  if (aValue == FKind) return;
  FKind = aValue;
  const QString word = KindWord(aValue);
  FName = word + QString::number(FIndex);
  // For bkClear at index 1 the name is "clear1" and the picture "searchedit_clear".
  // "searchedit_custom" has no picture, so the glyph is emptied. SetGlyph also does the new
  // layout.
  SetGlyph(QPixmap::fromImage(SearchEditResourceImage(QStringLiteral("searchedit_") + word)));
}

void TButtonItem::SetVisible(bool aValue) {
  FVisible = aValue;
  FCollection.Invalidate();
}

QMenu* TButtonItem::PopupMenu() const {
  return FPopupMenu;
}

void TButtonItem::SetPopupMenu(QMenu* aMenu) {
  FPopupMenu = aMenu;
}

void TButtonItem::ShowPopupMenu(const QPoint& aPosition) {
  // The position arrives in the button's own coordinates, while a menu opens at screen
  // coordinates.
  if (FPopupMenu && FButton) FPopupMenu->popup(FButton->mapToGlobal(aPosition));
}

// TButtonCollection -----------------------------------------------------------

TButtonItem* TButtonCollection::GetButtonItem(int aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? FItems[aIndex].get() : nullptr;
}

TButtonItem& TButtonCollection::Add() {
  // Count() is read before the item goes in, so the first index is 0. The items are held by
  // pointer, so references returned earlier stay valid as the vector grows, until Clear.
  FItems.push_back(std::make_unique<TButtonItem>(*this, Count()));
  Invalidate();
  return *FItems.back();
}

void TButtonCollection::Clear() {
  FItems.clear();
}

void TButtonCollection::Setup(TButtonItem& aItem) {
  // This runs for every item at every layout, so an owner's Setup must bear repeated calls;
  // TKivSearchEdit connects with Qt::UniqueConnection for that reason.
  if (auto* owner = dynamic_cast<IButtonProperties*>(&FOwner)) owner->Setup(aItem);
}

void TButtonCollection::Invalidate() {
  // For an owner at x 10 and 130 wide, the first button stands at 142 and the next visible one at
  // 142 + 24 + 2 = 168.
  int x = FOwner.x() + FOwner.width() + kGap;
  for (const auto& item : FItems) {
    Setup(*item);
    QToolButton& button = item->Button();
    QWidget* parent = FOwner.parentWidget();
    // A parentless button would show as a window of its own.
    if (button.parentWidget() != parent) button.setParent(parent);
    // A hidden button waits at the owner's corner and does not advance x, so it leaves no gap in
    // the row.
    button.move(FOwner.x(), FOwner.y());
    if (item->Visible()) {
      button.move(x, FOwner.y());
      x += button.width() + kGap;
    }
    button.setProperty("tag", item->Index());
    // This must follow setParent, which hides the widget it moves.
    button.setVisible(parent && item->Visible());
    button.update();
  }
}
