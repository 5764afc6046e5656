/*
 * Computes the timetable of the oral exams and converts what is typed into its grid. ClassSequence
 * fixes the order of one class's candidates and ExamTimes yields times in sequence order, so the
 * two lists are matched by index. BuildEditMask and ConvertEditText serve the editor: one shapes
 * the input, the other adds the exam year and parses the text with DisplayFormat. The functions
 * keep no state between calls.
 */
#include "EmsUOrario.h"

#include "BrExceptions.h"

namespace EmsOrario {

QString BuildEditMask(const QString &format)
{
    // Characters that mean something in an input mask are escaped, so they stay literals.
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    QString mask;
    for (const QChar c : format) {
        // Letters are tested first, so the d and H of a format become digits and are not escaped:
        // "dd/MM HH:mm" gives "00/00 00:00;*".
        if (c.isLetter())
            mask += QLatin1Char('0');
        else if (special.contains(c))
            mask += QLatin1Char('\\') + QString(c);
        else
            mask += c;
    }
    return mask + QStringLiteral(";*");
}

TEditResult ConvertEditText(const QString &editText, int examYear, QDateTime *value, QString *built)
{
    // Cleared up front, so the Empty and Invalid results leave a null date behind.
    if (value)
        *value = QDateTime();
    if (editText.startsWith(QLatin1String("00"))) {
        if (built)
            built->clear();
        return TEditResult::Empty;
    }
    const qsizetype blank = editText.indexOf(QLatin1Char(' '));
    const QString date = blank < 0 ? editText : editText.left(blank);
    const QString time = blank < 0 ? QString() : editText.mid(blank);
    // The time keeps its leading blank: "21/06 08:30" with 2024 becomes "21/06/2024 08:30". A '*'
    // left in the text makes the parsing below fail.
    const QString text = date + QLatin1Char('/') + QString::number(examYear) + time;
    if (built)
        *built = text;
    const QDateTime dt = QDateTime::fromString(text, DisplayFormat);
    if (!dt.isValid())
        return TEditResult::Invalid;
    if (value)
        *value = dt;
    return TEditResult::Valid;
}

QList<int> ClassSequence(const QList<TCandRow> &rows, QChar letter)
{
    const QString position = rows.isEmpty() ? QString() : rows.first().Position;
    QChar c = letter.toUpper();
    if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
        c = QLatin1Char('A');
    int start = -1;
    // Tries each letter at most once, wrapping from Z to A, and stops at the first letter that
    // finds a row.
    for (int tries = 0; tries < 26 && start < 0; ++tries) {
        for (int r = 0; r < rows.size(); ++r) {
            const TCandRow &row = rows.at(r);
            if (row.Position.compare(position, Qt::CaseInsensitive) == 0 &&
                row.Name.startsWith(c, Qt::CaseInsensitive)) {
                start = r;
                break;
            }
        }
        c = c == QLatin1Char('Z') ? QLatin1Char('A') : QChar(c.unicode() + 1);
    }
    if (start < 0)
        throw EBrWarning(QStringLiteral("Nessun candidato presente"));
    QList<int> ids;
    ids.reserve(rows.size());
    // Rotates the whole list, rows of other positions included: with 5 rows and start 3 the order
    // is 3, 4, 0, 1, 2.
    for (int i = 0; i < rows.size(); ++i)
        ids << rows.at((start + i) % rows.size()).CanId;
    return ids;
}

bool AllDaysSkipped(const TWeekdays &skipped)
{
    for (int d = 1; d <= 7; ++d) {
        if (!skipped.contains(d))
            return false;
    }
    return true;
}

QList<QDateTime> ExamTimes(const TSchedule &schedule, int count)
{
    // Without this check the loops that look for a free day would never end.
    if (AllDaysSkipped(schedule.Skipped))
        throw EBrError(QStringLiteral("Non è possibile saltare tutti i giorni della settimana: "
                                      "lasciare almeno un giorno per i colloqui."));
    const int perDay = qMax(1, schedule.PerDay);
    const qint64 gap = qint64(qMax(0, schedule.GapMinutes)) * 60;
    // Wall-clock arithmetic: UTC has no daylight-saving jumps.
    QDateTime t(schedule.StartDate, schedule.StartTime, Qt::UTC);
    while (schedule.Skipped.contains(t.date().dayOfWeek()))
        t = t.addDays(1);
    QList<QDateTime> times;
    times.reserve(count);
    int slot = 0;
    for (int k = 0; k < count; ++k) {
        // The k seconds go on a copy, so they don't build up in t. From 08:30 with a gap of 45 and
        // 2 a day, the times are 08:30:00, 09:15:01, then 08:30:02 on the next free day.
        const QDateTime at = t.addSecs(k);
        times << QDateTime(at.date(), at.time());
        if (slot < perDay - 1) {
            ++slot;
            t = t.addSecs(gap);
        } else {
            slot = 0;
            // Moves on at least one day before testing it, since the current day is full.
            do
                t = QDateTime(t.date().addDays(1), schedule.StartTime, Qt::UTC);
            while (schedule.Skipped.contains(t.date().dayOfWeek()));
        }
    }
    return times;
}

} // namespace EmsOrario
