#pragma once

#include <QString>

// The "most used values" limit a chart starts with: the largest values
// become slices and the rest one "Others" slice.
struct TKivGridChartMostUsedValues {
  bool Enabled = true;
  int Count = 10;
};

// A grid's chart options.
struct TKivGridChartOptions {
  int MaxLabelLength = 30;  // longest slice label kept whole, in UTF-8 bytes
  TKivGridChartMostUsedValues MostUsedValues;
};

// What the chart window asks the grid to count.
struct TKivChartFillSourceFlags {
  int ValuesColumn = -1;  // the column whose numbers weight the slices; -1: each row weighs 1
  bool MostUsedEnabled = false;
  int MostUsedCount = 0;
};

// The chart window's state handed to the title and change hooks.
struct TKivChartChangeFlags {
  bool CustomTitle = false;  // the title box holds text
  QString Title;
  int ValuesColumn = -1;
};
