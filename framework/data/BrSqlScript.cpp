#include "BrSqlScript.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrSqlText.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The statement without comments and surrounding blanks: empty means nothing to run.
QString stripComments(const QString &s)
{
    return BrSqlStripComments(s).trimmed();
}
} // namespace

QList<TBrSqlScript::Statement> TBrSqlScript::Split(const QString &script)
{
    QList<Statement> out;
    QString term = QStringLiteral(";");
    QString cur;
    int line = 1;
    int startLine = 1;
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto flush = [&]() {
        const QString bare = stripComments(cur);
        if (!bare.isEmpty()) {
            const auto m = setTerm.match(bare);
            if (m.hasMatch())
                term = m.captured(1);
            else
                out.append({cur.trimmed(), startLine});
        }
        cur.clear();
    };
    TBrSqlScanner scan(script);
    while (scan.Next()) {
        if (cur.trimmed().isEmpty())
            startLine = line;
        const int i = scan.Start();
        if (scan.IsCode() && QStringView(script).mid(i).startsWith(term)) {
            scan.JumpTo(i + int(term.size()));
            flush();
            continue;
        }
        const QStringView piece = scan.Piece();
        line += int(piece.count(QLatin1Char('\n')));
        cur += piece;
    }
    flush();
    return out;
}

void TBrSqlScript::Run(TBrSQLConnection *connection, const QString &script,
                       const QString &scriptName)
{
    if (!connection || !connection->Connected())
        throw EBrError(QStringLiteral("Script %1: connessione non aperta.").arg(scriptName));
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ignored(
        QStringLiteral("^SET\\s+(AUTODDL|NAMES|SQL\\s+DIALECT|ECHO|LIST|STATS|PLAN|COUNT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ddl(
        QStringLiteral("^(CREATE|ALTER|DROP|RECREATE|COMMENT|GRANT|REVOKE|DECLARE|SET\\s+"
                       "GENERATOR|SET\\s+STATISTICS)\\b"),
        QRegularExpression::CaseInsensitiveOption);

    const QList<Statement> statements = Split(script);
    bool ownTransaction = false;
    try {
        for (const Statement &st : statements) {
            const QString bare = stripComments(st.Text);
            if (commit.match(bare).hasMatch()) {
                if (ownTransaction) {
                    connection->Commit();
                    ownTransaction = false;
                }
                continue;
            }
            if (ignored.match(bare).hasMatch())
                continue;
            const bool isDdl = ddl.match(bare).hasMatch();
            if (isDdl && ownTransaction) {
                connection->Commit();
                ownTransaction = false;
            }
            if (!isDdl && !ownTransaction && !connection->InTransaction()) {
                if (!connection->StartTransaction())
                    throw EBrError(QStringLiteral("impossibile avviare la transazione"));
                ownTransaction = true;
            }
            QSqlQuery q(connection->Database());
            if (!q.exec(st.Text)) {
                throw EBrError(QStringLiteral("Script %1, riga %2: %3\n%4")
                                   .arg(scriptName)
                                   .arg(st.Line)
                                   .arg(q.lastError().text(), st.Text.left(400)));
            }
        }
        if (ownTransaction)
            connection->Commit();
    } catch (...) {
        if (ownTransaction)
            connection->Rollback();
        throw;
    }
}

void TBrSqlScript::RunFile(TBrSQLConnection *connection, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EBrError(QStringLiteral("Impossibile leggere lo script %1").arg(path));
    Run(connection, QString::fromUtf8(f.readAll()), path);
}
