// The connection over TCP on a Firebird server of the test's own: the login with real
// passwords, a user's rights, the version checks, posts and bulk jobs rolled back, two clients
// writing one table at once, and a client killed in the middle of its transaction.
#include "BrBulkJob.h"
#include "BrConnectionModule.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrFirebird.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "EmsTestServer.h"
#include "EmsTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
// The tests' own table. Its primary key is what some tests break on purpose by inserting ISRVID 1
// again; SSRVTAG tells which test or client wrote a row.
const char kTable[] = "CREATE TABLE TSRV_TEST (ISRVID INTEGER NOT NULL PRIMARY KEY, "
                      "SSRVTAG VARCHAR(20), ISRVNUM INTEGER)";

// Outside the class because a Qt message handler is a plain function and has no object to keep its
// lines in.
QStringList captured;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    captured << text;
}

// Reads a process's arguments from Linux's /proc, where they are separated by zero bytes; a search
// in the QByteArray goes past those. The result is empty when the file can't be opened.
QByteArray commandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The other client: this binary started again as "--client <mode> <database> <tag> <rows>",
// the password on its standard input.
//  insert: each row posted on its own through a query collection;
//  change: changes the shared row, commits a moment later;
//  hold:   every row and a change of the shared row in one transaction, then waits to be killed.
int runClient(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program name, "--client" and four values make six arguments. The exit code tells the
    // parent what happened: 0 done, 1 a database error, 2 a wrong call or unknown mode, 3 no
    // transaction.
    if (argc < 6)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString tag = QString::fromLocal8Bit(argv[4]);
    const int rows = QString::fromLocal8Bit(argv[5]).toInt();
    std::string password;
    // Reads up to the newline that client() writes after the password. As an argument it would be
    // visible in the process list.
    std::getline(std::cin, password);
    try {
        TBrSQLConnection c;
        c.DatabaseName = QString::fromLocal8Bit(argv[3]);
        c.Open(QStringLiteral("SYSDBA"), QString::fromStdString(password));
        // Overwrites this buffer once the login no longer needs it.
        password.assign(password.size(), ' ');
        if (mode == QLatin1String("insert")) {
            TBrQueryCollection q;
            q.SetConnection(&c);
            // No row has the key 0, so the collection opens empty, with its columns known, and is
            // ready for Append.
            q.SetCommandText(QStringLiteral("SELECT ISRVID, SSRVTAG, ISRVNUM FROM TSRV_TEST "
                                            "WHERE ISRVID = 0"));
            // No insert statement is given, so the collection makes its own. The loop doesn't set
            // ISRVID either: the key is left to the collection too, and
            // twoClientsWriteOneTableAtOnce checks its range.
            q.AutoBuildSQL = true;
            q.Open();
            for (int i = 0; i < rows; ++i) {
                q.Append();
                q.FieldByName(QStringLiteral("SSRVTAG"))->SetAsString(tag);
                q.FieldByName(QStringLiteral("ISRVNUM"))->SetAsInteger(i);
                q.Post();
            }
            std::printf("done\n");
            return 0;
        }
        if (mode == QLatin1String("change")) {
            TBrTransaction tr(&c);
            if (!tr.StartTransaction())
                return 3;
            // In this mode the rows argument is the new value: started with 77, the client sets
            // ISRVNUM to 77.
            c.ExecSQL(QStringLiteral("UPDATE TSRV_TEST SET ISRVNUM = :N WHERE ISRVID = 1"),
                      {{QStringLiteral("N"), rows}});
            // Said only after the update, when the row is already locked. Output to a pipe is
            // buffered, so without the flush the parent would see the word only when this process
            // ends.
            std::printf("ready\n");
            std::fflush(stdout);
            // Keeps the row locked long enough for the parent's own post to run into it.
            QThread::msleep(1500);
            tr.Commit();
            return 0;
        }
        if (mode == QLatin1String("hold")) {
            TBrTransaction tr(&c);
            if (!tr.StartTransaction())
                return 3;
            for (int i = 0; i < rows; ++i)
                c.ExecSQL(QStringLiteral("INSERT INTO TSRV_TEST (ISRVID, SSRVTAG, ISRVNUM) VALUES "
                                         "(:ID, :T, :N)"),
                          {{QStringLiteral("ID"), c.NewId(QStringLiteral("TSRV_TEST"))},
                           {QStringLiteral("T"), tag},
                           {QStringLiteral("N"), i}});
            // Changes the shared row inside the same open transaction, so the kill has to undo an
            // update as well as the inserts.
            c.ExecSQL(QStringLiteral("UPDATE TSRV_TEST SET ISRVNUM = -1 WHERE ISRVID = 1"));
            std::printf("ready\n");
            std::fflush(stdout);
            // Neither commits nor returns. The process can only be ended from outside, so it gets
            // no chance to roll back in good order.
            for (;;)
                QThread::sleep(1);
        }
    } catch (const EBrError &e) {
        // The parent reads this from standard error to explain a failed check.
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 2;
}
} // namespace

