// The candidates window walked over TCP on a Firebird server of the bench's own against the
// same walk on the same database embedded: the window opens, and every candidate is visited
// with its subjects and scores read again at each move. Prints the times and the ratio, and
// the floor: the same statements run directly on QSqlQuery, with index statistics computed,
// and the plan the engine chose for the candidates' select.
//
//     bench_server [FILE]   (FILE: a database to copy, e.g. one made by
//                            "emsdb create FILE --large"; without it the demo template)
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "EmsFCand.h"
#include "EmsRCandList.h"
#include "EmsRPunteggi.h"
#include "EmsTestServer.h"
#include "EmsTestSupport.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <ibase.h>

#include <cstdio>

namespace {
// The callback supplies a value for each named parameter. Names are compared without regard to
// case, which a plain hash lookup would not do, hence the scan. An unknown name reports found as
// false.
void exec(QSqlQuery &q, const QString &sql, const QVariantHash &params)
{
    BrExecPrepared(q, sql, [&](const QString &name, bool &found) -> QVariant {
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                found = true;
                return it.value();
            }
        found = false;
        return {};
    });
}

int fetchAll(QSqlQuery &q)
{
    int n = 0;
    while (q.next()) {
        // Touches every column, so reading the values out of the driver is part of the measured
        // time.
        for (int i = 0; i < q.record().count(); ++i)
            (void)q.value(i);
        ++n;
    }
    return n;
}

// Subjects of one curriculum. The left join keeps a row whose iMatId has no match in TMat_Materie,
// and the description comes from a procedure evaluated for each row.
QString subjectsSql()
{
    return QStringLiteral(
        "SELECT TCurMat.iCurMatId, TCurMat.iCurMatOrdine, TCurMat.iMatId, "
        "TCurMat.iCurMatAnniCorso, "
        "TCurMat.iCurMatOre, TCurMat.lCurMatBaseInd, "
        "(SELECT P.sMatLDescBI FROM PEms_CurrDescMatBI(TMat.sMatLDesc, TCurMat.lCurMatBaseInd) P) "
        "AS sMatLDesc "
        "FROM TCurMat LEFT JOIN TMat_Materie TMat ON TMat.iMatId = TCurMat.iMatId "
        "WHERE TCurMat.iCurId = :iCurId ORDER BY TCurMat.iCurMatOrdine");
}

// The floor: the window's statements straight on the driver, for every candidate.
double raw(TBrSQLConnection &c, int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery cand(c.Database());
    // Forward-only lets the driver skip caching rows that are never revisited.
    cand.setForwardOnly(true);
    exec(cand, TfmEmsCand::CandidatesSelect(), {});
    // Both texts are built once, outside the loop. The 57 must agree with the year main stores in
    // the global values, or the floor would use another exam rule than the window.
    const QString scores = TfrEmsPunteggi::ScoreSelect(EmsExamRuleOf(57));
    const QString subjects = subjectsSql();
    *rows = 0;
    while (cand.next()) {
        const int canId = cand.value(0).toInt();
        // Read by position: a change to the column order of CandidatesSelect() has to be followed
        // here and for column 0 above.
        const int curId = cand.value(11).toInt();
        QSqlQuery s(c.Database());
        s.setForwardOnly(true);
        exec(s, subjects, {{QStringLiteral("iCurId"), curId}});
        fetchAll(s);
        QSqlQuery p(c.Database());
        p.setForwardOnly(true);
        exec(p, scores, {{QStringLiteral("ICANID"), canId}});
        fetchAll(p);
        ++*rows;
    }
    return t.nsecsElapsed() / 1e6;
}

// The window opened and walked to its last candidate.
double walk(int *walked)
{
    QElapsedTimer t;
    t.start();
    auto *w = new TfmEmsCand;
    w->show();
    // Handles the events pending after show(), so they count as part of opening the window.
    QApplication::processEvents();
    TBrQueryCollection *q = w->frEmsCandListCand->xqcCand;
    *walked = 0;
    for (q->First(); !q->Eof(); q->Next())
        ++*walked;
    // Taken before the window is closed and deleted, so teardown is not counted.
    const double ms = t.nsecsElapsed() / 1e6;
    w->close();
    delete w;
    return ms;
}

// Points the global connection at c, does one uncounted walk and raw pass, then returns the mean
// walk time and stores the mean raw time in floorMs. Rounds must be above zero, since it divides
// both sums. The two counts are overwritten on each pass and hold the last round's values.
double measure(TBrSQLConnection &c, int rounds, int *walked, double *floorMs, int *floorRows)
{
    SetBrGlobConn(&c);
    walk(walked); // warm-up
    raw(c, floorRows);
    double tWalk = 0, tRaw = 0;
    for (int i = 0; i < rounds; ++i) {
        tWalk += walk(walked);
        tRaw += raw(c, floorRows);
    }
    *floorMs = tRaw / rounds;
    return tWalk / rounds;
}

