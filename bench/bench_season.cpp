// A whole exam season (the scenario of tests/scenario/EmsSeason.h) on the large generated
// school: the same windows and wizards driven step by step, each step's time and the whole,
// then the statements of the steps run raw on a second copy (the baseline), their ratio, and
// the floor: the raw reads again after the index statistics were recomputed, with the plan the
// engine chose for the final scores.
//
//     bench_season [FILE] [CLASSES]   (FILE: a database made by "emsdb create FILE --large";
//                                      without it one is made with the emsdb of this build;
//                                      CLASSES: how many final-year classes take part, 24)
#include "CrdxFlow.h"
#include "EmsSeason.h"
#include "ValxFlow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlRecord>

#include <cstdio>

namespace {

// Runs the season's statements straight on one connection and adds up elapsed time per step name.
// The names passed to timed() must equal the scenario's step names, because main looks the raw
// figure up by that key; a name without a match reads as 0 and its row prints a dash.
struct TRaw
{
    // Borrowed: main holds the owning pointer for as long as this object is used.
    TBrSQLConnection *C;
    QList<int> Classes;
    // Filled by season() once the import has committed, in iCanId order; the timetable and score
    // steps walk it.
    QList<int> Cands;
    // Whole milliseconds by step name. Indexing a missing key creates it at zero, so the first
    // addition needs no setup.
    QMap<QString, qint64> Times;

    // Values are bound by position, so their order must follow the question marks in the text. A
    // failed statement is reported on stderr, with the first 200 characters of its SQL, and the
    // run continues; the caller then gets a query that yields no rows.
    QSqlQuery run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = C->NewQuery();
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            std::fprintf(stderr, "raw statement failed: %s\n%s\n", qPrintable(q.lastError().text()),
                         qPrintable(sql.left(200)));
        return q;
    }
    // Fetches every row of a statement; the number of rows.
    int fetch(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = run(sql, values);
        int n = 0;
        // Every row is pulled, so the time covers fetching the result and not just executing the
        // statement.
        while (q.next())
            ++n;
        return n;
    }
    // Adds to the step's entry instead of replacing it. elapsed() counts whole milliseconds, so a
    // step that finishes in less than one stays at 0 and main shows it as having no raw figure.
    template <typename F> void timed(const QString &step, F &&f)
    {
        QElapsedTimer t;
        t.start();
        f();
        Times[step] += t.elapsed();
    }
    // Class ids as statement text: classes 12 and 15 give "12, 15". Both flow statements take it
    // as a piece of SQL, not as a bound value.
    QString filter() const
    {
        QStringList ids;
        for (int c : Classes)
            ids << QString::number(c);
        return ids.join(QStringLiteral(", "));
    }

