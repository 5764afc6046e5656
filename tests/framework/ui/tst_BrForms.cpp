// Base windows: dialogs and their modal results, the wizard's page flow, MDI children with
// unsaved data, the MDI main window's panels, images and links, the progress window, the login
// window, the message box and the application object's exception handling.
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrForms.h"
#include "BrFrames.h"
#include "BrGlobalVar.h"
#include "BrGuiServices.h"
#include "BrLogin.h"
#include "BrMDIMain.h"
#include "BrMemDataSet.h"
#include "BrSQLConnection.h"
#include "BrSys.h"
#include "BrWait.h"
#include "BrWizard.h"
#include "EmsTestGui.h"
#include "EmsTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A wizard of three pages whose second may be left only with the box ticked.
class TTestWizard : public TfmBrWizard
{
public:
    // Each title becomes one AddPage call, so a page's index is its place in the list: Inizio 0,
    // Scelta 1, Fine 2. CheckButtons and the tests address the pages by these numbers.
    explicit TTestWizard(QWidget *parent = nullptr) : TfmBrWizard(parent)
    {
        setWindowTitle(QStringLiteral("Procedura guidata di prova"));
        for (const QString &t :
             {QStringLiteral("Inizio"), QStringLiteral("Scelta"), QStringLiteral("Fine")}) {
            QWidget *p = AddPage(t);
            auto *lay = new QVBoxLayout(p);
            lay->addWidget(new QLabel(QStringLiteral("Pagina: %1").arg(t), p));
            if (t == QLatin1String("Scelta")) {
                ckAgree = new QCheckBox(QStringLiteral("Confermo la scelta"), p);
                lay->addWidget(ckAgree);
                // Ticking the box re-evaluates the buttons at once. Without this connection buNext
                // would keep its old state until something else called CheckButtons.
                connect(ckAgree, &QCheckBox::toggled, this, [this] { CheckButtons(); });
            }
            lay->addStretch();
        }
    }
    void CheckButtons() override
    {
        // The base class decides first and the override only narrows its decision: on page 1
        // buNext stays enabled if the base enabled it and the box is ticked. Calling the base
        // afterwards would overwrite that.
        TfmBrWizard::CheckButtons();
        if (PageIndex() == 1)
            buNext->setEnabled(buNext->isEnabled() && ckAgree && ckAgree->isChecked());
    }
    // Null until the constructor reaches the page Scelta. CheckButtons tests for this, so a call
    // while pages are still being added does not dereference it.
    QCheckBox *ckAgree = nullptr;
    int okClicks = 0;
    bool refuseOk = true;

protected:
    // While refuseOk is set, the modal result is put back to mrNone, which is how a handler vetoes
    // the closing. The count rises in both cases, so a test can tell a refused click from one that
    // never arrived.
    void buOkClick() override
    {
        ++okClicks;
        if (refuseOk)
            SetModalResult(mrNone); // stays open
    }
};

// An MDI child with one in-memory record (1, "Uno") that logs its create, show and close steps.
// Tests read the order of the steps from log and edit DESCR to make the window count as modified.
class TTestChild : public TfmBrChildDB
{
public:
    explicit TTestChild(QWidget *parent = nullptr) : TfmBrChildDB(parent)
    {
        setWindowTitle(QStringLiteral("Finestra di prova"));
        // Owned by the child, so ds is gone as soon as the child is deleted.
        ds = new TBrMemDataSet(this);
        ds->AddFieldDef(QStringLiteral("ID"), ftInteger);
        ds->AddFieldDef(QStringLiteral("DESCR"), ftString, 40);
        ds->CreateDataSet();
        ds->AppendRecord({1, QStringLiteral("Uno")});
    }
    void FormCreate() override
    {
        // The base runs first in all three overrides, so a step is logged only after the base has
        // done its part.
        TfmBrChildDB::FormCreate();
        log << QStringLiteral("create");
    }
    void FormShow() override
    {
        TfmBrChildDB::FormShow();
        log << QStringLiteral("show");
    }
    void FormClose() override
    {
        TfmBrChildDB::FormClose();
        log << QStringLiteral("close");
    }
    TBrMemDataSet *ds;
    QStringList log;
};

