/*
 * Replaces candidates' scores in the database, one transaction per candidate, and supplies the
 * helpers an import needs around that. TEmsScoreReplace::Run drives the work through
 * TEmsStatement, which binds values by name and runs either on the transaction's prepared
 * statement or on a query of its own. Each Run ends in a commit, a counted rollback or an
 * exception, and the two counters carry the totals across calls. TEmsWaitScope ties the progress
 * window to a C++ scope.
 */
#include "EmsUScoreImport.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "BrWait.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kDeleteScores = QStringLiteral("DELETE FROM TCvt_Voti WHERE iCanId = :iCanId");
const QString kInsertScore = QStringLiteral(
    "INSERT INTO TCvt_Voti (iCvtId, iCanId, iTvtId, iCvtVoto, lCvtDelibera) "
    "VALUES ((SELECT L_iCntId FROM PYSetGetId('TCVT_VOTI', 0)), :iCanId, :iTvtId, :iCvtVoto, "
    ":lCvtDelibera)");
// Leaves lCvtDelibera out, so the database gives that column its default.
const QString kInsertScoreNoFlag = QStringLiteral(
    "INSERT INTO TCvt_Voti (iCvtId, iCanId, iTvtId, iCvtVoto) "
    "VALUES ((SELECT L_iCntId FROM PYSetGetId('TCVT_VOTI', 0)), :iCanId, :iTvtId, :iCvtVoto)");

// Runs the statement on the one prepared for the active transaction, or on a query of its own.
template <typename F>
auto withQuery(TBrSQLConnection *c, const TBrParsedSql &parsed, const QString &sql, F &&use)
{
    // Declared outside the branch because q may point to it until use returns.
    QSqlQuery local;
    QSqlQuery *q = c->PreparedInTransaction(parsed.Positional);
    if (!q) {
        local = c->NewQuery();
        local.setForwardOnly(true);
        if (!local.prepare(parsed.Positional))
            throw EBrDatabaseError(local.lastError().text(), sql);
        q = &local;
    }
    return use(*q);
}

// The binder holds a reference to params, so it must not outlive them. Where a name occurs twice,
// the first entry wins.
TBrParamBinder binderOf(const TEmsParams &params)
{
    return [&params](const QString &name, bool &found) -> QVariant {
        for (const auto &p : params) {
            if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
                found = true;
                return p.second;
            }
        }
        found = false;
        return {};
    };
}
} // namespace

TEmsStatement::TEmsStatement(const QString &sql) : m_sql(sql), m_parsed(BrParseSql(sql)) {}

int TEmsStatement::Exec(TBrSQLConnection *connection, const TEmsParams &params) const
{
    return withQuery(connection, m_parsed, m_sql, [&](QSqlQuery &q) {
        BrBindExec(q, m_parsed, m_sql, binderOf(params));
        // Read before finish(), which ends the active query but keeps it prepared for the next
        // run.
        const int n = q.numRowsAffected();
        q.finish();
        return n;
    });
}

QVariant TEmsStatement::Select(TBrSQLConnection *connection, const TEmsParams &params) const
{
    // With no row the list is empty, and value(0) then gives an invalid variant instead of
    // failing.
    return SelectRow(connection, params).value(0);
}

QVariantList TEmsStatement::SelectRow(TBrSQLConnection *connection, const TEmsParams &params) const
{
    return withQuery(connection, m_parsed, m_sql, [&](QSqlQuery &q) {
        BrBindExec(q, m_parsed, m_sql, binderOf(params));
        QVariantList row;
        if (q.next()) {
            // next() also returns false when the fetch fails, so the branch below tells an error
            // from an empty result.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
        } else if (q.lastError().isValid()) {
            throw EBrDatabaseError(q.lastError().text(), m_sql);
        }
        q.finish();
        return row;
    });
}

TEmsScoreReplace::TEmsScoreReplace(TBrSQLConnection *connection,
                                   const TEmsScoreImportOptions &options)
    : m_connection(connection), m_options(options), m_delete(kDeleteScores),
      m_insert(options.WriteDelibera ? kInsertScore : kInsertScoreNoFlag)
{
}