// One server and one database serve all the tests. Login tests build their own TdmBrConnection and
// answer its prompts through dlg; the others work over admin and other, two attachments to the
// same database, or start this binary again as a second client. The row with ISRVID 1 is shared
// state: it must hold ISRVNUM 10 between tests, so a test that changes it puts it back. Added rows
// stay in the table, and each test finds its own by their tag.
class tst_ServerConnection : public QObject
{
    Q_OBJECT
    EmsTest::FirebirdServer server;
    // The full name with the server in front of the first colon, as a client needs it; the part
    // after that colon is the path.
    QString db;
    std::unique_ptr<TBrSQLConnection> admin;
    // The second attachment. It shows what another client sees, so work that admin has not
    // committed doesn't pass for written.
    std::unique_ptr<TBrSQLConnection> other;
    TBrScriptedDialogs *dlg = nullptr;

    // The condition is pasted into the statement as it stands, so quotes around text values belong
    // to the caller.
    int count(TBrSQLConnection *c, const QString &where)
    {
        return c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TSRV_TEST WHERE ") + where)
            .toInt();
    }

    // Starts the second client and hands it the password, or returns null if it doesn't start
    // within 10 seconds. The caller owns the process. Destroying a QProcess kills a child that
    // still runs, so a check that fails early leaves no "hold" client behind.
    std::unique_ptr<QProcess> client(const QString &mode, const QString &tag, int rows)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // The order must match the positions that runClient reads: mode is argv[2], the database
        // argv[3], the tag argv[4] and the number argv[5].
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--client"), mode, db, tag, QString::number(rows)});
        if (!p->waitForStarted(10000))
            return nullptr;
        p->write(server.SysdbaPassword().toUtf8() + '\n');
        return p;
    }

    // Waits until a client says it holds its transaction.
    bool waitReady(QProcess *p)
    {
        QElapsedTimer t;
        t.start();
        QByteArray said;
        // The output is collected, because the word may arrive in pieces. The loop also ends after
        // a minute or when the client has stopped, so a client that fails to log in doesn't hang
        // the test.
        while (!said.contains("ready") && t.elapsed() < 60000 && p->state() == QProcess::Running) {
            p->waitForReadyRead(200);
            said += p->readAllStandardOutput();
        }
        if (!said.contains("ready"))
            qWarning("client: %s", p->readAllStandardError().constData());
        return said.contains("ready");
    }

    // Sets what the login's version check will find for one code. The change is committed data
    // that every later login meets, so callers have to restore it.
    void setVersion(const QString &code, const QString &dbv, const QString &appMin, int maint)
    {
        admin->ExecSQL(QStringLiteral("UPDATE TYVER_VERSIONE SET sYVerDBVersion = :D, "
                                      "sYVerAppVersionMin = :A, lYVerManutenzione = :M "
                                      "WHERE sYVerCodice = :C"),
                       {{QStringLiteral("D"), dbv},
                        {QStringLiteral("A"), appMin},
                        {QStringLiteral("M"), maint},
                        {QStringLiteral("C"), code}});
    }

