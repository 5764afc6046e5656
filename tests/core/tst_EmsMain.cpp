// Start-up of the main program, the catalogue and the lookup editors, offscreen on the demo
// school.
#include "BrApplication.h"
#include "BrAttivazioni.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrParamManager.h"
#include "BrQueryCollection.h"
#include "BrSimpleTabEdit.h"
#include "EmsCoreRegistry.h"
#include "BrIcons.h"
#include "EmsFMain.h"
#include "EmsTestGui.h"
#include "EmsFSimpleTabEdit.h"
#include "EmsMAtt.h"
#include "EmsMConn.h"
#include "EmsMParams.h"
#include "EmsTestProgram.h"
#include "EmsTestSupport.h"
#include "EmsUUtil.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <csignal>

namespace {
// Stand-ins for windows of the exam part, so that the catalogue's behaviour can be checked here.
class TStandInCand : public TfmBrChildDB
{
public:
    // Registered as TfmEmsCand in initTestCase. The tests only open, count and close this window,
    // so a caption is enough.
    explicit TStandInCand(QWidget *parent = nullptr) : TfmBrChildDB(parent)
    {
        SetCaption(QStringLiteral("Candidati"));
    }
};

// Registered as TfmEmsCommissioni. The order of the pages matters: windowsOpenOnceAndSideBySide
// expects index 1 for the window titled "Commissioni: Commissari" and index 2 for "Commissioni:
// Candidati". No caption is set here, so those titles have to come from the catalogue.
class TStandInCommissioni : public TfmBrChildDB
{
public:
    explicit TStandInCommissioni(QWidget *parent = nullptr) : TfmBrChildDB(parent)
    {
        auto *pc = new QTabWidget(paClient);
        // The test finds the page control by this object name, so the name has to stay as it is.
        pc->setObjectName(QStringLiteral("PageControl1"));
        pc->addTab(new QWidget, QStringLiteral("&Classi"));
        pc->addTab(new QWidget, QStringLiteral("C&ommissari"));
        pc->addTab(new QWidget, QStringLiteral("Ordinamento"));
        ClientLayout()->addWidget(pc);
    }
};
} // namespace

// Runs the start-up of the main program step by step. A test usually stores the year and seat,
// calls start() to build the global modules, queues a login and calls FormActivate(), which logs
// in, checks the parameters, creates the report module and builds the catalogue. Scripted dialogs
// and a replaced dialog runner stand in for the user, and cleanup() takes the program down after
// each test.
class tst_EmsMain : public QObject
{
    Q_OBJECT
    QString db;
    // Null until start() installs it. It hands out the queued logins and keeps the messages that
    // were shown.
    TBrScriptedDialogs *dialogs = nullptr;
    int reportModules = 0;
    int dialogRuns = 0;
    // What the user does in the parameter dialog. An empty function means the dialog is cancelled.
    std::function<void(TBrParamManager &)> onDialog;

    // The program block, as main() runs it.
    void start()
    {
        dialogs = TBrScriptedDialogs::Install();
        // Answers modal dialogs with mrCancel at once, so that none of them waits for a user.
        BrSetModalHook([](QDialog *) { return int(mrCancel); });
        // onDialog is looked up when the dialog runs, not now, so a test may set it after start().
        // The result is true only if it is set, as if the user had confirmed.
        TBrParamManager::SetDialogRunner([this](TBrParamManager &m) {
            ++dialogRuns;
            if (onDialog)
                onDialog(m);
            return bool(onDialog);
        });
        // The global values outlive a test; without this the year and seat of the previous one
        // would still be there.
        xgvmGlobalVar().Clear();
        // The connection comes first and gets its database name before anything logs in; the main
        // window comes last, after the modules it works with.
        dmEmsConn = new TdmEmsConn;
        dmEmsConn->xqoMain->DatabaseName = db;
        dmEmsParams = new TdmEmsParams;
        dmEmsAtt = new TdmEmsAtt;
        fmEmsMain = new TfmEmsMain;
        fmEmsMain->OnCreateReportModule = [this] { ++reportModules; };
        // Reset after the objects are built, so the counters show only what the activation causes.
        reportModules = 0;
        dialogRuns = 0;
    }

