#pragma once

#include <QHeaderView>

class TKivGrid;

// The grid's header: movable, resizable sections; a left click sorts by the
// column (the grid runs the ascending, descending, unsorted cycle).
class TKivGridHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit TKivGridHeader(TKivGrid& aGrid);
};
