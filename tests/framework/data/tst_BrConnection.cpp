// Connection: embedded and server names, version checks, the login through the dialog service,
// the script runner, parameters and global values.
#include "BrConnectionModule.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrFirebird.h"
#include "BrGlobalVar.h"
#include "BrMemDataSet.h"
#include "BrParamManager.h"
#include "BrSQLConnection.h"
#include "BrSqlScript.h"
#include "EmsTestSupport.h"

#include <QTest>

// One database file serves the whole class and Qt Test runs the slots in the order they are
// declared, so rows written by one test are seen by the later ones. Keep that order in mind when
// adding or moving tests.
class tst_BrConnection : public QObject
{
    Q_OBJECT
    QString path;
    // Stays open through the tests to prepare and check data, beside the connections that the
    // tests open on the same file.
    std::unique_ptr<TBrSQLConnection> admin;

    // Rewrites the version row of one code. versionChecks then opens a second connection, which
    // must already see these values when it does its checks.
    void setVersion(const QString &code, const QString &db, const QString &appMin, int maint)
    {
        admin->ExecSQL(
            QStringLiteral(
                "UPDATE TYVER_VERSIONE SET sYVerDBVersion = :D, "
                "sYVerAppVersionMin = :A, lYVerManutenzione = :M WHERE sYVerCodice = :C"),
            {{QStringLiteral("D"), db},
             {QStringLiteral("A"), appMin},
             {QStringLiteral("M"), maint},
             {QStringLiteral("C"), code}});
    }

private slots:
    void initTestCase()
    {
        // The file must exist before the connection is made; its path is kept because most tests
        // open it again by name.
        path = EmsTest::FreshDatabase();
        admin = EmsTest::Connect(path, false);
    }