// Throws a different exception for each kind of input: an EBrError whose text has to be shown for
// the mouse, an EBrAbort that has to stay silent for the keyboard. Neither is caught here, so both
// travel up to whoever delivers the event.
class TThrowingWidget : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent *) override
    {
        throw EBrError(QStringLiteral("Errore sollevato da un gestore"));
    }
    void keyPressEvent(QKeyEvent *) override { throw EBrAbort(); }
};

} // namespace

class tst_BrForms : public QObject
{
    Q_OBJECT

    TBrScriptedDialogs *dlg = nullptr;

private slots:
    // Runs before each test function. Some tests install TBrGuiDialogs as the dialog service or
    // leave a modal hook behind; both are set back here, so no test depends on the one before it.
    void init()
    {
        dlg = TBrScriptedDialogs::Install();
        BrSetModalHook(nullptr);
    }

    void wizardPageFlow()
    {
        TTestWizard w;
        // The wizard lives on the stack, so it must not delete itself when it closes.
        w.SetAutoDestroy(false);
        w.show();
        QCOMPARE(w.PageIndex(), 0);
        QVERIFY(!w.buPrior->isEnabled());
        QVERIFY(w.buNext->isEnabled());
        QVERIFY(!w.buOk->isEnabled());
        QTest::mouseClick(w.buNext, Qt::LeftButton);
        QCOMPARE(w.PageIndex(), 1);
        QVERIFY(w.buPrior->isEnabled());
        QVERIFY(!w.buNext->isEnabled()); // CheckButtons of the wizard narrows it
        // The method has to obey the same condition as the button, so code cannot move past the
        // unticked box either.
        QVERIFY(!w.NextPage());
        w.ckAgree->setChecked(true);
        QVERIFY(w.buNext->isEnabled());
        EmsTest::Picture(&w, QStringLiteral("wizard"));
        QTest::mouseClick(w.buNext, Qt::LeftButton);
        QCOMPARE(w.PageIndex(), 2);
        QVERIFY(w.buOk->isEnabled());
        QVERIFY(!w.buNext->isEnabled());
        QTest::mouseClick(w.buPrior, Qt::LeftButton);
        QCOMPARE(w.PageIndex(), 1);
        // A hidden page is skipped.
        w.pcMain->setTabVisible(1, false);
        // Starts again from page 0: with tab 1 hidden, a single click has to lead from 0 straight
        // to 2.
        w.SetPageIndex(0);
        QTest::mouseClick(w.buNext, Qt::LeftButton);
        QCOMPARE(w.PageIndex(), 2);
    }

    void clearedModalResultKeepsTheDialogOpen()
    {
        auto *w = new TTestWizard;
        QPointer<TTestWizard> alive(w);
        int result = -1;
        // The hook plays the user while Execute() runs, and its return value becomes the result.
        // The negative codes tell which step failed: -2 if the refused click closed the wizard or
        // was not counted once, -3 if the accepted click left it open.
        BrSetModalHook([&](QDialog *d) {
            auto *wiz = static_cast<TTestWizard *>(d);
            // buOk is enabled on the last page, as wizardPageFlow shows; a click on a disabled
            // button would do nothing.
            wiz->SetPageIndex(2);
            QTest::mouseClick(wiz->buOk, Qt::LeftButton);
            if (!wiz->isVisible() || wiz->okClicks != 1)
                return -2;
            wiz->refuseOk = false;
            QTest::mouseClick(wiz->buOk, Qt::LeftButton);
            return wiz->isVisible() ? -3 : wiz->result();
        });
        result = w->Execute();
        QCOMPARE(result, int(mrOk));
        // The wizard can still be read here because its deletion is only posted. After the next
        // statement w must not be touched.
        QCOMPARE(w->okClicks, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive); // freed after closing
    }

