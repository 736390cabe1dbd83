#pragma once

#include <QList>
#include <QString>

// A wildcard pattern matched against whole texts: "*" stands for any run of
// characters (none included), "?" for exactly one character; every other
// character, "/" and "\" included, stands for itself. Characters are Unicode
// code points; a case-insensitive pattern compares both sides case-folded.
// Matching takes time proportional to the product of the lengths at worst,
// whatever the number of stars.
class TKivWildcard {
 public:
  TKivWildcard(const QString& aPattern, bool aCaseInsensitive);
  bool Matches(const QString& aText) const;

 private:
  QList<uint> FPattern;
  bool FCaseInsensitive;
};

inline bool KivWildcardMatch(const QString& aText, const QString& aPattern, bool aCaseInsensitive) {
  return TKivWildcard(aPattern, aCaseInsensitive).Matches(aText);
}