    void stop()
    {
        EmsTest::StopProgram();
        // Without this the next test would inherit the dialog action and no longer start from a
        // cancelled dialog.
        onDialog = nullptr;
    }

    // Queues one login with an empty password. Call it after start(), which sets dialogs; with no
    // login queued the program behaves as if the user had given up.
    void login()
    {
        dialogs->Logins << TBrLoginData{db, QStringLiteral("SYSDBA"), QString(), {}, {}};
    }

    // Replaces all stored parameters. The year is stored as its first calendar year, such as
    // "2026", not as the id that the global value holds. A null string means that no row is
    // written, so QString() gives a missing parameter, while "0" or "abc" gives a stored but
    // unusable one.
    void storeYearAndSeat(const QString &year, const QString &seat)
    {
        // A connection of its own, closed when the function ends, so that the rows can be written
        // before the program has logged in.
        auto c = EmsTest::Connect(db, false);
        c->ExecSQL(QStringLiteral("DELETE FROM TYPRM_PARAMETRI"));
        // Counts only the rows written: with a null year the seat gets id 1, otherwise 2.
        int id = 1;
        for (const auto &[k, v] :
             {std::pair{EmsKey::AnsId, year}, std::pair{EmsKey::DwgId, seat}}) {
            if (v.isNull())
                continue;
            c->ExecSQL(
                QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (:I, 'BR', :K, :V)"),
                {{QStringLiteral("I"), id++}, {QStringLiteral("K"), k}, {QStringLiteral("V"), v}});
        }
    }

    // Keeps the order in which the catalogue shows the items, so a comparison checks the order as
    // well as the visibility.
    QStringList shownCaptions(TBrApgPage *page) const
    {
        QStringList out;
        for (TBrAttItem *i : dmEmsAtt->ShownItems(page))
            out << i->Caption;
        return out;
    }

private slots:
    // The database is created once and shared by all tests, so rows left by one test are seen by
    // the next. That is why storeYearAndSeat() deletes the parameters before it writes.
    void initTestCase()
    {
        db = EmsTest::FreshDatabase(true);
        RegisterEmsCoreForms();
        BrRegisterClass<TStandInCand>(QStringLiteral("TfmEmsCand"));
        BrRegisterClass<TStandInCommissioni>(QStringLiteral("TfmEmsCommissioni"));
    }

    // Qt Test calls this after each test function, also after a failed check, so the global
    // modules do not survive into the next start().
    void cleanup() { stop(); }

    // A failed login stops the start-up before the report module and the catalogue, hence the zero
    // counts. The window is not closed within FormActivate() itself, so its closing has to be
    // waited for.
    void failedLoginEndsTheProgram()
    {
        start();
        fmEmsMain->show();
        fmEmsMain->FormActivate(); // no login answer: the user gives up
        QVERIFY(fmEmsMain->LoginFailed());
        QCOMPARE(reportModules, 0);
        QVERIFY(!fmEmsMain->CatalogueBuilt());
        QCOMPARE(fmEmsMain->mxOLBar->HeaderCount(), 0);
        QTRY_VERIFY(!fmEmsMain->isVisible()); // closed by the posted message
    }

