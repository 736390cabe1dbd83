#pragma once

#include <QList>
#include <QString>

// A wildcard pattern matched against whole texts: "*" stands for any run of
// characters (none included), "?" for exactly one character, and "[*]",
// "[?]" and "[[]" for the star, the question mark and the opening bracket
// themselves; every other character, "/", "\" and other brackets included,
// stands for itself. Characters are Unicode code points; a case-insensitive
// pattern compares both sides case-folded. Matching takes time proportional
// to the product of the lengths at worst, whatever the number of stars.
class TKivWildcard {
 public:
  TKivWildcard(const QString& aPattern, bool aCaseInsensitive);
  bool Matches(const QString& aText) const;
  // The pattern that matches aText and nothing else.
  static QString Escape(const QString& aText);

 private:
  enum class TKind { Literal, AnyOne, AnyRun };
  struct TToken {
    TKind Kind;
    uint Character;
  };
  static QList<TToken> Tokens(const QList<uint>& aPattern);

  QList<TToken> FPattern;
  bool FCaseInsensitive;
};

inline bool KivWildcardMatch(const QString& aText, const QString& aPattern, bool aCaseInsensitive) {
  return TKivWildcard(aPattern, aCaseInsensitive).Matches(aText);
}
