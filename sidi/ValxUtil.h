#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TBrSQLConnection;

// Routines of the SIDI clients that keep no state.
class TValxUtilBase
{
public:
    // The settings of the booking-code service (organization "ems", group "Sidi"); the defaults
    // are the Ministry's addresses.
    static QString ProductionUrl();
    static QString TestUrl();
    static QString ServiceNameSpace();
    static int ServiceTimeoutMs();
    // True when the test service is to be used: the setting "Sidi/UseTestService", or the
    // developer folder (setting "Sidi/DeveloperFolder") exists.
    static bool IsTestEnvironment();
};

class TValxUtil : public TValxUtilBase
{
public:
    // The seat id of a mechanographic code: the only row's, else the main-seat dialog's choice
    // (-1 when cancelled).
    static int GetSeatId(TBrSQLConnection *connection, const QString &mecc);
    // At least four digits from a seat id; raises EBrError "ID Scuola non valido".
    static QString FormatSchoolCode(int seatId);
    // The school year proposed on a day: "2023/2024" until 31 August 2024.
    static QString DefaultYearText(const QDate &today);
    // 1 September of a start year.
    static QDate StartDate(int startYear) { return QDate(startYear, 9, 1); }
    // "yyyymmddhhmm".
    static QString Stamp(const QDateTime &when);
    // Text for one field of a flow record: CR LF, then any CR or LF, and "|" become blanks.
    static QString FlowText(const QString &text);
    // The private per-user folder of the flow files (owner-only), created when missing.
    static QString FlowFolder();
    // The ids of a class list joined by ", ".
    static QString ClassFilter(const QList<int> &ids);
    // The statement with every "%##FLT_CLS##%" (any case) replaced by a filter of integers;
    // raises EBrError when the filter is anything else.
    static QString ApplyClassFilter(const QString &sql, const QString &filter);
};

// The names of one run's files.
struct TSidiFlowNames
{
    QString Marker; // "##...INFO<date><stamp>.DAT"
    QString Flow;   // "...INFO<date><stamp><flow>.TXT"
    QString Zip;    // "<prefix><mecc>_<stamp>.zip"
};
struct TSidiBuild;
TSidiFlowNames SidiFlowNames(const TSidiBuild &build, const QString &mecc,
                             const QString &bookingCode, const QString &schoolCode, int startYear,
                             const QString &stamp);

// Writes lines in Windows-1252, each followed by CR LF, replacing the file; raises EBrError.
void SidiWriteLines(const QString &path, const QStringList &lines);