    // The order of steps matters: the import creates the candidates whose ids are read next, the
    // final scores depend on the score import, and the career export reads the diploma numbers
    // assigned before it.
    void season()
    {
        const QDate start(2026, 9, 1);
        timed(QStringLiteral("selectCandidates"), [&] {
            C->StartTransaction();
            for (int cls : std::as_const(Classes))
                run(QStringLiteral("EXECUTE PROCEDURE PEMS_CAND_IMPORT(?, 57, -1)"), {cls});
            // Selects by start date alone, not by class. That hits just the imported candidates
            // because clearYear() has emptied this date beforehand.
            run(QStringLiteral("UPDATE TCan_Candidati SET sCanPresenza = 'P' WHERE dStart = ?"),
                {start});
            C->Commit();
        });
        // Read between two timed steps, so the cost of collecting the ids is charged to neither.
        QSqlQuery q = run(QStringLiteral("SELECT iCanId FROM TCan_Candidati WHERE dStart = ? "
                                         "ORDER BY iCanId"),
                          {start});
        while (q.next())
            Cands << q.value(0).toInt();
        timed(QStringLiteral("fillTimetable"), [&] {
            C->StartTransaction();
            // Candidates get consecutive slots 45 minutes apart: the first at 8:30, the second at
            // 9:15, the third at 10:00.
            QDateTime at(QDate(2027, 6, 21), QTime(8, 30));
            for (int can : std::as_const(Cands)) {
                run(QStringLiteral("UPDATE TCan_Candidati SET dCanDataEsami = ? WHERE iCanId = ?"),
                    {at, can});
                at = at.addSecs(45 * 60);
            }
            C->Commit();
        });
        // Both score imports: per candidate, its scores replaced in a transaction of its own.
        timed(QStringLiteral("importScores"), [&] {
            int k = 0;
            for (int can : std::as_const(Cands)) {
                C->StartTransaction();
                // The old scores go and the candidate's fields are reset before new scores are
                // written; the shared transaction keeps a candidate from being committed half
                // replaced.
                run(QStringLiteral("DELETE FROM TCvt_Voti WHERE iCanId = ?"), {can});
                run(QStringLiteral("UPDATE TCan_Candidati SET iPrvId = 1, lCanLode = 0 WHERE "
                                   "iCanId = ?"),
                    {can});
                // Scores vary with the candidate's index k but stay between 8 and 17, except type
                // 7, which is 0. For k = 0 the types 1, 2, 5 and 6 get 9, 10, 13 and 14; for k =
                // 4, type 6 wraps round to 8.
                for (int type : {1, 2, 5, 6, 7})
                    run(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(?, ?, ?, 0, 0)"),
                        {can, type, type == 7 ? 0 : 8 + (k + type) % 10});
                C->Commit();
                ++k;
            }
        });
        // Column 0 is the candidate and column 1 the computed final score. The diploma and
        // certificate steps both run this text, and main builds the same select for the floor.
        const QString finals = QStringLiteral("SELECT C.iCanId, %1 FROM TCan_Candidati C "
                                              "WHERE C.dStart = ?")
                                   .arg(EmsFinalScoreSql(QStringLiteral("C.iCanId")));
        timed(QStringLiteral("assignDiplomaNumbers"), [&] {
            QSqlQuery f = run(finals, {start});
            QList<int> passed;
            while (f.next())
                if (f.value(1).toInt() >= 60)
                    passed << f.value(0).toInt();
            // The passing ids are collected and the select is closed before the first update, so
            // no cursor is open on the table being changed. A null score converts to 0 and falls
            // below the limit of 60.
            f.finish();
            int n = 0;
            for (int can : std::as_const(passed))
                run(QStringLiteral("UPDATE TCan_Candidati SET SCANNRDIPLOMA = ? WHERE iCanId = ?"),
                    {QString::number(++n), can});
        });
        timed(QStringLiteral("printCertificatesAndClassLists"), [&] { fetch(finals, {start}); });
        timed(QStringLiteral("exportIntoCareerRecords"), [&] {
            QSqlQuery f = run(QStringLiteral("SELECT C.iCanId, %1, S.iAnaId, S.iSitId, "
                                             "C.SCANNRDIPLOMA FROM TCan_Candidati C INNER JOIN "
                                             "TSit_Situazioni S ON S.iSitId = C.iSitId WHERE "
                                             "C.dStart = ?")
                                  .arg(EmsFinalScoreSql(QStringLiteral("C.iCanId"))),
                              {start});
            // Each entry drops the candidate id and holds, from index 0, the final score, iAnaId,
            // iSitId and the diploma number; the r[...] indexes below rely on that order.
            QList<QVariantList> rows;
            while (f.next())
                if (f.value(1).toInt() >= 60)
                    rows << QVariantList{f.value(1), f.value(2), f.value(3), f.value(4)};
            f.finish();
            for (const QVariantList &r : std::as_const(rows)) {
                // One transaction per candidate: the four procedure calls and the update of its
                // situation commit together.
                C->StartTransaction();
                // The four placeholders are iAnaId, a numeric code, a number and a text. Each call
                // below fills either the number or the text and passes null for the other.
                const QString giudizi = QStringLiteral(
                    "EXECUTE PROCEDURE Pzrd_Giudizi(?, NULL, 4, ?, NULL, ?, NULL, ?, NULL, NULL, "
                    "NULL)");
                run(giudizi, {r[1], 8, QVariant(), QStringLiteral("2027-07-15")});
                run(giudizi, {r[1], 7, QVariant(), r[0].toString()});
                run(giudizi, {r[1], 10, 0, QVariant()});
                run(giudizi, {r[1], 13, r[3].toInt(), QVariant()});
                run(QStringLiteral("UPDATE TSit_Situazioni SET iPosFinId = 3 WHERE iSitId = ?"),
                    {r[2]});
                C->Commit();
            }
        });
        timed(QStringLiteral("buildSidiFlows"), [&] { flows(); });
    }
    // Executes both flow selects and reads them to the end. It does no timing itself: season()
    // wraps it in timed(), while main calls it directly for the floor, which leaves Times as it
    // was.
    void flows()
    {
        QSqlQuery v = C->NewQuery();
        v.prepare(ValxFlow::Statement(filter()));
        v.bindValue(QStringLiteral(":DINI_ANS"), QDate(2026, 9, 1));
        v.exec();
        // The empty body is deliberate: fetching the rows is the work being measured.
        while (v.next()) {
        }
        QSqlQuery r = C->NewQuery();
        r.prepare(CrdxFlow::CreditsStatement(filter()));
        r.bindValue(QStringLiteral(":DATA"), QDate(2026, 9, 1));
        r.exec();
        while (r.next()) {
        }
    }
};

