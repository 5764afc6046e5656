// The school-year and macro helpers of the main program.
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrQueryCollection.h"
#include "BrSimpleTabEdit.h"
#include "EmsTestSupport.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

// Checks the helpers that turn the current school year and seat into SQL text, dates and lists,
// and those that fill string lists, table editors and query parameters from the database. Many of
// them take no connection or year as an argument but read the global connection and the global
// values AnsId and DwgId. init() sets these again before each test, so a test may clear or spoil
// them. The database rows are written once in initTestCase, and the expected values are built on
// them.
class tst_EmsUUtil : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;

    // Takes the id of the year, not the year itself; a null value stands for a year that was never
    // chosen.
    void setYear(const QVariant &v) { xgvmGlobalVar().SetValues(EmsKey::AnsId, v); }

private slots:
    void initTestCase()
    {
        c = EmsTest::Connect(EmsTest::FreshDatabase());
        // Year id 39 is 2008/2009; the expected dates and the value 2008 in the tests come from
        // this row.
        c->ExecSQL(
            QStringLiteral("INSERT INTO TAns_AnniScolast (iAnsId, iAnsValore, DANSBRENAINIZIO, "
                           "DANSBRENAFINE) VALUES (39, 2008, '2008-09-01', '2009-08-31')"));
        c->ExecSQL(
            QStringLiteral("INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc, SMATLINGUASTRA) VALUES "
                           "(1000001, 'Lingua inglese', 'ING')"));
        c->ExecSQL(QStringLiteral(
            "INSERT INTO TMAT_MATERIE (iMatId, sMatLDesc) VALUES (1000002, 'Storia')"));
        c->ExecSQL(QStringLiteral("INSERT INTO TYXls_XmlLista VALUES (2, 'ALTRA', 'Altra lista')"));
        // The code PROVA is stored twice, in list 1 and in list 2, so xmlFromDb can tell whether
        // the list is respected.
        c->ExecSQL(QStringLiteral("INSERT INTO TYXar_XmlArchivio (iYXarId, iYXlsId, sYXarCodice, "
                                  "bYXarXmlFile) VALUES (1, 1, 'PROVA', '<a>è</a>')"));
        c->ExecSQL(QStringLiteral("INSERT INTO TYXar_XmlArchivio (iYXarId, iYXlsId, sYXarCodice, "
                                  "bYXarXmlFile) VALUES (2, 2, 'PROVA', '<b/>')"));
        // Links seat 5 to aggregate 3, the source of the "5,3" in the macro test.
        c->ExecSQL(QStringLiteral("INSERT INTO TYDWA_DWGAGGREGATE VALUES (5, 3)"));
    }

    // Qt Test calls this before each test function, which undoes the missing years, seats and
    // connections left by the one before.
    void init()
    {
        SetBrGlobConn(c.get());
        setYear(39);
        xgvmGlobalVar().SetValues(EmsKey::DwgId, 5);
    }

    // Dates are expanded with quotes, seats as bare numbers. The macro names are case-sensitive:
    // ::curr_dstart stays as it is.
    void macros_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("start") << "d = ::CURR_DSTART"
                               << "d = '2008-09-01'";
        QTest::newRow("end") << "d = ::CURR_DEND"
                             << "d = '2009-08-31'";
        QTest::newRow("seat") << "iDwgId = ::CURR_DWG"
                              << "iDwgId = 5";
        QTest::newRow("aggregate") << "iDwgId = ::CURR_AGGREGATE_DWG"
                                   << "iDwgId = 3";
        QTest::newRow("both seats") << "::CURR_DWG,::CURR_AGGREGATE_DWG"
                                    << "5,3";
        QTest::newRow("lower case") << "d = ::curr_dstart"
                                    << "d = ::curr_dstart";
        // Single-colon parameters and ##WHERE## are not macros of this function and must pass
        // through unchanged.
        QTest::newRow("placeholders kept")
            << "x = :BRGENID AND y = :BRCURRID AND ##WHERE## AND z = :iAnsId"
            << "x = :BRGENID AND y = :BRCURRID AND ##WHERE## AND z = :iAnsId";
    }

    void macros()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(ExpandSqlMacros(in), out);
    }

    void repeatedDateMacroLooksUpOnce()
    {
        // The counter runs on through the whole program, so only the difference counts: three uses
        // of the macro, one lookup.
        const int before = EmsSchoolYearLookups();
        QCOMPARE(ExpandSqlMacros(QStringLiteral("::CURR_DSTART ::CURR_DSTART ::CURR_DSTART")),
                 QStringLiteral("'2008-09-01' '2008-09-01' '2008-09-01'"));
        QCOMPARE(EmsSchoolYearLookups() - before, 1);
    }

    void noMacroNoQueryEvenWithoutYearOrConnection()
    {
        // With neither year nor connection a lookup would fail, so this also shows that text
        // without macros needs neither.
        setYear(QVariant());
        SetBrGlobConn(nullptr);
        const int before = EmsSchoolYearLookups();
        QCOMPARE(ExpandSqlMacros(QStringLiteral("SELECT 1 FROM X")),
                 QStringLiteral("SELECT 1 FROM X"));
        QCOMPARE(EmsSchoolYearLookups(), before);
    }

    void dateMacroFailures()
    {
        setYear(QVariant());
        // A try block and not the throw macro, because the message is compared too. QFAIL is
        // reached only if nothing was thrown.
        try {
            ExpandSqlMacros(QStringLiteral("::CURR_DEND"));
            QFAIL("expanded without a school year");
        } catch (const EBrInternalError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Parametri non assegnati correttamente"));
        }
        setYear(39);
        SetBrGlobConn(nullptr);
        try {
            ExpandSqlMacros(QStringLiteral("::CURR_DEND"));
            QFAIL("expanded without a connection");
        } catch (const EBrInternalError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Connessione globale non assegnata"));
        }
        // The argument chooses how a missing connection is reported: false returns the answer,
        // true throws.
        QVERIFY(!CheckGlobalConnection(false));
        QVERIFY_THROWS_EXCEPTION(EBrInternalError, CheckGlobalConnection(true));
    }

    void missingYearRowGivesTheZeroDate()
    {
        // No row has id 77. This is not an error: the value is 0 and the date is invalid, yet the
        // macro still expands, to the zero date.
        setYear(77);
        QCOMPARE(ExpandSqlMacros(QStringLiteral("::CURR_DSTART")), QStringLiteral("'1899-12-30'"));
        QCOMPARE(GetSchoolYearValue(0), 0);
        QVERIFY(!GetSchoolYearDate(0, 1).isValid());
    }

    void missingSeat()
    {
        xgvmGlobalVar().SetValues(EmsKey::DwgId, QVariant());
        // A missing seat is treated in two ways: the plain macro becomes empty text, while the
        // aggregate macro throws.
        QCOMPARE(ExpandSqlMacros(QStringLiteral("a = ::CURR_DWG")), QStringLiteral("a = "));
        QVERIFY_THROWS_EXCEPTION(EBrError,
                                 ExpandSqlMacros(QStringLiteral("a = ::CURR_AGGREGATE_DWG")));
    }

    // A stored seat that is not a whole number never reaches the SQL text.
    void seatThatIsNotANumber_data()
    {
        QTest::addColumn<QVariant>("seat");
        QTest::newRow("condition") << QVariant(QStringLiteral("1 OR 1=1"));
        QTest::newRow("comment") << QVariant(QStringLiteral("1 --"));
        QTest::newRow("text") << QVariant(QStringLiteral("sede"));
    }

    void seatThatIsNotANumber()
    {
        QFETCH(QVariant, seat);
        xgvmGlobalVar().SetValues(QStringLiteral("BRUP_DwgId"), seat);
        // Puts seat 5 back even when a check returns early.
        auto restore =
            qScopeGuard([] { xgvmGlobalVar().SetValues(QStringLiteral("BRUP_DwgId"), 5); });
        QVERIFY_THROWS_EXCEPTION(EBrError, ExpandSqlMacros(QStringLiteral("a = ::CURR_DWG")));
        QVERIFY_THROWS_EXCEPTION(EBrError,
                                 ExpandSqlMacros(QStringLiteral("a = ::CURR_AGGREGATE_DWG")));
        // A number stored as text is accepted, and the blanks around it do not reach the SQL: " 7
        // " becomes 7.
        xgvmGlobalVar().SetValues(QStringLiteral("BRUP_DwgId"), QStringLiteral(" 7 "));
        QCOMPARE(ExpandSqlMacros(QStringLiteral("a = ::CURR_DWG")), QStringLiteral("a = 7"));
    }

    void schoolYearValueDateText()
    {
        // Id 0 means the current year, here 39, so it gives the same 2008 as the explicit id
        // below.
        QCOMPARE(GetSchoolYearValue(0), 2008);
        QCOMPARE(GetSchoolYearValue(39), 2008);
        // The second argument chooses the date: 1 is the start, 2 the end, and another number such
        // as 3 gives an invalid date.
        QCOMPARE(GetSchoolYearDate(0, 1), QDate(2008, 9, 1));
        QCOMPARE(GetSchoolYearDate(39, 2), QDate(2009, 8, 31));
        QVERIFY(!GetSchoolYearDate(0, 3).isValid());
        QCOMPARE(SchoolYearText(2008), QStringLiteral("2008/2009"));
        setYear(QVariant());
        QVERIFY_THROWS_EXCEPTION(EBrInternalError,
                                 GetSchoolYearValue(39)); // also for an explicit id
    }

    void schoolYearParam_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("set");
        QTest::newRow("id") << QVariant(39) << true;
        QTest::newRow("text id") << QVariant(QStringLiteral("39")) << true;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << false;
    }

    // The check is made twice: with a manager, where an unusable year brings one warning and one
    // dialog, and without one, where only the answer is compared.
    void schoolYearParam()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, set);
        setYear(value);
        TBrScriptedDialogs *d = TBrScriptedDialogs::Install();
        int dialogs = 0;
        TBrParamManager::SetDialogRunner([&](TBrParamManager &) {
            ++dialogs;
            setYear(39); // the user chooses a year: the answer stays the one from before
            return true;
        });
        TBrParamManager pm;
        QCOMPARE(CheckSchoolYearParam(&pm), set);
        QCOMPARE(dialogs, set ? 0 : 1);
        if (!set) {
            QCOMPARE(d->Messages.size(), 1);
            QCOMPARE(
                d->Messages.at(0).Text,
                QStringLiteral("E' necessario impostare l'anno scolastico e la sede di lavoro."));
            QCOMPARE(d->Messages.at(0).Kind, mtWarning);
            QCOMPARE(d->Messages.at(0).Buttons, TMsgDlgButtons(mbOK));
        }
        // The runner may have set the year to 39, so the value under test has to be restored
        // before the second call.
        setYear(value);
        QCOMPARE(CheckSchoolYearParam(nullptr), set);
        // The runner refers to local variables of this test, so it must not stay installed after
        // it.
        TBrParamManager::SetDialogRunner(nullptr);
    }

    void idDescList()
    {
        TBrStringList l;
        // The old entry must be gone after loading; otherwise the count would be 3, not 2.
        l.Add(QStringLiteral("vecchio"), 1);
        TBrParams p;
        p.CreateParam(QStringLiteral("DA"))->SetAsInteger(1000001);
        LoadIdDescList(
            l,
            QStringLiteral("SELECT iMatId, sMatLDesc FROM TMAT_MATERIE WHERE iMatId >= :DA "
                           "ORDER BY iMatId"),
            &p);
        QCOMPARE(l.Count(), 2);
        QCOMPARE(l.Strings(1), QStringLiteral("Storia"));
        QCOMPARE(l.Objects(1).toInt(), 1000002);
        // No parameters are passed, and no row matches: the list has to end up empty and not keep
        // the two earlier entries.
        LoadIdDescList(
            l, QStringLiteral("SELECT iMatId, sMatLDesc FROM TMAT_MATERIE WHERE iMatId < 0"));
        QCOMPARE(l.Count(), 0);
    }

    void xmlFromDb()
    {
        TBrStringList l;
        // Without a list name the entry of list 1 is found; naming ALTRA gives the one of list 2.
        // Each load replaces the earlier text.
        LoadXmlFromDb(l, QStringLiteral("PROVA"));
        QCOMPARE(l.Text(), QStringLiteral("<a>è</a>"));
        LoadXmlFromDb(l, QStringLiteral("PROVA"), QStringLiteral("ALTRA"));
        QCOMPARE(l.Text(), QStringLiteral("<b/>"));
        try {
            LoadXmlFromDb(l, QStringLiteral("NESSUNO"));
            QFAIL("missing definition loaded");
        } catch (const EBrError &e) {
            QCOMPARE(e.Message(), QStringLiteral("XML codice NESSUNO Non trovato nel DB"));
        }
    }

    void simpleTable()
    {
        TfrBrSimpleTabEdit frame;
        QString caption = QStringLiteral("invariata");
        // Table 2 is not set up: the caption, passed by reference, and the frame must stay
        // untouched, and no query may run.
        SetupSimpleTable(&frame, 2, caption);
        QCOMPARE(caption, QStringLiteral("invariata"));
        QVERIFY(frame.CommandText().isEmpty());
        QCOMPARE(frame.Props().Count(), 0);
        QVERIFY(!frame.Executed());

        // Table 3 fills the same frame. The caption comes back through the argument and is also
        // set on the frame, and the query is executed at once.
        SetupSimpleTable(&frame, 3, caption);
        QCOMPARE(caption, QStringLiteral("Profilo voti candidato"));
        QCOMPARE(frame.Caption(), caption);
        QVERIFY(frame.CommandText().contains(QStringLiteral("WHERE (DEND IS NULL)")));
        QCOMPARE(frame.Props().Count(), 4);
        QCOMPARE(frame.Props().Items(0).Field, QStringLiteral("iTvtOrdine"));
        QCOMPARE(frame.Props().Items(0).Size, 50);
        QCOMPARE(frame.Props().Items(1).Size, INT_MAX);
        QVERIFY(frame.Executed());
    }

    void foreignLanguageAndParams()
    {
        QCOMPARE(GetSubjectForeignLanguage(1000001), QStringLiteral("ING"));
        // A subject without a language and an unknown subject both give an empty text, so a caller
        // cannot tell them apart.
        QCOMPARE(GetSubjectForeignLanguage(1000002), QString());
        QCOMPARE(GetSubjectForeignLanguage(5), QString());
        TBrQueryCollection q;
        q.SetCommandText(QStringLiteral("SELECT 1 FROM X WHERE A = :A AND B = :b AND C = :A"));
        q.ParamByName(QStringLiteral("A"))->SetAsInteger(3);
        // The parameters are rebuilt from the text: A occurs twice but is listed once, b keeps its
        // lower case, and the value 3 bound before is lost.
        RefreshParamsFromCommandText(&q);
        QCOMPARE(q.Params().Names(), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
        QVERIFY(!q.ParamByName(QStringLiteral("A"))->Bound);
        // Null is not the same as unbound: the parameter counts as bound, has no value and still
        // carries its type.
        SetParamNull(q.ParamByName(QStringLiteral("b")), ftInteger);
        QVERIFY(q.ParamByName(QStringLiteral("b"))->Bound);
        QVERIFY(q.ParamByName(QStringLiteral("b"))->IsNull());
        QCOMPARE(q.ParamByName(QStringLiteral("b"))->DataType, ftInteger);
    }
};

QTEST_MAIN(tst_EmsUUtil)
#include "tst_EmsUUtil.moc"
