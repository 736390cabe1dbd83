/*
 * Two constant tables hold the texts of the export formats and of the row sources, and the
 * adapters convert by scanning or indexing them. A format is found by its enum value, a source's
 * caption by its position, so the source table must follow the order of its enum. Texts coming in
 * are compared exactly, letter case included, and an unknown one gives a fixed default instead of
 * an error. No state is kept between calls.
 */
#include "components/kiv.ui.grid.exportformats.h"

#include <array>

namespace {

struct TFormat {
  TKivGridExportFormatOption Value;
  const char* Caption;
  const char* Extension;
};

// The first entry is what FormatOf falls back to, and the order of the entries is the order in
// which EnumsToStrings lists the captions.
constexpr std::array<TFormat, 5> kFormats = {{
    {TKivGridExportFormatOption::efoRtf, "RTF", ".rtf"},
    {TKivGridExportFormatOption::efoHtml, "HTML", ".html"},
    {TKivGridExportFormatOption::efoText, "Text", ".txt"},
    {TKivGridExportFormatOption::efoCsv, "CSV", ".csv"},
    {TKivGridExportFormatOption::efoJson, "JSON", ".json"},
}};

// Entry i is the caption of the enumerator with the value i: tstSelected is 2 and reads
// "Selected".
constexpr std::array<const char*, 6> kSources = {"All",        "Initialized", "Selected",
                                                 "CutCopySet", "Visible",     "Checked"};

// An empty or combined flag value, such as 0x18 (CSV and JSON), equals no entry and so gets the
// RTF one.
const TFormat& FormatOf(TKivGridExportFormatOption aValue) {
  for (const TFormat& format : kFormats)
    if (format.Value == aValue) return format;
  return kFormats.front();
}

}  // namespace

QString TKivGridExportFormatOptionAdapter::EnumToCaption(TKivGridExportFormatOption aValue) {
  return QString::fromLatin1(FormatOf(aValue).Caption);
}

TKivGridExportFormatOption TKivGridExportFormatOptionAdapter::CaptionToEnum(const QString& aCaption) {
  for (const TFormat& format : kFormats)
    if (aCaption == QLatin1String(format.Caption)) return format.Value;
  return TKivGridExportFormatOption::efoRtf;
}

void TKivGridExportFormatOptionAdapter::EnumsToStrings(QStringList& aList, TKivGridExportFormatOptions aSet) {
  // Captions are added after whatever aList already holds.
  for (const TFormat& format : kFormats)
    if (aSet.testFlag(format.Value)) aList.append(QString::fromLatin1(format.Caption));
}

TKivGridExportFormatOption TKivGridExportFormatOptionAdapter::ExtensionToEnum(const QString& aExtension) {
  for (const TFormat& format : kFormats)
    if (aExtension == QLatin1String(format.Extension)) return format.Value;
  return TKivGridExportFormatOption::efoRtf;
}

QString TKivGridExportFormatOptionAdapter::EnumToExtension(TKivGridExportFormatOption aValue) {
  return QString::fromLatin1(FormatOf(aValue).Extension);
}

QString TKivGridExportFormatOptionAdapter::EnumToFilter(TKivGridExportFormatOption aValue) {
  const TFormat& format = FormatOf(aValue);
  return QStringLiteral("%1 (*%2)").arg(QLatin1String(format.Caption), QLatin1String(format.Extension));
}

QString TKivGridTextSourceTypeAdapter::EnumToCaption(TVSTTextSourceType aValue) {
  return QString::fromLatin1(kSources[static_cast<std::size_t>(aValue)]);
}

TVSTTextSourceType TKivGridTextSourceTypeAdapter::CaptionToEnum(const QString& aCaption) {
  for (std::size_t i = 0; i < kSources.size(); ++i)
    if (aCaption == QLatin1String(kSources[i])) return static_cast<TVSTTextSourceType>(i);
  return TVSTTextSourceType::tstAll;
}

void TKivGridTextSourceTypeAdapter::EnumsToStrings(QStringList& aList,
                                                   const QList<TVSTTextSourceType>& aSet) {
  for (std::size_t i = 0; i < kSources.size(); ++i)
    if (aSet.contains(static_cast<TVSTTextSourceType>(i))) aList.append(QString::fromLatin1(kSources[i]));
}

bool TKivGridTextSourceTypeAdapter::TakesSelected(TVSTTextSourceType aValue) {
  return aValue == TVSTTextSourceType::tstSelected || aValue == TVSTTextSourceType::tstCutCopySet ||
         aValue == TVSTTextSourceType::tstChecked;
}
