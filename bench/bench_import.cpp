// Replacing the scores of 1,000 candidates (7 scores each) through the imports' shared routine,
// against the same statements run raw on QSqlQuery, one transaction per candidate on both sides
// (a statement prepared in a transaction does not outlive it). Prints both times, the ratio
// (target <= 1.50x) and the floor: the raw run again once the index statistics are set, with
// the plans the engine chose.
#include "BrSQLConnection.h"
#include "EmsTestSupport.h"
#include "EmsUScoreImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>

#include <ibase.h>

#include <cstdio>
#include <cstdlib>

namespace {
const int kCandidates = 1000;
const int kKinds[] = {1, 2, 3, 5, 6, 7, 8};

const QString kDelete = QStringLiteral("DELETE FROM TCvt_Voti WHERE iCanId = ?");
const QString kUpdate =
    QStringLiteral("UPDATE TCan_Candidati SET iPrvId = ?, lCanLode = ? WHERE iCanId = ?");
const QString kInsert =
    QStringLiteral("INSERT INTO TCvt_Voti (iCvtId, iCanId, iTvtId, iCvtVoto, lCvtDelibera) "
                   "VALUES ((SELECT L_iCntId FROM PYSetGetId('TCVT_VOTI', 0)), ?, ?, ?, ?)");

// 1,000 candidates of their own, each with a person and a situation.
QList<int> makeCandidates(TBrSQLConnection &c)
{
    QList<int> ids;
    c.StartTransaction();
    QSqlQuery ana(c.Database()), sit(c.Database()), can(c.Database());
    ana.prepare(QStringLiteral("INSERT INTO TAna_Anagrafiche (iAnaId, sAnaCognome, sAnaNome) "
                               "VALUES (?, ?, 'Prova')"));
    sit.prepare(QStringLiteral("INSERT INTO TSit_Situazioni (iSitId, iAnaId, dStart, dEnd) "
                               "VALUES (?, ?, '2026-09-01', '2027-08-31')"));
    can.prepare(QStringLiteral("INSERT INTO TCan_Candidati (iCanId, iSitId, dStart, dEnd) "
                               "VALUES (?, ?, '2026-09-01', '2027-08-31')"));
    for (int i = 0; i < kCandidates; ++i) {
        const int id = 5000000 + i;
        ana.addBindValue(id);
        ana.addBindValue(QStringLiteral("Candidato %1").arg(i));
        ana.exec();
        sit.addBindValue(id);
        sit.addBindValue(id);
        sit.exec();
        can.addBindValue(id);
        can.addBindValue(id);
        can.exec();
        ids << id;
    }
    c.Commit();
    return ids;
}

double raw(TBrSQLConnection &c, const QList<int> &ids, int round)
{
    QSqlDatabase db = c.Database();
    QElapsedTimer t;
    t.start();
    for (int id : ids) {
        db.transaction();
        QSqlQuery del(db), upd(db), ins(db);
        del.prepare(kDelete);
        upd.prepare(kUpdate);
        ins.prepare(kInsert);
        del.addBindValue(id);
        del.exec();
        upd.addBindValue(1);
        upd.addBindValue(round % 2);
        upd.addBindValue(id);
        upd.exec();
        if (upd.numRowsAffected() > 0) {
            for (int k : kKinds) {
                ins.bindValue(0, id);
                ins.bindValue(1, k);
                ins.bindValue(2, 10 + round);
                ins.bindValue(3, k % 2);
                ins.exec();
            }
        }
        del.finish();
        upd.finish();
        ins.finish();
        db.commit();
    }
    return t.nsecsElapsed() / 1e6;
}

double routine(TBrSQLConnection &c, const QList<int> &ids, int round)
{
    TEmsScoreImportOptions options;
    options.TransactionId = 13634;
    options.SkipZeroScores = false;
    const TEmsStatement update(
        EmsCandidateUpdateSql({QStringLiteral("iPrvId"), QStringLiteral("lCanLode")}));
    QElapsedTimer t;
    t.start();
    TEmsScoreReplace replace(&c, options);
    for (int id : ids) {
        TEmsCandidateWrite w;
        w.CanId = id;
        w.Update = &update;
        w.UpdateParams = {{QStringLiteral("iPrvId"), 1}, {QStringLiteral("lCanLode"), round % 2}};
        for (int k : kKinds)
            w.Scores << TEmsScore{k, 10 + round, k % 2};
        replace.Run(w);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (replace.Imported() != ids.size()) {
        std::fprintf(stderr, "only %d candidates imported\n", replace.Imported());
        std::exit(1);
    }
    return ms;
}

// The plan the engine chooses for a statement.
QString plan(TBrSQLConnection &c, const QString &sql)
{
    const QVariant h = c.Database().driver()->handle();
    isc_db_handle db = *static_cast<const isc_db_handle *>(h.data());
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &db, 0, nullptr);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &db, &stmt);
    const QByteArray text = sql.toUtf8();
    isc_dsql_prepare(st, &tr, &stmt, 0, text.constData(), 3, nullptr);
    char item = isc_info_sql_get_plan;
    char buf[2048] = {};
    isc_dsql_sql_info(st, &stmt, 1, &item, sizeof buf, buf);
    QString out;
    if (buf[0] == isc_info_sql_get_plan) {
        const int len = isc_vax_integer(buf + 1, 2);
        out = QString::fromUtf8(buf + 3, len).simplified();
    }
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    return out;
}

template <typename F> double best(F f, TBrSQLConnection &c, const QList<int> &ids, int &round)
{
    double b = 1e18;
    for (int i = 0; i < 3; ++i)
        b = qMin(b, f(c, ids, ++round));
    return b;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto c = EmsTest::Connect(EmsTest::FreshDatabase());
    const QList<int> ids = makeCandidates(*c);
    int round = 0;
    raw(*c, ids, ++round); // warm-up: the scores exist from here on
    const double r = best(raw, *c, ids, round);
    const double l = best(routine, *c, ids, round);
    std::printf(
        "replace %d candidates x %d scores: raw QSqlQuery %.1f ms, TEmsScoreReplace %.1f ms, "
        "ratio %.2fx (target <= 1.50x)\n",
        kCandidates, int(std::size(kKinds)), r, l, l / r);

    // The floor: statistics of every index of the tables written, then the raw run again.
    QSqlQuery q(c->Database());
    q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                          "('TCVT_VOTI', 'TCAN_CANDIDATI')"));
    QStringList indexes;
    while (q.next())
        indexes << q.value(0).toString();
    q.finish();
    for (const QString &i : indexes)
        c->ExecSQL(QStringLiteral("SET STATISTICS INDEX %1").arg(i));
    const double floor = best(raw, *c, ids, round);
    std::printf("floor (index statistics set): raw QSqlQuery %.1f ms, routine/floor %.2fx\n", floor,
                l / floor);
    for (const QString &s : {kDelete, kUpdate, kInsert})
        std::printf("  %s\n    %s\n", qPrintable(s.left(60)), qPrintable(plan(*c, s)));
    return 0;
}