    void loginWithoutSchoolYearWarnsThenAsks()
    {
        storeYearAndSeat(QString(), QString());
        start();
        login();
        QStringList order;
        // The message and the dialog write into the same list, so its order proves that the
        // warning comes first.
        dialogs->OnMessage = [&](const TBrScriptedDialogs::Shown &) {
            order << QStringLiteral("message");
        };
        onDialog = nullptr; // the user cancels the dialog
        // Replaces the runner set by start(), so it has to come after that call and must count
        // dialogRuns itself.
        TBrParamManager::SetDialogRunner([&](TBrParamManager &) {
            order << QStringLiteral("dialog");
            ++dialogRuns;
            return false;
        });
        fmEmsMain->FormActivate();
        QCOMPARE(order, (QStringList{QStringLiteral("message"), QStringLiteral("dialog")}));
        QCOMPARE(dialogs->Messages.at(0).Text,
                 QStringLiteral("E' necessario impostare l'anno scolastico e la sede di lavoro."));
        // Cancelling the dialog does not stop the start-up: the report module and the catalogue
        // are still made.
        QCOMPARE(reportModules, 1);
        QVERIFY(fmEmsMain->CatalogueBuilt());
        // A later activation builds nothing twice.
        const int headers = fmEmsMain->mxOLBar->HeaderCount();
        fmEmsMain->FormActivate();
        QCOMPARE(reportModules, 1);
        QCOMPARE(fmEmsMain->mxOLBar->HeaderCount(), headers);
        QCOMPARE(dialogRuns, 1);
    }

    void catalogueContent()
    {
        storeYearAndSeat(QStringLiteral("2026"), QStringLiteral("1"));
        start();
        login();
        fmEmsMain->FormActivate();
        // Both parameters are stored, so the start-up has no reason to open the dialog.
        QCOMPARE(dialogRuns, 0);
        QStringList pages;
        for (TBrApgPage *p : dmEmsAtt->ShownPages())
            pages << p->Caption;
        QCOMPARE(pages, (QStringList{QStringLiteral("Candidati"), QStringLiteral("Commissioni"),
                                     QStringLiteral("Stampe"), QStringLiteral("Dati alunni"),
                                     QStringLiteral("Dati commissioni"), QStringLiteral("Tabelle"),
                                     QStringLiteral("Strumenti/Utilità")}));
        QCOMPARE(
            shownCaptions(dmEmsAtt->xpgCand),
            (QStringList{QStringLiteral("Candidati"), QStringLiteral("Sostituzione di un dato"),
                         QStringLiteral("Diario colloqui"),
                         QStringLiteral("Assegnazione numero diploma")}));
        QCOMPARE(
            shownCaptions(dmEmsAtt->xpgTabelle),
            (QStringList{QStringLiteral("Tipo commissario"),
                         QStringLiteral("Presentazione candidato"), QStringLiteral("Curricoli")}));
        QCOMPARE(shownCaptions(dmEmsAtt->xpgDatiComm),
                 (QStringList{QStringLiteral("Esporta Crediti per Commissione Web"),
                              QStringLiteral("Importazione da SIDI Commissioni web"),
                              QStringLiteral("Esporta Valutazioni per SIDI")}));
        QVERIFY(!dmEmsAtt->xasCrdx->Enabled);
        QCOMPARE(dmEmsAtt->xafCand->HelpContext, 9000);
        QCOMPARE(fmEmsMain->ImageList.Count(), 21);
        QCOMPARE(fmEmsMain->ImageList.Name(16), QStringLiteral("SCIOSELA"));
        QCOMPARE(fmEmsMain->windowTitle(), QStringLiteral("Orma"));
        QCOMPARE(fmEmsMain->mxOLBar->currentIndex(), 0);
        // Panel 2 shows the school year built from the stored first year, 2026 giving 2026/2027;
        // panel 1 shows the seat.
        QCOMPARE(fmEmsMain->Panels(2)->Text(), QStringLiteral("2026/2027"));
        QCOMPARE(fmEmsMain->Panels(1)->Text(), QStringLiteral("1"));
        // Only the end of each path is compared, so the check does not depend on where the program
        // is placed. The closing slash is part of it.
        QVERIFY(dmEmsAtt->xasValx->Directory.endsWith(QStringLiteral("BIN/")));
        QVERIFY(dmEmsAtt->xacExportComm->Directory.endsWith(QStringLiteral("ETC/fenova/")));
    }

