// The main program on the school's server: start-up through the login over TCP, the
// candidates window opened and walked, and the command line that ems gives the SIDI clients
// reaching the same server.
#include "BrApplication.h"
#include "BrAttivazioni.h"
#include "BrConnectionModule.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrLogin.h"
#include "BrParamManager.h"
#include "BrQueryCollection.h"
#include "EmsCoreRegistry.h"
#include "EmsExamRegistry.h"
#include "EmsFCand.h"
#include "EmsRCandList.h"
#include "EmsRCurMaterie.h"
#include "EmsRPunteggi.h"
#include "EmsTestGui.h"
#include "EmsTestProgram.h"
#include "EmsTestServer.h"
#include "EmsUUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

// Runs the main program in this process against a real Firebird server, with scripted dialogs in
// place of a user. initTestCase() starts the server, prepares one database and opens the admin
// connection, which gives the tests row counts that don't depend on the program. Tests that need
// the program call startProgram(), which queues a login answer and activates the main window;
// cleanup() takes it down before the next test. The tests share the database, so the one that
// inserts a row also removes it.
class tst_ServerPrograms : public QObject
{
    Q_OBJECT
    EmsTest::FirebirdServer server;
    QString db;
    std::unique_ptr<TBrSQLConnection> admin;
    TBrScriptedDialogs *dlg = nullptr;

