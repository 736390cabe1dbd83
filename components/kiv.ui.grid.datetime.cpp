/*
 * Converts date-time values between the text a cell stores, the text it shows and the text its
 * editor works with. FormatDateTimeCell and DateTimeForEditor read stored text through ParseIso,
 * while DateTimeForStorage goes the other way and reads its input through the wider ParseWritten,
 * which also takes day counts and the system's short format. The parsers label text without a zone
 * as UTC; the shift between UTC and local time is left to these three functions and depends on the
 * column's options.
 */
#include "components/kiv.ui.grid.datetime.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace {

constexpr const char* kIsoDate = "yyyy-MM-dd";
constexpr const char* kIsoTime = "hh:mm:ss";
constexpr double kMaxDays = 3.6e6;  // about ten thousand years either side of the zero

// ISO 8601 date-time, date or time (with or without a leading T); a value
// without a zone is taken as UTC. Invalid when the text is none of these.
QDateTime ParseIso(const QString& aText) {
  QDateTime result = QDateTime::fromString(aText, Qt::ISODate);
  if (result.isValid()) {
    // setTimeZone keeps the clock reading and changes only its label, so toUTC does not move it.
    // Text with an offset does move: 10:00:00+02:00 becomes 08:00:00.
    if (result.timeSpec() == Qt::LocalTime) result.setTimeZone(QTimeZone::utc());
    return result.toUTC();
  }
  const QDate date = QDate::fromString(aText, Qt::ISODate);
  if (date.isValid()) return QDateTime(date, QTime(0, 0), QTimeZone::utc());
  const QTime time = QTime::fromString(aText.startsWith(u'T') ? aText.mid(1) : aText, Qt::ISODate);
  if (time.isValid()) return QDateTime(KivZeroDateTime().date(), time, QTimeZone::utc());
  return {};
}

QString FormatByType(const QDateTime& aValue, TKivColumnDataType aType, bool aSystemFormat) {
  const QLocale locale = QLocale::system();
  switch (aType) {
    case TKivColumnDataType::cdtDate:
      return aSystemFormat ? locale.toString(aValue.date(), QLocale::ShortFormat) : aValue.toString(kIsoDate);
    case TKivColumnDataType::cdtTime:
      return aSystemFormat ? locale.toString(aValue.time(), QLocale::ShortFormat)
                           : u'T' + aValue.toString(kIsoTime);
    default:
      if (!aSystemFormat) return aValue.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
      // In the system format a value at exactly midnight shows as a date alone.
      if (aValue.time() == QTime(0, 0)) return locale.toString(aValue.date(), QLocale::ShortFormat);
      return locale.toString(aValue, QLocale::ShortFormat);
  }
}

// The value as a date-time in the time it was written in (no zone).
QDateTime ParseWritten(const TKivDoc& aValue) {
  if (aValue.is_number()) {
    const double days = aValue.get<double>();
    // The bound keeps the milliseconds well inside qint64. The fraction is the time of day: 1.5
    // gives 129600000 ms, which is 1899-12-31 12:00.
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays) return {};
    return KivZeroDateTime().addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
  }
  if (!aValue.is_string()) return {};
  const QString text = QString::fromStdString(aValue.get<std::string>()).trimmed();
  QDateTime result = ParseIso(text);
  if (result.isValid()) return result;
  const QLocale locale = QLocale::system();
  result = locale.toDateTime(text, QLocale::ShortFormat);
  // The locale reads the text as local time; rebuilding it from its date and time keeps that
  // reading without a shift.
  if (result.isValid()) return QDateTime(result.date(), result.time(), QTimeZone::utc());
  const QDate date = locale.toDate(text, QLocale::ShortFormat);
  if (date.isValid()) return QDateTime(date, QTime(0, 0), QTimeZone::utc());
  return {};
}

}  // namespace

QDateTime KivZeroDateTime() {
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
}

QString FormatDateTimeCell(const QString& aStored, TKivColumnDataType aType,
                           const TKivGridColumnDateTimeOptions& aOptions) {
  QDateTime value = ParseIso(aStored);
  if (!value.isValid()) value = KivZeroDateTime();
  if (aOptions.ConvertsToLocal()) {
    const QDateTime local = value.toLocalTime();
    // The local clock reading goes on under a UTC label, so both ways of formatting below print it
    // as it stands.
    value = QDateTime(local.date(), local.time(), QTimeZone::utc());
  }
  if (!aOptions.CustomFormat.isEmpty()) return value.toString(aOptions.CustomFormat);
  return FormatByType(value, aType, aOptions.ShowAsDateTime);
}

TKivDoc DateTimeForEditor(const TKivDoc& aValue, const TKivGridColumnDateTimeOptions& aOptions) {
  // An empty string goes back as it is, so an empty cell does not open on the date-time zero.
  if (!aOptions.ConvertsToLocal() || !aValue.is_string() || aValue.get_ref<const std::string&>().empty())
    return aValue;
  QDateTime value = ParseIso(QString::fromStdString(aValue.get<std::string>()));
  if (!value.isValid()) value = KivZeroDateTime();
  return value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toStdString();
}

std::string DateTimeForStorage(const TKivDoc& aValue, const TKivGridColumnDateTimeOptions& aOptions) {
  QDateTime value = ParseWritten(aValue);
  if (!value.isValid())
    throw EKivVariantConversion("Could not convert " + JsonDump(aValue) + " into a date-time");
  // The clock reading is relabelled as local before the shift: in a zone two hours ahead of UTC,
  // 10:00 is stored as 08:00.
  if (aOptions.ConvertsToLocal()) value = QDateTime(value.date(), value.time(), Qt::LocalTime).toUTC();
  return value.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toStdString();
}