private slots:
    void initTestCase()
    {
        QString why;
        // Skipping here skips every test of the class, so a machine without a server reports no
        // failures.
        if (!server.Start(&why))
            QSKIP(qPrintable(QStringLiteral("no Firebird server here: %1").arg(why)));
        db = server.FreshDatabase();
        admin = server.Connect(db);
        other = server.Connect(db);
        admin->ExecSQL(QString::fromLatin1(kTable));
        admin->ExecSQL(QStringLiteral("INSERT INTO TSRV_TEST VALUES (1, 'condivisa', 10)"));
        // OSPITE gets no rights at all and can't even pass the login. SEGRETERIA may read the
        // version table, which the login needs, and TSRV_TEST, but may change nothing; userRights
        // depends on exactly these grants.
        server.AddUser(admin.get(), QStringLiteral("OSPITE"), QStringLiteral("Ospite-1"));
        server.AddUser(admin.get(), QStringLiteral("SEGRETERIA"), QStringLiteral("Segreteria-1"));
        admin->ExecSQL(QStringLiteral("GRANT SELECT ON TYVER_VERSIONE TO SEGRETERIA"));
        admin->ExecSQL(QStringLiteral("GRANT SELECT ON TSRV_TEST TO SEGRETERIA"));
        dlg = TBrScriptedDialogs::Install();
    }

    void init()
    {
        // Runs before every test and every data row. Answers left unused by one login would
        // otherwise be given to the next one, and the counts of prompts and messages would add up.
        EmsTest::ClearDialogs(dlg);
        dlg->Logins.clear();
        dlg->LoginsAsked.clear();
    }

    void serverNameForms_data()
    {
        QTest::addColumn<QString>("form");
        // %1 stands for the port and %2 for the path.
        QTest::newRow("host/port:path") << "localhost/%1:%2";
        QTest::newRow("address/port:path") << "127.0.0.1/%1:%2";
    }

    void serverNameForms()
    {
        QFETCH(QString, form);
        // Drops the server part: "localhost/3051:/tmp/a.fdb" leaves "/tmp/a.fdb", which is then
        // joined to each form of the host.
        const QString path = db.section(QLatin1Char(':'), 1);
        const QString name = form.arg(server.Port()).arg(path);
        QVERIFY(!BrFirebird::IsEmbeddedName(name));
        auto c = server.Connect(name);
        // Asks the server how this very attachment reached it, which proves that the file was not
        // opened directly.
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                               "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                     .toString()
                     .trimmed(),
                 QStringLiteral("TCPv4"));
    }

    void wrongPasswordIsRefusedAndAskedAgain()
    {
        captured.clear();
        // From here on Qt's messages go to captured instead of the console.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        TdmBrConnection m;
        m.MakeGlobal = false;
        m.xqoMain->DatabaseName = db;
        m.xqoMain->CodAppl = QStringLiteral("EMS");
        m.xqoMain->DBVersion = QStringLiteral("6.95.9");
        const QString wrong = QStringLiteral("Sbagliata-42");
        // The first prompt gets the wrong password and the second the right one, so a single
        // OpenConnection call goes through both.
        dlg->Logins << TBrLoginData{db, QStringLiteral("SYSDBA"), wrong, {}, {}}
                    << TBrLoginData{db, QStringLiteral("SYSDBA"), server.SysdbaPassword(), {}, {}};
        const bool ok = m.OpenConnection();
        // Put back before the first check, because a failing check returns from the test and would
        // leave the handler installed.
        qInstallMessageHandler(previous);
        QVERIFY(ok);
        QCOMPARE(dlg->LoginsAsked.size(), 2);
        // The second prompt carries the reason why the first login failed.
        const QString reason = dlg->LoginsAsked.at(1).ErrorText;
        QVERIFY2(reason.contains(QStringLiteral("password non validi")), qPrintable(reason));
        QVERIFY(!reason.contains(wrong));
        QVERIFY(dlg->Messages.isEmpty()); // said in the login window, not in a message
        QVERIFY(m.xqoMain->Connected());
        // After a successful login the open database object must not hold the password any more.
        QVERIFY(m.xqoMain->Database().password().isEmpty());
        // Neither password is kept, logged or on a command line.
        const QSettings settings(QStringLiteral("ems"), QStringLiteral("ems"));
        // The settings file is read as raw bytes, so a password stored under any key would be
        // found.
        const QByteArray stored = EmsTest::ReadFile(settings.fileName());
        const QByteArray commandLines =
            commandLineOf(QCoreApplication::applicationPid()) + commandLineOf(server.ProcessId());
        // Looks for both passwords, the mistyped one too, in the settings, on the command lines of
        // this process and of the server, and in each captured message.
        for (const QString &pw : {wrong, server.SysdbaPassword()}) {
            QVERIFY(!stored.contains(pw.toUtf8()));
            QVERIFY(!commandLines.contains(pw.toUtf8()));
            for (const QString &line : std::as_const(captured))
                QVERIFY2(!line.contains(pw), qPrintable(line));
        }
        m.xqoMain->Close();
    }

    void wrongPasswordEveryTimeEndsTheLogin()
    {
        TdmBrConnection m;
        m.MakeGlobal = false;
        m.xqoMain->DatabaseName = db;
        // Queues one wrong answer for each attempt allowed. The login must use them all and then
        // stop with a single message instead of asking once more.
        for (int i = 0; i < m.MaxLoginAttempts; ++i)
            dlg->Logins << TBrLoginData{db, QStringLiteral("SYSDBA"), QStringLiteral("no"), {}, {}};
        QVERIFY(!m.OpenConnection());
        QCOMPARE(dlg->LoginsAsked.size(), m.MaxLoginAttempts);
        QCOMPARE(dlg->Messages.size(), 1);
        QVERIFY2(dlg->LastText().contains(QStringLiteral("Accesso al database")),
                 qPrintable(dlg->LastText()));
        QVERIFY(!m.xqoMain->Connected());
    }

    void userRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("statement"); // empty: the login itself is refused
        QTest::addColumn<QString>("told");
        // The login reads TYVER_VERSIONE, so a user without rights on it is turned away there,
        // before any statement of the test's own.
        QTest::newRow("no rights at all")
            << "OSPITE"
            << "Ospite-1"
            << ""
            << "L'utente OSPITE non ha il permesso di lettura sulla tabella TYVER_VERSIONE";
        QTest::newRow("reads a table it may not")
            << "SEGRETERIA"
            << "Segreteria-1"
            << "SELECT iCanId FROM TCan_Candidati"
            << "L'utente non ha il permesso di lettura sulla tabella TCAN_CANDIDATI";
        QTest::newRow("changes a table it may only read")
            << "SEGRETERIA"
            << "Segreteria-1"
            << "UPDATE TSRV_TEST SET ISRVNUM = 0 WHERE ISRVID = 1"
            << "L'utente non ha il permesso di modifica sulla tabella TSRV_TEST";
        // Taking a key needs the right to use the generator, which the grants in initTestCase
        // leave out.
        QTest::newRow("takes a key it may not")
            << "SEGRETERIA"
            << "Segreteria-1"
            << "SELECT L_iCntId FROM PYSetGetId('TSRV_TEST', 0)"
            << "L'utente non ha il permesso di uso sul generatore GYID_KEYS";
    }

    void userRights()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, statement);
        QFETCH(QString, told);
        TdmBrConnection m;
        m.MakeGlobal = false;
        m.xqoMain->DatabaseName = db;
        m.xqoMain->CodAppl = QStringLiteral("EMS");
        // Only one answer is queued. When the login asks again there is none left, which counts as
        // the user giving up.
        dlg->Logins << TBrLoginData{db, user, password, {}, {}};
        if (statement.isEmpty()) {
            // Refused with the reason and asked again; the user gives up.
            QVERIFY(!m.OpenConnection());
            QCOMPARE(dlg->LoginsAsked.size(), 2);
            QVERIFY2(dlg->LoginsAsked.at(1).ErrorText.contains(told),
                     qPrintable(dlg->LoginsAsked.at(1).ErrorText));
            return;
        }
        QVERIFY(m.OpenConnection());
        try {
            TBrQueryCollection q;
            q.SetConnection(m.xqoMain);
            q.SetCommandText(statement);
            // A SELECT goes through a query collection and other statements through ExecSQL; on
            // both ways the server's refusal must arrive as an EBrDatabaseError that names the
            // right and the object.
            if (statement.startsWith(QLatin1String("SELECT")))
                q.Open();
            else
                m.xqoMain->ExecSQL(statement);
            QFAIL("the statement ran without the right");
        } catch (const EBrDatabaseError &e) {
            QVERIFY2(e.Message().contains(told), qPrintable(e.Message()));
        }
        // Read with admin's rights: the refused UPDATE would have set this to 0.
        QCOMPARE(count(admin.get(), QStringLiteral("ISRVID = 1 AND ISRVNUM = 10")), 1);
    }

    void versionChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("dbVersion");
        QTest::addColumn<QString>("appMin");
        QTest::addColumn<int>("maintenance");
        QTest::addColumn<QString>("refusal"); // empty: connects
        // The EMS login expects 6.95.9, so 6.95.8 is too old. The KA login expects 5.76.0 and is
        // itself 5.76.0: a database at 5.77.0 is not aligned, a minimum of 5.80.0 asks for a newer
        // program, and maintenance refuses it although both versions fit.
        QTest::newRow("ems equal") << "EMS"
                                   << "6.95.9"
                                   << "" << 0 << "";
        QTest::newRow("ems older db") << "EMS"
                                      << "6.95.8"
                                      << "" << 0 << "precedente";
        QTest::newRow("ka not aligned") << "KA"
                                        << "5.77.0"
                                        << "5.76.0" << 0 << "non è allineata";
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
        // Restores both codes on every way out, a failed check included. Without it the next rows
        // and tests would meet the wrong versions when they log in.
        auto restore = qScopeGuard([&] {
            setVersion(QStringLiteral("EMS"), QStringLiteral("6.95.9"), QString(), 0);
            setVersion(QStringLiteral("KA"), QStringLiteral("5.76.0"), QStringLiteral("5.76.0"), 0);
        });
        TdmBrConnection m;
        m.MakeGlobal = false;
        m.xqoMain->DatabaseName = db;
        // EMS is set through CodAppl alone. For KA the code goes into DBCode, and the three checks
        // are switched on one by one.
        if (code == QLatin1String("EMS")) {
            m.xqoMain->CodAppl = QStringLiteral("EMS");
            m.xqoMain->DBVersion = QStringLiteral("6.95.9");
        } else {
            m.xqoMain->DBCode = QStringLiteral("KA");
            m.xqoMain->DBVersion = QStringLiteral("5.76.0");
            m.xqoMain->ApplicationVersion = QStringLiteral("5.76.0");
            m.xqoMain->CheckAlignDBVersion = m.xqoMain->CheckApplicationVersion =
                m.xqoMain->CheckMaintenanceStatus = true;
        }
        dlg->Logins << TBrLoginData{db, QStringLiteral("SYSDBA"), server.SysdbaPassword(), {}, {}};
        const bool ok = m.OpenConnection();
        QCOMPARE(ok, refusal.isEmpty());
        QCOMPARE(dlg->LoginsAsked.size(), 1); // a version refusal is not asked again
        if (!ok) {
            // The password was right, so asking again would not help: the reason comes in one
            // message instead.
            QCOMPARE(dlg->Messages.size(), 1);
            QVERIFY2(dlg->LastText().contains(refusal), qPrintable(dlg->LastText()));
        }
    }

    void refusedPostWritesNothing()
    {
        auto q = std::make_unique<TBrQueryCollection>();
        q->Name = QStringLiteral("xqcSrv");
        q->SetConnection(admin.get());
        q->SetCommandText(
            QStringLiteral("SELECT ISRVID, SSRVTAG, ISRVNUM FROM TSRV_TEST WHERE ISRVID = 1"));
        // One post runs both statements. The first alone would succeed and set 99; the second
        // inserts key 1 again and fails.
        q->SQLUpdate.Add(
            QStringLiteral("UPDATE TSRV_TEST SET ISRVNUM = :ISRVNUM WHERE ISRVID = :BRCURRID"));
        // The second statement breaks the key: the first must not stay.
        q->SQLUpdate.Add(
            QStringLiteral("INSERT INTO TSRV_TEST (ISRVID, SSRVTAG) VALUES (:BRCURRID, 'doppia')"));
        q->Open();
        q->Edit();
        q->FieldByName(QStringLiteral("ISRVNUM"))->SetAsInteger(99);
        QVERIFY_THROWS_EXCEPTION(EBrDatabaseError, q->Post());
        // The collection stays in edit state after the failure, so the user's input is not lost;
        // Cancel then brings back the 10 that was read.
        QCOMPARE(q->State(), dsEdit);
        q->Cancel();
        QCOMPARE(q->FieldByName(QStringLiteral("ISRVNUM"))->AsInteger(), 10);
        // A transaction left open here would keep the row locked for the other clients.
        QVERIFY(!admin->InTransaction());
        // Seen from another client of the server.
        QCOMPARE(count(other.get(), QStringLiteral("ISRVID = 1 AND ISRVNUM = 10")), 1);
        QCOMPARE(count(other.get(), QStringLiteral("SSRVTAG = 'doppia'")), 0);
    }

    void bulkJobRollsBackTheFailedItem()
    {
        TBrBulkJob job(admin.get());
        // Items 0, 1 and 3 go through and item 2 fails after its first insert. That gives 3 done,
        // 1 skipped, and rows numbered 0, 1 and 3.
        const TBrBulkResult r = job.Run(4, [&](int i) {
            admin->ExecSQL(QStringLiteral("INSERT INTO TSRV_TEST (ISRVID, SSRVTAG, ISRVNUM) "
                                          "VALUES (:ID, 'blocco', :N)"),
                           {{QStringLiteral("ID"), admin->NewId(QStringLiteral("TSRV_TEST"))},
                            {QStringLiteral("N"), i}});
            if (i == 2) // written, then refused: this item's row goes with its transaction
                admin->ExecSQL(QStringLiteral("INSERT INTO TSRV_TEST (ISRVID) VALUES (1)"));
            return true;
        });
        QCOMPARE(r.Done, 3);
        QCOMPARE(r.Skipped, 1);
        QCOMPARE(r.Errors.size(), 1);
        QCOMPARE(count(other.get(), QStringLiteral("SSRVTAG = 'blocco'")), 3);
        QCOMPARE(count(other.get(), QStringLiteral("SSRVTAG = 'blocco' AND ISRVNUM = 2")), 0);
    }

    void twoClientsWriteOneTableAtOnce()
    {
        const int rows = 150;
        // Both clients are started before either is waited for.
        auto a = client(QStringLiteral("insert"), QStringLiteral("primo"), rows);
        auto b = client(QStringLiteral("insert"), QStringLiteral("secondo"), rows);
        QVERIFY(a && b);
        QVERIFY(a->waitForFinished(120000));
        QVERIFY(b->waitForFinished(120000));
        QVERIFY2(a->exitCode() == 0, a->readAllStandardError().constData());
        QVERIFY2(b->exitCode() == 0, b->readAllStandardError().constData());
        QCOMPARE(count(admin.get(), QStringLiteral("SSRVTAG = 'primo'")), rows);
        QCOMPARE(count(admin.get(), QStringLiteral("SSRVTAG = 'secondo'")), rows);
        // Every row of each client, each with a key of its own from the shared allocator.
        QCOMPARE(admin
                     ->SelectValue(QStringLiteral("SELECT COUNT(DISTINCT ISRVNUM) FROM TSRV_TEST "
                                                  "WHERE SSRVTAG = 'primo'"))
                     .toInt(),
                 rows);
        // Keys from the allocator start at 1000000, well clear of the fixed key 1.
        QCOMPARE(admin->SelectValue(QStringLiteral("SELECT MIN(ISRVID) FROM TSRV_TEST WHERE "
                                                   "SSRVTAG IN ('primo', 'secondo')"))
                         .toInt() >= 1000000,
                 true);
    }

    void sameRowChangedByTwoClientsAtOnce()
    {
        // The test ends with 55 in the shared row, and later tests count on 10.
        auto restore = qScopeGuard([&] {
            admin->ExecSQL(QStringLiteral("UPDATE TSRV_TEST SET ISRVNUM = 10 WHERE ISRVID = 1"));
        });
        TBrQueryCollection q;
        q.SetConnection(other.get());
        q.SetCommandText(
            QStringLiteral("SELECT ISRVID, SSRVTAG, ISRVNUM FROM TSRV_TEST WHERE ISRVID = 1"));
        q.AutoBuildSQL = true;
        // Must come before the other client starts: the collection has to hold the old value 10
        // for the later change to count as a conflict.
        q.Open();
        auto changer = client(QStringLiteral("change"), QStringLiteral("-"), 77);
        QVERIFY(changer);
        // Without this wait the post below could come first, and there would be no conflict to
        // find.
        QVERIFY(waitReady(changer.get()));
        // This post waits for the other client's commit, then finds the row changed under it.
        q.Edit();
        q.FieldByName(QStringLiteral("ISRVNUM"))->SetAsInteger(55);
        try {
            // The row now holds 77 instead of the 10 that was read, so the post must be refused
            // and not write 55 over it.
            q.Post();
            QFAIL("the post overwrote a change it never saw");
        } catch (const EBrDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("Un altro utente")),
                     qPrintable(e.Message()));
        }
        QCOMPARE(q.State(), dsEdit);
        QVERIFY(changer->waitForFinished(30000));
        QCOMPARE(changer->exitCode(), 0);
        // The other client's value has survived the refused post.
        QCOMPARE(count(admin.get(), QStringLiteral("ISRVID = 1 AND ISRVNUM = 77")), 1);
        // Cancel and read again: the other client's value, then the change goes through.
        q.Cancel();
        // Reads the row again, so the next post is measured against 77 and is accepted.
        q.Refresh();
        QCOMPARE(q.FieldByName(QStringLiteral("ISRVNUM"))->AsInteger(), 77);
        q.Edit();
        q.FieldByName(QStringLiteral("ISRVNUM"))->SetAsInteger(55);
        q.Post();
        QCOMPARE(count(admin.get(), QStringLiteral("ISRVID = 1 AND ISRVNUM = 55")), 1);
    }

    void killedClientLeavesNothingHalfWritten()
    {
        auto held = client(QStringLiteral("hold"), QStringLiteral("a metà"), 40);
        QVERIFY(held);
        QVERIFY(waitReady(held.get()));
        QElapsedTimer t;
        // Taken while the client runs: once the process has ended, processId() gives 0, and the
        // search below needs the number.
        const qint64 pid = held->processId();
        // This client goes on while the other holds its transaction open.
        TBrQueryCollection q;
        q.SetConnection(other.get());
        q.SetCommandText(
            QStringLiteral("SELECT ISRVID, SSRVTAG, ISRVNUM FROM TSRV_TEST WHERE ISRVID = 0"));
        q.AutoBuildSQL = true;
        q.Open();
        // The other client has 40 uncommitted rows in the same table. These five posts must
        // neither wait for it nor meet its keys.
        for (int i = 0; i < 5; ++i) {
            q.Append();
            q.FieldByName(QStringLiteral("SSRVTAG"))->SetAsString(QStringLiteral("avanti"));
            q.Post();
        }
        // Rows not yet committed can't be seen from another attachment.
        QCOMPARE(count(admin.get(), QStringLiteral("SSRVTAG = 'a metà'")), 0);
        // A hard kill: the client can't commit, roll back or log out, so the clean-up is left to
        // the server.
        held->kill();
        QVERIFY(held->waitForFinished(10000));
        // The server drops the dead attachment and undoes its transaction.
        t.restart();
        // Starts at 1 so that the loop asks at least once. The server notices the broken
        // connection in its own time, so it is asked every 100 ms for up to 30 seconds.
        int left = 1;
        while (left > 0 && t.elapsed() < 30000) {
            // Finds the dead client's attachment by the process id it gave to the server.
            left = admin
                       ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                    "WHERE MON$REMOTE_PID = :P"),
                                     {{QStringLiteral("P"), pid}})
                       .toInt();
            if (left > 0)
                QThread::msleep(100);
        }
        QCOMPARE(left, 0);
        QCOMPARE(count(admin.get(), QStringLiteral("SSRVTAG = 'a metà'")), 0);
        QCOMPARE(count(admin.get(), QStringLiteral("SSRVTAG = 'avanti'")), 5);
        // The client had set -1 here, so 10 shows that its update was undone along with its
        // inserts.
        QCOMPARE(count(admin.get(), QStringLiteral("ISRVID = 1 AND ISRVNUM = 10")), 1);
        // The shared row it had changed is free again.
        QCOMPARE(
            other->ExecSQL(QStringLiteral("UPDATE TSRV_TEST SET ISRVNUM = 11 WHERE ISRVID = 1")),
            1);
        // Puts back the value that the other tests expect.
        other->ExecSQL(QStringLiteral("UPDATE TSRV_TEST SET ISRVNUM = 10 WHERE ISRVID = 1"));
    }

    void cleanupTestCase()
    {
        // The connections are closed while the server still answers, and only then is it stopped.
        other.reset();
        admin.reset();
        server.Stop();
    }
};

int main(int argc, char **argv)
{
    // Looked at before anything of the test is built. Without this branch a started client would
    // run the whole test again and start clients of its own. It is also why main is written out
    // here instead of coming from a QTEST macro.
    if (argc > 1 && qstrcmp(argv[1], "--client") == 0)
        return runClient(argc, argv);
    QCoreApplication app(argc, argv);
    tst_ServerConnection t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ServerConnection.moc"
