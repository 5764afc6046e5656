// The final-score rule on the demo school: the credits of a second situation of the same year
// count only when their row is marked to be counted, as the scores frame and the SIDI flows
// count them.
#include "EmsUExamRule.h"
#include "ExamTestHelpers.h"

#include <QScopeGuard>
#include <QTest>

using ExamTest::Int;

class tst_EmsUExamRule : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;

private slots:
    void initTestCase() { c = EmsTest::ConnectDemo(); }

    void creditsOfASecondSituation_data()
    {
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("added");
        QTest::newRow("not marked") << 0 << 0;
        QTest::newRow("marked to be counted") << 1 << 8;
    }

    void creditsOfASecondSituation()
    {
        QFETCH(int, counted);
        QFETCH(int, added);
        // A candidate of the year without any score: its final score is its credits.
        const int can = Int(
            c.get(), QStringLiteral("SELECT FIRST 1 C.iCanId FROM TCan_Candidati C WHERE "
                                    "C.dStart = '2026-09-01' AND NOT EXISTS (SELECT 1 FROM "
                                    "TCvt_Voti V WHERE V.iCanId = C.iCanId) ORDER BY C.iCanId"));
        QVERIFY(can > 0);
        const int before = EmsFinalScore(can);
        QVERIFY(before > 0);
        const int sit = c->NewId(QStringLiteral("TSit_Situazioni"));
        const int cre = c->NewId(QStringLiteral("TCre_Crediti"));
        const QVariantHash p{{QStringLiteral("N"), sit},
                             {QStringLiteral("R"), cre},
                             {QStringLiteral("K"), can},
                             {QStringLiteral("F"), counted}};
        c->ExecSQL(QStringLiteral("INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, dStart, "
                                  "dEnd, iSitOrdine) SELECT :N, S.iAnaId, S.iClsPstId, S.dStart, "
                                  "S.dEnd, 2 FROM TSit_Situazioni S INNER JOIN TCan_Candidati C ON "
                                  "C.iSitId = S.iSitId WHERE C.iCanId = :K"),
                   p);
        auto drop = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("DELETE FROM TSit_Situazioni WHERE iSitId = :N"), p);
        });
        c->ExecSQL(QStringLiteral("INSERT INTO TCre_Crediti (iCreId, iSitId, iCreCredito, "
                                  "iCreRecup, lCreConsideraCurrDis) VALUES (:R, :N, 7, 1, :F)"),
                   p);
        QCOMPARE(EmsFinalScore(can), before + added);
    }
};

QTEST_MAIN(tst_EmsUExamRule)
#include "tst_EmsUExamRule.moc"
