/*
 * Draws the week and keeps the selection as two corner cells, the anchor and the current one.
 * Mouse and key handlers work out a cell and hand it to Select, the one place that changes the
 * corners; it clamps them, repaints and emits AfterSelection. The allowed states live outside:
 * painting asks the callback for each hour cell, so an owner that changes its data must also have
 * the widget repainted. The red frame shows the block the selection stands for, not the selection
 * itself.
 */
#include "app/properties/editors/logon_hours_grid.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kHourWidth = 18;
constexpr int kRowHeight = 22;
constexpr int kDayNamePadding = 8;
constexpr int kDayNameIndent = 2;
constexpr int kFrameWidth = 2;
constexpr int kLastColumn = TLogonHoursGrid::kColumns - 1;
constexpr int kLastRow = TLogonHoursGrid::kRows - 1;

}  // namespace

TLogonHoursGrid::TLogonHoursGrid(QWidget* parent) : QWidget(parent) {
  // A plain QWidget takes no keyboard focus by default, and without it the arrow keys would not
  // arrive.
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  SetDayNames({});
}

void TLogonHoursGrid::SetCellAllowed(std::function<bool(int column, int row)> allowed) {
  allowed_ = std::move(allowed);
  update();
}

void TLogonHoursGrid::SetDayNames(const QStringList& names) {
  dayNames_ = names;
  const QFontMetrics metrics(font());
  int widest = 0;
  for (const QString& name : names) widest = std::max(widest, metrics.horizontalAdvance(name));
  dayColumnWidth_ = widest + kDayNamePadding;
  // The size is fixed to sizeHint, which depends on the name column's width, so the layout has to
  // be told to ask again.
  updateGeometry();
  update();
}

QRect TLogonHoursGrid::Selection() const {
  // The corners are sorted because a drag may run up or left: anchor (5,3) and current (2,6) give
  // columns 2 to 5 and rows 3 to 6. Both corners are inclusive.
  return QRect(QPoint(std::min(anchor_.x(), current_.x()), std::min(anchor_.y(), current_.y())),
               QPoint(std::max(anchor_.x(), current_.x()), std::max(anchor_.y(), current_.y())));
}

void TLogonHoursGrid::SetSelection(const QRect& cells) {
  // The top left cell becomes the anchor, and AfterSelection is emitted just as for a user's
  // change.
  Select(cells.topLeft(), cells.bottomRight());
}

QRect TLogonHoursGrid::BlockOf(const QRect& selection) {
  QRect block = selection;
  // A header cell alone widens to its whole row or column, while a range that merely starts in the
  // header loses it: (0,3) alone gives columns 1 to 24 of row 3, but (0,3) to (5,3) gives columns
  // 1 to 5. The corner cell (0,0) alone gives the whole week.
  if (selection.left() == 0) {
    block.setLeft(1);
    if (selection.right() == 0) block.setRight(kLastColumn);
  }
  if (selection.top() == 0) {
    block.setTop(1);
    if (selection.bottom() == 0) block.setBottom(kLastRow);
  }
  return block;
}

int TLogonHoursGrid::ColumnLeft(int column) const {
  return column == 0 ? 0 : dayColumnWidth_ + (column - 1) * kHourWidth;
}

int TLogonHoursGrid::ColumnWidth(int column) const {
  return column == 0 ? dayColumnWidth_ : kHourWidth;
}

QRect TLogonHoursGrid::CellRect(int column, int row) const {
  return QRect(ColumnLeft(column), row * kRowHeight, ColumnWidth(column), kRowHeight);
}

QPoint TLogonHoursGrid::CellAt(const QPoint& position) const {
  const int x = position.x();
  // With a name column 40 wide, x = 80 gives 1 + 40 / 18 = 3. A negative x, as in a drag beyond
  // the left edge, falls in column 0.
  const int column = x < dayColumnWidth_ ? 0 : 1 + (x - dayColumnWidth_) / kHourWidth;
  return {std::clamp(column, 0, kLastColumn), std::clamp(position.y() / kRowHeight, 0, kLastRow)};
}

QSize TLogonHoursGrid::sizeHint() const {
  return {ColumnLeft(kLastColumn) + kHourWidth + 1, kRows * kRowHeight + 1};
}

void TLogonHoursGrid::Select(QPoint anchor, QPoint current) {
  const auto clamp = [](QPoint cell) {
    return QPoint(std::clamp(cell.x(), 0, kLastColumn), std::clamp(cell.y(), 0, kLastRow));
  };
  anchor = clamp(anchor);
  current = clamp(current);
  // Stops repeated signals while a drag stays within one cell or an arrow key pushes against the
  // edge.
  if (anchor == anchor_ && current == current_) return;
  anchor_ = anchor;
  current_ = current;
  update();
  // Emitted after both corners are stored, so a slot that calls Selection or Block sees the new
  // state.
  emit AfterSelection();
}

void TLogonHoursGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint cell = CellAt(event->position().toPoint());
  const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
  // With Shift the old anchor stays and only the other corner moves.
  Select(extend ? anchor_ : cell, cell);
}

void TLogonHoursGrid::mouseMoveEvent(QMouseEvent* event) {
  // For a move event button() is always NoButton; the held buttons are in buttons().
  if (event->buttons().testFlag(Qt::LeftButton)) Select(anchor_, CellAt(event->position().toPoint()));
}

void TLogonHoursGrid::keyPressEvent(QKeyEvent* event) {
  QPoint step;
  switch (event->key()) {
    case Qt::Key_Left:
      step = {-1, 0};
      break;
    case Qt::Key_Right:
      step = {1, 0};
      break;
    case Qt::Key_Up:
      step = {0, -1};
      break;
    case Qt::Key_Down:
      step = {0, 1};
      break;
    default:
      // Unhandled keys go to the base class, which ignores them so that they reach the parent,
      // such as a dialog waiting for Enter or Escape.
      QWidget::keyPressEvent(event);
      return;
  }
  const QPoint current = current_ + step;
  Select(event->modifiers().testFlag(Qt::ShiftModifier) ? anchor_ : current, current);
}

// Painting.

void TLogonHoursGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintDayNames(painter);
  PaintHourNumbers(painter);
  PaintHours(painter);
  // Comes last, as the hour cells would paint over the frame.
  PaintBlockFrame(painter);
}

void TLogonHoursGrid::PaintDayNames(QPainter& painter) const {
  painter.setPen(palette().color(QPalette::Mid));
  for (int row = 0; row < kRows; ++row) {
    const QRect cell = CellRect(0, row);
    painter.fillRect(cell, palette().color(QPalette::Button));
    // A one-pixel outline is drawn one pixel wider and higher than its rectangle, hence the
    // shrinking to stay within the cell.
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
  }
  painter.setPen(palette().color(QPalette::ButtonText));
  for (int row = 1; row < kRows && row - 1 < dayNames_.size(); ++row)
    painter.drawText(CellRect(0, row).adjusted(kDayNameIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     dayNames_[row - 1]);
}

// Each pair of hour columns reads as one header block; the numbers 02 to 22
// straddle the line of their hour, 0 stands at both ends of the day.
void TLogonHoursGrid::PaintHourNumbers(QPainter& painter) const {
  painter.setPen(palette().color(QPalette::Mid));
  for (int column = 1; column < kColumns; column += 2) {
    const QRect pair = CellRect(column, 0).united(CellRect(column + 1, 0));
    painter.fillRect(pair, palette().color(QPalette::Button));
    painter.drawRect(pair.adjusted(0, 0, -1, -1));
  }
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(CellRect(1, 0), Qt::AlignCenter, QStringLiteral("0"));
  painter.drawText(CellRect(kLastColumn, 0), Qt::AlignCenter, QStringLiteral("0"));
  for (int hour = 2; hour <= 22; hour += 2) {
    const QString number = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
    // Hour h has column h + 1, so its line is the edge between columns h and h + 1: for 14 the "1"
    // ends column 14 and the "4" starts column 15.
    painter.drawText(CellRect(hour, 0), Qt::AlignRight | Qt::AlignVCenter, number.left(1));
    painter.drawText(CellRect(hour + 1, 0), Qt::AlignLeft | Qt::AlignVCenter, number.right(1));
  }
}

void TLogonHoursGrid::PaintHours(QPainter& painter) const {
  const QColor allowedColor(Qt::blue);
  const QColor deniedColor = palette().color(QPalette::Dark);
  const QColor border = palette().color(QPalette::Window);
  for (int row = 1; row < kRows; ++row)
    for (int column = 1; column < kColumns; ++column) {
      const QRect cell = CellRect(column, row);
      // Without a callback every hour is shown as denied.
      const bool allowed = allowed_ && allowed_(column, row);
      painter.fillRect(cell, border);
      painter.fillRect(cell.adjusted(1, 1, -1, -1), allowed ? allowedColor : deniedColor);
    }
}

void TLogonHoursGrid::PaintBlockFrame(QPainter& painter) const {
  const QRect block = Block();
  const QRect frame = CellRect(block.left(), block.top()).united(CellRect(block.right(), block.bottom()));
  painter.setPen(QPen(Qt::red, kFrameWidth));
  painter.setBrush(Qt::NoBrush);
  // The pen is centred on the outline, so the inset keeps the two-pixel line inside the block.
  painter.drawRect(frame.adjusted(1, 1, -1, -1));
}
