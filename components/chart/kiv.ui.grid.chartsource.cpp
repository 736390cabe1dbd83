/*
 * Sums row weights per label and shapes the result into pie slices, with helpers that shorten
 * labels. Add gathers entries in the order met, with a map from label to position beside them;
 * Slices works on a copy, so a tally can be sliced again with another limit.
 */
#include "components/chart/kiv.ui.grid.chartsource.h"

#include <algorithm>

namespace {

std::string FoldCase(const std::string& aText) {
  return QString::fromStdString(aText).toCaseFolded().toStdString();
}

bool IsUtf8Continuation(char aByte) {
  return (static_cast<unsigned char>(aByte) & 0xC0) == 0x80;
}

}  // namespace

void TKivChartTally::Add(const std::string& aLabel, double aWeight) {
  // The stored position is the one a new entry is about to take. Only the key is folded; the entry
  // keeps its label as written.
  const auto [found, inserted] =
      FIndex.try_emplace(FCaseInsensitive ? FoldCase(aLabel) : aLabel, FEntries.size());
  if (inserted)
    FEntries.push_back({aLabel, aWeight});
  else
    FEntries[found->second].Weight += aWeight;
}

std::vector<TKivChartTallyEntry> TKivChartTally::Slices(bool aMostUsedOnly, int aCount,
                                                        const std::string& aOthersLabel) const {
  if (!aMostUsedOnly) return FEntries;
  std::vector<TKivChartTallyEntry> sorted = FEntries;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TKivChartTallyEntry& aLeft, const TKivChartTallyEntry& aRight) {
                     return aLeft.Weight > aRight.Weight;
                   });
  // A negative count acts as 0. Weights 5, 3, 2, 1 with a count of 2 give 5, 3 and a last slice of
  // 2 + 1 = 3.
  const std::size_t kept = std::min(sorted.size(), static_cast<std::size_t>(std::max(aCount, 0)));
  if (kept == sorted.size()) return sorted;
  double others = 0;
  for (std::size_t i = kept; i < sorted.size(); ++i) others += sorted[i].Weight;
  sorted.resize(kept);
  sorted.push_back({aOthersLabel, others});
  return sorted;
}

std::string KivCutChartLabel(const std::string& aLabel, int aMaxBytes) {
  const std::size_t max = static_cast<std::size_t>(std::max(aMaxBytes, 0));
  if (aLabel.size() <= max) return aLabel;
  // The byte at end is the first one cut; while it continues a character, the cut moves back to
  // that character's start. The dots come on top of the limit.
  std::size_t end = max;
  while (end > 0 && IsUtf8Continuation(aLabel[end])) --end;
  return aLabel.substr(0, end) + "...";
}

QString KivFirstWords(const QString& aLabel, int aWords) {
  QString result;
  qsizetype start = 0;
  for (int i = 0; i < aWords; ++i) {
    const qsizetype blank = aLabel.indexOf(u' ', start);
    if (blank < 0) {
      result += aLabel.mid(start);
      break;
    }
    // The blank is kept to part the words, and the final trim drops the last one. Two blanks in a
    // row enclose an empty word, which counts.
    result += aLabel.mid(start, blank - start + 1);
    start = blank + 1;
  }
  return result.trimmed();
}
