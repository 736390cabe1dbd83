#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class TKivGrid;
struct TKivNode;

// The lightness of a colour, 0 to 255: the mean of its largest and smallest
// RGB components.
int KivLightness(const QColor& aColor);
// The colour of an odd row: the lightness moved by aLightness (up, wrapping
// past 255, when aLightness is at most the colour's lightness; else down,
// wrapping below 0), hue and saturation kept.
QColor ZebraShade(const QColor& aColor, int aLightness);
// Black on a light background (lightness above 128), white otherwise.
QColor TextColorOn(const QColor& aBackground);

// Where the focus and selection of a grid fall on one cell.
struct TKivCellState {
  bool MultiSelect = false;
  bool NodeSelected = false;
  bool FocusedNode = false;
  bool FocusedColumn = false;
  bool GridHasFocus = false;
};
// Whether a colour is dark (the base of a dark theme).
bool KivIsDark(const QColor& aColor);
// The fill of a cell: the blend colour for the focused cell, silver for the
// other marked cells (a dark grey on a dark base), invalid for a cell that
// keeps its background. A multi-select grid marks its selected nodes, a
// single-select grid its focused node.
QColor SelectionFill(const TKivCellState& aState, const QColor& aBlendColor, const QColor& aBase);

// Paints the grid's cells: alternate row shades, the focused and selected
// cells, text in a colour readable on its background, grid lines and HTML
// cells; gives the row heights the grid measures; and places the in-place
// editors (TKivGridEditLink) over the cells.
class TKivGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TKivGridDelegate(TKivGrid& aGrid);

  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
             const QModelIndex& aIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
  // The height of a text wrapped to a column width.
  int TextHeight(const QString& aText, int aWidth) const;

  QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& aOption,
                        const QModelIndex& aIndex) const override;
  void setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const override;
  void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override;
  void updateEditorGeometry(QWidget* aEditor, const QStyleOptionViewItem& aOption,
                            const QModelIndex& aIndex) const override;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  TKivCellState CellState(const TKivNode* aNode, int aColumn) const;
  void PaintHtml(QPainter* aPainter, const QRect& aRect, TKivNode* aNode, int aColumn) const;

  TKivGrid& FGrid;
};
