/*
 * Paints the grid's cells and answers its size questions. For each cell, paint settles one
 * background colour in steps (palette base, zebra shade, selection fill), fills the cell with it,
 * draws either plain text or HTML on top, and ends with the grid lines. The colour functions
 * depend on their arguments alone, while CellState gathers what SelectionFill needs from the grid.
 * The delegate keeps no drawing state: rendered HTML lives in each node's cache, and options are
 * read from the grid at every call.
 */
#include "components/kiv.ui.grid.painting.h"

#include <QPainter>
#include <QTextDocument>
#include <algorithm>

#include "components/kiv.ui.grid.h"

namespace {

// Silver and the grid lines' grey are for a light base; on a dark one they
// stand as far from the base the other way.
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kDarkSilver(0x5A, 0x5A, 0x5A);
const QColor kGridLine(0xD8, 0xD8, 0xD8);
const QColor kDarkGridLine(0x3C, 0x3C, 0x3C);
// Shared by paint and TextHeight: both must take off the same margins, or measured rows would not
// fit the wrapped text.
constexpr int kTextMargin = 4;
constexpr int kIconSize = 16;

}  // namespace

int KivLightness(const QColor& aColor) {
  const int high = std::max({aColor.red(), aColor.green(), aColor.blue()});
  const int low = std::min({aColor.red(), aColor.green(), aColor.blue()});
  // Integer division rounds down: pure red gives (255 + 0) / 2 = 127, so it counts as dark and
  // gets white text.
  return (high + low) / 2;
}

QColor ZebraShade(const QColor& aColor, int aLightness) {
  const int lightness = KivLightness(aColor);
  // With aLightness 245, white goes from 255 to 500 % 256 = 244, and a dark 30 goes to -215 + 256
  // = 41, so one setting shades both bases slightly. The added 256 is needed because % keeps the
  // minus sign in C++.
  const int shaded =
      aLightness <= lightness ? (lightness + aLightness) % 256 : ((lightness - aLightness) % 256 + 256) % 256;
  return QColor::fromHsl(aColor.hslHue(), aColor.hslSaturation(), shaded);
}

QColor TextColorOn(const QColor& aBackground) {
  return KivLightness(aBackground) > 128 ? QColor(Qt::black) : QColor(Qt::white);
}

bool KivIsDark(const QColor& aColor) {
  return KivLightness(aColor) < 128;
}

QColor SelectionFill(const TKivCellState& aState, const QColor& aBlendColor, const QColor& aBase) {
  const bool marked = aState.MultiSelect ? aState.NodeSelected : aState.FocusedNode;
  if (!marked) return {};
  const bool focusedCell = aState.FocusedNode && aState.FocusedColumn;
  // In a single-select grid the marked node is already the focused one, so the column decides,
  // with or without input focus. A multi-select grid also needs the focus; without it the focused
  // cell turns silver like the rest of its row.
  const bool blend = aState.MultiSelect ? focusedCell && aState.GridHasFocus : aState.FocusedColumn;
  if (blend) return aBlendColor;
  return KivIsDark(aBase) ? kDarkSilver : kSilver;
}

TKivGridDelegate::TKivGridDelegate(TKivGrid& aGrid) : QStyledItemDelegate(&aGrid), FGrid(aGrid) {}

TKivCellState TKivGridDelegate::CellState(const TKivNode* aNode, int aColumn) const {
  TKivCellState state;
  state.MultiSelect = FGrid.TreeOptions().SelectionOptions.testFlag(TKivSelectionOption::toMultiSelect);
  const QModelIndex index = FGrid.IndexOf(aNode);
  // Row numbers start again under each parent, so the parent index is needed to tell a member node
  // from a top-level row.
  state.NodeSelected = index.isValid() && FGrid.selectionModel()->isRowSelected(index.row(), index.parent());
  // Without the null check, a cell with no node would count as focused whenever FocusedNode() is
  // null too.
  state.FocusedNode = aNode != nullptr && FGrid.FocusedNode() == aNode;
  state.FocusedColumn = FGrid.currentIndex().column() == aColumn;
  state.GridHasFocus = FGrid.hasFocus();
  return state;
}

void TKivGridDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                             const QModelIndex& aIndex) const {
  TKivNode* node = FGrid.NodeOf(aIndex);
  const QRect rect = aOption.rect;
  const QColor base = aOption.palette.color(QPalette::Base);
  QColor background = base;
  if (FGrid.ZebraPaint && node != nullptr && node->ShownIndex % 2 == 1)
    background = ZebraShade(background, FGrid.ZebraLightness());
  const TKivCellState state = CellState(node, aIndex.column());
  const QColor fill = SelectionFill(state, FGrid.Colors().SelectionRectangleBlendColor, base);
  // The selection replaces the zebra shade, and TextColorOn below then works from the colour
  // really painted.
  if (fill.isValid()) background = fill;
  aPainter->fillRect(rect, background);

  const TKivGridColumn* column = FGrid.FindColumnByIndex(aIndex.column());
  if (column != nullptr && column->DataType == TKivColumnDataType::cdtHtml) {
    PaintHtml(aPainter, rect, node, aIndex.column());
  } else {
    const TKivPaintOptions paint = FGrid.TreeOptions().PaintOptions;
    // Affects the text colour only; the fill is already painted. When the selection counts as
    // hidden, the text falls back to black or white by background.
    const bool selectionShown = FGrid.hasFocus() || !paint.testFlag(TKivPaintOption::toHideSelection) ||
                                paint.testFlag(TKivPaintOption::toPopupMode);
    // The selection's text colour goes with the selection's colour only: on
    // the silver of a grid without the focus it would be white on silver.
    const bool focusedCell = state.NodeSelected && state.FocusedNode && state.FocusedColumn &&
                             fill == FGrid.Colors().SelectionRectangleBlendColor;
    aPainter->setPen(selectionShown && focusedCell ? FGrid.Colors().SelectionTextColor
                                                   : TextColorOn(background));
    aPainter->setFont(aOption.font);
    QRect textRect = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    if (const QIcon icon = FGrid.ImageOf(node, aIndex.column()); !icon.isNull()) {
      // For a cell starting at x = 0 the icon covers 4 to 19, and the text then starts at 19 + 4 =
      // 23.
      const QRect iconRect(textRect.left(), rect.center().y() - kIconSize / 2, kIconSize, kIconSize);
      icon.paint(aPainter, iconRect);
      textRect.setLeft(iconRect.right() + kTextMargin);
    }
    const QString text = aIndex.data(Qt::DisplayRole).toString();
    const Qt::Alignment alignment =
        (column != nullptr ? column->Alignment : Qt::AlignLeft) | Qt::AlignVCenter;
    if (FGrid.NodeOptions().MultiLine())
      aPainter->drawText(textRect, alignment | Qt::TextWordWrap, text);
    else
      aPainter->drawText(textRect, alignment,
                         aOption.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
  }

  const TKivPaintOptions paint = FGrid.TreeOptions().PaintOptions;
  // Drawn last, because the background fill would cover them. The colour follows the base, not the
  // cell's background, so lines look the same across selected rows.
  aPainter->setPen(KivIsDark(base) ? kDarkGridLine : kGridLine);
  if (paint.testFlag(TKivPaintOption::toShowHorzGridLines))
    aPainter->drawLine(rect.bottomLeft(), rect.bottomRight());
  if (paint.testFlag(TKivPaintOption::toShowVertGridLines))
    aPainter->drawLine(rect.topRight(), rect.bottomRight());
}

// The HTML of a cell is drawn once per text and cell size into a bitmap
// kept in the node, 10 pixels narrower and 4 lower than the cell, at 2, 2.
void TKivGridDelegate::PaintHtml(QPainter* aPainter, const QRect& aRect, TKivNode* aNode, int aColumn) const {
  // The bitmap is 10 by 4 pixels smaller than the cell, so anything at or below that size would
  // leave nothing to paint on.
  if (aNode == nullptr || aRect.width() <= 10 || aRect.height() <= 4) return;
  // Asked for at every paint, even when the bitmap is cached, since the text is part of the key.
  const QString html = FGrid.DoBeforeHtmlRendering(aNode, aColumn);
  const QString key = html + QString::number(aRect.width()) + QString::number(aRect.height());
  const auto hash = static_cast<uint32_t>(qHash(key));
  const TKivNodeColumnCache* cached = aNode->Cache().GetColumnCache(aColumn);
  if (cached == nullptr || cached->Hash != hash) {
    TKivNodeColumnCache entry{aColumn, QPixmap(aRect.width() - 10, aRect.height() - 4), hash};
    entry.Bitmap.fill(Qt::transparent);
    QTextDocument document;
    document.setHtml(html);
    document.setTextWidth(entry.Bitmap.width());
    QPainter painter(&entry.Bitmap);
    document.drawContents(&painter, QRectF(entry.Bitmap.rect()));
    // The painter must let go of the bitmap before the entry is moved into the cache.
    painter.end();
    aNode->Cache().SetColumnCache(std::move(entry));
    // The entry has been moved from, so the bitmap is fetched again from the cache.
    cached = aNode->Cache().GetColumnCache(aColumn);
  }
  aPainter->drawPixmap(aRect.topLeft() + QPoint(2, 2), cached->Bitmap);
}

QSize TKivGridDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const {
  const QSize natural = QStyledItemDelegate::sizeHint(aOption, aIndex);
  return QSize(natural.width(), FGrid.MeasureNode(FGrid.NodeOf(aIndex)));
}

int TKivGridDelegate::TextHeight(const QString& aText, int aWidth) const {
  const QFontMetrics metrics(FGrid.font());
  // A width of 100 wraps at 92, as in paint; max keeps columns of 8 pixels or less at a positive
  // width. The height of 1 << 20 only leaves room for the text to grow.
  const QRect bounds(0, 0, std::max(1, aWidth - 2 * kTextMargin), 1 << 20);
  return metrics.boundingRect(bounds, Qt::TextWordWrap, aText).height() + 4;
}
