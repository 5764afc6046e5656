// The report variables of the report data module and the report functions of
// TEmsFunctionLibrary, as tables of cases on the demo school.
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrReport.h"
#include "BrReportTree.h"
#include "EmsMRpt.h"
#include "EmsTestSupport.h"
#include "EmsURptUtil.h"
#include "EmsUUtil.h"

#include <QtTest>

#include <functional>

namespace {

// Writes to the process-wide store that the report code reads, so a value stays set for the cases
// that follow until something overwrites it. init() does that for the school year and the three
// report date settings.
void setGlobal(const QString &key, const QVariant &v)
{
    xgvmGlobalVar().SetValues(key, v);
}

// Offers the function to the registered libraries in turn and takes the first one that answers
// true. The argument goes in as expression text, not as a value, so a string needs its own quotes
// inside it: 'SCRITTO1' with the apostrophes. The result becomes text, which lets one table hold
// numbers and letters alike, "13" next to "M".
QString call(const QString &function, const QString &arg)
{
    for (TfrFunctionLibrary *lib : frFunctionLibraries()) {
        // A fresh value for each library, so nothing a declining library wrote can pass for the
        // answer of the next one.
        QVariant v;
        if (lib->OnFunction(function, {arg}, v))
            return TfrParser::ToText(v);
    }
    // Throwing keeps a missing registration or a misspelt name from looking like an empty answer.
    throw EBrError(QStringLiteral("no function ") + function);
}

} // namespace

// Drives one report data module against a fresh demo database. initTestCase() plants known scores
// and credits on the candidate that qcdCand opens on. The cases then ask for variables through
// ReportGetValue and for functions through the registered libraries, both outside a report run and
// between PrepareReportDataSets and CloseReportDataSets. Database, module and global variables are
// shared by all the cases, so a case that changes rows or ReportIdSource has to put them back;
// init() resets just the globals it names and closes the datasets.
class tst_EmsURptUtil : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Declared after the connection, so it would also be destroyed before it; cleanupTestCase()
    // drops it earlier still.
    std::unique_ptr<TdmEmsRpt> m;
    // The first candidate's two keys: scores hang on the candidate id, credits are reached through
    // the person id in ana.
    int can = 0;
    int ana = 0;

    // Returns the number of rows touched, which initTestCase() checks for the credit updates.
    int exec(const QString &sql, const QVariantHash &p) { return c->ExecSQL(sql, p); }

    // What read gives outside a report run, and then inside one.
    std::pair<QStringList, QStringList> outsideAndInARun(const std::function<QStringList()> &read)
    {
        // The read leaves its datasets open, and they are closed before the run is prepared, so
        // both readings start from closed datasets and differ just in being inside a run or not.
        const QStringList alone = read();
        m->CloseReportDataSets();
        m->PrepareReportDataSets();
        const QStringList together = read();
        m->CloseReportDataSets();
        return {alone, together};
    }

    // Sets the credit row of the candidate's main situation in a year of course.
    int setCredit(int year, int credit, int recup, int unanimous)
    {
        // A credit row knows only its situation, so the year of course is found by way of the
        // class section, the class and its year. Being an update, it creates nothing: a person
        // without a credit row in that year gives 0.
        return exec(
            QStringLiteral("UPDATE TCre_Crediti R SET R.iCreCredito = :C, R.iCreRecup = :R, "
                           "R.lCreUnanimCre = :U "
                           "WHERE R.iSitId IN (SELECT S.iSitId FROM TSit_Situazioni S "
                           "INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId "
                           "INNER JOIN TCls_Classi K ON K.iClsId = CP.iClsId "
                           "INNER JOIN TAcs_AnniCorso A ON A.iAcsId = K.iAcsId "
                           "WHERE S.iAnaId = :A AND A.iAcsAnnoCorso = :Y AND S.iSitOrdine = 1)"),
            {{QStringLiteral("C"), credit},
             {QStringLiteral("R"), recup},
             {QStringLiteral("U"), unanimous},
             {QStringLiteral("A"), ana},
             {QStringLiteral("Y"), year}});
    }

