#include "components/kiv.ui.grid.texttable.h"

namespace {

// Pixels to twips at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;

QString OneLine(QString aText) {
  return aText.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

// A cell holding the separator or a double quote goes between double
// quotes, its own doubled, so that the line splits where the cells end.
QString TextCell(const QString& aCell, const QString& aSeparator) {
  QString text = OneLine(aCell);
  if (!text.contains(u'"') && (aSeparator.isEmpty() || !text.contains(aSeparator))) return text;
  return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Control characters other than line breaks and tabs have no place in an
// HTML (or XML) text: they become blanks.
QString HtmlText(const QString& aText) {
  QString result = aText.toHtmlEscaped();
  for (QChar& c : result)
    if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t') c = u' ';
  result.replace(u'\'', QStringLiteral("&#39;"));
  return result.replace(QStringLiteral("\r\n"), QStringLiteral("<br/>"))
      .replace(u'\n', QStringLiteral("<br/>"));
}

void AppendHtmlRow(std::string& aOut, const QStringList& aCells, const char* aTag) {
  aOut += "<tr>";
  for (const QString& cell : aCells) {
    aOut += '<';
    aOut += aTag;
    aOut += '>';
    aOut += HtmlText(cell).toStdString();
    aOut += "</";
    aOut += aTag;
    aOut += '>';
  }
  aOut += "</tr>\n";
}

// ASCII as it is, but for the three characters RTF reserves; line breaks
// as \line; anything else as \uN? with N the signed UTF-16 code unit (two
// for characters beyond the first plane).
std::string RtfText(const QString& aText) {
  std::string result;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const char16_t unit = aText[i].unicode();
    if (unit == u'\r' && i + 1 < aText.size() && aText[i + 1] == u'\n') continue;
    if (unit == u'\n' || unit == u'\r') {
      result += "\\line ";
    } else if (unit == u'\\' || unit == u'{' || unit == u'}') {
      result += '\\';
      result += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x80) {
      result += static_cast<char>(unit);
    } else if (unit < 0x20) {
      result += ' ';
    } else {
      result += "\\u" + std::to_string(static_cast<int16_t>(unit)) + '?';
    }
  }
  return result;
}

void AppendRtfRow(std::string& aOut, const QStringList& aCells, const std::vector<int>& aWidths, bool aBold) {
  aOut += "\\trowd\\trgaph60";
  int right = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(aCells.size()); ++i) {
    right += (i < aWidths.size() ? std::max(aWidths[i], 10) : 100) * kTwipsPerPixel;
    aOut += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + std::to_string(right);
  }
  aOut += '\n';
  for (const QString& cell : aCells) {
    aOut += "\\pard\\intbl";
    aOut += aBold ? "\\b " : " ";
    aOut += RtfText(cell);
    aOut += aBold ? "\\b0\\cell\n" : "\\cell\n";
  }
  aOut += "\\row\n";
}

}  // namespace

std::string TableToText(const TKivTextTable& aTable, const QString& aSeparator) {
  std::string result;
  auto appendLine = [&](const QStringList& aCells) {
    QStringList cells;
    for (const QString& cell : aCells) cells.append(TextCell(cell, aSeparator));
    result += cells.join(aSeparator).toStdString();
    result += '\n';
  };
  appendLine(aTable.Captions);
  for (const QStringList& row : aTable.Rows) appendLine(row);
  return result;
}

std::string TableToHtml(const TKivTextTable& aTable) {
  std::string result =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title></title>\n</head>\n<body>\n"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead>\n";
  AppendHtmlRow(result, aTable.Captions, "th");
  result += "</thead>\n<tbody>\n";
  for (const QStringList& row : aTable.Rows) AppendHtmlRow(result, row, "td");
  result += "</tbody>\n</table>\n</body>\n</html>\n";
  return result;
}

std::string TableToRtf(const TKivTextTable& aTable) {
  std::string result =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs20\n";
  AppendRtfRow(result, aTable.Captions, aTable.Widths, true);
  for (const QStringList& row : aTable.Rows) AppendRtfRow(result, row, aTable.Widths, false);
  result += "\\pard\n}\n";
  return result;
}
