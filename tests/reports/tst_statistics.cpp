// Index statistics and the plans of the statements the office runs most: a built database has
// its statistics computed; on one that grew after it was built (statistics stale) the credit
// totals keep the plan they have once the statistics are right.
#include "EmsTestSupport.h"

#include "BrSqlParams.h"
#include "BrSqlScript.h"
#include "EmsFCand.h"
#include "EmsMRpt.h"
#include "EmsRPunteggi.h"
#include "EmsSchema.h"
#include "EmsUExamRule.h"
#include "EmsUUtil.h"

#include <QFile>

#include <QTest>

class tst_Statistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtDatabaseHasStatistics();
    void hotPlans_data();
    void hotPlans();

private:
    double selectivity(TBrSQLConnection *c, const QString &index)
    {
        return c
            ->SelectValue(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES "
                                         "WHERE RDB$INDEX_NAME = :N"),
                          {{QStringLiteral("N"), index}})
            .toDouble();
    }
    std::unique_ptr<TBrSQLConnection> m_grown;
    QHash<QString, QString> m_stalePlans;
};

void tst_Statistics::initTestCase()
{
    // The schema built empty, then the school's data loaded: every index keeps the statistics
    // of an empty table.
    m_grown = EmsTest::Connect(EmsTest::FreshDatabase(false));
    for (const QString &group : {QStringLiteral("demo"), QStringLiteral("end")})
        for (const QString &s : EmsSchema::Scripts(group))
            TBrSqlScript::RunFile(m_grown.get(), s);
    EmsTest::SetDemoYearAndSeat();
    QCOMPARE(selectivity(m_grown.get(), QStringLiteral("IX_TSIT_ANA")), 0.0);
}

void tst_Statistics::builtDatabaseHasStatistics()
{
    auto built = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
    for (const QString &index : {QStringLiteral("IX_TSIT_ANA"), QStringLiteral("IX_TSIT_START")})
        QVERIFY2(selectivity(built.get(), index) > 0, qPrintable(index));
}

void tst_Statistics::hotPlans_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("sameWhenRight");
    QTest::newRow("scores and credit total")
        << TfrEmsPunteggi::ScoreSelect(EmsExamRuleOf(57)) << true;
    QTest::newRow("certificate credit total")
        << ExpandSqlMacros(TdmEmsRpt::Statement(QStringLiteral("qquTotCredito"))) << true;
    QTest::newRow("candidates list") << TfmEmsCand::CandidatesSelect() << false;
}

// Runs every row twice: first on the stale statistics, then after the recompute.
void tst_Statistics::hotPlans()
{
    QFETCH(QString, sql);
    QFETCH(bool, sameWhenRight);
    const QString positional = BrParseSql(sql).Positional;
    const QString stale = m_grown->Plan(positional);
    QVERIFY(stale.startsWith(QLatin1String("PLAN")));
    qInfo("stale statistics: %s", qPrintable(stale));
    if (sameWhenRight) {
        // No full scan of the credits and no range over every situation's start date.
        QVERIFY2(!stale.contains(QLatin1String("CRE NATURAL")), qPrintable(stale));
        QVERIFY2(!stale.contains(QLatin1String("IX_TSIT_START")), qPrintable(stale));
    }

    // The same data with statistics right: the grown database recomputed in a copy of its own.
    m_grown->Close();
    const QString copy = EmsTest::TempDir() + QStringLiteral("/grown-right.fdb");
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_grown->DatabaseName, copy));
    m_grown = EmsTest::Connect(m_grown->DatabaseName);
    auto c = EmsTest::Connect(copy, false);
    QVERIFY(c->RecomputeIndexStatistics() > 0);
    QVERIFY(selectivity(c.get(), QStringLiteral("IX_TSIT_ANA")) > 0);
    const QString good = c->Plan(positional);
    qInfo("statistics right: %s", qPrintable(good));
    if (sameWhenRight)
        QCOMPARE(stale, good);
}

QTEST_MAIN(tst_Statistics)
#include "tst_statistics.moc"
