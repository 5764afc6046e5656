// The demo school: built from scratch by the schema builder, with the years, seats and the
// awkward cases that the windows have to survive.
#include "EmsTestSupport.h"

#include "BrSQLConnection.h"
#include "EmsSchema.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

namespace {

// The check character of an Italian tax code.
QChar taxCodeCheck(const QString &first15)
{
    // Indexed by the value k computed below, 0 to 25. Digits reach only the first ten entries, so
    // '0' and 'A' both read odd[0], which is 1.
    static const int odd[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    // Reads exactly 15 characters, so the caller may pass the full 16-character code, but never a
    // shorter one.
    for (int i = 0; i < 15; ++i) {
        const QChar c = first15.at(i);
        // A character that is not a digit has to be an uppercase letter from A to Z, because k is
        // used as an index into 26 entries.
        const int k = c.isDigit() ? c.digitValue() : c.toLatin1() - 'A';
        // The index starts at 0, so even i means the first, third, fifth character and so on. For
        // a code starting with "BB", the first B adds odd[1] = 0 and the second adds its plain
        // value 1.
        sum += (i % 2 == 0) ? odd[k] : k;
    }
    // The remainder picks a letter: a sum of 53 leaves 1 and gives 'B'.
    return QChar('A' + sum % 26);
}

} // namespace

// Treats the demo school as data under test. Tests that use m_c only read, so one database opened
// in initTestCase serves them all; buildsFromScratch and largeVariant create their own files and
// query them through a local connection. Most expectations sit in counts_data as a query with a
// range, while rules that need a row-by-row check have their own functions.
class tst_Demo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void buildsFromScratch();
    void largeVariant();
    void counts_data();
    void counts();
    void schoolYears();
    void taxCodes();
    void creditsOverThreeYears();

private:
    // Always asks the shared database. Queries on a newly built file have to go through that
    // file's own connection.
    int count(const QString &sql) { return m_c->SelectValue(sql).toInt(); }
    std::unique_ptr<TBrSQLConnection> m_c;
};

void tst_Demo::initTestCase()
{
    // Runs once for the whole class, unlike an init function, so a test added here must not change
    // rows that others count.
    m_c = EmsTest::Connect(EmsTest::FreshDatabase(true), false);
}

void tst_Demo::cleanupTestCase()
{
    m_c.reset();
}

void tst_Demo::buildsFromScratch()
{
    const QString path = EmsTest::TempDir() + QStringLiteral("/scratch-demo.fdb");
    QElapsedTimer t;
    t.start();
    EmsSchema::CreateDatabase(path, EmsSchema::Demo, false);
    // The time is only logged; a slow machine does not fail the test.
    qInfo("demo school built in %lld ms", static_cast<long long>(t.elapsed()));
    auto c = EmsTest::Connect(path, false);
    // The file built here and the shared database must agree on the number of candidates, whatever
    // that number is.
    QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati")).toInt(),
             count(QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati")));
    // No helper of the demo scripts is left behind.
    QCOMPARE(
        c
            ->SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'ZZ_'"))
            .toInt(),
        0);
    QCOMPARE(
        c
            ->SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING WITH 'ZZ_'"))
            .toInt(),
        0);
    QCOMPARE(
        c
            ->SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME STARTING WITH 'ZZ_'"))
            .toInt(),
        0);
}

void tst_Demo::largeVariant()
{
    const QString path = EmsTest::TempDir() + QStringLiteral("/scratch-large.fdb");
    QElapsedTimer t;
    t.start();
    EmsSchema::CreateDatabase(path, EmsSchema::Large, false);
    qInfo("large school built in %lld ms", static_cast<long long>(t.elapsed()));
    auto c = EmsTest::Connect(path, false);
    // Only a lower bound, restricted to candidates of 2026, so earlier years cannot make up for a
    // shortfall.
    QVERIFY(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE "
                                          "dStart = '2026-09-01'"))
                .toInt() >= 5000);
    // Counts the exceptions: 2026 candidates in a class whose section id is 100 or more and whose
    // class is tied to no commission. Zero means that each candidate in those sections has a
    // commission through the class.
    QCOMPARE(
        c
            ->SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM TCan_Candidati C WHERE C.dStart = '2026-09-01' AND NOT "
                "EXISTS "
                "(SELECT 1 FROM TSit_Situazioni S INNER JOIN TCmmClsPst J ON J.ICLSPSTID = "
                "S.iClsPstId "
                "WHERE S.iSitId = C.iSitId) AND C.iSitId IN (SELECT S.iSitId FROM TSit_Situazioni "
                "S "
                "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId INNER JOIN TCls_Classi K ON "
                "K.iClsId = P.iClsId WHERE K.iSezId >= 100)"))
            .toInt(),
        0);
    // The prefix has no underscore here, so it matches more names than the check in
    // buildsFromScratch.
    QCOMPARE(
        c
            ->SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'ZZ'"))
            .toInt(),
        0);
}

