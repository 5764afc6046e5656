// PEMS_CAND_IMPORT: one candidate per main situation of the class that has none, with the
// school year's window; the position from the enrolment when -1 is given.
#include "EmsTestSupport.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"

#include <QTest>

// Each test starts from the database that init() sets up, so tests may delete and rewrite rows
// without regard to their order. The usual path is to find a class with classOf(), run the
// procedure through import(), then compare counts that the helpers read straight from the tables.
class tst_Candidates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void classWithoutCandidates();
    void secondRunAddsNothing();
    void onlyMissingAreAdded();
    void positionGiven_data();
    void positionGiven();
    void unknownYear();
    void otherYearAddsNothing();
    void situationRequired();

private:
    // QVariant::toInt() turns NULL into 0, so a caller that needs a real id has to check that it
    // is above 0.
    int value(const QString &sql, const QVariantHash &p = {})
    {
        return m_c->SelectValue(sql, p).toInt();
    }
    int classOf(const QString &shortDesc, const QString &year)
    {
        return value(QStringLiteral("SELECT ICLSID FROM VCLS_CLASSI WHERE SCLSSDESC = :S "
                                    "AND SCLSANNOSCOL = :Y"),
                     {{QStringLiteral("S"), shortDesc}, {QStringLiteral("Y"), year}});
    }
    // A candidate reaches its class through its situation and the class-plan row. The count takes
    // in every iSitOrdine, so a candidate wrongly made for a second situation would show up as one
    // too many.
    int candidatesOf(int cls)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati C "
                                    "INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
                                    "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId "
                                    "WHERE P.iClsId = :K"),
                     {{QStringLiteral("K"), cls}});
    }
    // Counts situations with iSitOrdine 1 whether or not they have a candidate, which makes it the
    // number candidatesOf() must reach after a complete import.
    int mainSituationsOf(int cls)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM TSit_Situazioni S "
                                    "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId "
                                    "WHERE P.iClsId = :K AND S.iSitOrdine = 1"),
                     {{QStringLiteral("K"), cls}});
    }
    // The position is a QVariant rather than an int so that a test can also pass NULL. The year is
    // an id: 57 goes with 2026/2027 and 56 with 2025/2026.
    void import(int cls, int ans, const QVariant &cst)
    {
        m_c->ExecSQL(
            QStringLiteral("EXECUTE PROCEDURE PEMS_CAND_IMPORT(:K, :A, :P)"),
            {{QStringLiteral("K"), cls}, {QStringLiteral("A"), ans}, {QStringLiteral("P"), cst}});
    }

    std::unique_ptr<TBrSQLConnection> m_c;
};

// Qt Test calls this before each test function and again before each data row, so the four rows of
// positionGiven() do not see each other's candidates.
void tst_Candidates::init()
{
    m_c = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
}

// Runs after a failed test as well, so the connection is gone before the next init() makes
// another.
void tst_Candidates::cleanup()
{
    m_c.reset();
}

void tst_Candidates::classWithoutCandidates()
{
    const int cls = classOf(QStringLiteral("5G"), QStringLiteral("2026/2027"));
    QVERIFY(cls > 0);
    // The class must start empty, otherwise the count after the import would not be the number of
    // rows added.
    QCOMPARE(candidatesOf(cls), 0);
    // A second situation of one pupil (iSitOrdine 2) does not become a candidate.
    m_c->ExecSQL(
        QStringLiteral(
            "INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, dStart, dEnd, iSitOrdine) "
            "SELECT FIRST 1 (SELECT L_iCntId FROM PYSetGetId('TSIT_SITUAZIONI', 0)), A.iAnaId, "
            "P.iClsPstId, '2026-09-01', '2027-08-31', 2 FROM TClsPst P, TAna_Anagrafiche A "
            "WHERE P.iClsId = :K"),
        {{QStringLiteral("K"), cls}});
    // Taken after the extra situation went in, but that row has iSitOrdine 2 and is not counted.
    // If the import took it too, the result would be expected + 1.
    const int expected = mainSituationsOf(cls);
    // Guards against an almost empty class, where the comparisons below would prove little.
    QVERIFY(expected > 5);
    import(cls, 57, -1);
    QCOMPARE(candidatesOf(cls), expected);
    const QVariantHash k{{QStringLiteral("K"), cls}};
    // Shared tail for the checks below. It starts with a space and ends inside the WHERE clause,
    // so each check can put its own SELECT in front and an AND condition behind.
    const QString from = QStringLiteral(" FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
                                        "S.iSitId = C.iSitId INNER JOIN TClsPst P ON "
                                        "P.iClsPstId = S.iClsPstId WHERE P.iClsId = :K");
    // The total is already known to equal expected, so the same number with this window means that
    // no candidate has other dates.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*)") + from +
                       QStringLiteral(" AND C.dStart = '2026-09-01' AND C.dEnd = '2027-08-31'"),
                   k),
             expected);
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*)") + from + QStringLiteral(" AND S.iSitOrdine <> 1"),
              k),
        0);
    // Candidates made by the import must have ids from 1000000 upwards.
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*)") + from + QStringLiteral(" AND C.iCanId < 1000000"),
              k),
        0);
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*)") + from + QStringLiteral(" AND C.iPrvId = 1"), k),
        expected);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*)") + from +
                       QStringLiteral(" AND C.SCANNRDIPLOMA = ''"),
                   k),
             expected);
}

