/*
 * Compiles a pattern into tokens once, in the constructor, and then walks the tokens and a text
 * side by side. Pattern and text both go through CodePoints with the same folding flag, so they
 * are compared in the same form, one code point at a time.
 */
#include "components/kivwildcard.h"

namespace {

QList<uint> CodePoints(const QString& aText, bool aFold) {
  return (aFold ? aText.toCaseFolded() : aText).toUcs4();
}

bool IsSpecial(uint aCharacter) {
  return aCharacter == '*' || aCharacter == '?' || aCharacter == '[';
}

}  // namespace

TKivWildcard::TKivWildcard(const QString& aPattern, bool aCaseInsensitive)
    : FPattern(Tokens(CodePoints(aPattern, aCaseInsensitive))), FCaseInsensitive(aCaseInsensitive) {}

QList<TKivWildcard::TToken> TKivWildcard::Tokens(const QList<uint>& aPattern) {
  QList<TToken> tokens;
  for (qsizetype i = 0; i < aPattern.size(); ++i) {
    const uint character = aPattern[i];
    // "[*]" becomes one literal star, the loop's own step passing the third character. "[a]" stays
    // three literals, and "[*" is a literal bracket followed by a star.
    if (character == '[' && i + 2 < aPattern.size() && IsSpecial(aPattern[i + 1]) && aPattern[i + 2] == ']') {
      tokens.append({TKind::Literal, aPattern[i + 1]});
      i += 2;
    } else if (character == '*') {
      tokens.append({TKind::AnyRun, character});
    } else if (character == '?') {
      tokens.append({TKind::AnyOne, character});
    } else {
      tokens.append({TKind::Literal, character});
    }
  }
  return tokens;
}

QString TKivWildcard::Escape(const QString& aText) {
  QString pattern;
  pattern.reserve(aText.size());
  for (const QChar character : aText) {
    // UTF-16 units are enough here, since half of a surrogate pair never equals one of these ASCII
    // characters.
    if (IsSpecial(character.unicode()))
      pattern += QStringLiteral("[") + character + QStringLiteral("]");
    else
      pattern += character;
  }
  return pattern;
}

// Greedy matching with one resumption point: on a mismatch after a star, the
// star takes one more character and matching resumes there. Earlier stars
// never need revisiting, since the latest star can absorb anything they would.
bool TKivWildcard::Matches(const QString& aText) const {
  const QList<uint> text = CodePoints(aText, FCaseInsensitive);
  const QList<TToken>& pattern = FPattern;
  auto isRun = [&pattern](qsizetype aAt) {
    return aAt < pattern.size() && pattern[aAt].Kind == TKind::AnyRun;
  };
  qsizetype t = 0, p = 0;
  qsizetype starPattern = -1, starText = 0;
  while (t < text.size()) {
    if (isRun(p)) {
      // The star starts out taking nothing; its place and the text position are kept for a later
      // retry.
      starPattern = p++;
      starText = t;
    } else if (p < pattern.size() && (pattern[p].Kind == TKind::AnyOne || pattern[p].Character == text[t])) {
      ++p;
      ++t;
    } else if (starPattern >= 0) {
      // With "*ab" on "aab", the b fails at text position 1, so p returns to 1 and t to 1, where
      // "ab" then fits.
      p = starPattern + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (isRun(p)) ++p;
  // Stars at the end match an empty run; any other token left over means the text was too short.
  return p == pattern.size();
}