void tst_Demo::counts_data()
{
    // Each row pairs a query that yields one number with an inclusive range, which counts()
    // evaluates.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    // A template with two places: %1 takes the start date and %2 one more condition on the
    // candidate C or the vote V. The join keeps votes of type 7 only, so a candidate without such
    // a vote is not counted.
    const QString cand = QStringLiteral(
        "SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN TCvt_Voti V ON V.iCanId = C.iCanId "
        "AND V.iTvtId = 7 WHERE C.dStart = '%1' AND %2");
    // The same set of checks runs for three years, so a case present in only one of them fails for
    // the others.
    for (const QString &y : {QStringLiteral("2024-09-01"), QStringLiteral("2025-09-01"),
                             QStringLiteral("2026-09-01")}) {
        // The first four characters of the date, such as "2024", keep row names distinct between
        // years. They are bytes because newRow takes a const char pointer.
        const QByteArray p = y.left(4).toLatin1();
        QTest::newRow(p + " candidates")
            << QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE dStart = '%1'").arg(y)
            << 140 << 200;
        QTest::newRow(p + " final-year pupils")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM TSit_Situazioni S INNER JOIN TClsPst P ON "
                   "P.iClsPstId = S.iClsPstId INNER JOIN TCls_Classi K ON K.iClsId = P.iClsId "
                   "WHERE K.iAcsId = 5 AND S.dStart = '%1'")
                   .arg(y)
            << 140 << 200;
        // Covers two course years at once, hence a range of roughly twice that of the final year.
        QTest::newRow(p + " third and fourth year")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM TSit_Situazioni S INNER JOIN TClsPst P ON "
                   "P.iClsPstId = S.iClsPstId INNER JOIN TCls_Classi K ON K.iClsId = P.iClsId "
                   "WHERE K.iAcsId IN (3, 4) AND S.dStart = '%1'")
                   .arg(y)
            << 250 << 400;
        // Passing both texts in one arg call fills %1 and %2 together. Scores 59 and 60 are
        // separate rows, so a year that has only one of them fails.
        QTest::newRow(p + " scored 59")
            << cand.arg(y, QStringLiteral("V.iCvtVoto = 59")) << 1 << 40;
        QTest::newRow(p + " scored 60")
            << cand.arg(y, QStringLiteral("V.iCvtVoto = 60")) << 1 << 40;
        // Both conditions must hold for the same candidate: the honours flag with a lower score
        // does not count.
        QTest::newRow(p + " 100 with honours")
            << cand.arg(y, QStringLiteral("V.iCvtVoto = 100 AND C.lCanLode = 1")) << 1 << 10;
        QTest::newRow(p + " differentiated test")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM TCan_Candidati WHERE lCanProvaDiff = 1 AND dStart = '%1'")
                   .arg(y)
            << 1 << 5;
        // Exactly one is expected, so a second commission without classes fails just as a missing
        // one does.
        QTest::newRow(p + " commission without classes")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM TCMM_COMMISSIONI C WHERE C.DSTART = '%1' AND NOT EXISTS "
                   "(SELECT 1 FROM TCmmClsPst J WHERE J.ICMMID = C.ICMMID)")
                   .arg(y)
            << 1 << 1;
        // The inner query runs per commission and adds up the candidates of all classes tied to
        // it. The comparison is strict: 61 candidates qualify, 60 do not.
        QTest::newRow(p + " commission over 60")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM TCMM_COMMISSIONI M WHERE M.DSTART = '%1' AND "
                   "(SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
                   "S.iSitId = C.iSitId INNER JOIN TCmmClsPst J ON J.ICLSPSTID = S.iClsPstId "
                   "WHERE J.ICMMID = M.ICMMID) > 60")
                   .arg(y)
            << 1 << 1;
        // Counts assignments rather than people, so someone who sits on two commissions counts
        // twice.
        QTest::newRow(p + " commissioners")
            << QStringLiteral("SELECT COUNT(*) FROM TCMMANA A INNER JOIN TCMM_COMMISSIONI C ON "
                              "C.ICMMID = A.ICMMID WHERE C.DSTART = '%1'")
                   .arg(y)
            << 30 << 40;
        QTest::newRow(p + " curricula with subjects")
            << QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli U WHERE U.dStart = '%1' AND "
                              "EXISTS (SELECT 1 FROM TCurMat M WHERE M.iCurId = U.iCurId)")
                   .arg(y)
            << 4 << 4;
        QTest::newRow(p + " external candidates")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM TCan_Candidati WHERE iCstId = 2 AND dStart = '%1'")
                   .arg(y)
            << 3 << 10;
    }
    // Earlier exams under every rule: three written tests below 49, none in 50 and 51.
    const QString typed =
        QStringLiteral("SELECT COUNT(*) FROM TCvt_Voti V INNER JOIN TCan_Candidati C "
                       "ON C.iCanId = V.iCanId WHERE C.dStart = '%1' AND V.iTvtId = %2");
    // The template takes the start date first and the vote type second; every vote of that type
    // counts as one row.
    QTest::newRow("2017 third written test")
        << typed.arg(QStringLiteral("2017-09-01")).arg(3) << 10 << 20;
    QTest::newRow("2018 two written tests")
        << typed.arg(QStringLiteral("2018-09-01")).arg(2) << 10 << 20;
    // The row above finds votes for the same year, so zero here means that type 3 is absent, not
    // that 2018 has no candidates.
    QTest::newRow("2018 no third test") << typed.arg(QStringLiteral("2018-09-01")).arg(3) << 0 << 0;
    QTest::newRow("2019 interview only")
        << typed.arg(QStringLiteral("2019-09-01")).arg(5) << 10 << 20;
    // Again paired with the row before it, which proves that 2019 has candidates with votes.
    QTest::newRow("2019 no written test")
        << typed.arg(QStringLiteral("2019-09-01")).arg(1) << 0 << 0;
    QTest::newRow("2020 no written test")
        << typed.arg(QStringLiteral("2020-09-01")).arg(1) << 0 << 0;
    QTest::newRow("2021 two written tests")
        << typed.arg(QStringLiteral("2021-09-01")).arg(1) << 10 << 20;
    // Starts from the classes, because a class without candidates would never appear in a query
    // that starts from the candidates.
    QTest::newRow("class without candidates")
        << QStringLiteral(
               "SELECT COUNT(*) FROM VCLS_CLASSI K WHERE K.IACSANNOCORSO = 5 AND "
               "K.DSTART_CLS = '2026-09-01' AND NOT EXISTS (SELECT 1 FROM TCan_Candidati C "
               "INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId INNER JOIN TClsPst P ON "
               "P.iClsPstId = S.iClsPstId WHERE P.iClsId = K.ICLSID)")
        << 1 << 1;
    // The inner query gives one row per person with several entries, so the outer count is of
    // people and not of citizenships.
    QTest::newRow("two citizenships")
        << QStringLiteral("SELECT COUNT(*) FROM (SELECT IANAID FROM TAnaCitt GROUP BY IANAID "
                          "HAVING COUNT(*) > 1)")
        << 1 << 5;
    // DISTINCT counts a person with two such citizenships once. Someone who has state 1 and
    // another state is counted too.
    QTest::newRow("foreign pupils")
        << QStringLiteral("SELECT COUNT(DISTINCT IANAID) FROM TAnaCitt WHERE ISTAID <> 1") << 30
        << 200;
    // The pattern asks for at least one character that is not a digit: "12A" matches here, while
    // "120" matches only the next row.
    QTest::newRow("non-numeric diploma number")
        << QStringLiteral(
               "SELECT COUNT(*) FROM TCan_Candidati WHERE SCANNRDIPLOMA SIMILAR TO '%[^0-9]%'")
        << 1 << 3;
    QTest::newRow("numeric diploma numbers")
        << QStringLiteral(
               "SELECT COUNT(*) FROM TCan_Candidati WHERE SCANNRDIPLOMA SIMILAR TO '[0-9]+'")
        << 150 << 400;
    QTest::newRow("no diploma number yet in 2026")
        << QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE dStart = '2026-09-01' AND "
                          "SCANNRDIPLOMA <> ''")
        << 0 << 0;
    // At most 100 may have a date while at least 140 candidates are required for the year, so the
    // data must hold candidates with and without one.
    QTest::newRow("exam dates in 2026")
        << QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE dStart = '2026-09-01' AND "
                          "dCanDataEsami IS NOT NULL")
        << 50 << 100;
    QTest::newRow("missing SIDI codes")
        << QStringLiteral("SELECT COUNT(*) FROM TAna_Anagrafiche A INNER JOIN TANACAG K ON "
                          "K.IANAID = A.iAnaId "
                          "AND K.ICAGID = 1 WHERE A.SANACODALUSIDI IS NULL")
        << 10 << 100;
    QTest::newRow("staff of the aggregate seat")
        << QStringLiteral("SELECT COUNT(*) FROM TANAPER_PERSONALE WHERE IDWGID = 1") << 40 << 60;
    QTest::newRow("two seats, one main")
        << QStringLiteral("SELECT COUNT(*) FROM VSed_Sedi WHERE LDWGSEDMAIN = 1") << 1 << 1;
    // The join goes through the target of the aggregation, so a seat that points elsewhere lowers
    // the count below 2.
    QTest::newRow("both seats aggregate to the main")
        << QStringLiteral("SELECT COUNT(*) FROM TYDWA_DWGAGGREGATE A INNER JOIN VSed_Sedi S ON "
                          "S.IDWGID = A.IDWGIDAGGR WHERE S.LDWGSEDMAIN = 1")
        << 2 << 2;
    // UPPER makes the check independent of how the key is written; stored keys are in mixed case,
    // as in the row below.
    QTest::newRow("school year left to the first start")
        << QStringLiteral(
               "SELECT COUNT(*) FROM TYPRM_PARAMETRI WHERE UPPER(sYPrmChiave) = 'BRUP_ANSID'")
        << 0 << 0;
    QTest::newRow("working seat") << QStringLiteral(
                                         "SELECT COUNT(*) FROM TYPRM_PARAMETRI WHERE sYPrmChiave = "
                                         "'BRUP_DwgId' AND sYPrmValore = '1'")
                                  << 1 << 1;
}

