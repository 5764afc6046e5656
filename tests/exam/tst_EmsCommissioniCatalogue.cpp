// The three "Commissioni" items of the catalogue in the running main program, on the demo
// school: three commissions windows side by side, each with its caption and its own page.
#include "BrApplication.h"
#include "BrAttivazioni.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrQueryCollection.h"
#include "EmsCoreRegistry.h"
#include "EmsExamRegistry.h"
#include "EmsFCommissioni.h"
#include "EmsRCmmNReg.h"
#include "EmsRCommni.h"
#include "EmsTestGui.h"
#include "EmsTestProgram.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// Runs the main program inside the test: start() creates its global objects on the demo database
// and cleanup() takes them down again. The database is made once, in initTestCase, and start()
// resets the parameters it needs.
class tst_EmsCommissioniCatalogue : public QObject
{
    Q_OBJECT
    QString db;
    // Null until start() installs the scripted dialogs; their last text then serves as the message
    // of a failed check.
    TBrScriptedDialogs *dialogs = nullptr;

    // The order matters: parameters are stored first, the dialog answers are in place before any
    // program object exists, and the login is queued before the main window is shown and
    // activated.
    void start()
    {
        {
            // The block ends this connection before the program sets up its own on the same
            // database.
            auto c = EmsTest::Connect(db, false);
            // Emptying the table frees ids 1 and 2 and leaves no parameters but the two below.
            c->ExecSQL(QStringLiteral("DELETE FROM TYPRM_PARAMETRI"));
            c->ExecSQL(QStringLiteral(
                "INSERT INTO TYPRM_PARAMETRI VALUES (1, 'BR', 'BRUP_AnsId', '2026')"));
            c->ExecSQL(
                QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (2, 'BR', 'BRUP_DwgId', '1')"));
        }
        dialogs = TBrScriptedDialogs::Install();
        // Dialogs that reach the hook are answered with Cancel at once, as nobody is there to
        // close them.
        BrSetModalHook([](QDialog *) { return int(mrCancel); });
        xgvmGlobalVar().Clear();
        dmEmsConn = new TdmEmsConn;
        dmEmsConn->xqoMain->DatabaseName = db;
        dmEmsParams = new TdmEmsParams;
        dmEmsAtt = new TdmEmsAtt;
        fmEmsMain = new TfmEmsMain;
        fmEmsMain->OnCreateReportModule = [] {};
        dialogs->Logins << TBrLoginData{db, QStringLiteral("SYSDBA"), QString(), {}, {}};
        fmEmsMain->resize(1280, 900);
        fmEmsMain->show();
        // Called directly, so the start does not wait for the window system to activate the
        // window.
        fmEmsMain->FormActivate();
    }

private slots:
    void initTestCase()
    {
        db = EmsTest::FreshDatabase(true);
        RegisterEmsCoreForms();
        RegisterEmsExamForms();
        // Stops early and prints the registered names, instead of failing later when an item is
        // executed.
        QVERIFY2(TBrClassRegistry::Contains(QStringLiteral("TfmEmsCommissioni")),
                 qPrintable(TBrClassRegistry::Names().join(QLatin1Char(' '))));
    }

    // Qt Test calls this after each test function, also when a check has failed, so the program
    // does not stay up.
    void cleanup() { EmsTest::StopProgram(); }

    void threeItemsThreeWindowsEachOnItsPage()
    {
        start();
        QVERIFY(fmEmsMain->CatalogueBuilt());
        struct Item
        {
            TBrAttForm *item;
            const char *caption;
            const char *page;
        };
        // The three items open the same class; only caption and current page tell their windows
        // apart.
        const Item items[] = {
            {dmEmsAtt->xafCommni, "Commissioni: Configurazione", "tsClassi"},
            {dmEmsAtt->xafCommni2, "Commissioni: Candidati", "tsNrReg"},
            {dmEmsAtt->xafCommni3, "Commissioni: Commissari", "tsCommissari"},
        };
        for (const Item &i : items)
            QVERIFY2(i.item->Execute(), qPrintable(dialogs->LastText()));
        QCOMPARE(fmEmsMain->MDIChildCount(), 3);
        // An item whose window is open brings it to front instead of opening another.
        QVERIFY(!dmEmsAtt->xafCommni2->Execute());
        QCOMPARE(fmEmsMain->MDIChildCount(), 3);

        // Filled in the order of items, so below windows[0] is Configurazione, windows[1]
        // Candidati and windows[2] Commissari.
        QList<TfmEmsCommissioni *> windows;
        for (const Item &i : items) {
            TfmEmsCommissioni *w = nullptr;
            for (QWidget *child : fmEmsMain->MDIChildren()) {
                if (child->windowTitle() == QLatin1String(i.caption))
                    w = qobject_cast<TfmEmsCommissioni *>(child);
            }
            QVERIFY2(w, i.caption);
            windows << w;
            // All three pages exist in each window, but with the tab bar hidden the user stays on
            // the one the item chose.
            QVERIFY(w->PageControl1->tabBar()->isHidden());
            QCOMPARE(w->PageControl1->currentWidget()->objectName(), QLatin1String(i.page));
            QCOMPARE(w->PageControl1->count(), 3);
            // The frames keep their own grid pages.
            QVERIFY(!w->frEmsCommniCommni->pcMain->tabBar()->isHidden());
            QVERIFY(w->frEmsCommniCommni->xqcCommni->Active());
            QCOMPARE(w->frEmsCommniCommni->xqcCommni->RecordCount(), 4);
            QCOMPARE(w->HelpContext, i.item == dmEmsAtt->xafCommni ? 9010 : 0);
        }
        QVERIFY(windows[0] != windows[1] && windows[1] != windows[2]);

        // Each window moves on its own.
        TBrQueryCollection *second = windows[1]->frEmsCommniCommni->xqcCommni;
        // Moves only the second window to commission II. The first must still stand on I, which
        // shows that the windows do not share a query.
        QVERIFY(second->Locate(QStringLiteral("SCMMNUMERO"), QStringLiteral("II")));
        QCOMPARE(windows[0]
                     ->frEmsCommniCommni->xqcCommni->FieldByName(QStringLiteral("SCMMNUMERO"))
                     ->AsString(),
                 QStringLiteral("I"));
        // All rows are fetched before counting. The counts differ because each list follows the
        // commission of its own window: 47 for II, 70 for I.
        windows[1]->frEmsCmmNRegCommni->xqcNrReg->FetchAll();
        windows[0]->frEmsCmmNRegCommni->xqcNrReg->FetchAll();
        QCOMPARE(windows[1]->frEmsCmmNRegCommni->xqcNrReg->RecordCount(), 47);
        QCOMPARE(windows[0]->frEmsCmmNRegCommni->xqcNrReg->RecordCount(), 70);

        fmEmsMain->mdiArea->tileSubWindows();
        EmsTest::Picture(fmEmsMain, QStringLiteral("commissioni-tre-finestre"));
        for (TfmEmsCommissioni *w : windows) {
            fmEmsMain->BringToFront(w);
            EmsTest::Picture(w, QStringLiteral("commissioni-") +
                                    w->PageControl1->currentWidget()->objectName());
        }

        // Closing one leaves the others working.
        auto *sub = qobject_cast<QMdiSubWindow *>(windows[0]->parentWidget());
        QVERIFY(sub);
        QVERIFY(sub->close());
        // The count may drop only once the event loop has run, so it is polled. windows[0] must
        // not be used from here on.
        QTRY_COMPARE(fmEmsMain->MDIChildCount(), 2);
        QVERIFY(second->Active());
        fmEmsMain->mdiArea->closeAllSubWindows();
        QTRY_COMPARE(fmEmsMain->MDIChildCount(), 0);
    }
};

QTEST_MAIN(tst_EmsCommissioniCatalogue)
#include "tst_EmsCommissioniCatalogue.moc"