// The first run fills the class and the second finds a candidate for each main situation. Without
// that check in the procedure, the 12 pupils of 5G would end up with 24 candidates.
void tst_Candidates::secondRunAddsNothing()
{
    const int cls = classOf(QStringLiteral("5G"), QStringLiteral("2026/2027"));
    import(cls, 57, -1);
    const int n = candidatesOf(cls);
    import(cls, 57, -1);
    QCOMPARE(candidatesOf(cls), n);
}

void tst_Candidates::onlyMissingAreAdded()
{
    const int cls = classOf(QStringLiteral("5A"), QStringLiteral("2026/2027"));
    const int before = candidatesOf(cls);
    // Unlike 5G, this class starts with as many candidates as main situations, so the deletion
    // below creates the only gaps.
    QCOMPARE(before, mainSituationsOf(cls));
    // Removes the three highest ids, which leaves the lowest one in place for the check at the
    // end. ExecSQL() returns the number of rows affected.
    const int removed = m_c->ExecSQL(
        QStringLiteral(
            "DELETE FROM TCan_Candidati WHERE iCanId IN (SELECT FIRST 3 C.iCanId FROM "
            "TCan_Candidati C "
            "INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId INNER JOIN TClsPst P ON "
            "P.iClsPstId = S.iClsPstId WHERE P.iClsId = :K ORDER BY C.iCanId DESC)"),
        {{QStringLiteral("K"), cls}});
    QCOMPARE(removed, 3);
    // The lowest remaining id marks a candidate that the import has to leave alone.
    const int kept = value(QStringLiteral("SELECT MIN(C.iCanId) FROM TCan_Candidati C "
                                          "INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
                                          "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId "
                                          "WHERE P.iClsId = :K"),
                           {{QStringLiteral("K"), cls}});
    import(cls, 57, -1);
    QCOMPARE(candidatesOf(cls), before);
    // The count alone would also match if the import deleted the candidates and made new ones.
    // Finding the old id again rules that out.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE iCanId = :I"),
                   {{QStringLiteral("I"), kept}}),
             1);
}

// The columns internal and external are the expected numbers of candidates with iCstId 1 and 2. In
// each row they add up to the 12 pupils of the class.
void tst_Candidates::positionGiven_data()
{
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<int>("internal");
    QTest::addColumn<int>("external");
    QTest::newRow("-1 from the enrolment") << QVariant(-1) << 11 << 1;
    QTest::newRow("NULL like -1") << QVariant() << 11 << 1;
    // A given position overrides the enrolment, so the one external pupil counts as internal here:
    // 11 + 1 = 12.
    QTest::newRow("all internal") << QVariant(1) << 12 << 0;
    QTest::newRow("all external") << QVariant(2) << 0 << 12;
}

// The UPDATE gives iIscId 3 to the pupil with iSitPosReg 1 and iIscId 1 to the others. With -1 or
// NULL this must come out as 11 candidates with iCstId 1 and one with iCstId 2.
void tst_Candidates::positionGiven()
{
    QFETCH(QVariant, given);
    QFETCH(int, internal);
    QFETCH(int, external);
    const int cls = classOf(QStringLiteral("5G"), QStringLiteral("2026/2027"));
    // One pupil of the class is an external candidate assigned to it.
    m_c->ExecSQL(
        QStringLiteral("UPDATE TSit_Situazioni SET iIscId = IIF(iSitPosReg = 1, 3, 1) "
                       "WHERE iClsPstId IN (SELECT iClsPstId FROM TClsPst WHERE iClsId = :K)"),
        {{QStringLiteral("K"), cls}});
    // The expected numbers are fixed for 12 pupils, so a change in the demo data fails here and
    // not in the less obvious comparisons below.
    QCOMPARE(mainSituationsOf(cls), 12);
    import(cls, 57, given);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN "
                                       "TSit_Situazioni S ON S.iSitId = C.iSitId INNER JOIN "
                                       "TClsPst P ON P.iClsPstId = S.iClsPstId "
                                       "WHERE P.iClsId = :K AND C.iCstId = :P");
    QCOMPARE(value(sql, {{QStringLiteral("K"), cls}, {QStringLiteral("P"), 1}}), internal);
    QCOMPARE(value(sql, {{QStringLiteral("K"), cls}, {QStringLiteral("P"), 2}}), external);
}

// An unknown year id must raise an error, and the failed call must leave no candidates behind.
void tst_Candidates::unknownYear()
{
    const int cls = classOf(QStringLiteral("5G"), QStringLiteral("2026/2027"));
    bool refused = false;
    try {
        import(cls, 99, -1);
    } catch (const EBrError &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(candidatesOf(cls), 0);
}

// Year 56 exists, so the call has to succeed without adding anything, whereas an unknown year is
// refused. An exception here would fail the test.
void tst_Candidates::otherYearAddsNothing()
{
    // The situations of a 2026/2027 class do not become candidates of 2025/2026.
    const int cls = classOf(QStringLiteral("5G"), QStringLiteral("2026/2027"));
    import(cls, 56, -1);
    QCOMPARE(candidatesOf(cls), 0);
}

// Inserts directly, without the procedure, so the refusal has to come from the table itself.
// iSitId is the only NULL among the values.
void tst_Candidates::situationRequired()
{
    bool refused = false;
    try {
        m_c->ExecSQL(QStringLiteral("INSERT INTO TCan_Candidati (iCanId, iSitId, dStart, dEnd) "
                                    "VALUES (5, NULL, '2026-09-01', '2027-08-31')"));
    } catch (const EBrError &) {
        refused = true;
    }
    QVERIFY(refused);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Candidates)
#include "tst_candidates.moc"
