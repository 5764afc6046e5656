// The statistical survey's queries on the demo school: their names and columns (the contract with
// the survey template), and their counts against the candidates counted one by one here, on a
// year whose final scores sit on every band boundary.
#include "BrDataSet.h"
#include "BrGlobalVar.h"
#include "BrSQLConnection.h"
#include "EmsMRpt.h"
#include "EmsTestSupport.h"
#include "EmsUSQLRilevazione.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

namespace {

// The names in braces joined in order, the last brace varying fastest: {Int,Est}Pun60{MF,F}.
QStringList expand(const QList<QStringList> &parts)
{
    // Starts from one empty name, so the first part is simply taken over. {Int, Est}, {Pun60},
    // {MF, F} gives IntPun60MF, IntPun60F, EstPun60MF, EstPun60F. An empty part would leave no
    // names at all.
    QStringList out = {QString()};
    for (const QStringList &part : parts) {
        QStringList next;
        for (const QString &head : std::as_const(out))
            for (const QString &p : part)
                next << head + p;
        out = next;
    }
    return out;
}

// Both sexes come before the females, the order in which the queries return each pair of columns.
const QStringList kSexes = {QStringLiteral("MF"), QStringLiteral("F")};

// One candidate of the year as the survey sees it.
struct TCand
{
    // In the tests below cst 1 is internal and 2 external, prs 1 is admission on merit, and sex 2
    // is female. The seat of the class and the seat of the commission are kept apart because the
    // sections choose candidates by one or the other.
    int cst = 0, prs = 0, sex = 0, born = 0, score = 0, clsSeat = 0, cmmSeat = 0;
    bool honours = false, evening = false;
    QString code;         // the commission's code; empty without a commission
    QList<int> states;    // the citizenship rows
    QStringList stateCee; // their CEE flags
};

} // namespace

