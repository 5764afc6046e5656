#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Value formatting of the report engine: the Delphi-style date and number patterns that the
// program parameters and the templates hold, and the default text of a value.
namespace BrReportFormat {

// Date and time patterns: d dd ddd dddd ddddd, m mm mmm mmmm (minutes after h/hh), yy yyyy,
// h hh, n nn, s ss, z zzz, am/pm, c, t tt, "/" and ":" separators, quoted literals ('..' or "..");
// every other character (underscores too) is copied. Day and month names are Italian.
QString FormatDateTime(const QString &pattern, const QDateTime &value);
// Number patterns: 0 # . , and up to three ';'-separated sections (positive, negative,
// zero); quoted literals copied. Italian separators (decimal ",", thousands ".").
QString FormatFloat(const QString &pattern, double value);
// The default text of a value: null empty, dates dd/mm/yyyy (with hh:nn when a time is set),
// integers plain, other numbers with the decimal comma, booleans "1"/"0".
QString ValueText(const QVariant &value);

} // namespace BrReportFormat
