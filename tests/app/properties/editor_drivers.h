#pragma once

// What tests of the property editors do as a user would: drag over the
// logon-hours grid, answer the "Rename" input box of a list, read a list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QStringList>
#include <utility>

#include "app/properties/editors/logon_hours_grid.h"
#include "tests/support/modal_answerer.h"

namespace quarn::test {

using Cell = std::pair<int, int>;  // column (hour + 1), row (day + 1)

inline QPoint CellCentre(const TLogonHoursGrid& grid, Cell cell) {
  return grid.CellRect(cell.first, cell.second).center();
}

inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// Presses on one cell, moves over the grid with the button held, releases.
inline void DragCells(TLogonHoursGrid& grid, Cell from, Cell to) {
  SendMouse(grid, QEvent::MouseButtonPress, CellCentre(grid, from), Qt::LeftButton);
  SendMouse(grid, QEvent::MouseMove, CellCentre(grid, {(from.first + to.first) / 2, to.second}),
            Qt::LeftButton);
  SendMouse(grid, QEvent::MouseMove, CellCentre(grid, to), Qt::LeftButton);
  SendMouse(grid, QEvent::MouseButtonRelease, CellCentre(grid, to), Qt::NoButton);
}

inline void ClickCell(TLogonHoursGrid& grid, Cell cell) {
  SendMouse(grid, QEvent::MouseButtonPress, CellCentre(grid, cell), Qt::LeftButton);
  SendMouse(grid, QEvent::MouseButtonRelease, CellCentre(grid, cell), Qt::NoButton);
}

inline QStringList Entries(const QListWidget& list) {
  QStringList entries;
  for (int row = 0; row < list.count(); ++row) entries << list.item(row)->text();
  return entries;
}

inline QString SelectedEntry(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? QString() : selected.front()->text();
}

inline void SelectEntry(QListWidget& list, const QString& text) {
  const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  list.setCurrentItem(found.front());
}

// Answers the next "Rename" input box with `answer`, or cancels it when the
// answer is empty; `offered` gets the text the box offered.
inline void AnswerRename(ModalAnswerer& modals, const QString& answer, QString* offered = nullptr) {
  modals.Then([answer, offered](QWidget& modal) {
    auto* box = qobject_cast<QInputDialog*>(&modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Rename");
    if (offered) *offered = box->textValue();
    if (answer.isEmpty()) {
      box->reject();
      return;
    }
    box->setTextValue(answer);
    box->accept();
  });
}

}  // namespace quarn::test
