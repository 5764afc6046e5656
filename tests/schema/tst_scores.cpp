// Scores: PEMS_PUNTEGGI writes one row per candidate and score type, PEMS_RPTVOTI reads a score
// by the short description of its type, and the table refuses a second row of one type.
#include "EmsTestSupport.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

// Runs the score procedures on one fresh demo database that all the tests share over m_c. Each
// test works on a candidate of its own from newCandidate() and reads back by that candidate's id,
// so scores left by one test don't disturb another. Writing goes through PEMS_PUNTEGGI, and the
// results are mostly read straight from TCvt_Voti and TCan_Candidati; reportScore reads through
// PEMS_RPTVOTI instead. One test opens two further connections to the same database to make two
// writes overlap.
class tst_Scores : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void writeScore_data();
    void writeScore();
    void updateKeepsTheRow();
    void nullFlagsAndScores();
    void oneScorePerType();
    void twoSessionsWriteTheFirstScore();
    void reportScore_data();
    void reportScore();

private:
    int newCandidate();
    QVariant value(const QString &sql) { return m_c->SelectValue(sql); }

    std::unique_ptr<TBrSQLConnection> m_c;
};

void tst_Scores::initTestCase()
{
    m_c = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
}

void tst_Scores::cleanupTestCase()
{
    m_c.reset();
}

// A candidate without scores: a new one on a situation of a third-year class.
int tst_Scores::newCandidate()
{
    // Takes the highest situation that no candidate uses. The insert below occupies it, so the
    // next call finds another one.
    const int sit =
        value(QStringLiteral("SELECT FIRST 1 S.iSitId FROM TSit_Situazioni S WHERE NOT EXISTS "
                             "(SELECT 1 FROM TCan_Candidati C WHERE C.iSitId = S.iSitId) ORDER BY "
                             "S.iSitId DESC"))
            .toInt();
    const int id = m_c->NewId(QStringLiteral("TCAN_CANDIDATI"));
    m_c->ExecSQL(QStringLiteral("INSERT INTO TCan_Candidati (iCanId, iSitId, iCstId, dStart, dEnd) "
                                "VALUES (:C, :S, 1, '2026-09-01', '2027-08-31')"),
                 {{QStringLiteral("C"), id}, {QStringLiteral("S"), sit}});
    return id;
}

void tst_Scores::writeScore_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("lode");
    QTest::newRow("first written test") << 1 << 14 << 0 << 0;
    QTest::newRow("second by majority") << 2 << 18 << 1 << 0;
    QTest::newRow("interview") << 5 << 20 << 0 << 0;
    // Zero has to leave a row holding 0, which differs from having no score; writeScore counts the
    // rows before it looks at the value.
    QTest::newRow("zero is a real row") << 6 << 0 << 0 << 0;
    // The honours flag is kept on the candidate's row in TCan_Candidati, not with the score.
    QTest::newRow("total with honours") << 7 << 100 << 0 << 1;
}

void tst_Scores::writeScore()
{
    QFETCH(int, type);
    QFETCH(int, score);
    QFETCH(int, flag);
    QFETCH(int, lode);
    const int can = newCandidate();
    m_c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:C, :T, :V, :F, :L)"),
                 {{QStringLiteral("C"), can},
                  {QStringLiteral("T"), type},
                  {QStringLiteral("V"), score},
                  {QStringLiteral("F"), flag},
                  {QStringLiteral("L"), lode}});
    const QString where =
        QStringLiteral(" FROM TCvt_Voti WHERE iCanId = %1 AND iTvtId = %2").arg(can).arg(type);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT iCvtVoto") + where).toInt(), score);
    QCOMPARE(value(QStringLiteral("SELECT lCvtDelibera") + where).toInt(), flag);
    // The procedure takes the key of a new row itself, and such keys are expected from 1000000 up.
    QVERIFY(value(QStringLiteral("SELECT iCvtId") + where).toInt() >= 1000000);
    QCOMPARE(value(QStringLiteral("SELECT lCanLode FROM TCan_Candidati WHERE iCanId = %1").arg(can))
                 .toInt(),
             lode);
}

void tst_Scores::updateKeepsTheRow()
{
    // Writes 10, 0, 1 and then 17, 1, 0 for the same candidate and type. Score and both flags all
    // differ between the calls, so each check shows that its own column was updated.
    const int can = newCandidate();
    // Each arg() fills the lowest placeholder left: candidate, score, flag, honours. The first
    // call becomes (can, 1, 10, 0, 1).
    const QString call = QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(%1, 1, %2, %3, %4)");
    m_c->ExecSQL(call.arg(can).arg(10).arg(0).arg(1));
    // The key is kept to tell an update from a delete and a new insert, which would also leave one
    // row.
    const int id =
        value(QStringLiteral("SELECT iCvtId FROM TCvt_Voti WHERE iCanId = %1").arg(can)).toInt();
    m_c->ExecSQL(call.arg(can).arg(17).arg(1).arg(0));
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM TCvt_Voti WHERE iCanId = %1").arg(can)).toInt(),
        1);
    QCOMPARE(
        value(QStringLiteral("SELECT iCvtId FROM TCvt_Voti WHERE iCanId = %1").arg(can)).toInt(),
        id);
    QCOMPARE(
        value(QStringLiteral("SELECT iCvtVoto FROM TCvt_Voti WHERE iCanId = %1").arg(can)).toInt(),
        17);
    QCOMPARE(value(QStringLiteral("SELECT lCvtDelibera FROM TCvt_Voti WHERE iCanId = %1").arg(can))
                 .toInt(),
             1);
    QCOMPARE(value(QStringLiteral("SELECT lCanLode FROM TCan_Candidati WHERE iCanId = %1").arg(can))
                 .toInt(),
             0);
}