void tst_Demo::counts()
{
    QFETCH(QString, sql);
    QFETCH(int, min);
    QFETCH(int, max);
    const int n = count(sql);
    // Both ends are allowed, so 1..1 asks for exactly one and 0..0 for none. The message adds the
    // number found, which the row name does not tell.
    QVERIFY2(n >= min && n <= max,
             qPrintable(QStringLiteral("%1 not in %2..%3").arg(n).arg(min).arg(max)));
}

void tst_Demo::schoolYears()
{
    QSqlQuery q(m_c->Database());
    QVERIFY(q.exec(QStringLiteral("SELECT iAnsId, iAnsValore, DANSBRENAINIZIO, DANSBRENAFINE, "
                                  "sAnsAnnoDesc FROM VANS_ANNISCOLAST ORDER BY iAnsValore")));
    // The first school year. Counting up once per row, with the rows sorted by year, reveals a gap
    // or a duplicate at the row where it occurs.
    int expectedYear = 2015;
    while (q.next()) {
        const int year = q.value(1).toInt();
        QCOMPARE(year, expectedYear++);
        // Fixes the numbering that other tests use as bare ids: 2015 is 46 and 2026 is 57.
        QCOMPARE(q.value(0).toInt(), year - 1969);
        QCOMPARE(q.value(2).toDate(), QDate(year, 9, 1));
        QCOMPARE(q.value(3).toDate(), QDate(year + 1, 8, 31));
        QCOMPARE(q.value(4).toString(), QStringLiteral("%1/%2").arg(year).arg(year + 1));
    }
    // One past the last year after twelve rows. It also catches an empty result, which would leave
    // the value at 2015.
    QCOMPARE(expectedYear, 2027);
    // Compares the text the view gives for the school year with the start date in the table, so a
    // class labelled with the wrong year makes the counts differ.
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM VCLS_CLASSI WHERE SCLSANNOSCOL = '2026/2027'")),
        count(QStringLiteral("SELECT COUNT(*) FROM TCls_Classi WHERE dStart = '2026-09-01'")));
}