    // Seat and start date must agree with the year 2026 and seat 1 that initTestCase() stores,
    // because the result is compared with the rows the candidates window walks.
    int candidatesOfSeat(int seat)
    {
        return admin
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati CAN INNER JOIN "
                                         "TSit_Situazioni SIT ON SIT.iSitId = CAN.iSitId "
                                         "INNER JOIN TClsPst CP ON CP.iClsPstId = SIT.iClsPstId "
                                         "INNER JOIN VCLS_CLASSI V ON V.iClsId = CP.iClsId "
                                         "WHERE V.iDwgId = :s AND CAN.dStart = '2026-09-01'"),
                          {{QStringLiteral("s"), seat}})
            .toInt();
    }

    // The program block as main() runs it, the login answered with the server's password.
    void startProgram()
    {
        // Modal windows are answered with mrCancel, so none of them waits for a user.
        BrSetModalHook([](QDialog *) { return int(mrCancel); });
        xgvmGlobalVar().Clear();
        // The connection module comes first and gets its database name before FormActivate() runs
        // the login; the main window is created after the modules.
        dmEmsConn = new TdmEmsConn;
        dmEmsConn->xqoMain->DatabaseName = db;
        dmEmsParams = new TdmEmsParams;
        dmEmsAtt = new TdmEmsAtt;
        fmEmsMain = new TfmEmsMain;
        fmEmsMain->show();
        // Queued before FormActivate(), because the login is asked and answered inside that call.
        dlg->Logins << TBrLoginData{db, QStringLiteral("SYSDBA"), server.SysdbaPassword(), {}, {}};
        fmEmsMain->FormActivate();
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A QSKIP in initTestCase() makes Qt Test pass over the test functions, so a machine
        // without Firebird reports a skip and not a failure.
        if (!server.Start(&why))
            QSKIP(qPrintable(QStringLiteral("no Firebird server here: %1").arg(why)));
        db = server.FreshDatabase(true);
        admin = server.Connect(db);
        // The old parameters go first, so that start-up finds just this year and seat and the
        // fixed ids 1 and 2 are free.
        admin->ExecSQL(QStringLiteral("DELETE FROM TYPRM_PARAMETRI"));
        admin->ExecSQL(
            QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (1, 'BR', 'BRUP_AnsId', '2026')"));
        admin->ExecSQL(
            QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (2, 'BR', 'BRUP_DwgId', '1')"));
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsCoreForms();
        RegisterEmsExamForms();
    }

    void init()
    {
        EmsTest::ClearDialogs(dlg);
        // The tests count LoginsAsked from zero, and an unused answer left in Logins would be
        // given to the next test's login.
        dlg->Logins.clear();
        dlg->LoginsAsked.clear();
    }
    void cleanup()
    {
        // Runs after failed tests too, and after the refused-password test, which never starts the
        // program.
        EmsTest::StopProgram();
        BrSetModalHook(nullptr);
    }

    void startsOnTheServer()
    {
        startProgram();
        QCOMPARE(dlg->LoginsAsked.size(), 1);
        QVERIFY(qqoBrGlobConn() && qqoBrGlobConn()->Connected());
        QCOMPARE(qqoBrGlobConn()->DatabaseName, db);
        // The password served to connect and must not stay readable in the open connection.
        QVERIFY(qqoBrGlobConn()->Database().password().isEmpty());
        // The stored parameter is the year 2026; the global value is the identifier 57 expected
        // for it, not the year itself.
        QCOMPARE(xgvmGlobalVar().GetValues(EmsKey::AnsId).toInt(), 57);
        QVERIFY(dmEmsAtt->xafCand->Enabled);
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
    }

    void refusedPasswordShownInTheLoginWindow()
    {
        TdmEmsConn conn;
        conn.MakeGlobal = false;
        conn.xqoMain->DatabaseName = db;
        // The answers are used in order: the wrong password causes a second request, which the
        // right one satisfies.
        dlg->Logins
            << TBrLoginData{db, QStringLiteral("SYSDBA"), QStringLiteral("sbagliata"), {}, {}}
            << TBrLoginData{db, QStringLiteral("SYSDBA"), server.SysdbaPassword(), {}, {}};
        QVERIFY(conn.OpenConnection());
        QCOMPARE(dlg->LoginsAsked.size(), 2);
        // What the user sees when asked again.
        TfmBrLogin w;
        // Index 1 is the second request, the one carrying the error of the first attempt; the
        // window is filled from it as it would be for the user.
        w.SetData(dlg->LoginsAsked.at(1));
        w.show();
        QVERIFY(w.lbError->isVisible());
        QVERIFY(w.lbError->text().contains(QStringLiteral("password non validi")));
        QCOMPARE(w.edDatabase->text(), db);
        QVERIFY(w.edPassword->text().isEmpty());
        EmsTest::Picture(&w, QStringLiteral("server-login-refused"));
    }

    void candidatesWindowOpenedAndWalked()
    {
        startProgram();
        QVERIFY(dmEmsAtt->xafCand->Execute());
        TfmEmsCand *w = nullptr;
        for (QWidget *child : fmEmsMain->MDIChildren()) {
            if (auto *cand = qobject_cast<TfmEmsCand *>(child))
                w = cand;
        }
        QVERIFY(w);
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        TfrEmsCandList *f = w->frEmsCandListCand;
        TBrQueryCollection *q = f->xqcCand;
        TBrQueryCollection *s = f->frEmsPunteggiCand->xqcPunteggi;
        TBrQueryCollection *m = f->frEmsCurMaterieCand->xqcCurMat;
        QVERIFY(q->Active());
        QVERIFY(!q->AllFetched()); // the first packet only, the rest as the walk goes
        int walked = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
            // The scores query must follow the current candidate. The parameter is checked even
            // when the candidate has no scores, where there is no row to compare.
            QCOMPARE(s->ParamByName(QStringLiteral("ICANID"))->AsInteger(), canId);
            if (!s->IsEmpty())
                QCOMPARE(s->FieldByName(QStringLiteral("iCanId"))->AsInteger(), canId);
            // The expected count comes from the admin connection, so a subjects query left on the
            // previous candidate shows up as soon as the counts differ.
            QCOMPARE(
                m->RecordCount(),
                admin
                    ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                                  {{QStringLiteral("c"),
                                    q->FieldByName(QStringLiteral("iCurId"))->AsInteger()}})
                    .toInt());
            ++walked;
        }
        QCOMPARE(walked, candidatesOfSeat(1));
        // Guards against a walk too short to mean anything, since an empty list would also match a
        // count of zero.
        QVERIFY(walked > 25);
        EmsTest::Picture(fmEmsMain, QStringLiteral("server-candidates"));
    }

    void sidiClientsCommandLineReachesTheSameServer()
    {
        startProgram();
        bool allow = true;
        // The handler named for crdx is called with the valx action: it fills the Param of the
        // action it receives.
        dmEmsAtt->xasCrdxBeforeExecute(dmEmsAtt->xasValx, allow);
        const QString line = dmEmsAtt->xasValx->Param;
        QVERIFY(!line.contains(server.SysdbaPassword()));
        const QStringList args = dmEmsAtt->xasValx->Arguments();
        QCOMPARE(args.size(), 3);
        QCOMPARE(args.at(0), db);
        QCOMPARE(args.at(1), QStringLiteral("SYSDBA"));
        // What a SIDI client opens from those arguments: its own login asks the password.
        TdmBrConnection sidi;
        // This module stands for a second program in the same process, so it must not replace the
        // main program's global connection.
        sidi.MakeGlobal = false;
        sidi.xqoMain->DatabaseName = args.at(0);
        sidi.xqoMain->UserName = args.at(1);
        sidi.xqoMain->DBCode = QStringLiteral("KA");
        sidi.xqoMain->DBVersion = QStringLiteral("5.76.0");
        dlg->Logins << TBrLoginData{args.at(0), args.at(1), server.SysdbaPassword(), {}, {}};
        QVERIFY(sidi.OpenConnection());
        QCOMPARE(dlg->LoginsAsked.last().DatabaseName, db);
        QCOMPARE(dlg->LoginsAsked.last().UserName, QStringLiteral("SYSDBA"));
        // Both programs see one database: a row written by one is read by the other.
        const int id = sidi.xqoMain->NewId(QStringLiteral("TYPRM_PARAMETRI"));
        sidi.xqoMain->ExecSQL(
            QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (:I, 'KA', 'SRV_PROVA', 'x')"),
            {{QStringLiteral("I"), id}});
        // Declared right after the insert, so the row is deleted even when a failing QCOMPARE
        // leaves the function early.
        auto removeRow = qScopeGuard([&] {
            admin->ExecSQL(QStringLiteral("DELETE FROM TYPRM_PARAMETRI WHERE iYPrmId = :I"),
                           {{QStringLiteral("I"), id}});
        });
        // Firebird shows a row to another connection only once it is committed, so this also
        // proves that the insert was committed.
        QCOMPARE(qqoBrGlobConn()
                     ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TYPRM_PARAMETRI "
                                                  "WHERE iYPrmId = :I"),
                                   {{QStringLiteral("I"), id}})
                     .toInt(),
                 1);
        // At least three attachments are expected: admin, the main program and the SIDI client.
        // section() drops the part before the first colon, so "host:/data/a.fdb" is looked up as
        // "/data/a.fdb", the path the server knows.
        QCOMPARE(qqoBrGlobConn()
                         ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                      "WHERE MON$REMOTE_PROTOCOL = 'TCPv4' AND "
                                                      "MON$ATTACHMENT_NAME = :N"),
                                       {{QStringLiteral("N"), db.section(QLatin1Char(':'), 1)}})
                         .toInt() >= 3,
                 true);
    }

    void cleanupTestCase()
    {
        // The connection has to close while the server is still running.
        admin.reset();
        server.Stop();
    }
};

QTEST_MAIN(tst_ServerPrograms)
#include "tst_ServerPrograms.moc"