// The plan the engine chooses for a statement.
QString planOf(TBrSQLConnection &c, const QString &sql)
{
    // The Qt driver exposes its native database handle as a QVariant; without a valid one the plan
    // stays empty.
    const QVariant h = c.Database().driver()->handle();
    if (!h.isValid())
        return {};
    isc_db_handle db = *static_cast<const isc_db_handle *>(h.data());
    ISC_STATUS_ARRAY st;
    // The statement is prepared in a transaction of its own and never executed; preparing is
    // enough for the engine to choose a plan.
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &db, 0, nullptr);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &db, &stmt);
    // The client library takes question marks rather than named parameters, so the positional form
    // of the text is used.
    const QByteArray text = BrParseSql(sql).Positional.toUtf8();
    isc_dsql_prepare(st, &tr, &stmt, 0, text.constData(), 3, nullptr);
    QString plan;
    // A status vector starting with 1, 0 means success; after a failed prepare the plan is left
    // empty.
    if (st[0] == 1 && st[1] == 0) {
        const char items[] = {isc_info_sql_get_plan};
        char buf[8192];
        isc_dsql_sql_info(st, &stmt, sizeof items, items, sizeof buf, buf);
        if (buf[0] == isc_info_sql_get_plan) {
            // The reply is one item byte, a two-byte length with the low byte first, then the
            // text. Length bytes 42 and 1 mean 42 + 256 = 298 characters, starting at buf + 3.
            const int len = isc_vax_integer(buf + 1, 2);
            plan = QString::fromUtf8(buf + 3, len).trimmed();
        }
    }
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    return plan;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBrScriptedDialogs::Install();
    QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    // The embedded copy, with index statistics computed first.
    const QString local = EmsTest::FreshDatabase(true);
    if (!source.isEmpty()) {
        // The fresh database only supplies the path here; it is removed because QFile::copy will
        // not overwrite it.
        QFile::remove(local);
        if (!QFile::copy(source, local)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
            return 1;
        }
        QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner);
    }
    {
        auto c = EmsTest::Connect(local, false);
        QSqlQuery q(c->Database());
        q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        // The names are quoted because the system table stores them in their exact case.
        for (const QString &n : std::as_const(names))
            c->ExecSQL(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(n));
    }

    EmsTest::FirebirdServer server;
    QString why;
    if (!server.Start(&why)) {
        std::fprintf(stderr, "no Firebird server: %s\n", qPrintable(why));
        return 1;
    }
    const QString remoteFile = server.DataDir() + QStringLiteral("/bench.fdb");
    // Copied after the statistics were computed and that connection's block has ended, so both
    // sides start from the same data and the same statistics.
    if (!QFile::copy(local, remoteFile)) {
        std::fprintf(stderr, "cannot copy the database to the server's folder\n");
        return 1;
    }
    QFile::setPermissions(remoteFile, QFile::ReadOwner | QFile::WriteOwner);

    // Set before the first window is built; both transports are measured with the same year and
    // seat.
    xgvmGlobalVar().SetValues(QStringLiteral("BRUP_AnsId"), 57);
    xgvmGlobalVar().SetValues(QStringLiteral("BRUP_DwgId"), 1);
    const int rounds = 3;
    int walkedE = 0, walkedT = 0, rowsE = 0, rowsT = 0;
    double floorE = 0, floorT = 0;
    double tEmbedded = 0, tTcp = 0;
    QString plan;
    {
        auto c = EmsTest::Connect(local, false);
        tEmbedded = measure(*c, rounds, &walkedE, &floorE, &rowsE);
        // Asked on the embedded copy only; the plan printed at the end is not taken over TCP.
        plan = planOf(*c, TfmEmsCand::CandidatesSelect());
        // Cleared while c still exists, so the global pointer never refers to a connection that
        // has gone out of scope.
        SetBrGlobConn(nullptr);
    }
    {
        auto c = server.Connect(server.RemoteName(QStringLiteral("bench.fdb")));
        tTcp = measure(*c, rounds, &walkedT, &floorT, &rowsT);
        SetBrGlobConn(nullptr);
    }
    // Comes after the block above, so the client's connection is released before the server goes
    // down.
    server.Stop();

    // The two counts should be equal; otherwise the ratio below compares different amounts of
    // work.
    std::printf("candidates walked: %d embedded, %d over TCP (seat 1, year 57)\n", walkedE,
                walkedT);
    std::printf("window walk, embedded:  %8.1f ms\n", tEmbedded);
    std::printf("window walk, TCP:       %8.1f ms\n", tTcp);
    std::printf("ratio TCP / embedded:   %8.2f\n", tEmbedded > 0 ? tTcp / tEmbedded : 0.0);
    std::printf("floor, QSqlQuery embedded: %8.1f ms (%d candidates)\n", floorE, rowsE);
    std::printf("floor, QSqlQuery TCP:      %8.1f ms (%d candidates)\n", floorT, rowsT);
    std::printf("floor ratio TCP / embedded: %5.2f\n", floorE > 0 ? floorT / floorE : 0.0);
    // Each window time is divided by the floor of its own transport, so the network's cost is on
    // both sides of the TCP figure.
    std::printf("window / floor: embedded %.2f, TCP %.2f\n", floorE > 0 ? tEmbedded / floorE : 0.0,
                floorT > 0 ? tTcp / floorT : 0.0);
    std::printf("plan of the candidates' select (index statistics computed):\n%s\n",
                qPrintable(plan));
    return 0;
}
