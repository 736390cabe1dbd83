#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// The shown texts of some rows of a grid: what the plain-text, HTML and RTF
// exports write. Widths are the columns' widths in pixels.
struct TKivTextTable {
  QStringList Captions;
  std::vector<int> Widths;
  std::vector<QStringList> Rows;
};

// Lines of cells joined by a separator, the captions first; line breaks
// inside a cell become blanks, so that each row stays one line, and a cell
// holding the separator or a double quote is quoted as in CSV.
std::string TableToText(const TKivTextTable& aTable, const QString& aSeparator);
// A whole HTML document holding the table; every text is escaped, so that
// a cell shows exactly its text.
std::string TableToHtml(const TKivTextTable& aTable);
// An RTF document holding the table; "\", "{" and "}" are escaped and
// every character beyond ASCII is written as its Unicode code.
std::string TableToRtf(const TKivTextTable& aTable);