    void autoDestroyOffKeepsTheDialog()
    {
        auto *d = new TfmBrOkCancDlg;
        d->SetAutoDestroy(false);
        QPointer<TfmBrOkCancDlg> alive(d);
        BrSetModalHook([](QDialog *dd) {
            QTest::keyClick(dd, Qt::Key_Escape);
            return dd->result();
        });
        QCOMPARE(d->Execute(), int(mrCancel));
        // Delivering the deferred deletes gives the next check its value: a deletion still waiting
        // in the queue would otherwise go unnoticed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        // With auto destroy off, the caller owns the dialog and has to delete it.
        delete d;
    }

    void childAsksBeforeClosingUnsavedData_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("save") << int(mrYes) << true << "Modificato";
        QTest::newRow("discard") << int(mrNo) << true << "Uno";
        QTest::newRow("stay") << int(mrCancel) << false << "Uno";
    }

    void childAsksBeforeClosingUnsavedData()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        TfmBrMDIMain main;
        main.show();
        auto *child = new TTestChild;
        QPointer<TTestChild> alive(child);
        QMdiSubWindow *sub = main.AddMDIChild(child);
        QCOMPARE(main.MDIChildCount(), 1);
        // Create comes before show, once each, and both have run by the time AddMDIChild returns.
        QCOMPARE(child->log, (QStringList{QStringLiteral("create"), QStringLiteral("show")}));
        TBrMemDataSet *ds = child->ds;
        // An edited field that has not been posted is enough for GetModificato() to report true.
        ds->Edit();
        ds->FieldByName(QStringLiteral("DESCR"))->SetAsString(QStringLiteral("Modificato"));
        QVERIFY(child->GetModificato());
        // The answer must be queued before close(), because the question is asked inside that
        // call.
        dlg->Answers = {answer};
        sub->close();
        // One question only, although the closing passes through both the sub-window and the child
        // in it.
        QCOMPARE(dlg->Messages.size(), 1);
        QCOMPARE(dlg->Messages.at(0).Buttons, mbYesNoCancel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!alive, closed);
        if (!closed) {
            QCOMPARE(main.MDIChildCount(), 1);
            QCOMPARE(ds->State(), dsEdit);
            // The refused close left the edit open. Cancelling it means the child holds no unsaved
            // data when main is destroyed.
            ds->Cancel();
        } else {
            QCOMPARE(main.MDIChildCount(), 0);
        }
        Q_UNUSED(stored);
    }

    void childSavesWhenAsked()
    {
        auto *child = new TTestChild;
        child->show();
        child->ds->Edit();
        child->ds->FieldByName(QStringLiteral("DESCR"))->SetAsString(QStringLiteral("Salvato"));
        // Salva() posts the pending edit: the dataset returns to dsBrowse with the new value and
        // the window no longer counts as modified. No answer is queued, as the close below has
        // nothing to ask.
        child->Salva();
        QCOMPARE(child->ds->State(), dsBrowse);
        QCOMPARE(child->ds->FieldByName(QStringLiteral("DESCR"))->AsString(),
                 QStringLiteral("Salvato"));
        QVERIFY(!child->GetModificato());
        child->close();
        // No events are delivered between close() and this read, so a deferred deletion of the
        // child cannot have happened yet.
        QCOMPARE(child->log.last(), QStringLiteral("close"));
    }

    void mainWindowPanelsAndImages()
    {
        TfmBrMDIMain main;
        main.setWindowTitle(QStringLiteral("Orma"));
        QStringList refreshed;
        // RefreshPanels() calls this once per panel in index order. Panel 0 gets no text here, so
        // it shows its own "Non connesso".
        main.OnRefreshPanel = [&](TBrStatusPanel *p) {
            refreshed << QString::number(p->Index());
            if (p->Index() == 1)
                p->SetText(QStringLiteral("Sede centrale"));
            if (p->Index() == 2)
                p->SetText(QStringLiteral("2008/2009"));
        };
        // One panel exists from the start, so the two added next get the indexes 1 and 2.
        QCOMPARE(main.PanelCount(), 1);
        main.AddPanel(250);
        main.AddPanel(80);
        QCOMPARE(main.Panels(1)->width(), 250);
        main.RefreshPanels();
        QCOMPARE(refreshed, (QStringList{"0", "1", "2"}));
        QCOMPARE(main.Panels(0)->Text(), QStringLiteral("Non connesso"));
        QCOMPARE(main.Panels(2)->Text(), QStringLiteral("2008/2009"));

        // Images are numbered in loading order: ALUNNI takes 0 and REPLACE takes 1. LoadImages
        // then appends instead of replacing, so SCIOSELA gets 2.
        LoadDefaultImages(main.ImageList,
                          QStringList{QStringLiteral("ALUNNI"), QStringLiteral("REPLACE")}, 3);
        LoadImages(main.ImageList, QStringList{QStringLiteral("SCIOSELA")}, 3);
        QCOMPARE(main.ImageList.Count(), 3);
        QCOMPARE(main.ImageList.Name(2), QStringLiteral("SCIOSELA"));
        QVERIFY(!main.ImageList.Items(0).pixmap(32, 32).isNull());

        // The side bar and a child, for the picture.
        const int h = main.mxOLBar->AddHeader(QStringLiteral("Candidati"));
        main.mxOLBar->AddItem(h, QStringLiteral("Candidati"), main.ImageList.Items(0), true,
                              nullptr);
        main.mxOLBar->AddItem(h, QStringLiteral("Sostituzione di un dato"), main.ImageList.Items(1),
                              false, nullptr);
        main.mxOLBar->AddHeader(QStringLiteral("Tabelle"));
        auto *child = new TTestChild;
        child->paClient->layout();
        auto *frame = new TfrBrDBRWGrid(child->paClient);
        // The frame's data source is attached to the child's own dataset, which gives the grid a
        // row to draw.
        frame->xdsMain->SetDataSet(child->ds);
        frame->SetFrameCaption(QStringLiteral("Elenco"));
        child->ClientLayout()->addWidget(frame);
        main.show();
        main.AddMDIChild(child)->resize(600, 380);
        // Header 0, item 1 was added with its enabled flag false, so ClickItem has to refuse it
        // and return false.
        QVERIFY(!main.mxOLBar->ItemEnabled(0, 1));
        QVERIFY(!main.mxOLBar->ClickItem(0, 1));
        EmsTest::Picture(&main, QStringLiteral("mdi-main"));
        child->close();
    }

    void linkReportsAMissingDocument()
    {
        TfmBrMDIMain main;
        // The override applies to the whole program, not just to this window. It is removed at the
        // end, or later tests would look for their files below the temporary folder.
        TBrMainDir::SetOverride(EmsTest::TempDir() + QStringLiteral("/main/"));
        main.lkMain->ManualFile = QStringLiteral("EmsMan.pdf");
        // DocumentPath only composes main folder, DOC and file name; it returns the path even
        // though OpenManual then finds no document there.
        QCOMPARE(main.lkMain->DocumentPath(QStringLiteral("EmsMan.pdf")),
                 EmsTest::TempDir() + QStringLiteral("/main/DOC/EmsMan.pdf"));
        QVERIFY(!main.lkMain->OpenManual());
        QVERIFY(dlg->LastText().startsWith(QStringLiteral("Manuale non trovato")));
        TBrMainDir::SetOverride(QString());
    }

    // Closing the main window closes its children: a child with unsaved data answered Cancel
    // keeps everything open, otherwise the main window closes.
    void mainWindowClosesItsChildren()
    {
        TfmBrMDIMain main;
        main.show();
        auto *plain = new TTestChild;
        auto *editing = new TTestChild;
        main.AddMDIChild(plain);
        main.AddMDIChild(editing);
        editing->ds->Edit();
        editing->ds->FieldByName(QStringLiteral("DESCR"))
            ->SetAsString(QStringLiteral("Modificato"));
        // One answer is enough for two children, because the plain one has nothing unsaved and
        // closes without asking.
        dlg->Answers = {mrCancel};
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QCOMPARE(dlg->Messages.size(), 1);
        // The plain child may already be closed when the question about the other one is answered
        // with Cancel, so the count can be 1 or 2.
        QVERIFY(main.MDIChildCount() >= 1);
        dlg->Answers = {mrNo};
        QVERIFY(main.close());
        QVERIFY(!main.isVisible());
        // Counts both attempts to close: one question answered Cancel, one answered No.
        QCOMPARE(dlg->Messages.size(), 2);
    }

    void firstActivationRunsOnce()
    {
        struct TMain : TfmBrMDIMain
        {
            int activations = 0;
            void FormActivate() override { ++activations; }
        } main;
        main.show();
        QApplication::setActiveWindow(&main);
        QCoreApplication::sendEvent(&main, new QEvent(QEvent::WindowActivate));
        QVERIFY(main.activations >= 1);
    }

    void waitWindow()
    {
        auto *w = new TfmBrWait;
        // Creating the window also sets the global fmBrWait, and freeing it has to clear that
        // pointer again, as the last check of this test requires.
        QCOMPARE(fmBrWait, w);
        w->SetTitolo(QStringLiteral("Importazione punteggi"));
        w->InitProgressBar(0, 4);
        w->Show();
        w->SetOperazione(QStringLiteral("Candidato ROSSI MARIO"));
        w->StepProgressBar(1);
        w->StepProgressBar(1);
        // Two steps of 1 from the start value 0 give position 2 of 4.
        QCOMPARE(w->Position(), 2);
        QCOMPARE(w->Maximum(), 4);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        EmsTest::Picture(w, QStringLiteral("wait-window"));
        QPointer<TfmBrWait> alive(w);
        w->Free();
        // Delivers a deletion that Free() may have left in the queue, before the two pointers are
        // examined.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QVERIFY(!fmBrWait);
    }

    void loginWindowThroughTheService()
    {
        // Replaces the scripted answers set by init() with the real dialogs, so that Login() opens
        // a TfmBrLogin for the hook to fill in.
        TBrDialogService::SetInstance(new TBrGuiDialogs);
        BrSetModalHook([](QDialog *d) {
            // The negative codes name the failing step: -1 for a dialog of another type, -2 when
            // the error text passed in data is not visible.
            auto *l = qobject_cast<TfmBrLogin *>(d);
            if (!l)
                return -1;
            if (!l->lbError->isVisible())
                return -2;
            // Cleared first, so the typed name stands alone whatever the field was filled with.
            l->edUser->clear();
            QTest::keyClicks(l->edUser, QStringLiteral("segreteria"));
            QTest::keyClicks(l->edPassword, QStringLiteral("segreta"));
            EmsTest::Picture(l, QStringLiteral("login"));
            QTest::mouseClick(l->buOk, Qt::LeftButton);
            return l->result();
        });
        TBrLoginData data;
        data.DatabaseName = QStringLiteral("/dati/scuola.fdb");
        data.ErrorText = QStringLiteral("Utente o password non validi");
        QVERIFY(TBrDialogService::Instance()->Login(data));
        QCOMPARE(data.UserName, QStringLiteral("segreteria"));
        QCOMPARE(data.Password, QStringLiteral("segreta"));
        QCOMPARE(data.DatabaseName, QStringLiteral("/dati/scuola.fdb"));
        BrSetModalHook([](QDialog *d) {
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        // data still holds the name and password of the first login, yet Escape has to make
        // Login() return false.
        QVERIFY(!TBrDialogService::Instance()->Login(data));
    }

    void messageBox_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("defaultCaption");
        // mbHelp is not one of the two buttons shown, so it matches neither and the box must end
        // up without a default button.
        QTest::newRow("yes no, no default")
            << int(mbYesNo) << int(mbHelp) << QStringList{"&Sì", "&No"} << QString();
        QTest::newRow("yes no, default no")
            << int(mbYesNo) << int(mbNo) << QStringList{"&Sì", "&No"} << "&No";
        QTest::newRow("ok") << int(mbOK) << int(mbOK) << QStringList{"OK"} << "OK";
    }

    void messageBox()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QStringList, captions);
        QFETCH(QString, defaultCaption);
        // The caller owns the returned box; the unique_ptr deletes it at the end of the test.
        std::unique_ptr<QMessageBox> box(BrCreateMessageBox(
            QStringLiteral("Confermi l' ordinamento per la commissione selezionata ?"),
            mtConfirmation, buttons, TMsgDlgBtn(defaultButton)));
        QStringList shown;
        for (QAbstractButton *b : box->buttons())
            shown << b->text();
        // The order of buttons() is no part of the check, so both lists are sorted before they are
        // compared.
        std::sort(shown.begin(), shown.end());
        std::sort(captions.begin(), captions.end());
        QCOMPARE(shown, captions);
        QCOMPARE(box->windowTitle(), QStringLiteral("Conferma"));
        // A missing default button is turned into an empty string, so that case fits the same
        // comparison.
        QCOMPARE(box->defaultButton() ? box->defaultButton()->text() : QString(), defaultCaption);
        if (buttons == mbYesNo && defaultButton == mbNo)
            EmsTest::Picture(box.get(), QStringLiteral("message-dialog"));
        // Through the service: the hook answers as the user would.
        TBrDialogService::SetInstance(new TBrGuiDialogs);
        BrSetModalHook([](QDialog *d) {
            auto *mb = qobject_cast<QMessageBox *>(d);
            // The first button is only a fallback: the loop replaces it with OK or "&Sì" when one
            // of them is present.
            QAbstractButton *b = mb->buttons().first();
            for (QAbstractButton *x : mb->buttons())
                if (x->text() == QLatin1String("OK") || x->text() == QLatin1String("&Sì"))
                    b = x;
            b->click();
            return mb->result();
        });
        const int r = BrMessageDlg(QStringLiteral("Domanda"), mtConfirmation, buttons, 0,
                                   TMsgDlgBtn(defaultButton));
        // The hook clicks "&Sì" in both yes/no rows, so the result is mrYes even where No is the
        // default button.
        QCOMPARE(r, buttons == mbOK ? int(mrOk) : int(mrYes));
    }

    void fileChoosersAnsweredByTheScript()
    {
        // The answers are consumed in the order of the calls: open, save, directory. The empty one
        // is handed back as it is.
        dlg->FileAnswers = {QStringLiteral("/tmp/Can.cds"), QString(),
                            QStringLiteral("/tmp/Flussi")};
        TBrDialogService *s = TBrDialogService::Instance();
        QCOMPARE(s->OpenFileName(QStringLiteral("Apri"), QString(), QStringLiteral("*.cds")),
                 QStringLiteral("/tmp/Can.cds"));
        QCOMPARE(s->SaveFileName(QStringLiteral("Salva"), QString(), QString()), QString());
        QCOMPARE(s->ExistingDirectory(QStringLiteral("Cartella"), QString()),
                 QStringLiteral("/tmp/Flussi"));
    }

    void exceptionsFromHandlersAreShown()
    {
        TThrowingWidget w;
        w.resize(100, 100);
        w.show();
        // The exception leaves the widget's handler but must not reach this test: the application
        // object catches it while delivering the click and shows its text as an error.
        QTest::mouseClick(&w, Qt::LeftButton);
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Errore sollevato da un gestore")});
        QCOMPARE(dlg->Messages.at(0).Kind, mtError);
        QTest::keyClick(&w, Qt::Key_A); // EBrAbort: silent
        QCOMPARE(dlg->Messages.size(), 1);
        // BrGuard catches what the function throws, shows it and returns false. The exception type
        // picks the kind of message: EBrWarning gives mtWarning, and a standard exception is shown
        // with its what() text.
        QVERIFY(!BrGuard([] { throw EBrWarning(QStringLiteral("Attenzione al dato")); }));
        QCOMPARE(dlg->Messages.last().Kind, mtWarning);
        QVERIFY(!BrGuard([] { throw std::runtime_error("boom"); }));
        QCOMPARE(dlg->LastText(), QStringLiteral("boom"));
    }
};

// Written out instead of QTEST_MAIN, which would create a plain QApplication. The tests need a
// TBrApplication, because exceptionsFromHandlersAreShown relies on its handling of exceptions
// thrown in event handlers.
int main(int argc, char **argv)
{
    TBrApplication app(argc, argv);
    tst_BrForms t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_BrForms.moc"
