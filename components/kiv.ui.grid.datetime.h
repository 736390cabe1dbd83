#pragma once

#include <QDateTime>
#include <QString>
#include <stdexcept>

#include "components/kiv.ui.grid.columns.h"
#include "components/kiv.ui.grid.node.h"

// A value that can not be converted to a column's data type.
class EKivVariantConversion : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The date-time zero: midnight of 1899-12-30, UTC.
QDateTime KivZeroDateTime();

// A stored date-time text (ISO 8601) as a column of the given type shows it;
// text that is not ISO 8601 shows the date-time zero.
QString FormatDateTimeCell(const QString& aStored, TKivColumnDataType aType,
                           const TKivGridColumnDateTimeOptions& aOptions);

// The value an editor of a date-time cell starts from: with the options
// converting to local time, the stored UTC text (ISO 8601; anything else
// reads as the date-time zero) as local ISO text YYYY-MM-DDThh:mm:ss, which
// DateTimeForStorage turns back into the same UTC text; otherwise the value
// itself.
TKivDoc DateTimeForEditor(const TKivDoc& aValue, const TKivGridColumnDateTimeOptions& aOptions);

// The text stored for a date-time written into a column: the value (ISO 8601
// or the system's short format, or a day count from the date-time zero)
// taken as local time and converted to UTC when the options show local time,
// as YYYY-MM-DDThh:mm:ss. Throws EKivVariantConversion for anything else.
std::string DateTimeForStorage(const TKivDoc& aValue, const TKivGridColumnDateTimeOptions& aOptions);
