#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

// Rules of the oral-exam timetable shared by the timetable window and its generator: the fixed
// Italian formats, the in-grid editor's conversion, the order in which a commission's
// candidates are timed and the times they get.

namespace EmsOrario {

// Format of an exam date and time in the grid, and what the in-grid editor asks for (the year
// is never typed).
inline const QString DisplayFormat = QStringLiteral("dd/MM/yyyy HH:mm");
inline const QString EditFormat = QStringLiteral("dd/MM HH:mm");

// The editor's input mask for a date-time format: every letter becomes a digit position, every
// other character stays as it is; '*' marks an empty position.
QString BuildEditMask(const QString &format);

enum class TEditResult {
    Empty,   // the day was typed as 00: the exam date is cleared
    Valid,   // a date and time
    Invalid, // not a date and time of the exam year
};

// Converts the editor's text ("dd/mm hh:mm", '*' in the positions left empty) into a date and
// time of the exam year. built receives the full text that was converted ("dd/mm/yyyy hh:mm"),
// which the warning shows.
TEditResult ConvertEditText(const QString &editText, int examYear, QDateTime *value,
                            QString *built = nullptr);

// One candidate of a class as the generator reads it, in list order.
struct TCandRow
{
    int CanId = 0;
    QString Position; // sCstSDesc
    QString Name;     // surname and name
};

// The candidates of one class in the order they are timed: from the first candidate with the
// position of the first row whose name begins with the letter (or with the next letter that
// has one, "A" after "Z") to the end of the list, then from the first row on. Raises
// EBrWarning "Nessun candidato presente" when no row can start the sequence.
QList<int> ClassSequence(const QList<TCandRow> &rows, QChar letter);

// Weekdays by ISO number: 1 Monday ... 7 Sunday.
using TWeekdays = QSet<int>;

struct TSchedule
{
    QDate StartDate;
    QTime StartTime;
    int GapMinutes = 45; // 0: every candidate of a day at the same hour and minute
    int PerDay = 5;
    TWeekdays Skipped;
};

// True when no weekday is left for the exams.
bool AllDaysSkipped(const TWeekdays &skipped);

// The exam times of count candidates of one commission, in sequence order: PerDay candidates a
// day, GapMinutes apart, from StartTime of the first day that is not skipped; the next day is
// counted from the date of the day's last time. Candidate k also gets k seconds, so that the
// times of a commission always increase in sequence order. Raises EBrError when every weekday
// is skipped.
QList<QDateTime> ExamTimes(const TSchedule &schedule, int count);

} // namespace EmsOrario
