// The credit total counts the earlier situations only, the main situation of each year or a
// credit row marked to be counted. The demo school holds rows that the rule leaves out (a later
// situation, a non-main one without the mark) and one it takes (a non-main one with the mark):
// the scores frame, qquTotCredito and the credit functions of the reports are checked on them.
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrReport.h"
#include "EmsMRpt.h"
#include "EmsRPunteggi.h"
#include "EmsTestSupport.h"
#include "EmsURptUtil.h"

#include <QtTest>

namespace {
QString call(const QString &function, const QString &arg)
{
    for (TfrFunctionLibrary *lib : frFunctionLibraries()) {
        QVariant v;
        if (lib->OnFunction(function, {arg}, v))
            return TfrParser::ToText(v);
    }
    return QStringLiteral("no function");
}
} // namespace

class tst_EmsCreditFilter : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    std::unique_ptr<TdmEmsRpt> m;

    int one(const QString &sql, const QVariantHash &p = {})
    {
        return c->SelectValue(sql, p).toInt();
    }

    // Sum of a credit column over every credit row of the pupil (of a year of course when
    // year is above 0), whatever the rule.
    int allRows(int ana, const QString &column, int year = 0)
    {
        return one(QStringLiteral("SELECT COALESCE(SUM(R.%1), 0) FROM TCre_Crediti R "
                                  "INNER JOIN TSit_Situazioni S ON S.iSitId = R.iSitId "
                                  "INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId "
                                  "INNER JOIN TCls_Classi K ON K.iClsId = CP.iClsId "
                                  "INNER JOIN TAcs_AnniCorso A ON A.iAcsId = K.iAcsId "
                                  "WHERE S.iAnaId = :A AND (:Y = 0 OR A.iAcsAnnoCorso = :Y)")
                       .arg(column),
                   {{QStringLiteral("A"), ana}, {QStringLiteral("Y"), year}});
    }

private slots:
    void initTestCase()
    {
        TBrScriptedDialogs::Install();
        c = EmsTest::ConnectDemo();
        RegisterEmsReportLibraries();
        m = std::make_unique<TdmEmsRpt>();
        m->ReportIdSource = [] { return 0; };
    }

    void cleanupTestCase()
    {
        m.reset();
        UnRegisterEmsReportLibraries();
    }

    void creditTotals_data()
    {
        QTest::addColumn<QString>("pupil"); // picks the pupil
        QTest::addColumn<int>("leftOut");   // credit + integration the total leaves out
        QTest::addColumn<int>("year");      // a year of course for the credit functions
        QTest::addColumn<int>("creditOut"); // its credit left out
        QTest::addColumn<int>("recupOut");  // its integration left out
        QTest::newRow("later situation and unmarked non-main one left out")
            << "SELECT S.iAnaId FROM TSit_Situazioni S WHERE S.dStart = '2027-09-01'"
            << 9 + 2 + 7 + 1 << 4 << 7 << 1;
        QTest::newRow("marked non-main one counted")
            << "SELECT S.iAnaId FROM TSit_Situazioni S INNER JOIN TCre_Crediti R ON R.iSitId = "
               "S.iSitId "
               "WHERE S.iSitOrdine = 2 AND R.lCreConsideraCurrDis = 1"
            << 0 << 3 << 0 << 0;
    }

    void creditTotals()
    {
        QFETCH(QString, pupil);
        QFETCH(int, leftOut);
        QFETCH(int, year);
        QFETCH(int, creditOut);
        QFETCH(int, recupOut);
        const int ana = one(pupil);
        QVERIFY(ana > 0);
        const int can = one(QStringLiteral("SELECT C.iCanId FROM TCan_Candidati C INNER JOIN "
                                           "TSit_Situazioni S ON S.iSitId = C.iSitId "
                                           "WHERE S.iAnaId = :A AND C.dStart = '2026-09-01'"),
                            {{QStringLiteral("A"), ana}});
        QVERIFY(can > 0);
        const int expected = allRows(ana, QStringLiteral("iCreCredito")) +
                             allRows(ana, QStringLiteral("iCreRecup")) - leftOut;

        // The scores frame.
        TfrEmsPunteggi f;
        f.xqcPunteggi->Close();
        f.xqcPunteggi->ParamByName(QStringLiteral("ICANID"))->SetAsInteger(can);
        f.xqcPunteggi->Open();
        QCOMPARE(f.xqcPunteggi->FieldByName(QStringLiteral("iTotCredito"))->AsInteger(), expected);

        // The report query, pushed by the candidate master.
        m->RefreshReportSQL();
        m->qcdCand->Open();
        m->qcdCand->FetchAll();
        QVERIFY(m->qcdCand->Locate(QStringLiteral("ICANID"), can));
        m->qquTotCredito->Open();
        QCOMPARE(m->qquTotCredito->FieldByName(QStringLiteral("ITOTCREDITO"))->AsInteger() +
                     m->qquTotCredito->FieldByName(QStringLiteral("ITOTCREDITORECUP"))->AsInteger(),
                 expected);

        // The credit functions of the year of course (they count main or marked rows).
        QCOMPARE(call(QStringLiteral("ESTRAI_CREDITO"), QString::number(year)),
                 QString::number(allRows(ana, QStringLiteral("iCreCredito"), year) - creditOut));
        QCOMPARE(call(QStringLiteral("INTEGRAZ_CREDITO"), QString::number(year)),
                 QString::number(allRows(ana, QStringLiteral("iCreRecup"), year) - recupOut));
        m->CloseReportDataSets();
    }
};

QTEST_MAIN(tst_EmsCreditFilter)
#include "tst_EmsCreditFilter.moc"