TEmsReplaceResult TEmsScoreReplace::Run(const TEmsCandidateWrite &w)
{
    TBrTransaction tr(m_connection, m_options.TransactionId);
    if (!tr.StartTransaction()) {
        ++m_notImported;
        return TEmsReplaceResult::NoTransaction;
    }
    const QString canKey = QStringLiteral("iCanId");
    try {
        // A copy, because the candidate is const and Before may add parameters.
        TEmsParams update = w.UpdateParams;
        // Runs before the delete, so the check still sees the candidate's old scores.
        if (w.Before && !w.Before(update)) {
            tr.Rollback();
            ++m_notImported;
            return TEmsReplaceResult::Refused;
        }
        m_delete.Exec(m_connection, {{canKey, w.CanId}});
        // The binder takes the first match, so an iCanId already among the update's parameters
        // would win over this one.
        update.append({canKey, w.CanId});
        // The update doubles as the test that the candidate exists. On zero rows, or with no
        // update statement, the rollback brings back the scores just deleted.
        if (!w.Update || w.Update->Exec(m_connection, update) == 0) {
            tr.Rollback();
            ++m_notImported;
            return TEmsReplaceResult::NoCandidate;
        }
        if (w.AfterUpdate)
            w.AfterUpdate();
        // One list is reused for every score, and the loop fills it by index, so the order of
        // these entries matters. Without the flag column, the last entry is simply not looked up.
        TEmsParams score{{canKey, w.CanId},
                         {QStringLiteral("iTvtId"), 0},
                         {QStringLiteral("iCvtVoto"), 0},
                         {QStringLiteral("lCvtDelibera"), 0}};
        for (const TEmsScore &s : w.Scores) {
            // Drops negative values as well as zeros. The old row of that kind is already deleted,
            // so the candidate ends up without one.
            if (m_options.SkipZeroScores && s.Value <= 0)
                continue;
            score[1].second = s.Kind;
            score[2].second = s.Value;
            score[3].second = s.Delibera;
            m_insert.Exec(m_connection, score);
        }
        tr.Commit();
    } catch (const EBrAbort &) {
        // Caught ahead of EBrError so that an abort leaves unchanged, without the import message
        // around it.
        tr.Rollback();
        throw;
    } catch (const EBrError &e) {
        tr.Rollback();
        const QString who = w.Description.isEmpty()
                                ? QStringLiteral("con identificativo %1").arg(w.CanId)
                                : w.Description;
        // The text can say that earlier candidates were imported because each had its own commit.
        // The original error code is passed on.
        throw EBrError(QStringLiteral("Importazione interrotta al candidato %1: i suoi dati non "
                                      "sono stati modificati, i candidati precedenti sono stati "
                                      "importati.\r\n%2")
                           .arg(who, e.Message()),
                       e.Code());
    } catch (...) {
        tr.Rollback();
        throw;
    }
    // Counted only once Commit has returned, so a commit that throws adds nothing.
    ++m_imported;
    return TEmsReplaceResult::Imported;
}

QString EmsCandidateUpdateSql(const QStringList &columns)
{
    QStringList sets;
    // Columns "a" and "b" give "SET a = :a, b = :b". The names go in unquoted, and the list needs
    // at least one.
    for (const QString &c : columns)
        sets << QStringLiteral("%1 = :%1").arg(c);
    return QStringLiteral("UPDATE TCan_Candidati SET %1 WHERE iCanId = :iCanId")
        .arg(sets.join(QStringLiteral(", ")));
}

QString EmsNotImportedText(int count, const QString &tail)
{
    QString s = QStringLiteral("Non importati/o %1 Candidati/o.").arg(count);
    if (!tail.isEmpty())
        s += QLatin1Char(' ') + tail;
    return s;
}

QString EmsFileInFolder(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // An exact match wins; only then is the folder scanned for a name differing in case. Hidden
    // files are listed too, as entryList would otherwise omit them.
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : files) {
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    }
    // This path names a file that was not found, so callers must still handle a failed open.
    return dir.filePath(name);
}

TEmsWaitScope::TEmsWaitScope(const QString &title) : m_wait(new TfmBrWait(nullptr))
{
    m_wait->SetTitolo(title);
}

TEmsWaitScope::~TEmsWaitScope()
{
    // The destructor also runs when an exception leaves the import, so the window goes away then
    // too.
    m_wait->Free();
}

void TEmsWaitScope::Start(int count)
{
    m_wait->InitProgressBar(0, count);
    m_wait->Show();
}

void TEmsWaitScope::Operation(int index, int count)
{
    // The index counts from 0: index 2 of 40 shows "Candidato 3 di 40".
    m_wait->SetOperazione(QStringLiteral("Candidato %1 di %2").arg(index + 1).arg(count));
}

void TEmsWaitScope::Step()
{
    m_wait->StepProgressBar(1);
}
