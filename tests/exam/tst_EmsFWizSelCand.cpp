// The candidate selection wizard on the demo school, opened from the catalogue: the classes of
// the seat and year, the summary counts, the import in one transaction with the presence code.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "EmsExamRegistry.h"
#include "EmsFWizSelCand.h"
#include "EmsMAtt.h"
#include "EmsRClassiSel.h"
#include "ExamTestHelpers.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

using ExamTest::Int;

// Opens the selection wizard through the catalogue action, plays a script on it from a modal hook,
// and compares its summary and its import with counts taken by separate SQL. run() is the common
// path: it installs the hook, executes the action and makes sure the script was reached. The
// connection, the dialog record and the catalogue are shared by all tests. Their order matters:
// the last test leaves the candidates of 5G in the database, while the ones before it expect that
// class to have none.
class tst_EmsFWizSelCand : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Set by initTestCase and not deleted here. LastText() gives the message of the latest dialog,
    // so it has to be read before another one can appear.
    TBrScriptedDialogs *dlg = nullptr;
    // Built after the connection and the form registration, and kept for all tests because run()
    // opens the wizard through its action.
    std::unique_ptr<TdmEmsAtt> att;

    // Finds the class within seat 1 and school year 2026/2027, because the short description by
    // itself does not say which seat or year is meant.
    int classId(const QString &shortDesc)
    {
        return Int(c.get(),
                   QStringLiteral("SELECT iClsId FROM VCLS_CLASSI WHERE sClsSDesc = :S AND "
                                  "sClsAnnoScol = '2026/2027' AND iDwgId = 1"),
                   {{QStringLiteral("S"), shortDesc}});
    }
    // Candidates of the current year in a class.
    int candidates(int clsId)
    {
        // A candidate points to a situation and not to a class, so the class is reached through
        // TClsPst. The start date leaves out candidates of earlier years.
        return Int(c.get(),
                   QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN "
                                  "TSit_Situazioni S ON S.iSitId = C.iSitId INNER JOIN TClsPst "
                                  "P ON P.iClsPstId = S.iClsPstId WHERE P.iClsId = :K AND "
                                  "C.dStart = '2026-09-01'"),
                   {{QStringLiteral("K"), clsId}});
    }
    int mainSituations(int clsId, const QString &extra = QString())
    {
        // Only situations with order 1 are counted, so a pupil with a second situation in the
        // class counts once. This is the figure the wizard's totals are held against.
        return Int(c.get(),
                   QStringLiteral("SELECT COUNT(*) FROM TSit_Situazioni S INNER JOIN TClsPst P "
                                  "ON P.iClsPstId = S.iClsPstId WHERE P.iClsId = :K AND "
                                  "S.iSitOrdine = 1") +
                       extra,
                   {{QStringLiteral("K"), clsId}});
    }
    // Moves the named classes to the right-hand list. They go in the order of the left tree, not
    // of the captions given, and a caption that is not on the left is passed over. A test that
    // needs a certain order calls this once per class.
    void choose(TfmEmsWizSelCand *w, const QStringList &captions)
    {
        QTreeWidget *left = w->frEmsClsSelInterni->lvLeft;
        // A selection left from earlier would otherwise be moved along with the classes asked for.
        left->clearSelection();
        for (int i = 0; i < left->topLevelItemCount(); ++i)
            if (captions.contains(left->topLevelItem(i)->text(0)))
                left->topLevelItem(i)->setSelected(true);
        w->frEmsClsSelInterni->MoveSelected(true);
    }
    // The wizard lists classes by their long description, while the tests name them by the short
    // one; this leads from the id to the text shown.
    QString caption(int clsId)
    {
        return c
            ->SelectValue(QStringLiteral("SELECT sClsDesc FROM VCLS_CLASSI WHERE iClsId = :K"),
                          {{QStringLiteral("K"), clsId}})
            .toString();
    }
    // Opens the wizard from the catalogue and runs the script on it.
    void run(const std::function<void(TfmEmsWizSelCand *)> &script)
    {
        // Without this flag a wizard that never opened would let the test pass, since none of the
        // checks inside the script would have run.
        bool ran = false;
        // Called with the dialog when it is about to run modally; the value returned stands for
        // the result of that modal run. No user is needed, and Execute() comes back once the
        // script is done.
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsWizSelCand *>(d);
            if (!w)
                return -1;
            w->show();
            ran = true;
            // A failed check inside the script returns from the script only, not from the test.
            // The window is then still visible and is ended as cancelled below.
            script(w);
            // A script that closed the window passes on the window's own result; one that left it
            // open counts as Cancel.
            return w->isVisible() ? int(mrCancel) : w->result();
        });
        att->xafSelez->Execute();
        // The closed window goes as the event loop would free it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This returns from run() only, but QtTest has already marked the test as failed.
        QVERIFY(ran);
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsExamForms();
        att = std::make_unique<TdmEmsAtt>();
    }
    void init() { EmsTest::ClearDialogs(dlg); }
    // The hook refers to local variables of run(), so it is removed after each test and cannot be
    // called by a later dialog.
    void cleanup() { BrSetModalHook(nullptr); }

    void classesOfTheSeatAndYearOnce()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfmEmsWizSelCand")));
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfrEmsClsSel")));
        const int n =
            Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM VCLS_CLASSI WHERE iDwgId = 1 "
                                        "AND sClsAnnoScol = '2026/2027'"));
        // Guards the comparisons that follow: with a nearly empty class list they would hold
        // without proving much.
        QVERIFY(n > 10);
        run([&](TfmEmsWizSelCand *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Selezione candidati"));
            QCOMPARE(w->frEmsClsSelInterni->lbLeft->text(), QStringLiteral("Classi disponibili"));
            QCOMPARE(w->frEmsClsSelInterni->lbRight->text(), QStringLiteral("Candidati"));
            QCOMPARE(w->frEmsClsSelInterni->lvLeft->headerItem()->text(0),
                     QStringLiteral("Classe"));
            QCOMPARE(w->frEmsClsSelInterni->GetLeftListCount(), n);
            // The class id travels in the item's user data. The caption is only for display, so an
            // item without an id could not be imported.
            QCOMPARE(w->frEmsClsSelInterni->lvLeft->topLevelItem(0)->data(0, Qt::UserRole).toInt() >
                         0,
                     true);
            QVERIFY(w->ClassesLoaded);
            choose(w, {caption(classId(QStringLiteral("5G")))});
            EmsTest::Picture(w, QStringLiteral("EmsFWizSelCand-classes"));
            // OK before the summary was ever shown does nothing.
            w->buOk->OnClick();
            // The handler was called directly, which works whatever state the button is in. It has
            // to refuse by itself: the summary flag stays false and mrNone keeps the window open.
            QVERIFY(!w->SummaryDone);
            QCOMPARE(w->ModalResult(), int(mrNone));
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QCOMPARE(w->pcMain->currentWidget(), w->tsSummary);
            QTest::mouseClick(w->buPrior, Qt::LeftButton);
            // Back on the first page the classes are not loaded again.
            QCOMPARE(w->frEmsClsSelInterni->GetLeftListCount() +
                         w->frEmsClsSelInterni->GetRightListCount(),
                     n);
            QTest::mouseClick(w->buCancel, Qt::LeftButton);
        });
        QCOMPARE(candidates(classId(QStringLiteral("5G"))), 0);
        QVERIFY(dlg->Messages.isEmpty());
    }

    void summaryCounts()
    {
        const int g = classId(QStringLiteral("5G"));
        const int a = classId(QStringLiteral("5A"));
        // A second situation of a 5G pupil is in no count.
        const int sit = Int(c.get(),
                            QStringLiteral("SELECT FIRST 1 S.iSitId FROM TSit_Situazioni S INNER "
                                           "JOIN TClsPst P ON P.iClsPstId = S.iClsPstId WHERE "
                                           "P.iClsId = :K ORDER BY S.iSitId"),
                            {{QStringLiteral("K"), g}});
        const int extra = c->NewId(QStringLiteral("TSit_Situazioni"));
        // Copies the pupil's row with order 2. The wizard would report one pupil too many if it
        // counted all situations and not just the main ones.
        c->ExecSQL(
            QStringLiteral("INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, dStart, dEnd, "
                           "iSitOrdine) SELECT :N, iAnaId, iClsPstId, dStart, dEnd, 2 FROM "
                           "TSit_Situazioni WHERE iSitId = :S"),
            {{QStringLiteral("N"), extra}, {QStringLiteral("S"), sit}});
        // Removes the extra row even when a check fails, because the import test later counts the
        // same class.
        auto drop = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("DELETE FROM TSit_Situazioni WHERE iSitId = :N"),
                       {{QStringLiteral("N"), extra}});
        });
        const int pupilsG = mainSituations(g);
        const int pupilsA = mainSituations(a);
        QVERIFY(pupilsG > 5);
        // The expected summary rests on these two conditions: nobody in 5G is a candidate yet, and
        // everybody in 5A is.
        QCOMPARE(candidates(g), 0);
        QCOMPARE(candidates(a), pupilsA); // every 5A pupil is a candidate already
        // Carried out of the script so that the comparison is made in the test itself, after the
        // window has gone.
        QString shown;
        run([&](TfmEmsWizSelCand *w) {
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            // Next does reach the summary page without a class, but only this notice is shown and
            // the summary does not count as done.
            QCOMPARE(w->rlaInfo->text(), QStringLiteral("Nessuna classe selezionata."));
            QVERIFY(!w->SummaryDone);
            QVERIFY(!w->buOk->isEnabled() || w->pcMain->currentWidget() == w->tsSummary);
            QTest::mouseClick(w->buPrior, Qt::LeftButton);
            choose(w, {caption(g), caption(a)});
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            shown = w->rlaInfo->text();
            QVERIFY(w->SummaryDone);
            EmsTest::Picture(w, QStringLiteral("EmsFWizSelCand-summary"));
            QTest::mouseClick(w->buCancel, Qt::LeftButton);
        });
        // The three figures follow from the conditions above: with 20 pupils in 5G and 22 in 5A
        // they would be 42 in all, 20 to import and 22 already present. The text is compared
        // exactly, line breaks and double spaces included.
        QCOMPARE(shown, QStringLiteral(
                            "Classi selezionate :  2 \r\r\ntotale alunni : %1  \r\r\ncandidati "
                            "importati : %2 \r\r\ncandidati non passati perchè già presenti : "
                            "%3 \r\r\nNella gestione dei candidati è possibile eliminare quelli "
                            "che non fanno l'esame")
                            .arg(pupilsG + pupilsA)
                            .arg(pupilsG)
                            .arg(pupilsA));
        QCOMPARE(candidates(g), 0); // Cancel writes nothing
    }

    void refusedTransactionWritesNothing()
    {
        const int g = classId(QStringLiteral("5G"));
        QString error;
        bool open = false;
        run([&](TfmEmsWizSelCand *w) {
            choose(w, {caption(g)});
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QVERIFY(c->StartTransaction()); // another transaction holds the connection
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            // Ended straight after the click, so that the later count does not run inside the
            // test's own transaction.
            c->Rollback();
            // Read before Cancel, while the refusal is certainly the latest dialog.
            error = dlg->LastText();
            open = w->isVisible();
            QTest::mouseClick(w->buCancel, Qt::LeftButton);
        });
        QCOMPARE(error,
                 QStringLiteral("Impossibile inizializzare la transazione. Probabilmente un altro "
                                "utente sta bloccaando il database"));
        // The refusal leaves the wizard open with its selection, so the user can press OK again or
        // give up.
        QVERIFY(open);
        QCOMPARE(candidates(g), 0);
    }

    void failingImportIsRolledBack()
    {
        const int g = classId(QStringLiteral("5G"));
        const int b4 = classId(QStringLiteral("4B"));
        QVERIFY(b4 > 0);
        // Both classes must start without candidates. Otherwise the wizard would have nothing to
        // insert for 4B, and the trigger below would never fire.
        QCOMPARE(candidates(b4), 0);
        c->ExecSQL(QStringLiteral("CREATE EXCEPTION EXAM_TEST_FAIL 'importazione rifiutata'"));
        // Refuses new candidates of 4B only. Those of 5G go in normally, which gives the rollback
        // something to undo.
        c->ExecSQL(
            QStringLiteral("CREATE TRIGGER EXAM_TEST_CAN FOR TCan_Candidati BEFORE INSERT AS BEGIN "
                           "IF (EXISTS (SELECT 1 FROM TSit_Situazioni S INNER JOIN TClsPst P ON "
                           "P.iClsPstId = S.iClsPstId WHERE S.iSitId = NEW.iSitId AND P.iClsId = "
                           "%1)) THEN EXCEPTION EXAM_TEST_FAIL; END")
                .arg(b4));
        auto drop = qScopeGuard([&] {
            // The trigger uses the exception, so it is dropped first.
            c->ExecSQL(QStringLiteral("DROP TRIGGER EXAM_TEST_CAN"));
            c->ExecSQL(QStringLiteral("DROP EXCEPTION EXAM_TEST_FAIL"));
        });
        ExamTest::TWaitWatcher waits;
        bool open = false;
        run([&](TfmEmsWizSelCand *w) {
            // Two calls fix the order on the right: 5G is imported first and 4B fails after it.
            // With 4B first there would be no finished class to roll back.
            choose(w, {caption(g)});
            choose(w, {caption(b4)});
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            open = w->isVisible();
            QTest::mouseClick(w->buCancel, Qt::LeftButton);
        });
        QVERIFY(open);
        QVERIFY2(dlg->LastText().contains(QStringLiteral("importazione rifiutata")),
                 qPrintable(dlg->LastText()));
        // All recorded dialogs are searched, not only the last, so a success message shown before
        // the error would be found too.
        QVERIFY(
            !dlg->Texts().join(QLatin1Char('|')).contains(QStringLiteral("Operazione completata")));
        QCOMPARE(candidates(g), 0); // the first class went back with the failing one
        // A transaction left open would block the next import, as the refused case above shows.
        QVERIFY(!c->InTransaction());
        QCOMPARE(waits.Windows.size(), 1);
        // The progress window had reached 4B, which proves that 5G was already processed when the
        // failure came.
        QVERIFY(waits.Windows.first().Operation.endsWith(caption(b4)));
    }

    void importsOncePerClassWithThePresence()
    {
        const int g = classId(QStringLiteral("5G"));
        const int a = classId(QStringLiteral("5A"));
        // Candidates without a presence: one of an earlier year, one of a class not chosen.
        const int old =
            Int(c.get(), QStringLiteral("SELECT FIRST 1 iCanId FROM TCan_Candidati WHERE "
                                        "dStart = '2025-09-01' ORDER BY iCanId"));
        const int other = Int(c.get(),
                              QStringLiteral("SELECT FIRST 1 C.iCanId FROM TCan_Candidati C INNER "
                                             "JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
                                             "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId "
                                             "WHERE C.dStart = '2026-09-01' AND P.iClsId = :K"),
                              {{QStringLiteral("K"), classId(QStringLiteral("5B"))}});
        // The third one belongs to a chosen class and the current year, and is the only one of the
        // three that the import should fill in.
        const int inA = Int(c.get(),
                            QStringLiteral("SELECT FIRST 1 C.iCanId FROM TCan_Candidati C INNER "
                                           "JOIN TSit_Situazioni S ON S.iSitId = C.iSitId INNER "
                                           "JOIN TClsPst P ON P.iClsPstId = S.iClsPstId WHERE "
                                           "C.dStart = '2026-09-01' AND P.iClsId = :K"),
                            {{QStringLiteral("K"), a}});
        // All three start with the same empty presence, so the differences checked at the end can
        // come only from the import.
        for (int id : {old, other, inA})
            c->ExecSQL(
                QStringLiteral("UPDATE TCan_Candidati SET sCanPresenza = NULL WHERE iCanId = :I"),
                {{QStringLiteral("I"), id}});
        // The 5A candidate is not in the list because the import itself is expected to set it back
        // to P.
        auto restore = qScopeGuard([&] {
            for (int id : {old, other})
                c->ExecSQL(QStringLiteral(
                               "UPDATE TCan_Candidati SET sCanPresenza = 'P' WHERE iCanId = :I"),
                           {{QStringLiteral("I"), id}});
        });
        const int pupilsG = mainSituations(g);
        // Everyone in 5A is a candidate already, so this number must be the same after the import;
        // a higher one would mean duplicates.
        const int candA = candidates(a);
        ExamTest::TWaitWatcher waits;
        waits.PictureName = QStringLiteral("EmsFWizSelCand-progress");
        int result = -1;
        run([&](TfmEmsWizSelCand *w) {
            choose(w, {caption(a), caption(g)});
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            // Only the pupils of 5G count as imported. The chosen 5A adds nothing to the figure,
            // although its presence codes are filled in.
            QCOMPARE(w->ImportedCount(), pupilsG);
            // Taken inside the script because run() frees the closed window before it returns.
            result = w->result();
        });
        QCOMPARE(result, int(mrOk));
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Operazione completata correttamente. Premere OK per continuare."));
        QCOMPARE(dlg->Messages.last().HelpCtx, 1);
        QCOMPARE(candidates(g), pupilsG);
        QCOMPARE(candidates(a), candA);
        // Counts only candidates with the code P and must reach the full number of pupils, so not
        // one new candidate may be without it.
        QCOMPARE(
            Int(c.get(),
                QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN TSit_Situazioni "
                               "S ON S.iSitId = C.iSitId INNER JOIN TClsPst P ON P.iClsPstId "
                               "= S.iClsPstId WHERE P.iClsId = :K AND C.sCanPresenza = 'P'"),
                {{QStringLiteral("K"), g}}),
            pupilsG);
        auto presence = [&](int id) {
            return c->SelectValue(
                QStringLiteral("SELECT sCanPresenza FROM TCan_Candidati WHERE iCanId = :I"),
                {{QStringLiteral("I"), id}});
        };
        QCOMPARE(presence(inA).toString(), QStringLiteral("P")); // a chosen class, current year
        QVERIFY(presence(old).isNull());                         // an earlier year: untouched
        QVERIFY(presence(other).isNull());                       // a class not chosen: untouched
        // One progress step per class, the last one named.
        QCOMPARE(waits.Windows.size(), 1);
        QCOMPARE(waits.Windows.first().Title,
                 QStringLiteral("Attendere: selezione candidati in corso..."));
        // Two classes were chosen and the position ends at 2, so 5A takes a step as well although
        // it has nobody to import.
        QCOMPARE(waits.Windows.first().Position, 2);
        QCOMPARE(waits.Windows.first().Operation,
                 QStringLiteral("Importazione della classe ") + caption(g));

        // Again: every pupil is a candidate now, and the wizard says that nothing was imported.
        run([&](TfmEmsWizSelCand *w) {
            choose(w, {caption(g)});
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QVERIFY(w->rlaInfo->text().contains(QStringLiteral("candidati importati : 0 ")));
            QTest::mouseClick(w->buOk, Qt::LeftButton);
        });
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Non è stato importato alcun candidato: gli alunni delle "
                                "classi selezionate sono già tutti candidati."));
        // The second import must add no rows: the count is still one candidate per pupil.
        QCOMPARE(candidates(g), pupilsG);
    }
};

// Runs the tests in the order they are declared, which keeps the import that changes 5G at the
// end.
QTEST_MAIN(tst_EmsFWizSelCand)
#include "tst_EmsFWizSelCand.moc"
