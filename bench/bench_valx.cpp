// Building, checking, writing and zipping the evaluation flow of about 1,000 candidates of the
// large generated school, against the flow query alone (run on QSqlQuery, every value read).
// Prints the times, the ratio (target <= 1.30x), then the floor: the same after the index
// statistics are recomputed, with the plan the engine chose.
//
//     bench_valx [FILE]   (FILE: a database made by "emsdb create FILE --large")
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "EmsTestSupport.h"
#include "FDatiNonImportati.h"
#include "ValxBuild.h"
#include "ValxFMain.h"
#include "ValxFlow.h"
#include "ValxMConn.h"
#include "ValxUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {
const QDate kStart(2026, 9, 1);

double queryAlone(TBrSQLConnection &c, const QString &filter, int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(c.Database());
    q.setForwardOnly(true);
    QString sql = ValxFlow::Statement(filter);
    sql.replace(QStringLiteral(":DINI_ANS"), QStringLiteral("?"));
    q.prepare(sql);
    q.addBindValue(kStart);
    q.exec();
    int n = 0;
    qint64 sink = 0;
    while (q.next()) {
        const int cols = q.record().count();
        for (int i = 0; i < cols; ++i)
            sink += q.value(i).toString().size();
        ++n;
    }
    *rows = n;
    return t.nsecsElapsed() / 1e6 + (sink < 0 ? 1 : 0);
}

double wholeFlow(TfmValxMain &fm, TBrScriptedDialogs *dialogs, const QString &out,
                 const QString &filter)
{
    dialogs->Messages.clear();
    dialogs->FileAnswers = {out};
    fm.ClassFilter = filter;
    QElapsedTimer t;
    t.start();
    const bool ok =
        ValxBuild().BuildFlow(fm, 1, QStringLiteral("MIIS01200T"), 2026, QStringLiteral("AB12C"));
    const double ms = t.nsecsElapsed() / 1e6;
    if (!ok)
        std::fprintf(stderr, "flow not written: %s\n", qPrintable(dialogs->LastText()));
    return ms;
}

QString plan(const QString &file, const QString &filter)
{
    QString sql = ValxFlow::Statement(filter);
    sql.replace(QStringLiteral(":DINI_ANS"), QStringLiteral("'2026-09-01'"));
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-user"), QStringLiteral("SYSDBA"), file});
    if (!isql.waitForStarted(5000))
        return QStringLiteral("(isql-fb not available)");
    isql.write(("SET PLANONLY ON;\n" + sql + ";\n").toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    return QString::fromUtf8(isql.readAllStandardOutput()).trimmed();
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TBrScriptedDialogs *dialogs = TBrScriptedDialogs::Install();
    BrSetModalHook([](QDialog *d) { return qobject_cast<TfmDatiNonImportati *>(d) ? 1 : 2; });
    QTemporaryDir tmp;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (file.isEmpty()) {
        file = tmp.filePath(QStringLiteral("large.fdb"));
        const QString emsdb = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../core/schema/emsdb"));
        std::printf("Creating the large school with %s ...\n", qPrintable(emsdb));
        if (QProcess::execute(emsdb, {QStringLiteral("create"), file, QStringLiteral("--large"),
                                      QStringLiteral("--fast")}) != 0) {
            std::fprintf(stderr, "emsdb failed\n");
            return 1;
        }
    }
    TdmValxConn conn(QStringLiteral("Valx"));
    conn.xqoMain->DatabaseName = file;
    conn.xqoMain->Open(QStringLiteral("SYSDBA"), QString());
    TBrSQLConnection &c = *conn.xqoMain;

    // About 1,000 candidates: the first classes of the year at the main seat, by id.
    QSqlQuery q(c.Database());
    q.exec(QStringLiteral("SELECT cp.iClsId, COUNT(*) FROM TCan_Candidati can JOIN "
                          "TSit_Situazioni sit ON sit.iSitId = can.iSitId JOIN TClsPst cp ON "
                          "cp.iClsPstId = sit.iClsPstId WHERE can.dStart = '2026-09-01' "
                          "GROUP BY cp.iClsId ORDER BY cp.iClsId"));
    QList<int> ids;
    int candidates = 0;
    while (q.next() && candidates < 1000) {
        ids << q.value(0).toInt();
        candidates += q.value(1).toInt();
    }
    const QString filter = TValxUtil::ClassFilter(ids);
    // The generated exam lacks the data a flow needs: the candidates get it here, so that every
    // one of them is written.
    c.ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET SCANPRESENZA = 'P', DCANDATADELIBCMM = "
                             "'2027-07-08', SCANMESESESES = '06' WHERE DSTART = '2026-09-01'"));
    c.ExecSQL(QStringLiteral("UPDATE TAna_Anagrafiche A SET A.SANACODALUSIDI = 'S' || A.IANAID "
                             "WHERE COALESCE(A.SANACODALUSIDI, '') = ''"));

    TfmValxMain fm(ValxBuild(), &conn);
    fm.ShowSummary = false;
    fm.FlowFolder = tmp.filePath(QStringLiteral("Flussi"));
    QDir().mkpath(fm.FlowFolder);
    const QString out = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    auto measure = [&](const char *label) {
        int rows = 0;
        queryAlone(c, filter, &rows); // warm-up
        wholeFlow(fm, dialogs, out, filter);
        double base = 1e18, whole = 1e18;
        for (int i = 0; i < 5; ++i) {
            base = qMin(base, queryAlone(c, filter, &rows));
            whole = qMin(whole, wholeFlow(fm, dialogs, out, filter));
        }
        std::printf("%s: %d candidates in %d classes: flow query alone %.1f ms, build + checks + "
                    "files + ZIP %.1f ms, ratio %.2fx (target <= 1.30x)\n",
                    label, rows, int(ids.size()), base, whole, whole / base);
    };
    measure("as created");
    // The floor: index statistics recomputed, so the engine plans with the right selectivity.
    QSqlQuery stats(c.Database());
    stats.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE n VARCHAR(63); BEGIN FOR SELECT "
                              "RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 INTO n "
                              "DO EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || TRIM(n) || "
                              "'\"'; END"));
    conn.xqoMain->Close();
    conn.xqoMain->Open(QStringLiteral("SYSDBA"), QString());
    measure("floor (index statistics recomputed)");
    std::printf("plan:\n%s\n", qPrintable(plan(file, filter)));
    return 0;
}
