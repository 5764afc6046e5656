/*
 * Turns named parameters into the positional '?' that the driver binds by index, then prepares,
 * binds and executes. BrParseSql records one name for each '?' it writes, and BrBindExec walks
 * that list in the same order, asking the binder for each value. A caller that keeps the parsed
 * form and the prepared query can call BrBindExec again without parsing.
 */
#include "BrSqlParams.h"

#include "BrExceptions.h"
#include "BrSqlErrors.h"
#include "BrSqlText.h"

#include <QSqlError>

namespace {
TBrExecObserver &execObserver()
{
    static TBrExecObserver observer;
    return observer;
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
} // namespace

// "A = :ID OR B = :id" becomes "A = ? OR B = ?", with Occurrences ID, id and Names just ID. Quoted
// text and comments are copied unchanged.
TBrParsedSql BrParseSql(const QString &sql)
{
    TBrParsedSql out;
    out.Positional.reserve(sql.size());
    const int n = int(sql.size());
    TBrSqlScanner s(sql);
    while (s.Next()) {
        if (!s.IsCode()) {
            out.Positional += s.Piece();
            continue;
        }
        const QChar c = s.Char();
        const int i = s.Start();
        if (c == QLatin1Char(':')) {
            // A double colon is copied whole; otherwise its second colon could be taken for the
            // start of a parameter.
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                out.Positional += QStringLiteral("::");
                s.JumpTo(i + 2);
                continue;
            }
            if (i + 1 < n && isNameStart(sql.at(i + 1))) {
                int j = i + 1;
                while (j < n && BrSqlNameChar(sql.at(j)))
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
                s.JumpTo(j);
                continue;
            }
        }
        out.Positional += c;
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
    const TBrExecObserver &observer = execObserver();
    QVariantList values;
    for (int i = 0; i < parsed.Occurrences.size(); ++i) {
        // Starts as true, so a binder has to report only the names it does not know. An unknown
        // name stops here, before anything is executed.
        bool found = true;
        const QVariant v = binder(parsed.Occurrences.at(i), found);
        if (!found)
            throw EBrError(QStringLiteral("Parametro %1 non assegnato nell'istruzione SQL.")
                               .arg(parsed.Occurrences.at(i)));
        q.bindValue(i, v);
        if (observer)
            values << v;
    }
    // Called after all values are bound but before execution, so the observer also sees statements
    // that then fail.
    if (observer)
        observer(parsed.Positional, values);
    if (!q.exec())
        throw EBrDatabaseError(BrSqlErrorText(q.lastError()), sql);
}

void BrSetExecObserver(TBrExecObserver observer)
{
    execObserver() = std::move(observer);
}
