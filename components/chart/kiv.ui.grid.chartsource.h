#pragma once

#include <QColor>
#include <QString>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One point of a chart: a pie slice of value Y, pulled out of the pie by X
// (a fraction of the radius, 0 for in place).
struct TKivChartPoint {
  double X = 0;
  double Y = 0;
  QString Label;
  QColor Color;
};

// The points a chart shows, in order.
class TKivChartSource {
 public:
  void Clear() { FPoints.clear(); }
  void Add(TKivChartPoint aPoint) { FPoints.push_back(std::move(aPoint)); }
  int Count() const { return static_cast<int>(FPoints.size()); }
  TKivChartPoint& Item(int aIndex) { return FPoints.at(static_cast<std::size_t>(aIndex)); }
  const TKivChartPoint& Item(int aIndex) const { return FPoints.at(static_cast<std::size_t>(aIndex)); }
  const std::vector<TKivChartPoint>& Points() const { return FPoints; }

 private:
  std::vector<TKivChartPoint> FPoints;
};

// A label and the summed weight of the rows that hold it.
struct TKivChartTallyEntry {
  std::string Label;
  double Weight = 0;
};

// Sums weights per distinct label, in the order labels are first met. With
// aCaseInsensitive, labels that differ only by letter case share one entry,
// shown as first met.
class TKivChartTally {
 public:
  explicit TKivChartTally(bool aCaseInsensitive) : FCaseInsensitive(aCaseInsensitive) {}

  void Add(const std::string& aLabel, double aWeight);
  const std::vector<TKivChartTallyEntry>& Entries() const { return FEntries; }
  // The slices: with aMostUsedOnly, the aCount largest entries (largest
  // first, ties in the order met) and, when any entry is left over, one
  // more under aOthersLabel weighing what the left-over entries weigh
  // together; otherwise every entry in the order met.
  std::vector<TKivChartTallyEntry> Slices(bool aMostUsedOnly, int aCount,
                                          const std::string& aOthersLabel) const;

 private:
  bool FCaseInsensitive;
  std::vector<TKivChartTallyEntry> FEntries;
  std::unordered_map<std::string, std::size_t> FIndex;
};

// A label cut to at most aMaxBytes bytes of UTF-8, never inside a character,
// followed by "..." when anything was cut.
std::string KivCutChartLabel(const std::string& aLabel, int aMaxBytes);

// The first aWords blank-separated words of a label, trimmed.
QString KivFirstWords(const QString& aLabel, int aWords);