// Checks the survey queries against a second, independent count. setYear() sets year and seat and
// rebuilds the SQL, open() runs one query, candidates() loads the same year one candidate at a
// time, count() reduces that list to a pair of numbers, and compare() sets the pair against the
// two columns of the query. The module and the fixture scores are shared, so each case sets its
// own year first.
class tst_EmsUSQLRilevazione : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    std::unique_ptr<TdmEmsRpt> m;

    // One value from one row; the callers turn it into a number, with COALESCE in their sums so
    // that no rows count as 0.
    QVariant one(const QString &sql, const QVariantHash &p = {}) { return c->SelectValue(sql, p); }

    // The candidates of a year (its start date) with their final score counted here: the stored
    // final score when above 0, else their scores plus the credits of the situations that did
    // not start later (the main situation of each year, the candidate's own, or a credit row
    // marked to be counted).
    QList<TCand> candidates(const QDate &start)
    {
        QList<TCand> out;
        QSqlQuery q(c->Database());
        // The columns are read by position below, so a change in their order has to be followed
        // there. The left joins keep candidates whose class has no site or no commission; those
        // get an empty code and stay out of Section C, but still count in the sections that go by
        // class.
        q.prepare(QStringLiteral(
            "SELECT TCAN.ICANID, TCAN.ICSTID, TCAN.IPRSID, A.ISEXID, "
            "EXTRACT(YEAR FROM A.DANANASCITA), COALESCE(TCAN.LCANLODE, 0), CLS.IDWGID, "
            "CMM.IDWGID, CMM.SCMMCODMECC, SED.SSEDMECCOD, S.IANAID, S.DSTART, S.ISITID "
            "FROM TCAN_CANDIDATI TCAN "
            "JOIN TSIT_SITUAZIONI S ON S.ISITID = TCAN.ISITID AND S.ISITORDINE = 1 "
            "JOIN TANA_ANAGRAFICHE A ON A.IANAID = S.IANAID "
            "JOIN TCLSPST CP ON CP.ICLSPSTID = S.ICLSPSTID "
            "JOIN TCLS_CLASSI CLS ON CLS.ICLSID = CP.ICLSID "
            "LEFT JOIN TSED_SEDI SED ON SED.IDWGSEDID = CLS.IDWGSEDID "
            "LEFT JOIN TCMMCLSPST CCP ON CCP.ICLSPSTID = S.ICLSPSTID "
            "LEFT JOIN TCMM_COMMISSIONI CMM ON CMM.ICMMID = CCP.ICMMID "
            "WHERE TCAN.DSTART = ?"));
        q.addBindValue(start);
        // A failed query would otherwise give an empty list and expected counts of 0. This helper
        // returns a value, so it cannot use the QVERIFY macros and stops the program instead.
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        while (q.next()) {
            TCand t;
            const int can = q.value(0).toInt();
            t.cst = q.value(1).toInt();
            t.prs = q.value(2).toInt();
            t.sex = q.value(3).toInt();
            t.born = q.value(4).toInt();
            t.honours = q.value(5).toInt() == 1;
            t.clsSeat = q.value(6).toInt();
            t.cmmSeat = q.value(7).toInt();
            t.code = q.value(8).toString();
            // An evening course shows in the eighth character of the site's code, which must be 5.
            // In MIIS01200T that character is 0, so it would not count; a missing or shorter code
            // gives an empty text and does not count either.
            t.evening = q.value(9).toString().mid(7, 1) == QLatin1String("5");
            // Score kind 7 is the final score. A missing row and a stored 0 both come out as 0 and
            // lead to the sum below.
            const int stored =
                one(QStringLiteral("SELECT COALESCE(SUM(ICVTVOTO), 0) FROM TCVT_VOTI "
                                   "WHERE ICANID = :C AND ITVTID = 7"),
                    {{QStringLiteral("C"), can}})
                    .toInt();
            if (stored > 0) {
                t.score = stored;
            } else {
                // Adds up all the candidate's scores, then credits with their supplements. A final
                // score of 0 among them changes nothing. A credit of 11 with a supplement of 1,
                // for instance, brings 12.
                t.score = one(QStringLiteral("SELECT COALESCE(SUM(ICVTVOTO), 0) FROM TCVT_VOTI "
                                             "WHERE ICANID = :C"),
                              {{QStringLiteral("C"), can}})
                              .toInt() +
                          one(QStringLiteral(
                                  "SELECT COALESCE(SUM(COALESCE(R.ICRECREDITO, 0) + "
                                  "COALESCE(R.ICRERECUP, 0)), 0) FROM TCRE_CREDITI R "
                                  "JOIN TSIT_SITUAZIONI X ON X.ISITID = R.ISITID "
                                  "WHERE X.IANAID = :A AND X.DSTART <= :D AND (X.ISITORDINE = 1 "
                                  "OR X.ISITID = :S OR R.LCRECONSIDERACURRDIS = 1)"),
                              {{QStringLiteral("A"), q.value(10)},
                               {QStringLiteral("D"), q.value(11)},
                               {QStringLiteral("S"), q.value(12)}})
                              .toInt();
            }
            // A person can hold several citizenships, so this reads a list, one entry for each
            // row.
            QSqlQuery st(c->Database());
            st.prepare(
                QStringLiteral("SELECT AC.ISTAID, S.SSTACEE FROM TANACITT AC "
                               "JOIN TSTA_STATI S ON S.ISTAID = AC.ISTAID WHERE AC.IANAID = ?"));
            st.addBindValue(q.value(10));
            st.exec();
            while (st.next()) {
                // The two lists grow together and must stay in step, because Section E reads a
                // state and its flag at the same position.
                t.states << st.value(0).toInt();
                t.stateCee << st.value(1).toString();
            }
            out << t;
        }
        return out;
    }

    // The counts of a column pair: both sexes, then the females.
    static QPair<int, int> count(const QList<TCand> &all,
                                 const std::function<int(const TCand &)> &n)
    {
        // n gives a number, not a yes or no, since one candidate may count more than once in the
        // citizenship columns. The females are also part of the first figure: a woman counted 2
        // and a man counted 1 give {3, 2}. For females n runs twice, so it must not change
        // anything.
        int mf = 0, f = 0;
        for (const TCand &t : all) {
            mf += n(t);
            if (t.sex == 2)
                f += n(t);
        }
        return {mf, f};
    }

    // Gives null for a name the module does not know. Without a code the commission parameter is
    // set to null, not left as it was, so a code from an earlier case or scroll does not linger.
    TEmsRptQuery *open(const QString &name, const QVariant &code = QVariant())
    {
        TEmsRptQuery *q = m->SurveyQuery(name);
        if (!q)
            return nullptr;
        // Closed first, so that the query runs again with the parameter set here and the current
        // SQL.
        q->Close();
        // Sections such as A and B have no commission parameter and are opened as they are.
        if (q->Params().FindParam(QStringLiteral("sCmmCodMecc"))) {
            if (code.isValid())
                q->ParamByName(QStringLiteral("sCmmCodMecc"))->SetAsString(code.toString());
            else
                q->ParamByName(QStringLiteral("sCmmCodMecc"))->SetNull(ftString);
        }
        q->Open();
        return q;
    }

    // Looks the column up first, so a renamed column is reported by name. A failed check leaves
    // just this helper: the case is marked as failed, but its remaining comparisons still run.
    void compare(TEmsRptQuery *q, const QString &name, QPair<int, int> expected)
    {
        QVERIFY2(q->FindField(name + QStringLiteral("MF")), qPrintable(name));
        QCOMPARE(q->FieldByName(name + QStringLiteral("MF"))->AsInteger(), expected.first);
        QCOMPARE(q->FieldByName(name + QStringLiteral("F"))->AsInteger(), expected.second);
    }

    // The year and the seat are written into the text of the queries, not passed as parameters, so
    // the SQL has to be rebuilt after the globals change and before a query is opened.
    void setYear(int ansId, int seat)
    {
        xgvmGlobalVar().SetValues(QStringLiteral("BRUP_AnsId"), ansId);
        xgvmGlobalVar().SetValues(QStringLiteral("BRUP_DwgId"), seat);
        m->RefreshReportSQL();
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        m = std::make_unique<TdmEmsRpt>();
        // Final scores on every band boundary for candidates of year 57 at seat 1, one stored
        // final score of 0 (banded by its sum) and honours at 100.
        QSqlQuery q(c->Database());
        // Ordered by id, so the same thirteen candidates take the same scores each time.
        q.exec(QStringLiteral(
            "SELECT FIRST 13 TCAN.ICANID FROM TCAN_CANDIDATI TCAN "
            "JOIN TSIT_SITUAZIONI S ON S.ISITID = TCAN.ISITID JOIN TCLSPST CP ON CP.ICLSPSTID = "
            "S.ICLSPSTID JOIN TCLS_CLASSI CLS ON CLS.ICLSID = CP.ICLSID "
            "WHERE TCAN.DSTART = '2026-09-01' AND CLS.IDWGID = 1 ORDER BY TCAN.ICANID"));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        // One candidate for each score in the list below; with fewer, some boundary would go
        // untested.
        QVERIFY(ids.size() == 13);
        // Both ends of each band, with 59 just below the pass mark. Place 10 is the 100 that gets
        // honours, place 11 the stored 0, and place 12 a 100 without honours.
        const QList<int> scores = {59, 60, 61, 69, 70, 79, 80, 89, 90, 99, 100, 0, 100};
        for (int i = 0; i < ids.size(); ++i) {
            const QVariantHash p = {{QStringLiteral("C"), ids.at(i)},
                                    {QStringLiteral("V"), scores.at(i)}};
            // Update and insert work as a pair: the update changes an existing final score, and
            // the insert adds one just where the candidate has none, so either way the score ends
            // up stored.
            c->ExecSQL(QStringLiteral(
                           "UPDATE TCVT_VOTI SET ICVTVOTO = :V WHERE ICANID = :C AND ITVTID = 7"),
                       p);
            c->ExecSQL(QStringLiteral(
                           "INSERT INTO TCVT_VOTI (ICVTID, ICANID, ITVTID, ICVTVOTO) "
                           "SELECT (SELECT L_ICNTID FROM PYSETGETID('TCVT_VOTI', 0)), :C, 7, :V "
                           "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM TCVT_VOTI "
                           "WHERE ICANID = :C AND ITVTID = 7)"),
                       p);
            // Writes 0 for the other twelve as well, which clears any honours the demo data gave
            // them.
            c->ExecSQL(QStringLiteral("UPDATE TCAN_CANDIDATI SET LCANLODE = :L WHERE ICANID = :C"),
                       {{QStringLiteral("C"), ids.at(i)}, {QStringLiteral("L"), i == 10 ? 1 : 0}});
        }
    }

    void cleanupTestCase() { m.reset(); }

    void queriesAndTheirColumns()
    {
        setYear(57, 1);
        const QString c4 = QStringLiteral("qquRilevazioneSezC_");
        // The order of the statements is part of the contract, not just their names. _15, the
        // column group for exactly 80, stands between _8 and _9, so the order is not that of the
        // numbers.
        QStringList order;
        for (const TEmsSurveyStatement &s : EmsSurveyStatements())
            order << s.component;
        QCOMPARE(order, (QStringList{QStringLiteral("qquRilevazioneSezA"),
                                     QStringLiteral("qquRilevazioneSezB"),
                                     QStringLiteral("qquRilevazioneSezC"),
                                     c4 + "2",
                                     c4 + "3",
                                     c4 + "4",
                                     c4 + "5",
                                     c4 + "6",
                                     c4 + "7",
                                     c4 + "8",
                                     c4 + "15",
                                     c4 + "9",
                                     c4 + "10",
                                     c4 + "11",
                                     c4 + "12",
                                     c4 + "13",
                                     c4 + "14",
                                     QStringLiteral("qquRilevazioneSezD"),
                                     QStringLiteral("qquRilevazioneSezD_2"),
                                     QStringLiteral("qquRilevazioneSezD_3"),
                                     QStringLiteral("qquRilevazioneSezD_4"),
                                     QStringLiteral("qquRilevazioneSezD_5"),
                                     QStringLiteral("qquRilevazioneSezE"),
                                     QStringLiteral("qquRilevazioneSezE_2"),
                                     QStringLiteral("qquRilevazioneSezE_3")}));
        // Named after the number of columns they give once both sexes are added: five groups make
        // ten, the first three make six, and the last two make four.
        const QStringList ten = {QStringLiteral("Int"), QStringLiteral("Est"),
                                 QStringLiteral("Tot"), QStringLiteral("Stranieri"),
                                 QStringLiteral("Serali")};
        const QStringList six = ten.mid(0, 3), four = ten.mid(3);
        // Builds the names of one band. band(four, Pun61_69) gives SezC_StranieriPun61_69MF, then
        // its F, then the same pair for Serali.
        auto band = [&](const QStringList &who, const QString &b) {
            return expand({{QStringLiteral("SezC_")}, who, {b}, kSexes});
        };
        // The expected columns in their order. A query that is not listed here is still opened and
        // checked for leftover placeholders, but its columns are not compared.
        const QHash<QString, QStringList> columns = {
            {QStringLiteral("qquRilevazioneSezA"),
             expand({{QStringLiteral("SezA_")},
                     {QStringLiteral("Scrutinati"), QStringLiteral("Interni_Ammessi"),
                      QStringLiteral("Interni_AmmMerito"), QStringLiteral("Esterni_AmmSupEsPrel"),
                      QStringLiteral("Esterni_AmmSenza_EsPrel")},
                     kSexes})},
            {QStringLiteral("qquRilevazioneSezB"),
             expand(
                 {{QStringLiteral("SezB_")},
                  {QStringLiteral("Interni"), QStringLiteral("Esterni"), QStringLiteral("Totale")},
                  kSexes})},
            {QStringLiteral("qquRilevazioneSezC"),
             QStringList{QStringLiteral("sCmmCodMecc")} +
                 expand({{QStringLiteral("SezC_")},
                         {QStringLiteral("Int"), QStringLiteral("Est")},
                         {QStringLiteral("Esaminati"), QStringLiteral("Diplomati")},
                         kSexes})},
            {c4 + "2", expand({{QStringLiteral("SezC_Tot")},
                               {QStringLiteral("Esaminati"), QStringLiteral("Diplomati")},
                               kSexes})},
            {c4 + "3", expand({{QStringLiteral("SezC_")},
                               {QStringLiteral("Stranieri"), QStringLiteral("Serali")},
                               {QStringLiteral("Esaminati"), QStringLiteral("Diplomati")},
                               kSexes})},
            {c4 + "4", band(ten, QStringLiteral("Pun60"))},
            {c4 + "5", band(six, QStringLiteral("Pun61_69"))},
            {c4 + "6", band(four, QStringLiteral("Pun61_69"))},
            {c4 + "7", band(six, QStringLiteral("Pun70_79"))},
            {c4 + "8", band(four, QStringLiteral("Pun70_79"))},
            {c4 + "15", band(ten, QStringLiteral("Pun80"))},
            {c4 + "9", band(six, QStringLiteral("Pun80_89"))},
            {c4 + "10", band(four, QStringLiteral("Pun80_89"))},
            {c4 + "11", band(six, QStringLiteral("Pun90_99"))},
            {c4 + "12", band(four, QStringLiteral("Pun90_99"))},
            {c4 + "13", band(ten, QStringLiteral("Pun100"))},
            {c4 + "14", band(ten, QStringLiteral("Lode"))},
            {QStringLiteral("qquRilevazioneSezD"),
             expand({{QStringLiteral("SezD_")},
                     {QStringLiteral("Int"), QStringLiteral("Est")},
                     {QStringLiteral("Prima83")},
                     kSexes}) +
                 expand({{QStringLiteral("SezD_")},
                         {QStringLiteral("Int"), QStringLiteral("Est")},
                         {QStringLiteral("83")},
                         kSexes})},
            {QStringLiteral("qquRilevazioneSezD_5"),
             expand({{QStringLiteral("SezD_")},
                     {QStringLiteral("Int"), QStringLiteral("Est")},
                     {QStringLiteral("Dopo89")},
                     kSexes}) +
                 expand({{QStringLiteral("SezD_")},
                         {QStringLiteral("Int"), QStringLiteral("Est")},
                         {QStringLiteral("Tot")},
                         kSexes})},
            {QStringLiteral("qquRilevazioneSezE"),
             expand({{QStringLiteral("SezE_Dip")},
                     {QStringLiteral("NonIta"), QStringLiteral("UE"), QStringLiteral("NONUE")},
                     kSexes})},
            {QStringLiteral("qquRilevazioneSezE_3"),
             expand({{QStringLiteral("SezE_Dip")},
                     {QStringLiteral("CINA"), QStringLiteral("ECUADOR"), QStringLiteral("FILIPP"),
                      QStringLiteral("BRASILE")},
                     kSexes})},
        };
        for (TEmsRptQuery *q : m->SurveyDataSets()) {
            // Every macro expanded for the year and seat, every template placeholder filled.
            QVERIFY2(!q->CommandText().contains(QLatin1String("::")), qPrintable(q->Name));
            QVERIFY2(!q->CommandText().contains(QLatin1String("%d")), qPrintable(q->Name));
            // Year id 57 starts on 1 September 2026, so this date shows that the text was built
            // for the year set above.
            QVERIFY(q->CommandText().contains(QLatin1String("'2026-09-01'")));
            // Running each query makes the database check its syntax and column references, even
            // where no names are compared.
            open(q->Name, QStringLiteral("MIIT04002"));
            if (!columns.contains(q->Name))
                continue;
            QStringList names;
            for (int i = 0; i < q->FieldCount(); ++i)
                names << q->Fields(i)->FieldName;
            QStringList expected = columns.value(q->Name);
            // Firebird returns unquoted names in capitals, while the lists above keep the spelling
            // used in the statements.
            for (QString &e : expected)
                e = e.toUpper();
            // Compares position by position, so a missing, extra or moved column fails.
            QCOMPARE(names, expected);
            q->Close();
        }
        // The bands replace their first use's text and bounds.
        const QString c7 = m->SurveyQuery(c4 + "7")->CommandText();
        QVERIFY(c7.contains(QLatin1String(">= 70")) && c7.contains(QLatin1String("<= 79")));
        // The 70 to 79 query is made from the text of the 61 to 69 one, so no trace of the old
        // name or bound may remain.
        QVERIFY(!c7.contains(QLatin1String("61_69")) && !c7.contains(QLatin1String("61")));
        // Once for each of the ten columns: five groups, each for both sexes and for females.
        QCOMPARE(m->SurveyQuery(c4 + "13")->CommandText().count(QLatin1String("= 100")), 10);
        // Numbers fill the placeholders from left to right, and a placeholder without a number
        // stays as it is. That is why the loop above looks for leftover %d.
        QCOMPARE(EmsFormatSurveySql(QStringLiteral("a %d b %d c %d"), {1, 2}),
                 QStringLiteral("a 1 b 2 c %d"));
    }

    void countsMatchTheCandidates_data()
    {
        // Year 57 at seat 1 has the fixture's boundary scores. The other two rows take another
        // seat and another year, which shows that the filters on seat and date work.
        QTest::addColumn<int>("ansId");
        QTest::addColumn<int>("seat");
        QTest::newRow("2026/2027 main seat, band boundaries") << 57 << 1;
        QTest::newRow("2026/2027 evening seat") << 57 << 2;
        QTest::newRow("2025/2026 main seat") << 56 << 1;
    }

    void countsMatchTheCandidates()
    {
        QFETCH(int, ansId);
        QFETCH(int, seat);
        setYear(ansId, seat);
        // The year id plus 1969 is the calendar year of the start: 57 gives 2026, 56 gives 2025.
        const QDate start(ansId + 1969, 9, 1);
        const QList<TCand> all = candidates(start);
        // Two populations. Sections A, B, D and E are compared with candidates whose class is at
        // the seat, Section C with those whose commission is at the seat. A candidate can be in
        // one and not in the other.
        QList<TCand> byClass, byCmm;
        for (const TCand &t : all) {
            if (t.clsSeat == seat)
                byClass << t;
            if (!t.code.isEmpty() && t.cmmSeat == seat)
                byCmm << t;
        }
        // With nobody here, Section C would compare zeros with zeros, and byCmm.first() further
        // down would have nothing to return.
        QVERIFY(!byCmm.isEmpty());
        // The pass mark is inclusive: 59 fails, 60 passes.
        auto passed = [](const TCand &t) { return t.score >= 60; };
        auto in = [](const TCand &t) { return t.cst == 1; };
        auto ex = [](const TCand &t) { return t.cst == 2; };

        TEmsRptQuery *b = open(QStringLiteral("qquRilevazioneSezB"));
        compare(b, QStringLiteral("SezB_Interni"), count(byClass, in));
        compare(b, QStringLiteral("SezB_Esterni"), count(byClass, ex));
        // Counts everyone, including a candidate who is neither internal nor external.
        compare(b, QStringLiteral("SezB_Totale"), count(byClass, [](const TCand &) { return 1; }));
        TEmsRptQuery *a = open(QStringLiteral("qquRilevazioneSezA"));
        // Merit needs both conditions, so an external candidate with prs 1 stays out.
        compare(a, QStringLiteral("SezA_Interni_AmmMerito"),
                count(byClass, [&](const TCand &t) { return in(t) && t.prs == 1; }));

        // Section C: the seat's counts on every row, the code's own foreign and evening counts.
        TEmsRptQuery *sc = open(QStringLiteral("qquRilevazioneSezC"));
        QSet<QString> codes;
        for (const TCand &t : byCmm)
            codes << t.code;
        // One row for each commission code of the seat in that year. The number comes from the
        // commissions table, because a commission without candidates would be missing from byCmm.
        QCOMPARE(sc->RecordCount(),
                 int(one(QStringLiteral("SELECT COUNT(DISTINCT SCMMCODMECC) FROM TCMM_COMMISSIONI "
                                        "WHERE IDWGID = :S AND "
                                        "DSTART = :D"),
                         {{QStringLiteral("S"), seat}, {QStringLiteral("D"), start}})
                         .toInt()));
        // The totals must be the same on each row, so they are compared again and again while the
        // code changes.
        for (sc->First(); !sc->Eof(); sc->Next()) {
            compare(sc, QStringLiteral("SezC_IntDiplomati"),
                    count(byCmm, [&](const TCand &t) { return in(t) && passed(t); }));
            compare(sc, QStringLiteral("SezC_EstEsaminati"), count(byCmm, ex));
            const QString code = sc->FieldByName(QStringLiteral("sCmmCodMecc"))->AsString();
            QList<TCand> ofCode;
            for (const TCand &t : byCmm)
                if (t.code == code)
                    ofCode << t;
            // The after-scroll pushed the code: the numbered queries read that commission's row.
            TEmsRptQuery *c3 = m->SurveyQuery(QStringLiteral("qquRilevazioneSezC_3"));
            // Opened directly and not through open(), which would overwrite the code that the
            // scroll has just set and so hide what is being tested.
            c3->Open();
            QCOMPARE(c3->ParamByName(QStringLiteral("sCmmCodMecc"))->AsString(), code);
            compare(c3, QStringLiteral("SezC_StranieriEsaminati"),
                    count(ofCode, [](const TCand &t) {
                        // Counts citizenship rows whose state id is not 1, not persons. States 1,
                        // 5 and 9 would count 2, and a candidate with state 1 alone counts 0.
                        return int(std::count_if(t.states.begin(), t.states.end(),
                                                 [](int s) { return s != 1; }));
                    }));
            // The evening mark comes from the site of the candidate's class, while the candidates
            // are those of the commission on the current row.
            compare(c3, QStringLiteral("SezC_SeraliDiplomati"),
                    count(ofCode, [&](const TCand &t) { return t.evening && passed(t); }));
            // Closed so that the next row opens it again with its own code.
            c3->Close();
        }

        // The query's suffix, the middle part of its column names, and the bounds, both of which
        // belong to the band.
        struct Band
        {
            const char *query, *infix;
            int low, high;
        };
        // The bands overlap on purpose: a score of 80 counts in _15 and also in _9. The scores 60
        // and 100 have columns of their own and are in no wider band.
        const QList<Band> bands = {{"_4", "Pun60", 60, 60},    {"_5", "Pun61_69", 61, 69},
                                   {"_7", "Pun70_79", 70, 79}, {"_15", "Pun80", 80, 80},
                                   {"_9", "Pun80_89", 80, 89}, {"_11", "Pun90_99", 90, 99},
                                   {"_13", "Pun100", 100, 100}};
        for (const Band &bd : bands) {
            // A code is needed for the query to return a row, but the figures compared here cover
            // the whole seat, so the first one will do.
            TEmsRptQuery *q = open(QStringLiteral("qquRilevazioneSezC") + QLatin1String(bd.query),
                                   byCmm.first().code);
            QVERIFY(!q->IsEmpty());
            // With both bounds included, 69 belongs to 61 to 69 and 70 to the next band, which the
            // fixture scores check.
            const auto inBand = [&](const TCand &t) {
                return t.score >= bd.low && t.score <= bd.high;
            };
            compare(q, QStringLiteral("SezC_Int") + QLatin1String(bd.infix),
                    count(byCmm, [&](const TCand &t) { return in(t) && inBand(t); }));
            compare(q, QStringLiteral("SezC_Tot") + QLatin1String(bd.infix), count(byCmm, inBand));
        }
        // Honours are counted by their flag alone, whatever the score.
        TEmsRptQuery *lode = open(QStringLiteral("qquRilevazioneSezC_14"), byCmm.first().code);
        compare(lode, QStringLiteral("SezC_TotLode"),
                count(byCmm, [](const TCand &t) { return t.honours ? 1 : 0; }));

        TEmsRptQuery *d5 = open(QStringLiteral("qquRilevazioneSezD_5"));
        compare(d5, QStringLiteral("SezD_IntTot"),
                count(byClass, [&](const TCand &t) { return in(t) && passed(t); }));
        // After 1989 means born in 1990 or later; a candidate born in 1989 stays out.
        compare(d5, QStringLiteral("SezD_EstDopo89"), count(byClass, [&](const TCand &t) {
                    return ex(t) && passed(t) && t.born > 1989;
                }));

        // Section E: every position, one count per citizenship row.
        TEmsRptQuery *e = open(QStringLiteral("qquRilevazioneSezE"));
        // Builds the expected pair for one kind of citizenship. Only candidates who passed count,
        // once for each row whose state is not 1 and which the condition accepts. One who holds
        // state 1 and a CEE state adds 1 to the CEE count.
        const auto rows = [&](const std::function<bool(int, const QString &)> &which) {
            return count(byClass, [&](const TCand &t) {
                if (!passed(t))
                    return 0;
                int n = 0;
                for (int i = 0; i < t.states.size(); ++i)
                    n += t.states.at(i) != 1 && which(t.states.at(i), t.stateCee.at(i)) ? 1 : 0;
                return n;
            });
        };
        // A condition that accepts everything leaves just the test on state 1, so this is the
        // count of all foreign citizenship rows.
        compare(e, QStringLiteral("SezE_DipNonIta"),
                rows([](int, const QString &) { return true; }));
        compare(e, QStringLiteral("SezE_DipUE"),
                rows([](int, const QString &cee) { return cee == QLatin1String("CEE"); }));
        // The two flags are compared as whole texts, so a CEE row cannot slip into this count
        // although "NON CEE" contains the same letters.
        compare(e, QStringLiteral("SezE_DipNONUE"),
                rows([](int, const QString &cee) { return cee == QLatin1String("NON CEE"); }));
    }

    void boundariesAreBanded()
    {
        // The fixture's scores: 80 is in Pun80 and in 80-89, honours also in its band, 59 nowhere,
        // a stored 0 banded by its sum.
        setYear(57, 1);
        const QList<TCand> all = candidates(QDate(2026, 9, 1));
        int at80 = 0, honours100 = 0;
        for (const TCand &t : all) {
            // Each true comparison adds 1. Class and commission must both be at seat 1, which is
            // stricter than the query's own choice by commission; hence the query may show more,
            // but not fewer.
            at80 += t.clsSeat == 1 && !t.code.isEmpty() && t.cmmSeat == 1 && t.score == 80;
            honours100 += t.clsSeat == 1 && t.honours && t.score == 100;
        }
        // The fixture gave a final score of 80 and a 100 with honours to candidates of seat 1, so
        // finding none would mean that the fixture or the counting went wrong.
        QVERIFY(at80 >= 1);
        QVERIFY(honours100 >= 1);
        const QString code = candidates(QDate(2026, 9, 1)).first().code;
        TEmsRptQuery *p80 = open(QStringLiteral("qquRilevazioneSezC_15"), code);
        TEmsRptQuery *b80 = open(QStringLiteral("qquRilevazioneSezC_9"), code);
        QVERIFY(p80->FieldByName(QStringLiteral("SezC_TotPun80MF"))->AsInteger() >= at80);
        // 80 lies within 80 to 89, so the band can never hold fewer than the single score.
        QVERIFY(b80->FieldByName(QStringLiteral("SezC_TotPun80_89MF"))->AsInteger() >=
                p80->FieldByName(QStringLiteral("SezC_TotPun80MF"))->AsInteger());
    }

    void noCommissionGivesNoRows()
    {
        // A year without exam data: no commission row, and the numbered queries with a null code
        // return nothing.
        setYear(46, 1);
        TEmsRptQuery *sc = open(QStringLiteral("qquRilevazioneSezC"));
        QVERIFY(sc->IsEmpty());
        // Fetched without open(), which would set the parameter itself; the null checked here has
        // to come from the module after an empty commission list.
        TEmsRptQuery *c2 = m->SurveyQuery(QStringLiteral("qquRilevazioneSezC_2"));
        QVERIFY(c2->ParamByName(QStringLiteral("sCmmCodMecc"))->IsNull());
        c2->Open();
        QVERIFY(c2->IsEmpty());
        TEmsRptQuery *b = open(QStringLiteral("qquRilevazioneSezB"));
        // Section B is a plain total, so even without candidates it gives one row, with 0 in it,
        // where Section C gives none.
        QCOMPARE(b->RecordCount(), 1);
        QCOMPARE(b->FieldByName(QStringLiteral("SezB_TotaleMF"))->AsInteger(), 0);
        // Puts back the year that has the fixture scores, as the module is shared.
        setYear(57, 1);
    }
};

QTEST_MAIN(tst_EmsUSQLRilevazione)
#include "tst_EmsUSQLRilevazione.moc"