private slots:
    // Connection and session variables are in place before the module is built and opened. The
    // candidate ids come from the module's own candidate list, so the planted rows belong to the
    // very row on which the function cases will stand.
    void initTestCase()
    {
        TBrScriptedDialogs::Install();
        c = EmsTest::Connect(EmsTest::FreshDatabase(true));
        setGlobal(EmsKey::AnsId, 57);
        setGlobal(EmsKey::DwgId, 1);
        RegisterEmsReportLibraries();
        m = std::make_unique<TdmEmsRpt>();
        // Report 0 stands for no current report. reportIdAndSchoolCopies() replaces this source
        // and sets it back at its end.
        m->ReportIdSource = [] { return 0; };
        m->qcdCand->Open();
        can = m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger();
        ana = m->qcdCand->FieldByName(QStringLiteral("IANAID"))->AsInteger();
        // Closed before the rows are changed below, so later openings read the planted values.
        m->CloseReportDataSets();
        // Known scores and credits for the first candidate.
        exec(QStringLiteral("DELETE FROM TCvt_Voti WHERE iCanId = :C AND iTvtId IN (1, 2)"),
             {{QStringLiteral("C"), can}});
        // Score kind 1 gets 13 with lCvtDelibera at 1, which the functions must report as "M";
        // kind 2 gets 11 with the flag at 0, which must come out as "U".
        exec(
            QStringLiteral("INSERT INTO TCvt_Voti (iCvtId, iCanId, iTvtId, iCvtVoto, lCvtDelibera) "
                           "VALUES (NEXT VALUE FOR GYID_KEYS, :C, 1, 13, 1)"),
            {{QStringLiteral("C"), can}});
        exec(
            QStringLiteral("INSERT INTO TCvt_Voti (iCvtId, iCanId, iTvtId, iCvtVoto, lCvtDelibera) "
                           "VALUES (NEXT VALUE FOR GYID_KEYS, :C, 2, 11, 0)"),
            {{QStringLiteral("C"), can}});
        // Each update must hit exactly one row; a missing credit row then fails here and not as a
        // puzzling 0 in a later case. Credits 10, 11, 12 and supplements 0, 1, 2 differ from year
        // to year, so an answer taken from the wrong year shows up.
        QCOMPARE(setCredit(3, 10, 0, 0), 1);
        // Year 4 alone has the unanimity flag set. Its sense is the reverse of lCvtDelibera: here
        // 1 must give "U" and 0 must give "M".
        QCOMPARE(setCredit(4, 11, 1, 1), 1);
        QCOMPARE(setCredit(5, 12, 2, 0), 1);
    }

    void cleanupTestCase()
    {
        // The module goes first, while the libraries are still registered and the connection is
        // still open.
        m.reset();
        UnRegisterEmsReportLibraries();
    }

    // Qt Test runs this before each row of a table as well as before each plain case, so no row
    // inherits the date settings or open datasets of the one before, even when that one stopped at
    // a failed check.
    void init()
    {
        // Needed because noSchoolYearReachesTheReport() clears the year.
        setGlobal(EmsKey::AnsId, 57);
        // An invalid variant means never set, which the variables treat differently from a date
        // that is set.
        setGlobal("EMSP_ReportToday", QVariant());
        setGlobal("EMSP_ReportDate", QVariant());
        setGlobal("EMSP_ReportDateFormat", QVariant());
        m->CloseReportDataSets();
    }

    // The columns today, date and format feed the three date globals; an invalid expected value
    // means that the name must not be recognised. The fixed date tells the set date apart from the
    // current one.
    void variables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("today");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QVariant>("format");
        QTest::addColumn<QVariant>("expected");
        const QVariant none;
        const QDate now = QDate::currentDate();
        const QDate set(2027, 6, 30);
        // The zero day of Delphi and OLE dates, which reports use as an empty date.
        const QDate nullDate(1899, 12, 30);
        // With the today flag on, the set date is ignored.
        QTest::newRow("data stampe today")
            << "Data stampe" << QVariant(true) << QVariant(set) << none << QVariant(now);
        QTest::newRow("data stampe set")
            << "Data stampe" << QVariant(false) << QVariant(set) << none << QVariant(set);
        // A date held as text is read day first: "30/06/2027" gives 30 June 2027.
        QTest::newRow("data stampe set as text")
            << "Data stampe" << QVariant(false) << QVariant("30/06/2027") << none << QVariant(set);
        // With the flag off and no date to use, the print date falls back to the current day; the
        // next row expects the same for text that is no date.
        QTest::newRow("data stampe never set")
            << "Data stampe" << QVariant(false) << none << none << QVariant(now);
        QTest::newRow("data stampe not a date")
            << "Data stampe" << QVariant(false) << QVariant("abc") << none << QVariant(now);
        // A null date is not a missing one: it is handed back as it is, without the fallback to
        // today.
        QTest::newRow("data stampe null date")
            << "Data stampe" << QVariant(false) << QVariant(nullDate) << none << QVariant(nullDate);
        QTest::newRow("formato default")
            << "Formato data" << QVariant(true) << none << none << QVariant("dd/mm/yyyy");
        QTest::newRow("formato set") << "Formato data" << QVariant(true) << none
                                     << QVariant("d mmmm yyyy") << QVariant("d mmmm yyyy");
        QTest::newRow("formato with a set date")
            << "Formato data" << QVariant(false) << QVariant(set) << QVariant("dd.mm.yy")
            << QVariant("dd.mm.yy");
        // For a null date the format itself turns into ten underscores, whatever format was set,
        // so the date variable can keep its value while the text shows a blank.
        QTest::newRow("formato null date")
            << "Formato data" << QVariant(false) << QVariant(nullDate) << QVariant("dd.mm.yy")
            << QVariant("__________");
        // Here a date never set counts like a null date, although "Data stampe" answers with the
        // current day in the same state.
        QTest::newRow("formato never set") << "Formato data" << QVariant(false) << none
                                           << QVariant("dd.mm.yy") << QVariant("__________");
        // The flag is looked at before the date, so a null date does not bring the underscores
        // while today is on.
        QTest::newRow("formato today ignores the date")
            << "Formato data" << QVariant(true) << QVariant(nullDate) << none
            << QVariant("dd/mm/yyyy");
        // Year id 57 set in init() is the school year that starts in 2026.
        QTest::newRow("anno scolastico")
            << "Anno scolastico" << none << none << none << QVariant("2026/2027");
        QTest::newRow("istituto nome") << "Istituto: nome" << none << none << none
                                       << QVariant("I.I.S. \"Alessandro Volta\" - Sede centrale");
        QTest::newRow("istituto nome breve")
            << "Istituto: nome breve" << none << none << none << QVariant("IIS Volta");
        QTest::newRow("istituto codice fiscale")
            << "Istituto: codice fiscale" << none << none << none << QVariant("80123450156");
        QTest::newRow("istituto indirizzo")
            << "Istituto: indirizzo" << none << none << none << QVariant("Via Giuseppe Verdi 12");
        QTest::newRow("istituto meccanografico")
            << "Istituto: codice meccanografico" << none << none << none << QVariant("MIIS01200T");
        QTest::newRow("istituto telefono")
            << "Istituto: telefono" << none << none << none << QVariant("02 5550123");
        // Variable names are matched with their case, unlike function names, which are accepted in
        // any case.
        QTest::newRow("case differs")
            << "data stampe" << QVariant(true) << none << none << QVariant();
        QTest::newRow("unknown") << "Altro" << none << none << none << QVariant();
    }

    // Stores the three settings first, since ReportGetValue takes them from the globals, and
    // starts from an invalid value so that an ignored name can be told from an answered one.
    void variables()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, today);
        QFETCH(QVariant, date);
        QFETCH(QVariant, format);
        QFETCH(QVariant, expected);
        setGlobal("EMSP_ReportToday", today);
        setGlobal("EMSP_ReportDate", date);
        setGlobal("EMSP_ReportDateFormat", format);
        QVariant v;
        m->ReportGetValue(name, v);
        QCOMPARE(v.isValid(), expected.isValid()); // an unknown name leaves the value untouched
        if (expected.isValid())
            QCOMPARE(v, expected);
    }

    // Pairs each variable with the qquIstituto column it must show, so the expected text is read
    // from the database instead of being written here.
    void schoolVariablesFollowTheDatabase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        QTest::newRow("comune") << "Istituto: comune"
                                << "scomdesc";
        QTest::newRow("provincia") << "Istituto: provincia"
                                   << "sprodesc";
        QTest::newRow("sigla provincia") << "Istituto: sigla provincia"
                                         << "sprosigla";
        QTest::newRow("ordine") << "Istituto: ordine"
                                << "sscuordldesc";
        QTest::newRow("grado") << "Istituto: grado"
                               << "sscugraldesc";
        QTest::newRow("tipologia") << "Istituto: tipologia"
                                   << "sscutplgldesc";
        QTest::newRow("genere") << "Istituto: genere"
                                << "sscutypldesc";
        QTest::newRow("comune bilingua") << "Istituto: comune bilingua"
                                         << "scombilingua";
    }

    void schoolVariablesFollowTheDatabase()
    {
        QFETCH(QString, name);
        QFETCH(QString, column);
        m->qquIstituto->Open();
        const QString expected = m->qquIstituto->FieldByName(column)->AsString();
        // Closed again before the variable is asked for, so ReportGetValue has to open the dataset
        // by itself; the last check wants it closed again afterwards.
        m->qquIstituto->Close();
        QVariant v;
        m->ReportGetValue(name, v);
        QCOMPARE(v.toString(), expected);
        // Two empty texts would match without proving anything, so the columns must hold
        // something. The bilingual name is exempt, as it may be empty.
        if (column != QLatin1String("scombilingua"))
            QVERIFY2(!expected.isEmpty(), qPrintable(column));
        QVERIFY(!m->qquIstituto->Active());
    }

    void president()
    {
        m->qcdCommni->Open();
        // Finds the president with a query of its own, by the role mark 'P' among the members of
        // the commission on which qcdCommni stands, and builds the name as surname, space, first
        // name.
        const QString expected =
            c->SelectValue(
                 QStringLiteral("SELECT A.sAnaCognome || ' ' || A.sAnaNome FROM TCMMANA M "
                                "INNER JOIN TAna_Anagrafiche A ON A.iAnaId = M.iAnaId "
                                "INNER JOIN TTCO_TIPOCOMM T ON T.ITCOID = M.ITCOID INNER JOIN "
                                "TINE_INTEST I ON I.IINEID = T.IINEID "
                                "WHERE M.iCmmId = :C AND I.SINESIGLA = 'P'"),
                 {{QStringLiteral("C"),
                   m->qcdCommni->FieldByName(QStringLiteral("ICMMID"))->Value()}})
                .toString();
        // Without a president in the demo data both sides would be empty and the comparison would
        // pass for nothing.
        QVERIFY(!expected.isEmpty());
        QVariant v;
        m->ReportGetValue(QStringLiteral("Presidente: Cognome Nome"), v);
        QCOMPARE(v.toString(), expected);
    }

    void noSchoolYearReachesTheReport()
    {
        // With no year set, the error must pass through ReportGetValue to the caller instead of
        // leaving a blank in the report.
        setGlobal(EmsKey::AnsId, QVariant());
        QVariant v;
        QVERIFY_THROWS_EXCEPTION(EBrError, m->ReportGetValue(QStringLiteral("Anno scolastico"), v));
    }

    // Shared by functions() and functionsInARun(), so both ways of reading have to give the same
    // answers. The expected values follow from the rows planted in initTestCase().
    void functions_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("voto scritto1") << "ESTRAI_VOTO"
                                       << "'SCRITTO1'"
                                       << "13";
        QTest::newRow("voto any case") << "estrai_voto"
                                       << "'scritto2'"
                                       << "11";
        // The argument is evaluated before use: 'SCRITTO' + STR(1) becomes SCRITTO1 and gives 13.
        QTest::newRow("voto expression") << "ESTRAI_VOTO"
                                         << "'SCRITTO' + STR(1)"
                                         << "13";
        // An unknown code gives 0, not an error.
        QTest::newRow("voto missing code") << "ESTRAI_VOTO"
                                           << "'NESSUNO'"
                                           << "0";
        QTest::newRow("credito 3") << "ESTRAI_CREDITO"
                                   << "3"
                                   << "10";
        // 2 + 2 selects year 4. The answer is the credit of 11 alone; the supplement of 1 stored
        // beside it is not added, as INTEGRAZ_CREDITO reports that one.
        QTest::newRow("credito 4") << "ESTRAI_CREDITO"
                                   << "2 + 2"
                                   << "11";
        // A year given as quoted text is accepted like a number.
        QTest::newRow("credito 5") << "ESTRAI_CREDITO"
                                   << "'5'"
                                   << "12";
        QTest::newRow("credito without rows") << "ESTRAI_CREDITO"
                                              << "1"
                                              << "0";
        QTest::newRow("integrazione 4") << "INTEGRAZ_CREDITO"
                                        << "4"
                                        << "1";
        QTest::newRow("integrazione 5") << "INTEGRAZ_CREDITO"
                                        << "5"
                                        << "2";
        QTest::newRow("integrazione without rows") << "INTEGRAZ_CREDITO"
                                                   << "1"
                                                   << "0";
        QTest::newRow("delibera majority") << "ESTRAI_DELIBERA_VOTO"
                                           << "'SCRITTO1'"
                                           << "M";
        QTest::newRow("delibera unanimous") << "ESTRAI_DELIBERA_VOTO"
                                            << "'SCRITTO2'"
                                            << "U";
        // Without a score row of that kind the answer is "U", whereas the unanimity of a credit
        // without rows is "M". The two defaults point opposite ways.
        QTest::newRow("delibera kind lacking") << "ESTRAI_DELIBERA_VOTO"
                                               << "'SCRITTO3'"
                                               << "U";
        QTest::newRow("unanimita 4") << "ESTRAI_UNAN_CRE_SCO"
                                     << "4"
                                     << "U";
        QTest::newRow("unanimita 3") << "ESTRAI_UNAN_CRE_SCO"
                                     << "3"
                                     << "M";
        QTest::newRow("unanimita without rows") << "ESTRAI_UNAN_CRE_SCO"
                                                << "1"
                                                << "M";
    }

    void functions()
    {
        QFETCH(QString, function);
        QFETCH(QString, arg);
        QFETCH(QString, expected);
        m->qcdCand->Open(); // the first candidate
        // Guards the premise of the whole table: if the list opened on another candidate, the
        // expected values would not apply.
        QCOMPARE(m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger(), can);
        QCOMPARE(call(function, arg), expected);
    }

    // Inside a report run the functions answer from what the run read once: the same answers,
    // each candidate its own.
    void functionsInARun_data() { functions_data(); }

    void functionsInARun()
    {
        QFETCH(QString, function);
        QFETCH(QString, arg);
        QFETCH(QString, expected);
        m->PrepareReportDataSets();
        // A failed check returns from the function at once; the guard still ends the run.
        const auto end = qScopeGuard([this] { m->CloseReportDataSets(); });
        m->qcdCand->Open();
        QCOMPARE(call(function, arg), expected);
        // Calls the function on another candidate in between, ignoring the answer, to see that
        // coming back to the first row does not bring the neighbour's value.
        m->qcdCand->Next();
        QVERIFY(m->qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger() != can);
        (void)call(function, arg);
        m->qcdCand->First();
        QCOMPARE(call(function, arg), expected);
        // Asked twice on the same row, so a repeated answer must equal the first one.
        QCOMPARE(call(function, arg), expected);
    }

    // In a run the functions read the values of the next candidates together: every candidate
    // still gets its own, the same as read one at a time outside a run.
    void valuesReadTogetherAreEachCandidatesOwn()
    {
        // The final score must stay first in this list, because the loop below picks the finals by
        // position.
        const QList<QPair<QString, QString>> calls = {
            {QStringLiteral("ESTRAI_VOTO"), QStringLiteral("'FINALE'")},
            {QStringLiteral("ESTRAI_CREDITO"), QStringLiteral("3")},
            {QStringLiteral("ESTRAI_CREDITO"), QStringLiteral("5")},
            {QStringLiteral("INTEGRAZ_CREDITO"), QStringLiteral("4")},
            {QStringLiteral("ESTRAI_UNAN_CRE_SCO"), QStringLiteral("4")},
            {QStringLiteral("ESTRAI_DELIBERA_VOTO"), QStringLiteral("'SCRITTO1'")},
            {QStringLiteral("ESTRAI_DELIBERA_VOTO"), QStringLiteral("'COLLOQUIO'")}};
        // Lists the answers flat, candidate after candidate: with seven calls, candidate 2 (from
        // 0) fills places 14 to 20.
        const auto everyCandidate = [&] {
            QStringList out;
            m->qcdCand->Open();
            for (m->qcdCand->First(); !m->qcdCand->Eof(); m->qcdCand->Next())
                for (const auto &f : calls)
                    out << call(f.first, f.second);
            return out;
        };
        const auto [alone, together] = outsideAndInARun(everyCandidate);
        // Asks for more than ten candidates, so that the run has a fair number of rows to read
        // together.
        QVERIFY(alone.size() > calls.size() * 10);
        QCOMPARE(together, alone);
        QStringList finals;
        // Steps from one candidate's final score to the next: places 0, 7, 14 and so on.
        for (int i = 0; i < alone.size(); i += int(calls.size()))
            finals << alone.at(i);
        // If the finals were all alike, values handed to the wrong candidate would go unnoticed.
        QVERIFY(QSet<QString>(finals.begin(), finals.end()).size() > 2);
    }

    // In a run the president is read once for each commission: each candidate still gets the
    // president of their own commission.
    void presidentOfEachCandidatesCommission()
    {
        const auto everyCandidate = [&] {
            QStringList out;
            m->qcdCand->Open();
            // Opened once before the loop and not again inside it, so the president has to follow
            // the scrolling of qcdCand.
            m->qquCmmCan->Open();
            m->qquCmmPresidente->Open();
            for (m->qcdCand->First(); !m->qcdCand->Eof(); m->qcdCand->Next()) {
                QVariant v;
                m->ReportGetValue(QStringLiteral("Presidente: Cognome Nome"), v);
                out << v.toString();
            }
            return out;
        };
        const auto [alone, together] = outsideAndInARun(everyCandidate);
        QCOMPARE(together, alone);
        // At least two different presidents are needed, or one name kept for the whole run would
        // pass as well.
        QVERIFY(QSet<QString>(alone.begin(), alone.end()).size() > 1);
    }

    // What a run kept is forgotten when it ends: the next run reads a change made meanwhile.
    void nextRunReadsAgain()
    {
        // The function cases count on 10 in year 3, so it is put back even when a check fails.
        const auto restore = qScopeGuard([this] { setCredit(3, 10, 0, 0); });
        // The first run reads 10 and the second must read 7; an answer kept from the first run
        // would still say 10.
        for (int credit : {10, 7}) {
            setCredit(3, credit, 0, 0);
            m->PrepareReportDataSets();
            m->qcdCand->Open();
            QCOMPARE(call(QStringLiteral("ESTRAI_CREDITO"), QStringLiteral("3")),
                     QString::number(credit));
            // Year 4 was not changed and must still give its planted 11.
            QCOMPARE(call(QStringLiteral("ESTRAI_CREDITO"), QStringLiteral("4")),
                     QStringLiteral("11"));
            m->CloseReportDataSets();
        }
        QVariant v;
        const QString name =
            c->SelectValue(
                 QStringLiteral("SELECT SSEDNOMLDESC FROM TSed_Sedi WHERE LDWGSEDMAIN = 1"))
                .toString();
        // Keeps the real name, read above before the first change, and writes it back on any way
        // out; other cases compare against it.
        const auto school = qScopeGuard([&] {
            exec(QStringLiteral("UPDATE TSed_Sedi SET SSEDNOMLDESC = :N WHERE LDWGSEDMAIN = 1"),
                 {{QStringLiteral("N"), name}});
        });
        // The same check for a school variable: the second run must show the second name.
        for (const QString &n : {QStringLiteral("Liceo Uno"), QStringLiteral("Liceo Due")}) {
            exec(QStringLiteral("UPDATE TSed_Sedi SET SSEDNOMLDESC = :N WHERE LDWGSEDMAIN = 1"),
                 {{QStringLiteral("N"), n}});
            m->PrepareReportDataSets();
            m->ReportGetValue(QStringLiteral("Istituto: nome"), v);
            QCOMPARE(v.toString(), n);
            m->CloseReportDataSets();
        }
    }

    void libraryRegistration()
    {
        QVERIFY(frIsFunctionLibraryRegistered(QStringLiteral("TEmsFunctionLibrary")));
        TEmsFunctionLibrary lib;
        // The order is checked too, since Descriptions runs parallel to List: entry 4 describes
        // the fifth function, ESTRAI_UNAN_CRE_SCO.
        QCOMPARE(lib.List, (QStringList{"ESTRAI_VOTO", "ESTRAI_CREDITO", "INTEGRAZ_CREDITO",
                                        "ESTRAI_DELIBERA_VOTO", "ESTRAI_UNAN_CRE_SCO"}));
        QCOMPARE(lib.Descriptions.size(), 5);
        for (const auto &d : lib.Descriptions)
            QCOMPARE(d.Category, QStringLiteral("Orma"));
        QCOMPARE(lib.Descriptions.at(4).Description,
                 QStringLiteral("ESTRAI_UNAN_CRE_SCO(<AnnoDiCorso>)/Estrae l'unanimità credito "
                                "scolastico dell'anno di corso specificato dal parametro"));
    }

    void scoreWithoutRowAsksCandidateZero()
    {
        // qquCvt without a row: candidate 0, no score.
        m->RefreshReportSQL();
        // Starts from a closed dataset, so the call has to open it by itself; afterwards it is
        // open and empty.
        QVERIFY(!m->qquCvt->Active());
        QCOMPARE(call(QStringLiteral("ESTRAI_VOTO"), QStringLiteral("'SCRITTO1'")),
                 QStringLiteral("0"));
        QVERIFY(m->qquCvt->Active());
        QVERIFY(m->qquCvt->IsEmpty());
    }

    void noCandidateMasterOpen()
    {
        // init() has closed the datasets, so there is no candidate to read. The functions must
        // then give their defaults, 0 and "U", and not fail.
        QCOMPARE(m->CandidateDataSet(), nullptr);
        QCOMPARE(call(QStringLiteral("ESTRAI_CREDITO"), QStringLiteral("3")), QStringLiteral("0"));
        QCOMPARE(call(QStringLiteral("ESTRAI_DELIBERA_VOTO"), QStringLiteral("'SCRITTO1'")),
                 QStringLiteral("U"));
    }

    // In a report over the candidates of a commission by exam date, the functions read the
    // candidate being printed, not the first row of another open candidate master.
    void candidateOfTheMasterThatScrolledLast()
    {
        m->qcdCand->Open(); // first candidate, the one with known credits
        m->qcdCommni->Open();
        m->qquCand_DataEs->Open();
        m->qquCand_DataEs->First();
        // Skips the candidate with the planted credits. On that one both open masters would give
        // the same answer, and the case could not tell which was read.
        while (!m->qquCand_DataEs->Eof() &&
               m->qquCand_DataEs->FieldByName(QStringLiteral("ICANID"))->AsInteger() == can)
            m->qquCand_DataEs->Next();
        QVERIFY(!m->qquCand_DataEs->Eof());
        QCOMPARE(m->CandidateDataSet(), m->qquCand_DataEs);
        const QVariant other = m->qquCand_DataEs->FieldByName(QStringLiteral("IANAID"))->Value();
        // Counts the credits of year 3 independently: those of main situations plus rows marked to
        // be counted, and 0 when there are none.
        const int expected =
            c->SelectValue(
                 QStringLiteral("SELECT COALESCE(SUM(R.iCreCredito), 0) FROM TSit_Situazioni S "
                                "INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId INNER JOIN "
                                "TCls_Classi K ON K.iClsId = CP.iClsId "
                                "INNER JOIN TAcs_AnniCorso A ON A.iAcsId = K.iAcsId INNER JOIN "
                                "TCre_Crediti R ON R.iSitId = S.iSitId "
                                "WHERE S.iAnaId = :A AND A.iAcsAnnoCorso = 3 AND (S.iSitOrdine = 1 "
                                "OR R.LCRECONSIDERACURRDIS = 1)"),
                 {{QStringLiteral("A"), other}})
                .toInt();
        QCOMPARE(call(QStringLiteral("ESTRAI_CREDITO"), QStringLiteral("3")),
                 QString::number(expected));
        // Scrolling the candidate list again makes it the one read.
        m->qcdCand->Next();
        // Going forward and back returns to the first candidate, whose planted credit is 10, and
        // makes qcdCand the last to scroll.
        m->qcdCand->First();
        QCOMPARE(m->CandidateDataSet(), m->qcdCand);
        QCOMPARE(call(QStringLiteral("ESTRAI_CREDITO"), QStringLiteral("3")), QStringLiteral("10"));
    }

    void reportIdAndSchoolCopies()
    {
        TBrReportTree tree(QStringLiteral("EMS"));
        // A second standard report, so that a copy of 9057 can be told from a copy of some other
        // report.
        c->ExecSQL(QStringLiteral(
            "INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, sYRptDesc, bYRptTemplate) "
            "VALUES (7001, 'EMS', 'Prova', '<report/>')"));
        const int copyOf9057 = tree.CopyReport(9057);
        const int copyOther = tree.CopyReport(7001);
        int id = 0;
        // Reads the local id anew at each call, so changing id switches the current report. It
        // refers to a local variable and must not outlive this function, hence the reset on the
        // last line.
        m->ReportIdSource = [&] { return id; };
        id = 9057;
        QCOMPARE(m->GetCurrentReportId(), 9057);
        id = copyOf9057;
        // A copy answers with the id of the report it was made from, so code that depends on a
        // report id works for school copies too.
        QCOMPARE(m->GetCurrentReportId(), 9057);
        id = copyOther;
        QCOMPARE(m->GetCurrentReportId(), 7001);
        id = 1999999; // a school report that is no copy
        QCOMPARE(m->GetCurrentReportId(), 0);
        // A copy of the class list reads the class's candidates when no candidate master moved.
        m->CloseReportDataSets();
        id = copyOf9057;
        QCOMPARE(m->CandidateDataSet(), m->qquCand_xcls);
        // Copies of other reports have no such default: with no candidate master open, nothing is
        // read.
        id = copyOther;
        QCOMPARE(m->CandidateDataSet(), nullptr);
        m->qcdCls->Open();
        m->qquCand_xcls->Open();
        // Once the class and its candidates are open, they are used even though the current report
        // is not a copy of 9057.
        QCOMPARE(m->CandidateDataSet(), m->qquCand_xcls);
        m->qcdCand->Open();
        // qcdCand scrolled last: it is the one read, whatever the report.
        QCOMPARE(m->CandidateDataSet(), m->qcdCand);
        m->ReportIdSource = [] { return 0; };
    }
};

QTEST_MAIN(tst_EmsURptUtil)
#include "tst_EmsURptUtil.moc"
