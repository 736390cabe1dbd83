/*
 * Paints a cell that has an image in three passes: its background in a strip at the left, the cell
 * itself in the width that remains, then the image over the strip. Size, editing and events go to
 * the wrapped delegate. That one is held by a pointer that turns null when it is destroyed, so
 * every method tests it before use.
 */
#include "app/widgets/gridimagedelegate.h"

#include <QPainter>

namespace {

constexpr int kImageSize = 16;
constexpr int kImageMargin = 3;
constexpr int kFarLeft = 100000;

}  // namespace

TGridImageDelegate::TGridImageDelegate(QAbstractItemDelegate* cellDelegate, TImageOf imageOf, QObject* parent)
    : QStyledItemDelegate(parent), cell_(cellDelegate), imageOf_(std::move(imageOf)) {}

void TGridImageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const QIcon image = imageOf_ ? imageOf_(index) : QIcon();
  if (!cell_ || image.isNull()) {
    if (cell_) cell_->paint(painter, option, index);
    return;
  }
  // 16 + 2 * 3 = 22 pixels.
  const int reserved = kImageSize + 2 * kImageMargin;
  const QRect imageArea(option.rect.left(), option.rect.top(), reserved, option.rect.height());
  // The image area gets the cell's background from a cell drawn far to the
  // left (its text lies outside the clip), the rest the cell moved right.
  painter->save();
  // Intersecting keeps the clip the painter already has, so a partly visible cell does not paint
  // outside it.
  painter->setClipRect(imageArea, Qt::IntersectClip);
  QStyleOptionViewItem background(option);
  background.rect.setLeft(option.rect.left() - kFarLeft);
  background.rect.setRight(imageArea.right());
  cell_->paint(painter, background, index);
  painter->restore();
  QStyleOptionViewItem moved(option);
  // setLeft keeps the right edge, so the cell narrows by 22 pixels instead of running into the
  // next column.
  moved.rect.setLeft(option.rect.left() + reserved);
  cell_->paint(painter, moved, index);
  // In a cell 20 high with its top at 0, center().y() is 9, so the image starts at 2 and leaves 2
  // pixels above and below.
  const QRect target(imageArea.left() + kImageMargin, imageArea.center().y() - kImageSize / 2 + 1, kImageSize,
                     kImageSize);
  image.paint(painter, target);
}

QSize TGridImageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = cell_ ? cell_->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
  size.rwidth() += kImageSize + 2 * kImageMargin;
  // The least height is 18, one pixel above and below the image.
  size.setHeight(std::max(size.height(), kImageSize + 2));
  return size;
}

QWidget* TGridImageDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  return cell_ ? cell_->createEditor(parent, option, index) : nullptr;
}

void TGridImageDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (cell_) cell_->setEditorData(editor, index);
}

void TGridImageDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
  if (cell_) cell_->setModelData(editor, model, index);
}

bool TGridImageDelegate::eventFilter(QObject* watched, QEvent* event) {
  return cell_ ? cell_->eventFilter(watched, event) : QStyledItemDelegate::eventFilter(watched, event);
}