void tst_Demo::taxCodes()
{
    QSqlQuery q(m_c->Database());
    QVERIFY(
        q.exec(QStringLiteral("SELECT SANACODFISCALE, dAnaNascita, iSexId FROM TAna_Anagrafiche")));
    int n = 0;
    while (q.next()) {
        const QString cf = q.value(0).toString();
        // A failed QCOMPARE leaves the function, so the lines below can rely on 16 characters.
        QCOMPARE(cf.size(), 16);
        QCOMPARE(cf.at(15), taxCodeCheck(cf));
        const QDate birth = q.value(1).toDate();
        // Only the last two digits of the year are in the code: 2007 appears as "07" and both
        // sides give 7.
        QCOMPARE(cf.mid(6, 2).toInt(), birth.year() % 100);
        // The day is raised by 40 when iSexId is 2, so a birth on the 12th reads 52.
        QCOMPARE(cf.mid(9, 2).toInt(), birth.day() + (q.value(2).toInt() == 2 ? 40 : 0));
        ++n;
    }
    // Without this an empty table would pass, because the loop would check nothing.
    QVERIFY(n > 500);
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM (SELECT SANACODFISCALE FROM TAna_Anagrafiche "
                             "GROUP BY SANACODFISCALE HAVING COUNT(*) > 1)")),
        0);
}

