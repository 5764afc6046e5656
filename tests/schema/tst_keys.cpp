// The key allocator: a fresh key per call, usable inside INSERT ... VALUES, and distinct keys for
// two connections allocating at the same time.
#include "EmsTestSupport.h"

#include "BrSQLConnection.h"

#include <QSet>
#include <QTest>

#include <thread>

// Checks that the database hands out keys that grow and never repeat, whether they are drawn
// through PYSetGetId in SQL or through NewId on the connection. Each test opens its own database,
// so there is no shared fixture and no order between tests. The last test lets two threads draw
// keys and insert rows in parallel, then compares the collected keys and the stored rows.
class tst_Keys : public QObject
{
    Q_OBJECT

private slots:
    void nextKey();
    void subSelectInInsert();
    void rolledBackKeysAreNotReused();
    void twoConnectionsAtOnce();
};

void tst_Keys::nextKey()
{
    auto c = EmsTest::Connect(EmsTest::FreshDatabase(), false);
    const QString sql = QStringLiteral("SELECT L_iCntId FROM PYSetGetId('TCVT_VOTI', 0)");
    const int a = c->SelectValue(sql).toInt();
    const int b = c->SelectValue(sql).toInt();
    const int other =
        c->SelectValue(QStringLiteral("SELECT L_iCntId FROM PYSetGetId('TCAN_CANDIDATI', 0)"))
            .toInt();
    // Drawn keys start no lower than 1000000, which the next test uses to tell its own rows from
    // those already present.
    QVERIFY(a >= 1000000);
    QVERIFY(b > a);
    QVERIFY(other != a && other != b);
}

void tst_Keys::subSelectInInsert()
{
    auto c = EmsTest::Connect(EmsTest::FreshDatabase(), false);
    for (int i = 0; i < 3; ++i)
        c->ExecSQL(
            QStringLiteral("INSERT INTO TPRS_PRESENTAZ (IPRSID, SPRSDESC, ILOCKED) VALUES "
                           "((SELECT L_iCntId FROM PYSetGetId('TPRS_PRESENTAZ', 0)), :D, 0)"),
            {{QStringLiteral("D"), QStringLiteral("Nuova %1").arg(i)}});
    QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(DISTINCT IPRSID) FROM TPRS_PRESENTAZ "
                                           "WHERE IPRSID >= 1000000"))
                 .toInt(),
             3);
}

void tst_Keys::rolledBackKeysAreNotReused()
{
    auto c = EmsTest::Connect(EmsTest::FreshDatabase(), false);
    QVERIFY(c->StartTransaction());
    // The key is drawn inside the transaction, so b > a shows that the rollback did not give it
    // back.
    const int a = c->NewId(QStringLiteral("TCVT_VOTI"));
    c->Rollback();
    const int b = c->NewId(QStringLiteral("TCVT_VOTI"));
    QVERIFY(b > a);
}

void tst_Keys::twoConnectionsAtOnce()
{
    const QString path = EmsTest::FreshDatabase();
    constexpr int perThread = 400;
    // One list per thread, so no lock is needed; they are read only after both joins.
    QList<int> keys[2];
    auto work = [&](int slot) {
        // Opened inside the thread because a Qt database connection may only be used by the thread
        // that created it.
        auto c = EmsTest::Connect(path, false);
        QVERIFY(c->StartTransaction());
        for (int i = 0; i < perThread; ++i) {
            const int id =
                c->SelectValue(
                     QStringLiteral("SELECT L_iCntId FROM PYSetGetId('TSCOD_CODICERUET', 0)"))
                    .toInt();
            c->ExecSQL(QStringLiteral("INSERT INTO TSCOD_CODICERUET (ISCODID, SSCODMECC) "
                                      "VALUES (:ID, :M)"),
                       {{QStringLiteral("ID"), id}, {QStringLiteral("M"), QString::number(slot)}});
            keys[slot] << id;
        }
        c->Commit();
        c->Close();
    };
    std::thread t0(work, 0);
    std::thread t1(work, 1);
    t0.join();
    t1.join();
    QSet<int> all;
    for (const QList<int> &k : keys) {
        // A thread that stopped early shows up here as a short list.
        QCOMPARE(k.size(), perThread);
        for (int id : k)
            all.insert(id);
    }
    // The set drops duplicates, so a single key drawn by both threads would leave 799 instead of
    // 800.
    QCOMPARE(all.size(), 2 * perThread);
    auto c = EmsTest::Connect(path, false);
    QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TSCOD_CODICERUET")).toInt(),
             2 * perThread);
}

QTEST_GUILESS_MAIN(tst_Keys)
#include "tst_keys.moc"
