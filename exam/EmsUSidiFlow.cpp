/*
 * Reads a SIDI flow of assessments, text lines with fields parted by '|', into records.
 * EmsRepairSidiLineBreaks works on the raw bytes and has to come before EmsParseSidiFlow, which
 * splits on CR LF only. The parser checks the field count, year and deliberation date of every
 * line that isn't blank, and throws at the first bad one, so a caller gets either all the records
 * or none. Scores and flags are read later, on demand, through the record's own methods.
 */
#include "EmsUSidiFlow.h"

#include "BrExceptions.h"
#include "BrWin1252.h"

#include <QRegularExpression>

#include <array>

namespace {
// English month names as SIDI may write them, in the order they are tried.
constexpr std::array<const char *, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};

bool wholeNumber(const QString &text, int &value)
{
    // toInt fails on empty text and on overflow as well as on letters, and value is then 0.
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

QString badLine(const QString &fileName, int line, const QString &why)
{
    return QStringLiteral("Il file %1 non è un flusso di valutazioni SIDI valido (riga %2): %3.\r\n"
                          "Nessun dato del file è stato importato.")
        .arg(fileName)
        .arg(line)
        .arg(why);
}
} // namespace

QByteArray EmsRepairSidiLineBreaks(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Swaps a lone LF for one space, so the length stays the same and index i means the same
        // byte in both arrays. "A\nB\r\n" becomes "A B\r\n", one line instead of a broken one.
        if (out.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            out[i] = ' ';
    }
    return out;
}

int TEmsSidiRecord::Score(int position) const
{
    int v = 0;
    // Text that isn't a number scores 0, so callers can't tell it from a real 0.
    return wholeNumber(Field(position), v) ? v : 0;
}

bool TEmsSidiRecord::IsFlagYes(int position) const
{
    // An empty or other value is neither yes nor no, so IsFlagNo is not the opposite of this.
    return Field(position).trimmed().toUpper() == QLatin1String("S");
}

bool TEmsSidiRecord::IsFlagNo(int position) const
{
    return Field(position).trimmed().toUpper() == QLatin1String("N");
}

QDate EmsParseSidiDate(const QString &text)
{
    QString t = text.trimmed();
    for (int m = 0; m < int(kMonths.size()); ++m) {
        const QString name = QLatin1String(kMonths[size_t(m)]);
        // Puts the month's number in place of its name, so "12-Mar-2024" becomes "12-03-2024" and
        // fits the patterns below. A full name such as "March" leaves "03ch", which matches
        // neither.
        if (t.contains(name, Qt::CaseInsensitive))
            t.replace(name, QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')),
                      Qt::CaseInsensitive);
    }
    // A time after the date is accepted but dropped. The two patterns can't both match, since this
    // one starts with at most two digits and the other with four.
    static const QRegularExpression dmy(
        QStringLiteral("^(\\d{1,2})[/\\-. ](\\d{1,2})[/\\-. ](\\d{4}|\\d{2})(?:[ "
                       "T]\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    static const QRegularExpression ymd(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    int d = 0, m = 0, y = 0;
    if (const auto r = dmy.match(t); r.hasMatch()) {
        d = r.captured(1).toInt();
        m = r.captured(2).toInt();
        y = r.captured(3).toInt();
        // Two-digit years all fall in the 2000s: 24 is 2024 and 99 is 2099.
        if (r.captured(3).size() == 2)
            y += 2000;
    } else if (const auto r2 = ymd.match(t); r2.hasMatch()) {
        y = r2.captured(1).toInt();
        m = r2.captured(2).toInt();
        d = r2.captured(3).toInt();
    } else {
        return QDate();
    }
    return QDate(y, m, d); // invalid for a day or month out of range
}

QList<TEmsSidiRecord> EmsParseSidiFlow(const QByteArray &bytes, const QString &fileName)
{
    const QString text = BrWin1252::DecodeAuto(bytes);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QList<TEmsSidiRecord> out;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines.at(i);
        // A file that ends in CR LF yields one last empty string, which is skipped here.
        if (l.trimmed().isEmpty())
            continue;
        TEmsSidiRecord r;
        // Blank lines are counted too, so the number in an error message fits the file.
        r.Line = i + 1;
        r.Fields = l.split(QLatin1Char('|'));
        // Extra fields are accepted. Too few stop the import before any field is read by position.
        if (r.Fields.size() < EmsSidi::kFields)
            throw EBrError(badLine(fileName, r.Line,
                                   QStringLiteral("%1 campi invece di %2")
                                       .arg(r.Fields.size())
                                       .arg(EmsSidi::kFields)));
        if (!wholeNumber(r.Field(EmsSidi::Anno), r.Year))
            throw EBrError(badLine(fileName, r.Line,
                                   QStringLiteral("l'anno scolastico \"%1\" non è un numero intero")
                                       .arg(r.Field(EmsSidi::Anno))));
        const QString date = r.Field(EmsSidi::DataDelibera).trimmed();
        // An empty date is allowed and leaves Delibera unset; one that is present must parse.
        if (!date.isEmpty()) {
            r.Delibera = EmsParseSidiDate(date);
            if (!r.Delibera.isValid())
                throw EBrError(badLine(fileName, r.Line,
                                       QStringLiteral("la data della delibera \"%1\" non è una "
                                                      "data (giorno, mese, anno)")
                                           .arg(date)));
        }
        out << r;
    }
    return out;
}

QString EmsSidiCommissionCode(const QString &fileName)
{
    // Takes characters 11 to 19 of the name. A name of 10 characters or fewer gives an empty code,
    // and one under 19 a shortened code.
    return fileName.mid(10, 9);
}
