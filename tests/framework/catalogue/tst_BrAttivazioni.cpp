// The function catalogue: menus and side bar built in order, refusals, form items creating
// registered classes once or several times, modal items, shell items with argument lists,
// report and component items, a missing class reported.
#include "BrApplication.h"
#include "BrAttivazioni.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrForms.h"
#include "BrMDIMain.h"
#include "EmsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QLabel>

namespace {
// Raised by the constructors of both test windows and set back to 0 by init(). The tests read it
// to tell a newly created window from one that was reused.
int created = 0;

// An MDI child with a fixed title. The catalogue creates it by its registered name, so the
// constructor must work with just a parent.
class TfmTestChild : public TfmBrChildDB
{
public:
    explicit TfmTestChild(QWidget *parent = nullptr) : TfmBrChildDB(parent)
    {
        ++created;
        setWindowTitle(QStringLiteral("Finestra di prova"));
        ClientLayout()->addWidget(new QLabel(QStringLiteral("Contenuto"), paClient));
    }
};

// The dialog for the modal run; its OK button comes from the base class and is clicked by the hook
// in modalFormItem.
class TfmTestDlg : public TfmBrOkCancDlg
{
public:
    explicit TfmTestDlg(QWidget *parent = nullptr) : TfmBrOkCancDlg(parent) { ++created; }
};
} // namespace

// Most tests build a fresh catalogue with its main window through build(); those for shell, report
// and component items need no window and make a bare TdmBrAttivazioni. Messages go to the scripted
// dialogs in dlg, so nothing waits for a user.
class tst_BrAttivazioni : public QObject
{
    Q_OBJECT

    TBrScriptedDialogs *dlg = nullptr;

    // Members are destroyed in reverse order, so the catalogue goes before the main window whose
    // bar it was given. The page pointers are plain references to what AddPage returned and are
    // not deleted here.
    struct Catalogue
    {
        std::unique_ptr<TfmBrMDIMain> main;
        std::unique_ptr<TdmBrAttivazioni> cat;
        TBrApgPage *cand = nullptr, *comm = nullptr, *hidden = nullptr, *tools = nullptr;
    };

    // Fills the catalogue but does not call its Execute, so a test can still change items before
    // the menus are built. Pages and items are added out of order, so a result in order can only
    // come from sorting.
    void build(Catalogue &c)
    {
        c.main = std::make_unique<TfmBrMDIMain>();
        LoadDefaultImages(c.main->ImageList,
                          QStringList{"ALUNNI", "REPLACE", "KCBORARI", "COMMISSIONI"}, 3);
        c.cat = std::make_unique<TdmBrAttivazioni>();
        // The false turns off sorting for this page: its items stay in the order they were added,
        // although their numbers are 10, 60 and 30.
        c.tools = c.cat->AddPage("xpgTools", "Strumenti/Utilità", 90, false);
        c.comm = c.cat->AddPage("xpgCommni", "Commissioni", 30);
        c.cand = c.cat->AddPage("xpgCand", "Candidati", 10);
        // The last false hides the page, so neither its title nor its item may show up, although
        // the item itself is left visible.
        c.hidden = c.cat->AddPage("xpgDatiConc", "Dati Conchiglia", 70, true, false);
        c.cat->AddForm(c.cand, "xafOrario", 30, "Diario colloqui", "TfmTestChild", 2);
        c.cat->AddForm(c.cand, "xafCand", 10, "Candidati", "TfmTestChild", 0);
        TBrAttForm *nascosto =
            c.cat->AddForm(c.cand, "xafNascosto", 15, "Nascosto", "TfmTestChild", 1);
        // This sets a hidden item between two visible ones (order 15, between 10 and 20), so
        // leaving it out must not disturb the others.
        nascosto->Visible = false;
        TBrAttForm *spento =
            c.cat->AddForm(c.cand, "xafSpento", 20, "Sostituzione di un dato", "TfmTestDlg", 1);
        // Unlike the hidden item, a disabled one is still listed, but greyed and refusing to run.
        spento->Enabled = false;
        TBrAttForm *multi = c.cat->AddForm(c.comm, "xafCommni", 10, "Commissioni: Configurazione",
                                           "TfmTestChild", 3);
        multi->MultipleInstance = true;
        c.cat->AddForm(c.hidden, "xafImpConchiglia", 20, "Importazione punteggi da conchiglia",
                       "TfmEmsConchigliaImport", 1);
        c.cat->AddComponent(c.tools, "xacParam", 10, "Parametri", 1);
        // No class is registered under this name. The item can still be added and listed, because
        // the name is looked up only when the item runs; missingClassIsReported relies on it.
        c.cat->AddForm(c.tools, "xafTraduzioni", 60, "Traduzioni", "TfmNonRegistrata", 1);
        c.cat->AddShell(c.tools, "axcExpStampaDigitale", 30, "Stampa digitale",
                        "EmsStampaDigitale.fnp", 1);
        c.cat->SetContainer(c.main->mxOLBar);
        c.main->show();
    }

