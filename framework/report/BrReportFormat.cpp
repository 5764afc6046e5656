#include "BrReportFormat.h"

#include <QLocale>

#include <cmath>

namespace BrReportFormat {

namespace {

const QLocale &italian()
{
    static const QLocale l(QLocale::Italian, QLocale::Italy);
    return l;
}

int countRun(const QString &p, int i, QChar c)
{
    int n = 0;
    while (i + n < p.size() && p.at(i + n).toLower() == c)
        ++n;
    return n;
}

bool startsWithCI(const QString &p, int i, const QString &what)
{
    return p.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

} // namespace

QString FormatDateTime(const QString &pattern, const QDateTime &value)
{
    if (pattern.isEmpty())
        return FormatDateTime(QStringLiteral("c"), value);
    const QDate d = value.date();
    const QTime t = value.time();
    const bool ampm = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                      pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = pattern.indexOf(c, i + 1);
            const int stop = end < 0 ? int(pattern.size()) : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            const int n = countRun(pattern, i, QLatin1Char('d'));
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            else if (n == 3)
                out += italian().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += italian().dayName(d.dayOfWeek(), QLocale::LongFormat);
            else
                out += FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
            i += n > 5 ? 5 : n;
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('m')) {
            int n = countRun(pattern, i, QLatin1Char('m'));
            if (n > 4)
                n = 4;
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute())
                              : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            } else if (n == 1) {
                out += QString::number(d.month());
            } else if (n == 2) {
                out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            } else if (n == 3) {
                out += italian().monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += italian().monthName(d.month(), QLocale::LongFormat);
            }
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            const int n = countRun(pattern, i, QLatin1Char('y'));
            if (n <= 2)
                out += QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
            else
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('h')) {
            const int n = countRun(pattern, i, QLatin1Char('h'));
            int h = t.hour();
            if (ampm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out +=
                n == 1 ? QString::number(h) : QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
            i += n;
            lastWasHour = true;
            continue;
        }
        if (lc == QLatin1Char('n') || lc == QLatin1Char('s')) {
            const int n = countRun(pattern, i, lc);
            const int v = lc == QLatin1Char('n') ? t.minute() : t.second();
            out +=
                n == 1 ? QString::number(v) : QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
            i += n;
            continue;
        }
        if (lc == QLatin1Char('z')) {
            const int n = countRun(pattern, i, QLatin1Char('z'));
            out += n >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'))
                          : QString::number(t.msec());
            i += n;
            continue;
        }
        if (startsWithCI(pattern, i, QStringLiteral("am/pm"))) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (startsWithCI(pattern, i, QStringLiteral("a/p"))) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        if (lc == QLatin1Char('c')) {
            out += FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
            if (t != QTime(0, 0))
                out += QLatin1Char(' ') + FormatDateTime(QStringLiteral("hh:nn:ss"), value);
            ++i;
            continue;
        }
        if (lc == QLatin1Char('t')) {
            const int n = countRun(pattern, i, QLatin1Char('t'));
            out += FormatDateTime(n >= 2 ? QStringLiteral("hh:nn:ss") : QStringLiteral("hh:nn"),
                                  value);
            i += n;
            continue;
        }
        out += c; // separators and any other character, underscores included
        ++i;
    }
    return out;
}

namespace {

struct NumberSection
{
    QString prefix;
    QString suffix;
    int minInt = 0; // '0' before the decimal point
    int minDec = 0; // '0' after it
    int maxDec = 0; // '0' and '#' after it
    bool thousands = false;
    bool hasDigits = false;
};

NumberSection parseSection(const QString &s)
{
    NumberSection ns;
    int i = 0;
    bool inNumber = false;
    bool afterPoint = false;
    bool numberDone = false;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = s.indexOf(c, i + 1);
            const int stop = end < 0 ? int(s.size()) : end;
            (ns.hasDigits ? ns.suffix : ns.prefix) += s.mid(i + 1, stop - i - 1);
            if (ns.hasDigits)
                numberDone = true;
            i = stop + 1;
            continue;
        }
        const bool digit = c == QLatin1Char('0') || c == QLatin1Char('#');
        const bool numChar = digit || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (numChar && !numberDone) {
            inNumber = true;
            ns.hasDigits = ns.hasDigits || digit;
            if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                if (!afterPoint)
                    ns.thousands = true;
            } else if (afterPoint) {
                ++ns.maxDec;
                if (c == QLatin1Char('0'))
                    ns.minDec = ns.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++ns.minInt;
            }
        } else {
            if (inNumber)
                numberDone = true;
            (ns.hasDigits ? ns.suffix : ns.prefix) += c;
        }
        ++i;
    }
    return ns;
}

QString formatSection(const NumberSection &ns, double value)
{
    if (!ns.hasDigits)
        return ns.prefix + ns.suffix;
    QString digits = QString::number(std::fabs(value), 'f', ns.maxDec);
    QString intPart = digits;
    QString decPart;
    const int dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    while (decPart.size() > ns.minDec && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && ns.minInt == 0)
        intPart.clear();
    while (intPart.size() < ns.minInt)
        intPart.prepend(QLatin1Char('0'));
    if (ns.thousands) {
        for (int p = int(intPart.size()) - 3; p > 0; p -= 3)
            intPart.insert(p, QLatin1Char('.'));
    }
    QString out = intPart;
    if (!decPart.isEmpty())
        out += QLatin1Char(',') + decPart;
    if (out.isEmpty())
        out = QStringLiteral("0");
    return ns.prefix + out + ns.suffix;
}

} // namespace

QString FormatFloat(const QString &pattern, double value)
{
    if (pattern.isEmpty())
        return ValueText(value);
    QStringList sections;
    QString cur;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return formatSection(parseSection(sections.at(2)), 0);
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return formatSection(parseSection(sections.at(1)), value);
    const NumberSection ns = parseSection(sections.at(0));
    const QString text = formatSection(ns, value);
    // A negative value that does not round to zero keeps its sign.
    const double rounded = QString::number(std::fabs(value), 'f', ns.maxDec).toDouble();
    return value < 0 && rounded != 0 ? QLatin1Char('-') + text : text;
}

QString ValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return FormatDateTime(dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                       : QStringLiteral("dd/mm/yyyy hh:nn"),
                              dt);
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace BrReportFormat