    void everyCatalogueImageIsAThemeIcon()
    {
        storeYearAndSeat(QStringLiteral("2026"), QStringLiteral("1"));
        start();
        login();
        fmEmsMain->FormActivate();
        // Makes sure that the loop below has something to check: with an empty list it would pass
        // without testing anything.
        QVERIFY(fmEmsMain->ImageList.Count() >= 21);
        for (int i = 0; i < fmEmsMain->ImageList.Count(); ++i) {
            const QString name = fmEmsMain->ImageList.Name(i);
            // An image without a theme icon gives an empty name; the message then tells which one
            // it was.
            QVERIFY2(!BrThemeIconName(name).isEmpty(), qPrintable(name));
        }
        // The pictures of the main window at both screen sizes, looked at by a person.
        EmsTest::Picture(fmEmsMain, QStringLiteral("ems-main-catalogue"));
    }

    void statusPanels_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2008") << "2008"
                              << "2008/2009";
        QTest::newRow("not a number") << "abc"
                                      << "N/A";
        QTest::newRow("zero") << "0"
                              << "N/A";
        // With a null year no row is stored, and the panel keeps the text it had. That differs
        // from "0" and "abc", which are stored and shown as N/A.
        QTest::newRow("null") << QString() << "prima";
    }

    void statusPanels()
    {
        QFETCH(QString, year);
        QFETCH(QString, shown);
        // The seat is missing in every row of the table, so panel 1 has to keep its text each
        // time.
        storeYearAndSeat(year, QString());
        start();
        auto c = EmsTest::Connect(db, true);
        // Takes the default manager away, so that the panels are refreshed without it.
        SetBrDefaultParamManager(nullptr);
        // Known texts are set first; otherwise a panel that was left alone could not be told from
        // one that was written.
        fmEmsMain->Panels(2)->SetText(QStringLiteral("prima"));
        fmEmsMain->Panels(1)->SetText(QStringLiteral("sede"));
        fmEmsMain->RefreshPanels();
        QCOMPARE(fmEmsMain->Panels(2)->Text(), shown);
        QCOMPARE(fmEmsMain->Panels(1)->Text(), QStringLiteral("sede"));
        // c is destroyed at the end of the function, so the global connection must not keep
        // pointing to it.
        SetBrGlobConn(nullptr);
    }

    // The year here is the global value, thus an id such as 57 and not a calendar year. Null, 0
    // and a text that is not a number all count as missing.
    void missingYearOrSeatRefusesTheItems_data()
    {
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QVariant>("seat");
        QTest::addColumn<QString>("message");
        const QString head =
            QStringLiteral("I parametri non sono stati impostati correttamente:\r\n");
        QTest::newRow("no year") << QVariant() << QVariant(1) << head + "  Anno scolastico\r\n";
        QTest::newRow("year 0") << QVariant(QStringLiteral("0")) << QVariant(1)
                                << head + "  Anno scolastico\r\n";
        QTest::newRow("year abc") << QVariant(QStringLiteral("abc")) << QVariant(1)
                                  << head + "  Anno scolastico\r\n";
        QTest::newRow("no seat") << QVariant(57) << QVariant() << head + "  Sede di lavoro\r\n";
        // With both missing, the message has one line for each, the year before the seat.
        QTest::newRow("neither") << QVariant() << QVariant()
                                 << head + "  Anno scolastico\r\n  Sede di lavoro\r\n";
    }

    void missingYearOrSeatRefusesTheItems()
    {
        QFETCH(QVariant, year);
        QFETCH(QVariant, seat);
        QFETCH(QString, message);
        // There is no login: the two global values are set directly, and only after start(), which
        // clears them.
        start();
        xgvmGlobalVar().SetValues(EmsKey::AnsId, year);
        xgvmGlobalVar().SetValues(EmsKey::DwgId, seat);
        // The handler refuses an item by setting allow to false, so it must start as true.
        bool allow = true;
        dmEmsAtt->AnsMissBeforeExecute(dmEmsAtt->xafCand, allow);
        QVERIFY(!allow);
        QCOMPARE(dialogs->LastText(), message);
        QCOMPARE(dialogs->Messages.last().Kind, mtWarning);
        // The candidate-data completion needs them as well.
        dialogs->Messages.clear();
        // The messages were cleared just above, so LastText() can only be the second warning. The
        // first call left allow false, hence the new start value.
        allow = true;
        // Checked first because the next line calls the handler directly.
        QVERIFY(dmEmsAtt->xafImportCreFrm->BeforeExecute);
        dmEmsAtt->xafImportCreFrm->BeforeExecute(dmEmsAtt->xafImportCreFrm, allow);
        QVERIFY(!allow);
        QCOMPARE(dialogs->LastText(), message);
    }

    void windowsOpenOnceAndSideBySide()
    {
        storeYearAndSeat(QStringLiteral("2026"), QStringLiteral("1"));
        start();
        login();
        fmEmsMain->show();
        fmEmsMain->FormActivate();
        QVERIFY(dmEmsAtt->xafCand->Execute());
        QCOMPARE(fmEmsMain->MDIChildCount(), 1);
        QVERIFY(!dmEmsAtt->xafCand->Execute()); // refused: the open one comes to front
        QCOMPARE(fmEmsMain->MDIChildCount(), 1);

        // The three items open separate windows, which makes 1 + 3 = 4 children. Being open counts
        // per item: a second choice of xafCommni2 is refused, although xafCommni and xafCommni3
        // could open beside it.
        QVERIFY(dmEmsAtt->xafCommni->Execute());
        QVERIFY(dmEmsAtt->xafCommni2->Execute());
        QVERIFY(dmEmsAtt->xafCommni3->Execute());
        QVERIFY(!dmEmsAtt->xafCommni2->Execute());
        QCOMPARE(fmEmsMain->MDIChildCount(), 4);
        QStringList captions;
        for (QWidget *w : fmEmsMain->MDIChildren()) {
            captions << w->windowTitle();
            if (auto *pc = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))) {
                // The tab bar is hidden, so each window stays on the page its catalogue item
                // chose.
                QVERIFY(!pc->tabBar()->isVisible());
                if (w->windowTitle() == QStringLiteral("Commissioni: Candidati"))
                    QCOMPARE(pc->currentIndex(), 2);
                if (w->windowTitle() == QStringLiteral("Commissioni: Commissari"))
                    QCOMPARE(pc->currentIndex(), 1);
            }
        }
        QVERIFY(captions.contains(QStringLiteral("Commissioni: Configurazione")));

        // Parameters are refused while children are open.
        QVERIFY(!dmEmsAtt->xacParam->Execute());
        QCOMPARE(
            dialogs->LastText(),
            QStringLiteral("Bisogna chiudere tutte le finestre attive per modificare i parametri"));
        QCOMPARE(dialogRuns, 0);
        // The refusal depends on open children, so they are closed before the same item is tried
        // again.
        fmEmsMain->mdiArea->closeAllSubWindows();
        QCOMPARE(fmEmsMain->MDIChildCount(), 0);
        int refreshed = 0;
        dmEmsAtt->OnRefreshReportSQL = [&] { ++refreshed; };
        // Plays a user who changes the year to 2025 and confirms.
        onDialog = [](TBrParamManager &m) {
            m.SetStoredValue(EmsKey::AnsId, QStringLiteral("2025"));
        };
        QVERIFY(dmEmsAtt->xacParam->Execute());
        QCOMPARE(dialogRuns, 1);
        // A confirmed dialog has to refresh the report statements once and the status bar as well.
        QCOMPARE(refreshed, 1);
        QCOMPARE(fmEmsMain->Panels(2)->Text(), QStringLiteral("2025/2026"));
        // The global value holds the id of the school year, not the year: the stored 2025 becomes
        // 56.
        QCOMPARE(xgvmGlobalVar().GetValues(EmsKey::AnsId).toInt(), 56);
    }

    // The link bar's button runs the catalogue item: refused with a window open, and the status
    // bar and the report statements follow the new year.
    void linkBarParametersRunTheCatalogueItem()
    {
        storeYearAndSeat(QStringLiteral("2026"), QStringLiteral("1"));
        start();
        login();
        fmEmsMain->show();
        fmEmsMain->FormActivate();
        int refreshed = 0;
        dmEmsAtt->OnRefreshReportSQL = [&] { ++refreshed; };
        onDialog = [](TBrParamManager &m) {
            m.SetStoredValue(EmsKey::AnsId, QStringLiteral("2025"));
        };
        QVERIFY(dmEmsAtt->xafCand->Execute());
        // trigger() returns nothing, so the refusal is read from the message, the unchanged dialog
        // count and the unchanged panel.
        fmEmsMain->lkMain->acParams->trigger();
        QCOMPARE(
            dialogs->LastText(),
            QStringLiteral("Bisogna chiudere tutte le finestre attive per modificare i parametri"));
        QCOMPARE(dialogRuns, 0);
        QCOMPARE(fmEmsMain->Panels(2)->Text(), QStringLiteral("2026/2027"));
        fmEmsMain->mdiArea->closeAllSubWindows();
        fmEmsMain->lkMain->acParams->trigger();
        QCOMPARE(dialogRuns, 1);
        QCOMPARE(refreshed, 1);
        QCOMPARE(fmEmsMain->Panels(2)->Text(), QStringLiteral("2025/2026"));
        QCOMPARE(xgvmGlobalVar().GetValues(EmsKey::AnsId).toInt(), 56);
    }

    // A step between the login and the catalogue that fails (here the parameter dialog's list
    // of score profiles): the error is shown and the program ends.
    void startUpErrorEndsTheProgram()
    {
        // Nothing is stored, so the start-up opens the parameter dialog and with it the failing
        // step below.
        storeYearAndSeat(QString(), QString());
        start();
        login();
        fmEmsMain->show();
        onDialog = [](TBrParamManager &m) {
            bool def = true;
            TBrParamItem *p = m.FindParam(QStringLiteral("EMSP_DefaultVotiProfile"));
            auto c = EmsTest::Connect(m.Connection()->DatabaseName, false);
            // The unknown column makes the statement fail inside the dialog runner, and the error
            // passes from there into the start-up code.
            c->ExecSQL(QStringLiteral("SELECT no_such_column FROM TPRV_PROFILOVOTI"));
            emit m.FillListParam(nullptr, p, def);
        };
        fmEmsMain->FormActivate();
        QVERIFY(fmEmsMain->StartFailed());
        QVERIFY(!fmEmsMain->CatalogueBuilt());
        // The engine may report the column in upper case although the statement has it in lower
        // case, so the comparison ignores case.
        QVERIFY2(
            dialogs->LastText().contains(QStringLiteral("NO_SUCH_COLUMN"), Qt::CaseInsensitive),
            qPrintable(dialogs->LastText()));
        QTRY_VERIFY(!fmEmsMain->isVisible()); // closed by the posted message
        // The count is taken before the second activation, which must neither repeat the start-up
        // nor show another message.
        const int shown = dialogs->Messages.size();
        fmEmsMain->FormActivate(); // nothing more happens
        QCOMPARE(dialogs->Messages.size(), shown);
    }

    // SIGTERM after the login (the engine attached): the program ends as "Esci" does.
    void sigtermAfterTheLoginEndsTheProgram()
    {
        storeYearAndSeat(QStringLiteral("2026"), QStringLiteral("1"));
        start();
        int ended = 0;
        // The callback only counts, so the test process goes on and can look at the state the
        // program ended in.
        BrInstallTerminationHandler(fmEmsMain, [&ended] { ++ended; });
        login();
        fmEmsMain->show();
        fmEmsMain->FormActivate();
        QVERIFY(fmEmsMain->CatalogueBuilt());
        // A child window is left open on purpose, to show that ending the program closes it too.
        QVERIFY(dmEmsAtt->xafCand->Execute());
        ::raise(SIGTERM);
        // The signal is not handled within raise() but later in the event loop, so the test has to
        // wait for it.
        QTRY_COMPARE(ended, 1);
        QVERIFY(!fmEmsMain->isVisible());
        QCOMPARE(fmEmsMain->MDIChildCount(), 0);
        // Ending the program closes the windows but leaves the connection open.
        QVERIFY(dmEmsConn->xqoMain->Connected());
    }

    void lookupEditorsFromTheCatalogue()
    {
        storeYearAndSeat(QStringLiteral("2026"), QStringLiteral("1"));
        start();
        login();
        // A fixed size for the picture saved at the end.
        fmEmsMain->resize(1000, 640);
        fmEmsMain->show();
        fmEmsMain->FormActivate();
        QVERIFY(dmEmsAtt->xafPresentaz->Execute());
        // value(0) gives null when no window is open, and the cast gives null for another class,
        // so the one check below covers both cases.
        auto *w = qobject_cast<TfmEmsSimpleTabEdit *>(fmEmsMain->MDIChildren().value(0));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tabella: Presentazione candidato"));
        TBrQueryCollection *q = w->frEmsSimpleTab->DataSet();
        QVERIFY(q->Active());
        auto c = EmsTest::Connect(db, false);
        // The rows are counted over a second connection, so the editor's record count is compared
        // with the table and not with itself.
        QCOMPARE(q->RecordCount(),
                 c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TPRS_PRESENTAZ")).toInt());
        // A second choice of the item brings the same window to front.
        QVERIFY(!dmEmsAtt->xafPresentaz->Execute());
        QCOMPARE(fmEmsMain->MDIChildCount(), 1);

        QVERIFY(dmEmsAtt->xafTipoComm->Execute());
        QVERIFY(!dmEmsAtt->xafPosCand->Visible); // hidden: not offered, its window still exists
        // A hidden item cannot be used to open the window, so the window is created by its class
        // name and added to the main window by hand.
        QWidget *pos = TBrClassRegistry::Create(QStringLiteral("TfmEmsSimpleTabCst"));
        QVERIFY(pos);
        fmEmsMain->AddMDIChild(pos);
        pos->show();
        // The three are the presentation table, the commissioner types and the window added by
        // hand.
        QCOMPARE(fmEmsMain->MDIChildCount(), 3);
        QStringList titles;
        for (QWidget *c2 : fmEmsMain->MDIChildren())
            titles << c2->windowTitle();
        QVERIFY(titles.contains(QStringLiteral("Tipo Commissario")));
        QVERIFY(titles.contains(QStringLiteral("Tabella: Posizione candidato")));
        // The first window is brought to front and the pending events are handled, so that the
        // picture shows the finished state.
        fmEmsMain->mdiArea->setActiveSubWindow(fmEmsMain->mdiArea->subWindowList().value(0));
        QApplication::processEvents();
        fmEmsMain->grab().save(QDir(EmsTest::BinaryDir()).filePath(QStringLiteral("ems-main.png")));
    }

    void programsGetNoSecretOnTheirCommandLine()
    {
        storeYearAndSeat(QStringLiteral("2026"), QStringLiteral("1"));
        start();
        // Does not use login(), whose password is empty: the check below needs a password that
        // could be found in the parameters.
        dialogs->Logins << TBrLoginData{
            db, QStringLiteral("SYSDBA"), QStringLiteral("segreta"), {}, {}};
        fmEmsMain->FormActivate();
        bool allow = true;
        // The handler is named after xasCrdx but fills the item it is given, here xasValx.
        dmEmsAtt->xasCrdxBeforeExecute(dmEmsAtt->xasValx, allow);
        // The program gets the database, the user name and "EMS", each in quotes, so that a path
        // with spaces stays one argument. Arguments() must therefore give exactly three.
        QCOMPARE(dmEmsAtt->xasValx->Param, QStringLiteral("\"%1\" \"SYSDBA\" \"EMS\"").arg(db));
        QVERIFY(!dmEmsAtt->xasValx->Param.contains(QStringLiteral("segreta")));
        QCOMPARE(dmEmsAtt->xasValx->Arguments().size(), 3);
    }
};

QTEST_MAIN(tst_EmsMain)
#include "tst_EmsMain.moc"