// The first query counts offenders, so 0 means that no candidate has more or fewer than three
// credit rows. It follows the person through iAnaId, since each year has its own situation, and
// the date limit leaves out situations that start after the candidate's own.
void tst_Demo::creditsOverThreeYears()
{
    // Every internal candidate of 2026/2027 has main situations with credits in the third,
    // fourth and final year (a later situation is not one of them).
    QCOMPARE(
        count(QStringLiteral(
            "SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON S.iSitId = "
            "C.iSitId "
            "WHERE C.dStart = '2026-09-01' AND C.iCstId = 1 AND (SELECT COUNT(*) FROM TCre_Crediti "
            "R "
            "INNER JOIN TSit_Situazioni T ON T.iSitId = R.iSitId WHERE T.iAnaId = S.iAnaId AND "
            "T.iSitOrdine = 1 AND T.dStart <= S.dStart) <> 3")),
        0);
    // Besides, the demo holds credit rows that the credit total leaves out: a later situation
    // and a non-main one without the mark; and a non-main one with the mark.
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM TSit_Situazioni S INNER JOIN TCre_Crediti R ON "
                             "R.iSitId = S.iSitId WHERE S.dStart = '2027-09-01'")),
        1);
    // This query and the next differ only in lCreConsideraCurrDis, so the data must hold exactly
    // one row for each state of the mark.
    QCOMPARE(count(QStringLiteral(
                 "SELECT COUNT(*) FROM TSit_Situazioni S INNER JOIN TCre_Crediti R ON "
                 "R.iSitId = S.iSitId WHERE S.iSitOrdine = 2 AND R.lCreConsideraCurrDis = 0")),
             1);
    QCOMPARE(count(QStringLiteral(
                 "SELECT COUNT(*) FROM TSit_Situazioni S INNER JOIN TCre_Crediti R ON "
                 "R.iSitId = S.iSitId WHERE S.iSitOrdine = 2 AND R.lCreConsideraCurrDis = 1")),
             1);
}

QTEST_GUILESS_MAIN(tst_Demo)
#include "tst_demo.moc"
