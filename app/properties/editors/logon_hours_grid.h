#pragma once

// The week grid of the logon-hours editor: 25 columns (day names, then the
// hours 0 to 23) by 8 rows (hour numbers, then Sunday to Saturday), painted
// from the cells' allowed state. The user selects one rectangle of cells by
// dragging the mouse or with the arrow keys (Shift extends); a day name
// stands for its whole day, an hour number for that hour of every day.

#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPainter;

class TLogonHoursGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 25;
  static constexpr int kRows = 8;

  explicit TLogonHoursGrid(QWidget* parent = nullptr);

  // Whether hour column `column` (1..24) of day row `row` (1..7) is allowed.
  void SetCellAllowed(std::function<bool(int column, int row)> allowed);
  // Row labels, Sunday first; column 0 becomes as wide as the widest plus 8.
  void SetDayNames(const QStringList& names);

  // The selected cells as the user marked them (columns as x, rows as y).
  QRect Selection() const;
  void SetSelection(const QRect& cells);
  // The hour cells the selection stands for.
  QRect Block() const { return BlockOf(Selection()); }
  static QRect BlockOf(const QRect& selection);

  // Where a cell is drawn, and the cell under a point (clamped to the grid).
  QRect CellRect(int column, int row) const;
  QPoint CellAt(const QPoint& position) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // The selection changed (the grid's after-selection event).
  void AfterSelection();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int ColumnLeft(int column) const;
  int ColumnWidth(int column) const;
  void Select(QPoint anchor, QPoint current);
  void PaintDayNames(QPainter& painter) const;
  void PaintHourNumbers(QPainter& painter) const;
  void PaintHours(QPainter& painter) const;
  void PaintBlockFrame(QPainter& painter) const;

  std::function<bool(int, int)> allowed_;
  QStringList dayNames_;
  int dayColumnWidth_ = 0;
  QPoint anchor_{1, 1};
  QPoint current_{1, 1};
};
