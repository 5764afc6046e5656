// Transactions, bulk jobs and two processes on one embedded database file.
#include "BrBulkJob.h"
#include "BrExceptions.h"
#include "BrFirebird.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "EmsTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// The tests share one connection and one table, created once in initTestCase and emptied by init
// before each test, so row counts start from zero. Each test must leave no transaction open on the
// connection, which the TBrTransaction destructors see to at the end of their scope. The
// two-process test starts this same program twice with "--writer", and main then runs writer
// instead of the tests. It closes the shared connection first and opens a new one to count the
// results.
class tst_BrTransaction : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Kept after connecting because the writer processes and the later reconnection need the same
    // file.
    QString path;

    int rows() { return c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TTR_TEST")).toInt(); }

private slots:
    void initTestCase()
    {
        path = EmsTest::FreshDatabase();
        c = EmsTest::Connect(path);
        c->ExecSQL(QStringLiteral("CREATE TABLE TTR_TEST (ITRID INTEGER NOT NULL PRIMARY KEY, "
                                  "SWHO VARCHAR(20))"));
    }

    void init() { c->ExecSQL(QStringLiteral("DELETE FROM TTR_TEST")); }

    void destructorRollsBackWhatItStarted()
    {
        {
            // The inner braces matter: the rollback happens when tr is destroyed, before the
            // checks that follow.
            TBrTransaction tr(c.get());
            tr.SetTransactionID(13634);
            QVERIFY(tr.StartTransaction());
            QCOMPARE(c->TransactionID(), 13634);
            c->ExecSQL(QStringLiteral("INSERT INTO TTR_TEST VALUES (1, 'a')"));
        }
        QVERIFY(!c->InTransaction());
        QCOMPARE(rows(), 0);
        {
            TBrTransaction tr(c.get());
            QVERIFY(tr.StartTransaction());
            c->ExecSQL(QStringLiteral("INSERT INTO TTR_TEST VALUES (2, 'b')"));
            // After a commit the destructor has nothing to undo, so row 2 stays.
            tr.Commit();
        }
        QCOMPARE(rows(), 1);
    }

    void secondStartAnswersFalseAndLeavesTheFirstAlone()
    {
        TBrTransaction outer(c.get());
        QVERIFY(outer.StartTransaction());
        {
            TBrTransaction inner(c.get());
            QVERIFY(!inner.StartTransaction());
            // This insert runs inside the outer transaction, so its fate depends on outer alone:
            // the row survives the inner rollback and is kept by the outer commit.
            c->ExecSQL(QStringLiteral("INSERT INTO TTR_TEST VALUES (3, 'inner')"));
            inner.Rollback(); // did not start one: no effect
        }
        QVERIFY(c->InTransaction());
        outer.Commit();
        QCOMPARE(rows(), 1);
    }

    void bulkJobCountsWhatItSkipped()
    {
        TBrBulkJob job(c.get(), 43606);
        // Items 0 to 4 insert keys 10 to 14. Item 1 returns false, so key 11 is undone; item 3
        // inserts 13 and then repeats key 10, which the primary key refuses, so 13 is undone as
        // well. Keys 10, 12 and 14 remain.
        const TBrBulkResult r = job.Run(5, [&](int i) {
            c->ExecSQL(QStringLiteral("INSERT INTO TTR_TEST VALUES (%1, 'job')").arg(10 + i));
            if (i == 1)
                return false; // refused: rolled back
            if (i == 3)
                c->ExecSQL(QStringLiteral("INSERT INTO TTR_TEST VALUES (10, 'dup')")); // raises
            return true;
        });
        QCOMPARE(r.Total, 5);
        QCOMPARE(r.Done, 3);
        QCOMPARE(r.Skipped, 2);
        // Only the item that raised leaves an error; the one that returned false is counted as
        // skipped without one.
        QCOMPARE(r.Errors.size(), 1);
        QVERIFY(!r.AllDone());
        QCOMPARE(rows(), 3);
    }

    void bulkJobItemWhoseTransactionCannotStartIsSkipped()
    {
        // While outer is open no item can start its own transaction, so the callback is not called
        // at all and the job goes on to count both items as skipped.
        TBrTransaction outer(c.get());
        QVERIFY(outer.StartTransaction());
        TBrBulkJob job(c.get());
        int ran = 0;
        const TBrBulkResult r = job.Run(2, [&](int) {
            ++ran;
            return true;
        });
        QCOMPARE(ran, 0);
        QCOMPARE(r.Skipped, 2);
    }

    void twoProcessesWriteOneFileAtOnce()
    {
        // Gives up this process's attachment, leaving the file to the two writers.
        c->Close();
        QProcess a, b;
        const QString self = QCoreApplication::applicationFilePath();
        // Both writers are started before either is waited for, otherwise they would run one after
        // the other.
        a.start(self, {QStringLiteral("--writer"), path, QStringLiteral("A")});
        b.start(self, {QStringLiteral("--writer"), path, QStringLiteral("B")});
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        // The exit code tells what went wrong: 2 is a database error, printed on stderr, and 3 a
        // transaction that did not start.
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        c = EmsTest::Connect(path);
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TTR_TEST WHERE SWHO = 'A'"))
                     .toInt(),
                 200);
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TTR_TEST WHERE SWHO = 'B'"))
                     .toInt(),
                 200);
        // 200 rows from each writer with 400 distinct keys show that the allocator gave no key to
        // both.
        QCOMPARE(
            c->SelectValue(QStringLiteral("SELECT COUNT(DISTINCT ITRID) FROM TTR_TEST")).toInt(),
            400);
    }
};

// "--writer FILE TAG": one of the two writer processes, each holding its attachment open while
// the other writes; keys from the shared allocator.
static int writer(const QString &path, const QString &tag)
{
    try {
        TBrSQLConnection c;
        c.DatabaseName = path;
        c.Open(QStringLiteral("SYSDBA"), QString());
        for (int i = 0; i < 200; ++i) {
            // One transaction for each row makes the two processes commit in between each other.
            // If the insert raises, tr rolls back before the handler turns the error into an exit
            // code.
            TBrTransaction tr(&c);
            if (!tr.StartTransaction())
                return 3;
            c.ExecSQL(QStringLiteral("INSERT INTO TTR_TEST VALUES ((SELECT L_iCntId FROM "
                                     "PYSetGetId('TTR_TEST', 0)), :W)"),
                      {{QStringLiteral("W"), tag}});
            tr.Commit();
        }
        return 0;
    } catch (const EBrError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 2;
    }
}

int main(int argc, char **argv)
{
    // Checked before QTest::qExec sees the arguments, since it would reject "--writer" as an
    // unknown option. This branch is why main is written by hand.
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return writer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    tst_BrTransaction t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_BrTransaction.moc"
