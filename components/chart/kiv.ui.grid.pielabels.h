#pragma once

#include <QStringList>
#include <vector>

class QChart;
class QGraphicsTextItem;
class QPieSeries;

// The labels written inside the slices of a pie. The chart library draws a
// slice's own label under the slices after it, and cuts it where the pie
// ends; these are drawn above every slice, each in black or white as stands
// out on its slice (with a halo of the other, for where a long label leaves
// its slice), lines centred, and kept inside the plot area (a label wider
// than the area is wrapped). They do not take the mouse: a click reaches
// the slice.
class TKivPieInsideLabels {
 public:
  TKivPieInsideLabels(QChart& aChart, QPieSeries& aSeries);
  ~TKivPieInsideLabels();
  TKivPieInsideLabels(const TKivPieInsideLabels&) = delete;
  TKivPieInsideLabels& operator=(const TKivPieInsideLabels&) = delete;

  // Shows each text (rich text) in the slice of the same place (aRotated:
  // along its arc); no texts, no labels. Called again whenever the slices
  // or their labels change.
  void Show(const QStringList& aTexts, bool aRotated);
  // Lays the labels out again where the pie now stands.
  void Place();

 private:
  void Clear();

  QChart& FChart;
  QPieSeries& FSeries;
  std::vector<QGraphicsTextItem*> FItems;  // owned by the chart
  bool FRotated = false;
};
