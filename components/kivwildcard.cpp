#include "components/kivwildcard.h"

namespace {

QList<uint> CodePoints(const QString& aText, bool aFold) {
  return (aFold ? aText.toCaseFolded() : aText).toUcs4();
}

}  // namespace

TKivWildcard::TKivWildcard(const QString& aPattern, bool aCaseInsensitive)
    : FPattern(CodePoints(aPattern, aCaseInsensitive)), FCaseInsensitive(aCaseInsensitive) {}

// Greedy matching with one resumption point: on a mismatch after a star, the
// star takes one more character and matching resumes there. Earlier stars
// never need revisiting, since the latest star can absorb anything they would.
bool TKivWildcard::Matches(const QString& aText) const {
  const QList<uint> text = CodePoints(aText, FCaseInsensitive);
  const QList<uint>& pattern = FPattern;
  qsizetype t = 0, p = 0;
  qsizetype starPattern = -1, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starText = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (starPattern >= 0) {
      p = starPattern + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