    QStringList menuTitles(TfmBrMDIMain *main)
    {
        QStringList out;
        for (QAction *a : main->mmMenu->actions())
            out << a->text();
        return out;
    }

private slots:
    // The catalogue knows its forms by name alone, so the classes must be registered before any
    // item runs. Once is enough, as the registry outlives the single tests.
    void initTestCase()
    {
        BrRegisterClass<TfmTestChild>(QStringLiteral("TfmTestChild"));
        BrRegisterClass<TfmTestDlg>(QStringLiteral("TfmTestDlg"));
    }

    void init()
    {
        // A new set of scripted dialogs per test means that the counts of Messages start from
        // zero.
        dlg = TBrScriptedDialogs::Install();
        // The hook set in modalFormItem captures a local variable of that test, so it must not
        // stay in place for the next one.
        BrSetModalHook(nullptr);
        created = 0;
    }

    void registry()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("tfmtestchild")));
        QVERIFY(!TBrClassRegistry::Contains(QStringLiteral("TfmNonRegistrata")));
        // An unknown name gives a null pointer and no exception, so callers have to check the
        // result.
        QVERIFY(!TBrClassRegistry::Create(QStringLiteral("TfmNonRegistrata")));
        // Created without a parent, the widget belongs to the caller; the unique_ptr frees it.
        std::unique_ptr<QWidget> w(TBrClassRegistry::Create(QStringLiteral("TfmTestChild")));
        QVERIFY(dynamic_cast<TfmTestChild *>(w.get()));
        QCOMPARE(w->objectName(), QStringLiteral("TfmTestChild"));
        TBrClassRegistry::Register(QStringLiteral("TfmTemp"),
                                   [](QWidget *p) { return new QWidget(p); });
        // Names are kept in lower case, which is also why "tfmtestchild" was found above.
        QVERIFY(TBrClassRegistry::Names().contains(QStringLiteral("tfmtemp")));
        TBrClassRegistry::Unregister(QStringLiteral("TfmTemp"));
        QVERIFY(!TBrClassRegistry::Contains(QStringLiteral("TfmTemp")));
    }

    void menuAndSideBarInOrder()
    {
        Catalogue c;
        build(c);
        c.cat->Execute();
        // The pages sit between the main window's own menus, sorted by their numbers 10, 30 and
        // 90. The hidden page with 70 is absent here and from the three headers below.
        QCOMPARE(menuTitles(c.main.get()), (QStringList{"&File", "Candidati", "Commissioni",
                                                        "Strumenti/Utilità", "F&inestre", "&?"}));
        TBrOutlookBar *bar = c.main->mxOLBar;
        QCOMPARE(bar->HeaderCount(), 3);
        QCOMPARE(bar->itemText(0), QStringLiteral("Candidati"));
        QCOMPARE(bar->itemText(2), QStringLiteral("Strumenti/Utilità"));
        // Sorted page by Order, hidden item left out; unsorted page in the order of creation.
        QCOMPARE(bar->ItemCaptions(0),
                 (QStringList{"Candidati", "Sostituzione di un dato", "Diario colloqui"}));
        QCOMPARE(bar->ItemCaptions(2), (QStringList{"Parametri", "Traduzioni", "Stampa digitale"}));
        // Index 1 is xafSpento, the disabled item, in the sorted list of the first page.
        QVERIFY(!bar->ItemEnabled(0, 1));
        QVERIFY(!c.cat->MenuAction("xafSpento")->isEnabled());
        QVERIFY(c.cat->MenuAction("xafCand")->isEnabled());
        // Hidden items have no menu action at all, so MenuAction gives null; the item of the
        // hidden page is treated the same way.
        QVERIFY(!c.cat->MenuAction("xafNascosto"));
        QVERIFY(!c.cat->MenuAction("xafImpConchiglia"));
        // Built again: nothing doubles.
        c.cat->Execute();
        QCOMPARE(bar->HeaderCount(), 3);
        // Three menus of the main window and three visible pages make 6; a second build that added
        // instead of replacing would give 9.
        QCOMPARE(menuTitles(c.main.get()).size(), 6);
        QCOMPARE(bar->ItemCaptions(0),
                 (QStringList{"Candidati", "Sostituzione di un dato", "Diario colloqui"}));
        bar->SetActiveHeader(0);
        c.main->resize(1000, 640);
        // Opens a child window so that the picture shows more than an empty work area. The picture
        // is only saved, not compared.
        c.cat->FindItem("xafCand")->Execute();
        const QString dir = EmsTest::BinaryDir() + QStringLiteral("/ui-pictures");
        QDir().mkpath(dir);
        // Lets pending layout and paint events run before the window is grabbed.
        QApplication::processEvents();
        c.main->grab().save(dir + QStringLiteral("/catalogue-main.png"));
    }

    void formItemOnceOrSeveralTimes()
    {
        Catalogue c;
        build(c);
        c.cat->Execute();
        // The cast is sound because build() added this item with AddForm; FindItem returns the
        // base type.
        auto *item = static_cast<TBrAttForm *>(c.cat->FindItem("xafCand"));
        QList<QWidget *> initialized;
        // Called with the new form, here to replace the title set by its constructor. The caption
        // searched for below is therefore found only if this handler has run.
        item->OnInizializedForm = [&](TBrAttForm *, QWidget *form) {
            initialized << form;
            form->setWindowTitle(QStringLiteral("Anagrafica Candidato"));
        };
        c.cat->MenuAction("xafCand")->trigger();
        QCOMPARE(created, 1);
        QCOMPARE(initialized.size(), 1);
        QCOMPARE(c.main->MDIChildCount(), 1);
        QCOMPARE(FindFormByCaption(QStringLiteral("Anagrafica Candidato")), initialized.first());
        // Captions are compared with regard to case, unlike class names in the registry.
        QVERIFY(!FindFormByCaption(QStringLiteral("anagrafica candidato")));
        QVERIFY(c.main->mxOLBar->ClickItem(0, 0)); // again: the open one comes to front
        QCOMPARE(created, 1);
        QCOMPARE(c.main->MDIChildCount(), 1);

        auto *multi = static_cast<TBrAttForm *>(c.cat->FindItem("xafCommni"));
        // With MultipleInstance set, two runs give two windows. Added to the one already open for
        // xafCand, both created and the count of MDI children reach 3.
        QVERIFY(multi->Execute());
        QVERIFY(multi->Execute());
        QCOMPARE(created, 3);
        QCOMPARE(multi->Instances().size(), 2);
        QCOMPARE(c.main->MDIChildCount(), 3);
        QVERIFY(dlg->Messages.isEmpty());
    }

    void beforeExecuteRefuses()
    {
        Catalogue c;
        build(c);
        TBrAttItem *item = c.cat->FindItem("xafCand");
        int after = 0;
        // The handler refuses through its allow argument and gives the reason itself. The single
        // message counted below shows that Execute adds none of its own.
        item->BeforeExecute = [](TBrAttItem *, bool &allow) {
            allow = false;
            BrMessageDlg(QStringLiteral("I parametri non sono stati impostati correttamente:\r\n%1")
                             .arg(QStringLiteral("  Anno scolastico\r\n")),
                         mtWarning, mbOK, 0);
        };
        item->AfterExecute = [&](TBrAttItem *) { ++after; };
        QVERIFY(!item->Execute());
        QCOMPARE(created, 0);
        // AfterExecute belongs to runs that took place, so a refused one must not call it.
        QCOMPARE(after, 0);
        QCOMPARE(dlg->Messages.size(), 1);
        item->BeforeExecute = [](TBrAttItem *, bool &allow) { allow = true; };
        QVERIFY(item->Execute());
        QCOMPARE(after, 1);
        // A disabled item does not run.
        QVERIFY(!c.cat->FindItem("xafSpento")->Execute());
    }

    void missingClassIsReported()
    {
        Catalogue c;
        build(c);
        // The failure is a false result and one error message naming both the class and the
        // caption of the item, not an exception.
        QVERIFY(!c.cat->FindItem("xafTraduzioni")->Execute());
        QCOMPARE(dlg->Messages.size(), 1);
        QCOMPARE(dlg->Messages.at(0).Kind, mtError);
        QVERIFY(dlg->LastText().contains(QStringLiteral("TfmNonRegistrata")));
        QVERIFY(dlg->LastText().contains(QStringLiteral("Traduzioni")));
    }

    void modalFormItem()
    {
        Catalogue c;
        build(c);
        auto *item = static_cast<TBrAttForm *>(c.cat->FindItem("xafSpento"));
        // build() left this item disabled, and a disabled item would refuse to run before any
        // dialog is made.
        item->Enabled = true;
        item->ModalForm = true;
        // A QPointer turns null when its widget is deleted, which lets the last check see that the
        // dialog is gone.
        QPointer<QWidget> shown;
        // The hook stands in for the modal loop: it gets the dialog, presses OK and hands back the
        // result, so the test does not block.
        BrSetModalHook([&](QDialog *d) {
            shown = d;
            QTest::mouseClick(static_cast<TfmTestDlg *>(d)->buOk, Qt::LeftButton);
            return d->result();
        });
        QVERIFY(item->Execute());
        QCOMPARE(item->LastModalResult, int(mrOk));
        QCOMPARE(created, 1);
        QCOMPARE(c.main->MDIChildCount(), 0);
        // Deferred deletions wait for an event loop, which does not run here, so they are
        // delivered by hand before looking at the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown); // freed after the run
    }

    void shellItemPassesAnArgumentList()
    {
        TdmBrAttivazioni cat;
        TBrApgPage *p = cat.AddPage("xpgTools", "Strumenti", 10);
        TBrAttShell *sh = cat.AddShell(p, "xasTouch", 10, "Crea file", "TOUCH");
        sh->Directory = QStringLiteral("/usr/bin/");
        // The files are checked right after Execute, so the program must have ended by then.
        sh->WaitEndOfProcess = true;
        const QString dir = EmsTest::TempDir();
        // A name full of characters that a shell would act on. The file can appear under exactly
        // this name only if the arguments reach the program without a shell in between.
        const QString odd = dir + QStringLiteral("/$(id) ; x.txt");
        // Quotes keep an argument with spaces together and are removed from it, so this text gives
        // two arguments and not a piece per space.
        sh->Param = QStringLiteral("\"%1\" \"%2/secondo file.txt\"").arg(odd, dir);
        QCOMPARE(sh->Arguments(), (QStringList{odd, dir + QStringLiteral("/secondo file.txt")}));
        QCOMPARE(sh->Target(), QStringLiteral("/usr/bin/touch")); // found without regard to case
        QVERIFY(sh->Execute());
        QVERIFY(QFile::exists(odd));
        QVERIFY(QFile::exists(dir + QStringLiteral("/secondo file.txt")));
        QVERIFY(dlg->Messages.isEmpty());

        TBrAttShell *missing = cat.AddShell(p, "xasCrdx", 20, "Esporta crediti", "crdx.exe");
        missing->Directory = dir + QStringLiteral("/BIN/");
        // A program that is not found is reported before anything starts, with a false result and
        // a message.
        QVERIFY(!missing->Execute());
        QVERIFY(dlg->LastText().startsWith(QStringLiteral("Programma non trovato")));

        // Started without waiting.
        TBrAttShell *detached = cat.AddShell(p, "xasTrue", 30, "Vero", "/bin/true");
        // True here means that the program was started; its end is not awaited.
        QVERIFY(detached->Execute());
    }

    // Waiting for the end of a program keeps the event loop running (timers, painting) and
    // gives its exit code.
    void waitingForAProgramKeepsTheWindowsAlive()
    {
        TdmBrAttivazioni cat;
        TBrApgPage *p = cat.AddPage("xpgTools", "Strumenti", 10);
        TBrAttShell *sh = cat.AddShell(p, "xasSleep", 10, "Attesa", "/bin/sh");
        sh->WaitEndOfProcess = true;
        // The quoted part must arrive as one argument, since sh takes just the text after -c as
        // its command.
        sh->Param = QStringLiteral("-c \"sleep 0.3; exit 3\"");
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(20);
        // An exit code other than 0 does not make the run fail: Execute gives true, shows no
        // message and leaves the 3 in LastExitCode.
        QVERIFY(sh->Execute());
        timer.stop();
        QCOMPARE(sh->LastExitCode, 3);
        // At 20 ms, a wait of 0.3 s has room for about 15 ticks. Asking for 3 leaves slack for a
        // slow machine, while a blocked event loop would give none.
        QVERIFY(ticks >= 3);
        QVERIFY(dlg->Messages.isEmpty());
    }

    void reportAndComponentItems()
    {
        TdmBrAttivazioni cat;
        TBrApgPage *p = cat.AddPage("xpgStampe", "Stampe", 40, false);
        TBrAttReport *rep = cat.AddReport(p, "xrpStampe", 0, "Stampe", "EMS");
        // Without an OnExecuteReport handler the item has nothing to run, so it tells the user and
        // gives false.
        QVERIFY(!rep->Execute());
        QCOMPARE(dlg->LastText(), QStringLiteral("Le stampe non sono disponibili."));
        QString ran;
        rep->RptId = 12;
        rep->OnExecuteReport = [&](TBrAttReport *r) {
            ran = QStringLiteral("%1:%2").arg(r->CodAppl).arg(r->GetRptId());
        };
        QVERIFY(rep->Execute());
        QCOMPARE(ran, QStringLiteral("EMS:12"));

        TBrAttComponent *comp = cat.AddComponent(p, "xacParam", 10, "Parametri");
        QStringList order;
        // The three handlers write to one list, so the check covers their order as well as the
        // fact that they ran.
        comp->BeforeExecute = [&](TBrAttItem *, bool &allow) {
            order << "before";
            allow = true;
        };
        comp->OnExecute = [&](TBrAttComponent *) { order << "execute"; };
        comp->AfterExecute = [&](TBrAttItem *) { order << "after"; };
        QVERIFY(comp->Execute());
        QCOMPARE(order, (QStringList{"before", "execute", "after"}));
        // An error in the handler is shown and AfterExecute does not run.
        comp->OnExecute = [](TBrAttComponent *) { throw EBrError(QStringLiteral("Errore")); };
        order.clear();
        QVERIFY(!comp->Execute());
        QCOMPARE(order, QStringList{"before"});
        QCOMPARE(dlg->LastText(), QStringLiteral("Errore"));
    }
};

// Widgets are created here, so this needs a full QApplication, not the core one of a GUI-less
// test.
QTEST_MAIN(tst_BrAttivazioni)
#include "tst_BrAttivazioni.moc"