    void embeddedOrServerName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("embedded");
        QTest::newRow("path") << "/var/lib/ems/scuola.fdb" << true;
        QTest::newRow("relative") << "scuola.fdb" << true;
        // A colon alone does not mean a server: a single letter before it is a drive, while a
        // longer name such as "segreteria" is a host.
        QTest::newRow("drive") << "C:\\dati\\scuola.fdb" << true;
        QTest::newRow("host") << "server:/srv/ems/scuola.fdb" << false;
        QTest::newRow("host port") << "10.0.0.5/3051:/srv/scuola.fdb" << false;
        QTest::newRow("host alias") << "segreteria:scuola" << false;
    }

    void embeddedOrServerName()
    {
        QFETCH(QString, name);
        QFETCH(bool, embedded);
        QCOMPARE(BrFirebird::IsEmbeddedName(name), embedded);
    }

    void versionChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("dbVersion");
        QTest::addColumn<QString>("appMin");
        QTest::addColumn<int>("maintenance");
        QTest::addColumn<QString>("refusal"); // empty: connects
        QTest::newRow("ems equal") << "EMS"
                                   << "6.95.9"
                                   << "" << 0 << "";
        // For EMS the version in the database is a minimum: with 6.95.9 asked for, 6.96.0 connects
        // and 6.95.8 is refused.
        QTest::newRow("ems newer db") << "EMS"
                                      << "6.96.0"
                                      << "" << 0 << "";
        QTest::newRow("ems older db") << "EMS"
                                      << "6.95.8"
                                      << "" << 0 << "precedente";
        // The maintenance mark stops only connections that ask for that check; the EMS branch of
        // versionChecks does not set CheckMaintenanceStatus.
        QTest::newRow("ems maintenance ignored") << "EMS"
                                                 << "6.95.9"
                                                 << "" << 1 << "";
        QTest::newRow("ka equal") << "KA"
                                  << "5.76.0"
                                  << "5.76.0" << 0 << "";
        // KA must match exactly, so even a newer 5.77.0 is refused against 5.76.0.
        QTest::newRow("ka not aligned") << "KA"
                                        << "5.77.0"
                                        << "5.76.0" << 0 << "non è allineata";
        // The database versions agree here; the refusal comes from the program, whose 5.76.0 is
        // below the minimum of 5.80.0.
        QTest::newRow("ka program too old") << "KA"
                                            << "5.76.0"
                                            << "5.80.0" << 0 << "programma";
        QTest::newRow("ka maintenance") << "KA"
                                        << "5.76.0"
                                        << "5.76.0" << 1 << "manutenzione";
    }

    void versionChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, dbVersion);
        QFETCH(QString, appMin);
        QFETCH(int, maintenance);
        QFETCH(QString, refusal);
        setVersion(code, dbVersion, appMin, maintenance);
        TBrSQLConnection c;
        c.DatabaseName = path;
        // EMS is identified by CodAppl and needs only its database version. KA goes by DBCode,
        // gives the program version as well and turns on three further checks.
        if (code == QLatin1String("EMS")) {
            c.CodAppl = QStringLiteral("EMS");
            c.DBVersion = QStringLiteral("6.95.9");
        } else {
            c.DBCode = QStringLiteral("KA");
            c.DBVersion = QStringLiteral("5.76.0");
            c.ApplicationVersion = QStringLiteral("5.76.0");
            c.CheckAlignDBVersion = c.CheckApplicationVersion = c.CheckMaintenanceStatus = true;
        }
        try {
            c.Open(QStringLiteral("SYSDBA"), QString());
            // Reaching this line means that Open succeeded, which is right only for rows with an
            // empty refusal. Exceptions other than EBrVersionError are not caught and fail the
            // test.
            QVERIFY2(refusal.isEmpty(), "connected although the check should refuse");
            QVERIFY(c.Connected());
        } catch (const EBrVersionError &e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(refusal), qPrintable(e.Message()));
            // A refusal must not leave a half-open connection behind.
            QVERIFY(!c.Connected());
        }
        // Puts back the values that later tests count on, such as the 6.95.9 that
        // loginThroughTheDialogService needs in order to connect.
        setVersion(QStringLiteral("EMS"), QStringLiteral("6.95.9"), QString(), 0);
        setVersion(QStringLiteral("KA"), QStringLiteral("5.76.0"), QStringLiteral("5.76.0"), 0);
    }

    void unknownApplicationIsRefused()
    {
        TBrSQLConnection c;
        c.DatabaseName = path;
        c.CodAppl = QStringLiteral("ZZZ");
        // A code without a version row is refused like a wrong version, not let through unchecked.
        QVERIFY_THROWS_EXCEPTION(EBrVersionError, c.Open(QStringLiteral("SYSDBA"), QString()));
        QVERIFY(!c.Connected());
    }

    void loginThroughTheDialogService()
    {
        TBrScriptedDialogs *d = TBrScriptedDialogs::Install();
        TdmBrConnection m;
        m.xqoMain->CodAppl = QStringLiteral("EMS");
        m.xqoMain->DBVersion = QStringLiteral("6.95.9");
        // The name is wrong from the start, so the first answer, which gives no name of its own,
        // still leads to a missing file and to a second request.
        m.xqoMain->DatabaseName = path + QStringLiteral(".missing");
        // First answer points to a missing file, the second to the school's database.
        d->Logins << TBrLoginData{QString(), QStringLiteral("SYSDBA"), QStringLiteral("pw"), {}, {}}
                  << TBrLoginData{path, QStringLiteral("SYSDBA"), QStringLiteral("pw"), {}, {}};
        QVERIFY(m.OpenConnection());
        QCOMPARE(d->LoginsAsked.size(), 2);
        QVERIFY(!d->LoginsAsked.at(1).ErrorText.isEmpty()); // the reason of the first refusal
        // The password typed for the failed attempt is not offered again in the second request.
        QVERIFY(d->LoginsAsked.at(1).Password.isEmpty());
        // A successful login also makes this connection the global one.
        QCOMPARE(qqoBrGlobConn(), m.xqoMain);
        QVERIFY(m.xqoMain->Database().password().isEmpty()); // not kept once attached
        m.xqoMain->Close();
    }

    void loginGivenUpFails()
    {
        TBrScriptedDialogs *d = TBrScriptedDialogs::Install();
        TdmBrConnection m;
        m.xqoMain->DatabaseName = path;
        // No answer was queued, so the dialog service gives up at the first request.
        // OpenConnection then returns false without asking again.
        QVERIFY(!m.OpenConnection());
        QCOMPARE(d->LoginsAsked.size(), 1);
        QVERIFY(!m.xqoMain->Connected());
    }

    void versionRefusalIsShownOnce()
    {
        TBrScriptedDialogs *d = TBrScriptedDialogs::Install();
        TdmBrConnection m;
        m.xqoMain->DatabaseName = path;
        m.xqoMain->CodAppl = QStringLiteral("EMS");
        // Higher than the 6.95.9 in the database, so the login itself works and the version check
        // refuses.
        m.xqoMain->DBVersion = QStringLiteral("7.0.0");
        d->Logins << TBrLoginData{path, QStringLiteral("SYSDBA"), QString(), {}, {}};
        QVERIFY(!m.OpenConnection());
        // Unlike a missing file, a version refusal does not ask for the login again, since another
        // answer would not change the version: one request, one message.
        QCOMPARE(d->LoginsAsked.size(), 1);
        QCOMPARE(d->Messages.size(), 1);
        QVERIFY(d->LastText().contains(QStringLiteral("7.0.0")));
    }

    void scriptRunner()
    {
        const QString script = QStringLiteral(
            "-- a comment; with a semicolon\n"
            "CREATE TABLE TSC_TEST (I INTEGER, S VARCHAR(20));\n"
            "/* block; comment */ INSERT INTO TSC_TEST VALUES (1, 'a;b');\n"
            "COMMIT;\n"
            "SET TERM ^ ;\n"
            "CREATE PROCEDURE PSC_DOUBLE (X INTEGER) RETURNS (Y INTEGER) AS\n"
            "BEGIN\n  Y = X * 2;\n  SUSPEND;\nEND^\n"
            "SET TERM ; ^\n"
            "INSERT INTO TSC_TEST VALUES ((SELECT Y FROM PSC_DOUBLE(21)), 'it''s');\n");
        // The five are the table, the first insert, the commit, the procedure and the last insert.
        // SET TERM only changes the separator and is not counted, and semicolons inside comments,
        // strings or the procedure body do not split.
        QCOMPARE(TBrSqlScript::Split(script).size(), 5);
        TBrSqlScript::Run(admin.get(), script, QStringLiteral("test.sql"));
        QCOMPARE(
            admin->SelectValue(QStringLiteral("SELECT S FROM TSC_TEST WHERE I = 1")).toString(),
            QStringLiteral("a;b"));
        // The key comes from the procedure, 21 * 2 = 42, so finding the row proves that the
        // procedure was created whole. The doubled quote is stored as a single one.
        QCOMPARE(
            admin->SelectValue(QStringLiteral("SELECT S FROM TSC_TEST WHERE I = 42")).toString(),
            QStringLiteral("it's"));
        try {
            TBrSqlScript::Run(admin.get(),
                              QStringLiteral("INSERT INTO TSC_TEST VALUES (7, 'x');\n\n"
                                             "INSERT INTO NOTABLE VALUES (1);\n"),
                              QStringLiteral("bad.sql"));
            QFAIL("a bad script ran");
        } catch (const EBrError &e) {
            QVERIFY(e.Message().contains(QStringLiteral("bad.sql, riga 3")));
        }
        // The row with 7 went in before the error; finding none shows that a failed script is
        // rolled back and leaves nothing behind.
        QCOMPARE(
            admin->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TSC_TEST WHERE I = 7")).toInt(),
            0);
    }

    void globalValues()
    {
        QVERIFY(xgvmGlobalVar().GetValues(QStringLiteral("NEVER_SET")).isNull());
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_X"), 5);
        QCOMPARE(xgvmGlobalVar().GetValues(QStringLiteral("emsp_x")).toInt(), 5);
        // Adding a name that exists replaces its value, here even with another type, and does not
        // raise an error.
        xgvmGlobalVar().Add(QStringLiteral("EMSP_X"), QStringLiteral("t"));
        QCOMPARE(xgvmGlobalVar().GetValues(QStringLiteral("EMSP_X")).toString(),
                 QStringLiteral("t"));
    }

    void parameterStore()
    {
        SetBrGlobConn(admin.get());
        // The id 49 and the year 2018 differ on purpose, so the checks below can tell which of the
        // two a function returns.
        admin->ExecSQL(
            QStringLiteral("INSERT INTO TAns_AnniScolast (iAnsId, iAnsValore, DANSBRENAINIZIO, "
                           "DANSBRENAFINE) VALUES (49, 2018, '2018-09-01', '2019-08-31')"));
        TBrParamManager pm;
        pm.ApplicationCodes << QStringLiteral("EMS=1.0");
        pm.AddParam(QStringLiteral("EMSP_ReportDateFormat"), QStringLiteral("Formato data"),
                    bptString, QStringLiteral("EMS"));
        SetBrDefaultParamManager(&pm);
        pm.Load();
        // Loading with nothing stored leaves the values null, not 0 or an empty text.
        QVERIFY(xgvmGlobalVar().GetValues(BrParamKey::SchoolYear).isNull());
        QVERIFY(GetBruParamValue(BrParamKey::SchoolYear).isNull());
        pm.SetStoredValue(BrParamKey::SchoolYear, QStringLiteral("2018"));
        pm.SetStoredValue(BrParamKey::Seat, QStringLiteral("7"));
        pm.SetStoredValue(QStringLiteral("EMSP_ReportDateFormat"), QStringLiteral("dd/mm/yyyy"));
        // A second manager reads what the first stored.
        TBrParamManager again;
        again.AddParam(QStringLiteral("EMSP_ReportDateFormat"), QString(), bptString,
                       QStringLiteral("EMS"));
        // Clears what the first manager left in the shared values, so what is found after Load can
        // only have come from the database.
        xgvmGlobalVar().Clear();
        again.Load();
        // The year is stored as "2018", but the global value holds its id, 49, while
        // GetBruParamValue gives back the year itself.
        QCOMPARE(xgvmGlobalVar().GetValues(BrParamKey::SchoolYear).toInt(), 49);
        QCOMPARE(xgvmGlobalVar().GetValues(BrParamKey::Seat).toInt(), 7);
        QCOMPARE(GetBruParamValue(BrParamKey::SchoolYear).toString(), QStringLiteral("2018"));
        QCOMPARE(xgvmGlobalVar().GetValues(QStringLiteral("EMSP_ReportDateFormat")).toString(),
                 QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(pm.SchoolYears().Strings(0), QStringLiteral("2018/2019"));
        // Storing an empty text removes the value: it then reads as null.
        pm.SetStoredValue(BrParamKey::Seat, QString());
        QVERIFY(GetBruParamValue(BrParamKey::Seat).isNull());
        // The manager is a local variable, so the global pointer to it has to be cleared before
        // the test ends. The next check shows that the value can still be read without a default
        // manager.
        SetBrDefaultParamManager(nullptr);
        QCOMPARE(GetBruParamValue(QStringLiteral("EMSP_ReportDateFormat")).toString(),
                 QStringLiteral("dd/mm/yyyy"));
    }

    void aggregateSeat()
    {
        SetBrGlobConn(admin.get());
        // Seat 12 is attached to seat 11. A seat with no row of its own, such as 11 or the unknown
        // 99, is its own aggregate.
        admin->ExecSQL(QStringLiteral("INSERT INTO TYDWA_DWGAGGREGATE VALUES (12, 11)"));
        QCOMPARE(AggregateiDwgId(12), 11);
        QCOMPARE(AggregateiDwgId(11), 11);
        QCOMPARE(AggregateiDwgId(99), 99);
    }

    void enumValuesAndDateLiteral()
    {
        TBrStringList l;
        LoadEnumValues(admin.get(), l,
                       QStringLiteral("SELECT iAnsId, iAnsValore FROM TAns_AnniScolast"));
        // The one row is the year inserted by parameterStore, so this test depends on that one
        // having run. The second column becomes the text and the first, the id, the object beside
        // it.
        QCOMPARE(l.Count(), 1);
        QCOMPARE(l.Strings(0), QStringLiteral("2018"));
        QCOMPARE(l.Objects(0).toInt(), 49);
        TBrRDBMSConst k;
        QCOMPARE(k.QuotedDate(QDate(2018, 9, 1)), QStringLiteral("'2018-09-01'"));
        // The literal is also used in a real query: one row found shows that the server reads it
        // as the 1st of September.
        QCOMPARE(admin
                     ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TAns_AnniScolast WHERE "
                                                  "DANSBRENAINIZIO = ") +
                                   k.QuotedDate(QDate(2018, 9, 1)))
                     .toInt(),
                 1);
    }

    void memDataSetFilterSortLocate()
    {
        TBrMemDataSet m;
        m.AddFieldDef(QStringLiteral("NOME"), ftString, 20);
        m.AddFieldDef(QStringLiteral("VOTO"), ftInteger);
        m.CreateDataSet();
        m.AppendRecord({QStringLiteral("Rossi"), 60});
        m.AppendRecord({QStringLiteral("Bianchi"), 59});
        m.AppendRecord({QStringLiteral("Verdi"), 100});
        QCOMPARE(m.RecordCount(), 3);
        m.SetFilter([&m](const TBrDataSet::Row &r) {
            return m.Value(r, QStringLiteral("VOTO")).toInt() >= 60;
        });
        // Setting the filter hides nothing until it is switched on; then Bianchi with 59 drops out
        // and two records remain.
        m.SetFiltered(true);
        QCOMPARE(m.RecordCount(), 2);
        m.SetIndexFieldNames(QStringLiteral("NOME"));
        m.First();
        QCOMPARE(m.Fields(0)->AsString(), QStringLiteral("Rossi"));
        // The search ignores case in the text, and a beginning is enough: "ver" finds Verdi and
        // makes it the current record, the one changed next.
        QVERIFY(m.Locate(QStringLiteral("nome"), QStringLiteral("ver"),
                         loCaseInsensitive | loPartialKey));
        m.Edit();
        m.FieldByName(QStringLiteral("VOTO"))->SetAsInteger(30);
        m.Post();
        // Switching the filter off and on makes it run again over the changed data: Verdi now has
        // 30 and drops out, leaving Rossi with 60.
        m.SetFiltered(false);
        m.SetFiltered(true);
        QCOMPARE(m.RecordCount(), 1);
        // Deletes Rossi, the only record in view. The hidden ones are not touched, so Bianchi and
        // Verdi are still there once the filter is off.
        m.Delete();
        m.SetFiltered(false);
        QCOMPARE(m.RecordCount(), 2);
    }
};

// No window is needed because the login and the messages go through the scripted dialogs.
QTEST_GUILESS_MAIN(tst_BrConnection)
#include "tst_BrConnection.moc"
