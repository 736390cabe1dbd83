#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

// The formats a grid exports to, with their captions, file extensions and
// save-dialog filters.
enum class TKivGridExportFormatOption {
  efoRtf = 0x1,
  efoHtml = 0x2,
  efoText = 0x4,
  efoCsv = 0x8,
  efoJson = 0x10
};
Q_DECLARE_FLAGS(TKivGridExportFormatOptions, TKivGridExportFormatOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKivGridExportFormatOptions)

inline constexpr TKivGridExportFormatOptions kDefaultExportFormatOptions =
    TKivGridExportFormatOptions::fromInt(0x8 | 0x10);

struct TKivGridExportFormatOptionAdapter {
  static QString EnumToCaption(TKivGridExportFormatOption aValue);
  // The first format whose caption is the text exactly; efoRtf when none.
  static TKivGridExportFormatOption CaptionToEnum(const QString& aCaption);
  static void EnumsToStrings(QStringList& aList, TKivGridExportFormatOptions aSet);
  // The first format whose extension (".csv") is the text exactly; efoRtf
  // when none.
  static TKivGridExportFormatOption ExtensionToEnum(const QString& aExtension);
  static QString EnumToExtension(TKivGridExportFormatOption aValue);
  // "CSV (*.csv)": a name filter of a save dialog.
  static QString EnumToFilter(TKivGridExportFormatOption aValue);
};

// Which rows an export or a copy takes: every row (all, initialized,
// visible) or the selected rows (selected, cut-copy set, checked).
enum class TVSTTextSourceType { tstAll, tstInitialized, tstSelected, tstCutCopySet, tstVisible, tstChecked };

struct TKivGridTextSourceTypeAdapter {
  static QString EnumToCaption(TVSTTextSourceType aValue);
  // The first source whose caption is the text exactly; tstAll when none.
  static TVSTTextSourceType CaptionToEnum(const QString& aCaption);
  static void EnumsToStrings(QStringList& aList, const QList<TVSTTextSourceType>& aSet);
  static bool TakesSelected(TVSTTextSourceType aValue);
};