// The windows and the raw statements both change data, so each works on its own copy and the
// source file keeps its content.
QString copyOf(const QString &file, const QString &name)
{
    const QString to = EmsTest::TempDir() + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(to);
    QFile::copy(file, to);
    // A copy takes over the source's permissions; a read-only source would otherwise give a
    // database that cannot be written.
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return to;
}

// The season's preparation, as the scenario does it: the year without its exam.
void clearYear(TBrSQLConnection *c)
{
    // The date must be the one season() filters on, or candidates already in the database would be
    // counted with the imported ones.
    c->ExecSQL(QStringLiteral("DELETE FROM TCan_Candidati WHERE dStart = '2026-09-01'"));
    c->ExecSQL(QStringLiteral("DELETE FROM TCMM_COMMISSIONI WHERE DSTART = '2026-09-01'"));
    c->ExecSQL(QStringLiteral("DELETE FROM TANAGME"));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when the platform plugin is
    // chosen. A value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // At least two classes, so that both commission numbers can occur. Text that is not a number
    // reads as 0 and becomes 2 as well.
    const int classes = argc > 2 ? std::max(2, atoi(argv[2])) : 24;
    if (file.isEmpty()) {
        file = EmsTest::TempDir() + QStringLiteral("/large.fdb");
        const QString emsdb = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../core/schema/emsdb"));
        std::printf("Creating the large school with %s ...\n", qPrintable(emsdb));
        if (QProcess::execute(emsdb, {QStringLiteral("create"), file, QStringLiteral("--large"),
                                      QStringLiteral("--fast")}) != 0) {
            std::fprintf(stderr, "emsdb failed\n");
            return 1;
        }
    }
    const QString scenarioFile = copyOf(file, QStringLiteral("season.fdb"));
    const QString rawFile = copyOf(file, QStringLiteral("season_raw.fdb"));

    // The classes: the first final-year classes of the main seat, the commissions alternating.
    QList<QPair<int, int>> chosen;
    {
        auto c = EmsTest::Connect(scenarioFile, false);
        QSqlQuery q = c->NewQuery();
        q.exec(QStringLiteral("SELECT iClsId FROM VCLS_CLASSI WHERE sClsAnnoScol = '2026/2027' "
                              "AND iDwgId = 1 AND IACSANNOCORSO = 5 ORDER BY iClsId"));
        // The second value is the position modulo 2, giving 0, 1, 0, 1 and so on. If the school
        // has fewer classes than asked for, all of them are taken.
        while (q.next() && chosen.size() < classes)
            chosen.append({q.value(0).toInt(), int(chosen.size() % 2)});
    }
    std::printf("Season of %d final-year classes on %s\n", int(chosen.size()), qPrintable(file));

    tst_EmsSeason season;
    season.DatabaseFile = scenarioFile;
    season.Classes = chosen;
    // The list holds only a program name, so the bench's own arguments never reach the test
    // runner. Failures do not stop the raw pass; they decide the exit code at the end.
    const int failures = QTest::qExec(&season, {QStringLiteral("bench_season")});

    QMap<QString, qint64> raw;
    qint64 floorMs = 0;
    {
        auto c = EmsTest::Connect(rawFile, false);
        clearYear(c.get());
        TRaw r{c.get(), {}, {}, {}};
        for (const auto &k : std::as_const(chosen))
            r.Classes << k.first;
        r.season();
        raw = r.Times;
        // The floor: index statistics recomputed, the reads of the reports and flows again.
        QSqlQuery idx = c->NewQuery();
        // Leaves out system indexes; a null flag counts as a user index. The names are trimmed
        // because the column is padded with blanks.
        idx.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                                "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        QStringList names;
        while (idx.next())
            names << idx.value(0).toString();
        idx.finish();
        for (const QString &n : std::as_const(names))
            c->ExecSQL(QStringLiteral("SET STATISTICS INDEX %1").arg(n));
        const QString finals = QStringLiteral("SELECT C.iCanId, %1 FROM TCan_Candidati C WHERE "
                                              "C.dStart = ?")
                                   .arg(EmsFinalScoreSql(QStringLiteral("C.iCanId")));
        QElapsedTimer t;
        t.start();
        r.fetch(finals, {QDate(2026, 9, 1)});
        r.flows();
        floorMs = t.elapsed();
    }

    std::printf("\n%-34s %10s %10s %8s\n", "step", "windows ms", "raw ms", "ratio");
    // Both score imports are one raw step: the same per-candidate replacement.
    QMap<QString, qint64> windows;
    // QMap iterates in key order, so this list keeps the steps in the sequence the scenario ran
    // them.
    QStringList order;
    for (const auto &[step, ms] : std::as_const(season.Times)) {
        // Steps whose names begin with "import" share one row: two of 300 and 200 ms show as 500
        // against the single raw step.
        const QString k =
            step.startsWith(QLatin1String("import")) ? QStringLiteral("importScores") : step;
        // Must come before the addition below, which creates the key.
        if (!windows.contains(k))
            order << k;
        windows[k] += ms;
    }
    qint64 all = 0, allRaw = 0;
    for (const QString &step : std::as_const(order)) {
        const qint64 ms = windows.value(step);
        // Every windows step counts here, while allRaw grows only by steps that have a raw time
        // above zero.
        all += ms;
        if (raw.value(step) > 0) {
            allRaw += raw.value(step);
            std::printf("%-34s %10lld %10lld %8.1f\n", qPrintable(step), ms, raw.value(step),
                        double(ms) / double(raw.value(step)));
        } else {
            std::printf("%-34s %10lld %10s %8s\n", qPrintable(step), ms, "-", "-");
        }
    }
    std::printf("%-34s %10lld %10lld %8.1f\n", "season", all, allRaw,
                allRaw > 0 ? double(all) / double(allRaw) : 0.0);
    // The raw figure in brackets adds the two steps whose reads the floor repeats, so both numbers
    // cover the same selects.
    std::printf("floor: reports' and flows' reads with fresh index statistics %lld ms (raw %lld)\n",
                floorMs,
                raw.value(QStringLiteral("printCertificatesAndClassLists")) +
                    raw.value(QStringLiteral("buildSidiFlows")));
    // 2 means the scenario had failures; 1 is returned earlier when the database cannot be
    // created.
    return failures == 0 ? 0 : 2;
}
