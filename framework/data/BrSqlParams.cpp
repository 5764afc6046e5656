#include "BrSqlParams.h"

#include "BrExceptions.h"
#include "BrSqlErrors.h"

#include <QSqlError>

namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
} // namespace

TBrParsedSql BrParseSql(const QString &sql)
{
    TBrParsedSql out;
    out.Positional.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.Positional += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int start = i;
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out.Positional += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int start = i;
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out.Positional += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                out.Positional += QStringLiteral("::");
                i += 2;
                continue;
            }
            if (i + 1 < n && isNameStart(sql.at(i + 1))) {
                int j = i + 1;
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                out.Occurrences << name;
                bool known = false;
                for (const QString &k : std::as_const(out.Names)) {
                    if (k.compare(name, Qt::CaseInsensitive) == 0) {
                        known = true;
                        break;
                    }
                }
                if (!known)
                    out.Names << name;
                out.Positional += QLatin1Char('?');
                i = j;
                continue;
            }
        }
        out.Positional += c;
        ++i;
    }
    return out;
}

void BrExecPrepared(QSqlQuery &q, const QString &sql, const TBrParamBinder &binder)
{
    BrExecPrepared(q, BrParseSql(sql), sql, binder);
}

void BrExecPrepared(QSqlQuery &q, const TBrParsedSql &parsed, const QString &sql,
                    const TBrParamBinder &binder)
{
    if (!q.prepare(parsed.Positional))
        throw EBrDatabaseError(BrSqlErrorText(q.lastError()), sql);
    BrBindExec(q, parsed, sql, binder);
}

void BrBindExec(QSqlQuery &q, const TBrParsedSql &parsed, const QString &sql,
                const TBrParamBinder &binder)
{
    for (int i = 0; i < parsed.Occurrences.size(); ++i) {
        bool found = true;
        const QVariant v = binder(parsed.Occurrences.at(i), found);
        if (!found)
            throw EBrError(QStringLiteral("Parametro %1 non assegnato nell'istruzione SQL.")
                               .arg(parsed.Occurrences.at(i)));
        q.bindValue(i, v);
    }
    if (!q.exec())
        throw EBrDatabaseError(BrSqlErrorText(q.lastError()), sql);
}
