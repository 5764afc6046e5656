// The reports inside the main program: created at start-up, the "Stampe" window, a report run
// from it, the statements following the parameters.
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrDBGrid.h"
#include "BrMultiSelect.h"
#include "BrParamManager.h"
#include "BrReportTree.h"
#include "BrSQLConnection.h"
#include "EmsCoreRegistry.h"
#include "EmsExamRegistry.h"
#include "EmsFMain.h"
#include "EmsMAtt.h"
#include "EmsMConn.h"
#include "EmsMParams.h"
#include "EmsMRpt.h"
#include "EmsFCand.h"
#include "EmsRCandList.h"
#include "EmsTestGui.h"
#include "EmsTestProgram.h"
#include "EmsTestSupport.h"
#include "EmsUReports.h"
#include "EmsURptUtil.h"
#include "EmsUUtil.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

// Runs the whole main program inside the test process and drives it through its actions. A test
// first writes the stored parameters with storeYear, then calls start, which builds the modules
// and the main window, and then activates the window. cleanup takes the program down after each
// test, so the next one begins with new objects but the same database file.
class tst_EmsUReports : public QObject
{
    Q_OBJECT
    QString db;
    TBrScriptedDialogs *dialogs = nullptr;

    // Must run before start, as the program is meant to find these rows when it comes up. An empty
    // year leaves its row out altogether, which stands for a database whose year was never chosen.
    void storeYear(const QString &year)
    {
        auto c = EmsTest::Connect(db, false);
        c->ExecSQL(QStringLiteral("DELETE FROM TYPRM_PARAMETRI"));
        c->ExecSQL(
            QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (1, 'BR', 'BRUP_DwgId', '1')"));
        if (!year.isEmpty())
            c->ExecSQL(
                QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (2, 'BR', 'BRUP_AnsId', :Y)"),
                {{QStringLiteral("Y"), year}});
    }

    void start()
    {
        dialogs = TBrScriptedDialogs::Install();
        // Queued before the modules are created, so that the login is answered from the script and
        // needs no user.
        dialogs->Logins << TBrLoginData{db, QStringLiteral("SYSDBA"), QString(), {}, {}};
        // Global variables outlive a run of the program, so values from the previous test are
        // dropped first.
        xgvmGlobalVar().Clear();
        dmEmsConn = new TdmEmsConn;
        dmEmsParams = new TdmEmsParams;
        dmEmsAtt = new TdmEmsAtt;
        fmEmsMain = new TfmEmsMain;
        // Takes the main window and the action module, so both have to exist by now.
        EmsSetupReports(fmEmsMain, dmEmsAtt);
        fmEmsMain->resize(1000, 700);
        fmEmsMain->show();
    }

    void stop()
    {
        // The report module is handed over as a callback for StopProgram to run. Deleting it is
        // harmless when the pointer is null.
        EmsTest::StopProgram([] { delete dmEmsRpt; });
        // The runner is set for the whole class and would otherwise answer the parameter dialog of
        // the next test.
        TBrParamManager::SetDialogRunner(nullptr);
    }

private slots:
    void initTestCase()
    {
        db = EmsTest::FreshDatabase(true);
        RegisterEmsCoreForms();
        RegisterEmsExamForms();
        RegisterEmsReportLibraries();
        // Select forms are accepted with all rows ticked, so a report runs over everything it
        // offers; other modal dialogs are cancelled.
        BrSetModalHook([](QDialog *d) {
            if (auto *form = qobject_cast<TfmBrMultiSelect *>(d)) {
                form->grSelect->Model()->SetAllChecked(true);
                return int(mrOk);
            }
            return int(mrCancel);
        });
    }

    // Qt Test calls this after a failed test too, so a failure does not leave a running program to
    // the next test.
    void cleanup() { stop(); }

    void stampeRunsAReportOfTheTree()
    {
        storeYear(QStringLiteral("2026"));
        start();
        fmEmsMain->FormActivate();
        QVERIFY(dmEmsRpt);
        QVERIFY(dmEmsRpt->StatementsSet());
        QVERIFY(EmsReportRunner());
        QVERIFY(dmEmsAtt->xrpStampe->Execute());
        QVERIFY(dmEmsAtt->xrpStampe->Execute()); // the same window comes to front
        QCOMPARE(fmEmsMain->MDIChildCount(), 1);
        auto *view = qobject_cast<TBrRptTreeView *>(dmEmsAtt->xrpStampe->ReportTree.data());
        QVERIFY(view);
        // Selecting in the tree has to reach the runner, which the check of its report number
        // shows.
        view->SelectReport(9057);
        QCOMPARE(EmsReportRunner()->GetRptId(), 9057);
        const QString pdf = EmsTest::TempDir() + QStringLiteral("/classi.pdf");
        QVERIFY(EmsReportRunner()->RunToPdf(9057, pdf));
        QVERIFY(QFile(pdf).size() > 1000);

        // The real candidates window opens from the catalogue, once.
        QVERIFY(dmEmsAtt->xafCand->Execute());
        dmEmsAtt->xafCand->Execute(); // one instance: the open window comes to front
        // The print window and the candidates window; the second Execute must not have added a
        // third.
        QCOMPARE(fmEmsMain->MDIChildCount(), 2);
        QVERIFY(FindFormByCaption(QStringLiteral("Anagrafica Candidato")));
        fmEmsMain->grab().save(EmsTest::BinaryDir() + QStringLiteral("/ems-main-candidati.png"));

        // Opened on each screen size, the window fits the area and its exam data need no
        // scrolling sideways.
        for (const QSize &screen : EmsTest::ScreenSizes()) {
            const auto subs = fmEmsMain->mdiArea->subWindowList();
            // The loop runs over a copy of the list, as closing changes the original. The posted
            // deletions are then carried out at once, so that the search by caption below cannot
            // find a window left from the previous size.
            for (QMdiSubWindow *s : subs)
                s->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            fmEmsMain->resize(screen);
            QApplication::processEvents();
            QVERIFY(dmEmsAtt->xafCand->Execute());
            auto *cand = qobject_cast<TfmEmsCand *>(
                FindFormByCaption(QStringLiteral("Anagrafica Candidato")));
            QVERIFY(cand);
            cand->frEmsCandListCand->ShowDetail();
            QApplication::processEvents();
            cand->frEmsCandListCand->PageControl1->setCurrentIndex(2); // Dati esame
            QApplication::processEvents();
            const QString tag = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
            EmsTest::Picture(fmEmsMain, QStringLiteral("ems-main-dati-esame-") + tag, false);
            QMdiSubWindow *sub = fmEmsMain->mdiArea->activeSubWindow();
            QVERIFY(sub);
            // Subwindows are children of the viewport, so their geometry and its rectangle share
            // the same coordinates.
            QVERIFY(fmEmsMain->mdiArea->viewport()->rect().contains(sub->geometry()));
            const QStringList problems = EmsTest::GeometryProblems(cand);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
            const auto areas = cand->findChildren<QAbstractScrollArea *>();
            for (QAbstractScrollArea *a : areas) {
                // Areas on hidden pages are skipped, and so are item views and text editors, which
                // may scroll sideways by their nature.
                if (a->isVisibleTo(cand) && !a->inherits("QAbstractItemView") &&
                    !a->inherits("QPlainTextEdit") && !a->inherits("QTextEdit"))
                    QVERIFY2(!a->horizontalScrollBar()->isVisible(), qPrintable(tag));
            }
        }
    }

    void statementsFollowTheParameters()
    {
        storeYear(QString());
        start();
        // Returning false plays a user who cancels the parameter dialog. The report module must
        // exist even so, with its statements not yet set.
        TBrParamManager::SetDialogRunner([](TBrParamManager &) { return false; });
        fmEmsMain->FormActivate(); // warning and a cancelled dialog: the module all the same
        QVERIFY(dmEmsRpt);
        QVERIFY(!dmEmsRpt->StatementsSet());
        // This time the dialog stores a year and is accepted. The statements must follow without a
        // restart, and the panel shows the stored 2025 as "2025/2026".
        TBrParamManager::SetDialogRunner([](TBrParamManager &m) {
            m.SetStoredValue(EmsKey::AnsId, QStringLiteral("2025"));
            return true;
        });
        QVERIFY(dmEmsAtt->xacParam->Execute());
        QVERIFY(dmEmsRpt->StatementsSet());
        QCOMPARE(fmEmsMain->Panels(2)->Text(), QStringLiteral("2025/2026"));
    }
};

QTEST_MAIN(tst_EmsUReports)
#include "tst_EmsUReports.moc"