void tst_Scores::nullFlagsAndScores()
{
    const int can = newCandidate();
    // Score and flags all arrive as NULL. The call must still write one row, and the values read
    // through toInt() must be 0.
    m_c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:C, 5, :V, :F, :L)"),
                 {{QStringLiteral("C"), can},
                  {QStringLiteral("V"), QVariant()},
                  {QStringLiteral("F"), QVariant()},
                  {QStringLiteral("L"), QVariant()}});
    const QString where =
        QStringLiteral(" FROM TCvt_Voti WHERE iCanId = %1 AND iTvtId = 5").arg(can);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*)") + where).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT iCvtVoto") + where).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT lCvtDelibera") + where).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT lCanLode FROM TCan_Candidati WHERE iCanId = %1").arg(can))
                 .toInt(),
             0);
}

void tst_Scores::oneScorePerType()
{
    const int can = newCandidate();
    m_c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(%1, 2, 12, 0, 0)").arg(can));
    bool refused = false;
    // Inserts past the procedure, with a fresh key from PYSetGetId. The key is not the cause of
    // the refusal then; the second row of type 2 for this candidate is.
    try {
        m_c->ExecSQL(
            QStringLiteral("INSERT INTO TCvt_Voti (iCvtId, iCanId, iTvtId, iCvtVoto) VALUES "
                           "((SELECT L_iCntId FROM PYSetGetId('TCVT_VOTI', 0)), %1, 2, 9)")
                .arg(can));
    } catch (const EBrError &) {
        refused = true;
    }
    QVERIFY(refused);
    // Removing the candidate removes its scores.
    m_c->ExecSQL(QStringLiteral("DELETE FROM TCan_Candidati WHERE iCanId = %1").arg(can));
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM TCvt_Voti WHERE iCanId = %1").arg(can)).toInt(),
        0);
}

// Two sessions write a candidate's first score of a type at once: the one that waits for the
// other updates the row the other has written.
void tst_Scores::twoSessionsWriteTheFirstScore()
{
    const int can = newCandidate();
    const QString call = QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(%1, 2, %2, 0, 0)");
    // A connection of its own, so that its open transaction stays apart from the one m_c uses to
    // check the outcome.
    auto first = EmsTest::Connect(m_c->DatabaseName, false);
    QVERIFY(first->StartTransaction());
    first->ExecSQL(call.arg(can).arg(11));
    std::atomic<bool> done = false;
    QString error;
    // The connection is made inside the thread because Qt allows a database connection to be used
    // only in the thread that created it. Errors are caught here too, since an exception leaving a
    // thread's function ends the whole program.
    std::thread second([&] {
        try {
            auto c = EmsTest::Connect(m_c->DatabaseName, false);
            c->ExecSQL(call.arg(can).arg(13));
            c->Close();
        } catch (const EBrError &e) {
            error = e.Message();
        }
        done = true;
    });
    // If the second session is slower than this, it finds the committed row and updates it, and
    // the result is the same.
    QThread::msleep(400); // the second session waits on the first one's row
    first->Commit();
    // Joined before the next check: a failing QVERIFY returns at once, and destroying a thread not
    // yet joined ends the program. After the join, error can be read without a lock.
    second.join();
    QVERIFY(done);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TCvt_Voti WHERE iCanId = %1 AND iTvtId = 2")
                       .arg(can))
                 .toInt(),
             1);
    // The second session wrote last, so its 13 replaces the first one's 11.
    QCOMPARE(value(QStringLiteral("SELECT iCvtVoto FROM TCvt_Voti WHERE iCanId = %1 AND iTvtId = 2")
                       .arg(can))
                 .toInt(),
             13);
}

void tst_Scores::reportScore_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariant>("expected");
    // An empty QVariant means that NULL is expected. The candidate has scores of types 1, 5 and 7
    // only, so a known code without a score and an unknown code both give NULL.
    QTest::newRow("written test") << QStringLiteral("SCRITTO1") << QVariant(13);
    QTest::newRow("lower case and blanks") << QStringLiteral(" colloquio ") << QVariant(19);
    QTest::newRow("total") << QStringLiteral("FINALE") << QVariant(77);
    QTest::newRow("no such score") << QStringLiteral("SCRITTO3") << QVariant();
    QTest::newRow("unknown code") << QStringLiteral("XYZ") << QVariant();
}

void tst_Scores::reportScore()
{
    QFETCH(QString, code);
    QFETCH(QVariant, expected);
    // Built by whichever row runs first and then reused, so a single row can also be run alone.
    static int can = 0;
    if (!can) {
        can = newCandidate();
        m_c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(%1, 1, 13, 0, 0)").arg(can));
        m_c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(%1, 5, 19, 0, 0)").arg(can));
        m_c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(%1, 7, 77, 0, 0)").arg(can));
    }
    const QVariantHash p{{QStringLiteral("R"), code}, {QStringLiteral("C"), can}};
    // One row comes back even for an unknown code; the missing score shows as NULL in iVoto, not
    // as an empty result.
    QCOMPARE(
        m_c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM PEMS_RPTVOTI(:R, :C)"), p).toInt(),
        1);
    const QVariant v =
        m_c->SelectValue(QStringLiteral("SELECT iVoto FROM PEMS_RPTVOTI(:R, :C)"), p);
    // Compared before the numbers, because toInt() would turn a NULL into 0.
    QCOMPARE(v.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(v.toInt(), expected.toInt());
}

QTEST_GUILESS_MAIN(tst_Scores)
#include "tst_scores.moc"
