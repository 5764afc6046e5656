// The oral-exam timetable window on the demo school: commissions and their candidates, the
// in-grid date editor, F3 copying down, and the editor closed when the list changes under it.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "EmsExamRegistry.h"
#include "EmsFOrario.h"
#include "EmsMAtt.h"
#include "EmsROrarCand.h"
#include "EmsROrarCommni.h"
#include "ExamTestHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using ExamTest::Int;

// Drives the timetable window with simulated keys and clicks, then checks the outcome both in its
// controls and with separate SQL on the shared connection. The forms are registered once in
// initTestCase, which has to come before open() because the window is created by name from the
// registry. Dialogs are recorded instead of being waited on, and init empties that record so a
// test judges its own messages. Tests that store dates take a snapshot with saveDates first and
// put it back through a scope guard, because the following tests read the same demo rows.
class tst_EmsFOrario : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Set once by initTestCase and not deleted by this class. An empty Messages list is how the
    // tests prove that the window raised no dialog.
    TBrScriptedDialogs *dlg = nullptr;

    // Builds the window the way the program can, by its registered class name, and hands ownership
    // to the caller. Each call gives a new window, which goes when the caller's unique_ptr leaves
    // scope.
    std::unique_ptr<TfmEmsOrario> open()
    {
        std::unique_ptr<TfmEmsOrario> w(
            qobject_cast<TfmEmsOrario *>(TBrClassRegistry::Create(QStringLiteral("TfmEmsOrario"))));
        // The unique_ptr owns the window. With delete on close left on, closing it would free it a
        // second time, and the checks made on its frames after close() would read freed memory.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->EnsureCreated();
        w->show();
        w->activateWindow();
        // Qt gives keyboard focus only inside the active window, and several tests check
        // hasFocus(). A window that does not become active only leaves a warning in the log, which
        // helps to explain a focus check that fails later.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
        return w;
    }
    // Reads the table and not the window's own list, so the answer is what was really stored. A
    // candidate without a date gives a null variant.
    QVariant examDate(int canId)
    {
        return c->SelectValue(
            QStringLiteral("SELECT dCanDataEsami FROM TCan_Candidati WHERE iCanId = :c"),
            {{QStringLiteral("c"), canId}});
    }
    // Writes behind the window's back: its list keeps the old value until Refresh. A null
    // QDateTime variant stores NULL, which is how a test removes a date.
    void setExamDate(int canId, const QVariant &value)
    {
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET dCanDataEsami = :d WHERE iCanId = :c"),
                   {{QStringLiteral("d"), value}, {QStringLiteral("c"), canId}});
    }
    // Key of the row the list stands on. Taken before and after an action, it tells whether the
    // cursor moved.
    int currentCanId(TfrEmsOrarCand *f)
    {
        return f->xqcCand->FieldByName(QStringLiteral("iCanId"))->AsInteger();
    }
    // The exam dates of the current school year, to put back after a test.
    QHash<int, QVariant> saveDates()
    {
        // Keyed by iCanId, with null dates kept as null variants so that restoring can clear a
        // date again. Only the year starting 2026-09-01 is covered, so a test that touched other
        // years would need its own clean-up.
        QHash<int, QVariant> out;
        QSqlQuery q(c->Database());
        q.exec(QStringLiteral("SELECT iCanId, dCanDataEsami FROM TCan_Candidati "
                              "WHERE dStart = '2026-09-01'"));
        while (q.next())
            out.insert(q.value(0).toInt(), q.value(1));
        return out;
    }
    void restoreDates(const QHash<int, QVariant> &dates)
    {
        // Each stored date is read first and only a differing one is written, so candidates that
        // the test left alone get no UPDATE.
        for (auto it = dates.constBegin(); it != dates.constEnd(); ++it)
            if (examDate(it.key()) != it.value())
                setExamDate(it.key(), it.value());
    }
    // Types into the grid as the user does: the first digit opens the editor.
    void typeDate(TfrEmsOrarCand *f, const QString &digits)
    {
        f->grFrame->setFocus();
        // For 12061015 the grid receives 1 and the editor receives 2061015. Nothing is stored yet:
        // the caller still has to press Return or Escape.
        QTest::keyClicks(f->grFrame, digits.left(1));
        QTest::keyClicks(f->Editor(), digits.mid(1));
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsExamForms();
    }

    void init() { EmsTest::ClearDialogs(dlg); }
    // QtTest calls this after every test function, a failed one included, so no modal hook reaches
    // the next test.
    void cleanup() { BrSetModalHook(nullptr); }

    void registeredAndOpenedWithTheCommissions()
    {
        for (const char *name : {"TfmEmsOrario", "TfrEmsOrarCommni", "TfrEmsOrarCand"})
            QVERIFY2(TBrClassRegistry::Contains(QLatin1String(name)), name);
        auto w = open();
        QCOMPARE(w->Caption(), QStringLiteral("Orari dei colloqui"));
        QVERIFY(w->OpenMaximized);
        TfrEmsOrarCommni *cm = w->frEmsOrarCommniOrario;
        TfrEmsOrarCand *cd = w->frEmsOrarCandOrario;
        QCOMPARE(cm->FrameCaption(), QStringLiteral("Classi/Commissioni"));
        QCOMPARE(cd->FrameCaption(), QStringLiteral("Candidati"));
        // The current year's commissions of seat 1, by number.
        cm->xqcCommni->FetchAll();
        // The list is read in packets and RecordCount counts the rows read so far, so FetchAll has
        // to come before a comparison with COUNT(*).
        QCOMPARE(cm->xqcCommni->RecordCount(),
                 Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TCMM_COMMISSIONI WHERE "
                                             "DSTART = '2026-09-01' AND IDWGID = 1")));
        QCOMPARE(cm->xqcCommni->FieldByName(QStringLiteral("SCMMNUMERO"))->AsString(),
                 QStringLiteral("I"));
        QCOMPARE(cm->grFrame->Columns().Items(0)->Title, QStringLiteral("Numero romano"));
        QCOMPARE(cm->grFrame->Columns().Items(2)->Width, 106);
        QVERIFY(cm->acAutoFill->isEnabled());
        QCOMPARE(cm->obAutoFill->toolTip(), QStringLiteral("Riempimento automatico"));
        // The first commission's candidates, more than 60 of them.
        const int cmm1 = cm->xqcCommni->FieldByName(QStringLiteral("ICMMID"))->AsInteger();
        // Without this the count would stop at the first packet of 25, as the check near the end
        // of this test shows, and could not match the full count.
        cd->xqcCand->FetchAll();
        QCOMPARE(
            cd->xqcCand->RecordCount(),
            Int(c.get(),
                QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN "
                               "TSit_Situazioni S ON S.iSitId = C.iSitId INNER JOIN "
                               "TCmmClsPst J ON J.iClsPstId = S.iClsPstId WHERE J.iCmmId = :m"),
                {{QStringLiteral("m"), cmm1}}));
        QVERIFY(cd->xqcCand->RecordCount() > 60);
        QCOMPARE(cd->grFrame->Columns().Count(), 7);
        QCOMPARE(cd->grFrame->Columns().Items(6)->Title,
                 QStringLiteral("Data/Ora esame (gg/mm hh:mm)"));
        QVERIFY(cd->grFrame->Columns().Items(0)->TitleBold);
        QCOMPARE(
            cd->Label1->text(),
            QStringLiteral("Il tasto F3 copia data e ora selezionate nel candidato successivo"));
        QVERIFY(cd->xacInsert->Locked() && cd->xacDelete->Locked());
        // Ordered by register number; the date with its year in the fixed format.
        cd->xqcCand->First();
        QCOMPARE(cd->xqcCand->FieldByName(QStringLiteral("iCanNrReg"))->AsInteger(), 1);
        const QVariant first = cd->xqcCand->FieldByName(QStringLiteral("dCanDataEsami"))->Value();
        // A known value of the demo data. Changing the first candidate of the first commission
        // there breaks this check and the formatted one below.
        QCOMPARE(BrVariant::ToDateTime(first), QDateTime(QDate(2027, 6, 23), QTime(8, 30)));
        QCOMPARE(TfrEmsOrarCand::DateText(first), QStringLiteral("23/06/2027 08:30"));
        QCOMPARE(TfrEmsOrarCand::DateText(QVariant()), QString());
        // Another commission: its own candidates (the fourth has no classes).
        QVERIFY(cm->xqcCommni->Locate(QStringLiteral("SCMMNUMERO"), QStringLiteral("IV")));
        QVERIFY(cd->xqcCand->Active());
        QVERIFY(cd->xqcCand->IsEmpty());
        QVERIFY(!cd->xacEdit->isEnabled());
        cm->xqcCommni->First();
        QCOMPARE(cd->xqcCand->RecordCount(), 25); // the first packet
        EmsTest::Picture(w.get(), QStringLiteral("fmEmsOrario"));
        w->close();
        // Closing the window must close both lists. They can still be asked here because open()
        // keeps the window alive after close().
        QVERIFY(!cd->xqcCand->Active());
        QVERIFY(!cm->xqcCommni->Active());
    }

    // Goes through the catalogue action instead of the registry. The action keeps the list of its
    // open windows, and that list is what shows that a second Execute reuses the first window.
    void theCatalogueItemOpensItOnce()
    {
        TdmEmsAtt att;
        QCOMPARE(att.xafOrario->Caption, QStringLiteral("Diario colloqui"));
        QVERIFY(!att.xafOrario->ModalForm);
        QVERIFY(att.xafOrario->Execute());
        QCOMPARE(att.xafOrario->Instances().size(), 1);
        auto *w = qobject_cast<TfmEmsOrario *>(att.xafOrario->Instances().first());
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->frEmsOrarCommniOrario->xqcCommni->Active());
        // One instance: the open one comes to the front.
        att.xafOrario->Execute();
        QCOMPARE(att.xafOrario->Instances().size(), 1);
        w->close();
        QVERIFY(dlg->Messages.isEmpty());
    }

    void typing_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shown");
        // The kind of variant selects the check in typing(): invalid means the old date stays,
        // valid but null means the column becomes NULL, and any other value must be found in the
        // table.
        QTest::addColumn<QVariant>("stored"); // an invalid variant: unchanged
        QTest::addColumn<QString>("warning");
        // The digits are typed without separators and the mask places them: 12, 06, 10, 15 become
        // 12/06 10:15. The year is not typed; 2027 is expected, the calendar year in which June of
        // school year 2026/2027 falls.
        QTest::newRow("day, month, hour, minutes")
            << "12061015"
            << "12/06 10:15" << QVariant(QDateTime(QDate(2027, 6, 12), QTime(10, 15))) << "";
        // Two zeros are enough to clear the date, although the rest of the mask is still blank.
        // This is the one partial entry in the table that is accepted.
        QTest::newRow("00 clears the date")
            << "00"
            << "00/** **:**" << QVariant(QMetaType(QMetaType::QDateTime)) << "";
        // 2027 is not a leap year, so February ends on the 28th. The mask takes the digits and the
        // refusal comes only on Return, with the completed year in the message.
        QTest::newRow("29/02 of a year that has none")
            << "29021000"
            << "29/02 10:00" << QVariant() << "La data inserita non è corretta (29/02/2027 10:00)";
        // A day and month without a time are refused, not stored as midnight. The blank places
        // appear as asterisks in the message too.
        QTest::newRow("incomplete")
            << "1206"
            << "12/06 **:**" << QVariant() << "La data inserita non è corretta (12/06/2027 **:**)";
        // The mask checks for digits, not for ranges: 25:00 can be typed and is shown, and only
        // Return rejects it.
        QTest::newRow("hour out of range")
            << "12062500"
            << "12/06 25:00" << QVariant() << "La data inserita non è corretta (12/06/2027 25:00)";
    }

    // Runs once for each row of typing_data, with a new window each time.
    void typing()
    {
        QFETCH(QString, digits);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        QFETCH(QString, warning);
        const auto saved = saveDates();
        // A failed QVERIFY or QCOMPARE returns from the test at once. The guard still runs then,
        // so a failure here does not leave changed dates for the tests after it.
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        auto w = open();
        TfrEmsOrarCand *f = w->frEmsOrarCandOrario;
        f->xqcCand->Next();
        const int canId = currentCanId(f);
        const QVariant before = examDate(canId);
        // The candidate must start with a date, otherwise the row that clears it would pass
        // without anything having been written.
        QVERIFY(!before.isNull());
        typeDate(f, digits);
        QVERIFY(f->EditorVisible());
        QCOMPARE(f->EditingCanId(), canId);
        QCOMPARE(f->Editor()->displayText(), shown);
        // While the editor is open only posting and cancelling make sense. Editing again,
        // refreshing and moving are switched off, since they would pull the row away from under
        // the typing.
        QVERIFY(f->xacPost->isEnabled() && f->xacCancel->isEnabled());
        QVERIFY(!f->xacEdit->isEnabled() && !f->xacRefresh->isEnabled());
        QVERIFY(!f->xacNext->isEnabled() && !f->xacFirst->isEnabled());
        if (digits.size() == 8)
            EmsTest::Picture(w.get(), QStringLiteral("fmEmsOrario_editing"));
        // The current row cannot move while typing.
        f->xqcCand->Next();
        // Disabled buttons alone would not prove this, so the move is tried directly on the list,
        // and it has to stay on the row being edited.
        QCOMPARE(currentCanId(f), canId);
        QTest::keyClick(f->Editor(), Qt::Key_Return);
        // In every case the editor closes and the grid has the focus again.
        QVERIFY(!f->EditorVisible());
        QCOMPARE(f->EditingCanId(), 0);
        QVERIFY(f->xacEdit->isEnabled());
        QVERIFY(f->grFrame->hasFocus());
        QCOMPARE(currentCanId(f), canId);
        // Refused rows must give exactly one warning with the full text; accepted rows must give
        // no dialog at all.
        if (warning.isEmpty()) {
            QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        } else {
            QCOMPARE(dlg->Texts(), QStringList{warning});
            QCOMPARE(dlg->Messages.first().Kind, mtWarning);
        }
        const QVariant now = examDate(canId);
        // Validity is tested before nullness because an invalid variant also reports isNull(). In
        // the other order the refused rows would be taken for the one that clears the date.
        if (!stored.isValid()) {
            QCOMPARE(now, before);
        } else if (stored.isNull()) {
            QVERIFY(now.isNull());
        } else {
            QCOMPARE(now.toDateTime(), stored.toDateTime());
            // The list shows what was written.
            QCOMPARE(f->xqcCand->FieldByName(QStringLiteral("dCanDataEsami"))->AsDateTime(),
                     stored.toDateTime());
        }
    }

    // Dates written meanwhile by another job (the generator, another user) do not make the
    // window's own writes fail.
    void writesAfterOtherJobsChangedTheRows()
    {
        const auto saved = saveDates();
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        auto w = open();
        TfrEmsOrarCand *f = w->frEmsOrarCandOrario;
        const int canId = currentCanId(f);
        // Round 0 stores 1 July from outside and then types 15/06 09:10; round 1 stores 2 July and
        // types 15/06 09:11. The second round repeats the conflict on a row the window has already
        // written itself.
        for (int round = 0; round < 2; ++round) {
            c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET dCanDataEsami = '2027-07-0%1 "
                                      "10:00' WHERE iCanId = :c")
                           .arg(round + 1),
                       {{QStringLiteral("c"), canId}});
            // No Refresh comes before the typing, so the window still holds the older date. A
            // write that looked for the row by its old values would find none and fail here.
            typeDate(f, QStringLiteral("1506091%1").arg(round));
            QTest::keyClick(f->Editor(), Qt::Key_Return);
            QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
            QCOMPARE(examDate(canId).toDateTime(),
                     QDateTime(QDate(2027, 6, 15), QTime(9, 10 + round)));
        }
    }

    // A refused write is shown, the editor closes, and the next write works.
    void aFailedWriteIsShownAndTheNextOneWorks()
    {
        const auto saved = saveDates();
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        auto w = open();
        TfrEmsOrarCand *f = w->frEmsOrarCandOrario;
        const int canId = currentCanId(f);
        // The trigger raises this exception by name, so it has to be created first and dropped
        // last.
        c->ExecSQL(QStringLiteral("CREATE EXCEPTION ORARIO_TEST_FAIL 'data rifiutata'"));
        // Refuses updates of this one candidate only. The message text is looked for later in the
        // dialog, which proves that the database's own reason reaches the user.
        c->ExecSQL(QStringLiteral("CREATE TRIGGER ORARIO_TEST_CAN FOR TCan_Candidati BEFORE UPDATE "
                                  "AS BEGIN IF (NEW.iCanId = %1) THEN EXCEPTION ORARIO_TEST_FAIL; "
                                  "END")
                       .arg(canId));
        // drop is called in the middle of the test and again by the guard at the end. The flag
        // turns the second call into nothing, because dropping objects that are already gone would
        // be an error.
        bool dropped = false;
        auto drop = [&] {
            if (!dropped) {
                dropped = true;
                c->ExecSQL(QStringLiteral("DROP TRIGGER ORARIO_TEST_CAN"));
                c->ExecSQL(QStringLiteral("DROP EXCEPTION ORARIO_TEST_FAIL"));
            }
        };
        // Guards run in reverse order of declaration. This one comes after the date guard, so the
        // trigger is gone before restoreDates updates the same candidate; swapped, that update
        // would be refused.
        const auto cleanupDb = qScopeGuard(drop);
        typeDate(f, QStringLiteral("16060930"));
        QTest::keyClick(f->Editor(), Qt::Key_Return);
        QCOMPARE(dlg->Messages.size(), 1);
        QVERIFY2(dlg->LastText().contains(QStringLiteral("data rifiutata")),
                 qPrintable(dlg->LastText()));
        QVERIFY(!f->EditorVisible());
        // The failure must not close the list, or the second attempt below would have no row to
        // work on.
        QVERIFY(f->xqcCand->Active());
        QCOMPARE(examDate(canId), saved.value(canId));
        drop();
        // The refusal is still recorded, and the check after the second write expects no message
        // at all.
        dlg->Messages.clear();
        typeDate(f, QStringLiteral("16060945"));
        QTest::keyClick(f->Editor(), Qt::Key_Return);
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(examDate(canId).toDateTime(), QDateTime(QDate(2027, 6, 16), QTime(9, 45)));
    }

    void enterAndDoubleClickOpenAnEmptyEditorEscapeDropsIt()
    {
        const auto saved = saveDates();
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        auto w = open();
        TfrEmsOrarCand *f = w->frEmsOrarCandOrario;
        const int canId = currentCanId(f);
        const QVariant before = examDate(canId);
        f->grFrame->setFocus();
        QTest::keyClick(f->grFrame, Qt::Key_Return);
        // With an input mask text() leaves out the blank places and keeps the separators, so an
        // untouched editor reads "/ :". displayText() would show the asterisks.
        QVERIFY(f->EditorVisible());
        // The stored value is never shown in the editor.
        QCOMPARE(f->Editor()->text(), QStringLiteral("/ :"));
        // Four digits are an incomplete date. Had Escape tried to store them, a warning would have
        // been recorded, and the last check of this test would find it.
        QTest::keyClicks(f->Editor(), QStringLiteral("0101"));
        QTest::keyClick(f->Editor(), Qt::Key_Escape);
        QVERIFY(!f->EditorVisible());
        QCOMPARE(examDate(canId), before);
        // A double click on a row opens it as well; Escape again.
        const QRect r = f->grFrame->visualRect(f->grFrame->model()->index(0, 3));
        // The click lands in column 3, yet the editor must open over the date column. Any cell of
        // the row therefore serves to start editing.
        QTest::mouseDClick(f->grFrame->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(f->EditorVisible());
        QCOMPARE(f->Editor()->geometry(),
                 f->grFrame->visualRect(f->grFrame->model()->index(0, TfrEmsOrarCand::DateColumn)));
        // Cancels through the action this time, not with a key, so both ways of dropping the
        // typing are covered.
        f->xacCancel->Execute();
        QVERIFY(!f->EditorVisible());
        QVERIFY(dlg->Messages.isEmpty());
    }

    void numericPadDigitStartsTheEditorToo()
    {
        auto w = open();
        TfrEmsOrarCand *f = w->frEmsOrarCandOrario;
        f->grFrame->setFocus();
        // Keypad digits arrive with KeypadModifier set. A grid that accepted only keys without
        // modifiers would ignore them.
        QTest::keyClick(f->grFrame, Qt::Key_3, Qt::KeypadModifier);
        QVERIFY(f->EditorVisible());
        QCOMPARE(f->Editor()->displayText(), QStringLiteral("3*/** **:**"));
        // The cursor stands behind the digit that opened the editor, so the next one continues the
        // day and does not overwrite the 3.
        QCOMPARE(f->Editor()->cursorPosition(), 1);
        QTest::keyClick(f->Editor(), Qt::Key_Escape);
        QVERIFY(!f->EditorVisible());
    }

    // The editor left open while another commission is chosen must not write the typing into
    // a candidate of that commission.
    void anotherCommissionClosesTheEditor()
    {
        const auto saved = saveDates();
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        auto w = open();
        TfrEmsOrarCommni *cm = w->frEmsOrarCommniOrario;
        TfrEmsOrarCand *f = w->frEmsOrarCandOrario;
        const int first = currentCanId(f);
        // Seven of the eight digits, leaving the typing unfinished as 01/07 09:0*.
        typeDate(f, QStringLiteral("0107090"));
        QVERIFY(f->EditorVisible());
        // The user clicks the second commission.
        const QRect r = cm->grFrame->visualRect(cm->grFrame->model()->index(1, 1));
        // Model rows count from 0 and RecNo from 1, so the click on row 1 gives RecNo 2.
        QTest::mouseClick(cm->grFrame->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(cm->xqcCommni->RecNo(), 2);
        QVERIFY(!f->EditorVisible());
        QCOMPARE(f->EditingCanId(), 0);
        const int other = currentCanId(f);
        // The two commissions must start with different candidates, or the checks on both dates
        // would look at one row twice.
        QVERIFY(other != first);
        const QVariant otherBefore = examDate(other);
        // Enter on the new list opens an empty editor; Enter again writes nothing typed before.
        f->grFrame->setFocus();
        QTest::keyClick(f->grFrame, Qt::Key_Return);
        QVERIFY(f->EditorVisible());
        // The blank mask shows that the seven digits went away with the first editor and were not
        // carried over to the new candidate.
        QCOMPARE(f->Editor()->text(), QStringLiteral("/ :"));
        QTest::keyClick(f->Editor(), Qt::Key_Escape);
        QCOMPARE(examDate(other), otherBefore);
        QCOMPARE(examDate(first), saved.value(first));
        // A list read again closes the editor as well (the program moves the commission).
        typeDate(f, QStringLiteral("0107"));
        // Moved by code, so the focus stays in the editor. Its closing can come only from the list
        // being read again, not from losing the focus as with the click above.
        cm->xqcCommni->First();
        QVERIFY(!f->EditorVisible());
        QVERIFY(dlg->Messages.isEmpty());
    }

    void leavingTheEditorDropsTheTyping()
    {
        const auto saved = saveDates();
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        auto w = open();
        TfrEmsOrarCand *f = w->frEmsOrarCandOrario;
        const int canId = currentCanId(f);
        // A complete and valid date, which Return would have stored. That the table keeps the old
        // one proves that leaving the editor does not post.
        typeDate(f, QStringLiteral("01070900"));
        QVERIFY(f->Editor()->hasFocus());
        w->frEmsOrarCommniOrario->grFrame->setFocus();
        QVERIFY(!f->EditorVisible());
        QCOMPARE(f->EditingCanId(), 0);
        QCOMPARE(examDate(canId), saved.value(canId));
        // A refresh while typing closes it too.
        typeDate(f, QStringLiteral("0107"));
        // The focus is still in the editor here, so this checks the refresh itself as a reason to
        // close.
        f->xqcCand->Refresh();
        QVERIFY(!f->EditorVisible());
        QCOMPARE(examDate(canId), saved.value(canId));
    }

    void f3CopiesDown()
    {
        const auto saved = saveDates();
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        auto w = open();
        TfrEmsOrarCand *f = w->frEmsOrarCandOrario;
        TBrQueryCollection *q = f->xqcCand;
        const int a = currentCanId(f);
        // The full value, seconds included.
        const QDateTime value(QDate(2027, 6, 21), QTime(11, 5, 7));
        setExamDate(a, value);
        // The date was set directly in the table. F3 works from the window's list, which would
        // otherwise still hold the old value.
        q->Refresh();
        f->grFrame->setFocus();
        QTest::keyClick(f->grFrame, Qt::Key_F3);
        const int b = currentCanId(f);
        QVERIFY(b != a);
        // F3 writes to the following row and also moves there, so the key can be pressed
        // repeatedly to fill a column.
        QCOMPARE(q->RecNo(), 2);
        QCOMPARE(examDate(b).toDateTime(), value);
        // Now the row just filled is the source: the value goes from the first candidate to the
        // second and from there to the third.
        QTest::keyClick(f->grFrame, Qt::Key_F3);
        const int c3 = currentCanId(f);
        QCOMPARE(examDate(c3).toDateTime(), value);
        QCOMPARE(q->FieldByName(QStringLiteral("dCanDataEsami"))->AsDateTime(), value);
        // A candidate without a date clears the next one.
        setExamDate(c3, QVariant(QMetaType(QMetaType::QDateTime)));
        q->Refresh();
        QTest::keyClick(f->grFrame, Qt::Key_F3);
        const int d = currentCanId(f);
        QVERIFY(d != c3);
        // An empty source is copied like any other value and overwrites the next date with NULL.
        // It is not skipped.
        QVERIFY(examDate(d).isNull());
        // On the last candidate nothing changes.
        q->Last();
        const int last = currentCanId(f);
        // The whole year is compared and not only the last row, so a copy that wrapped round to
        // the first candidate would be noticed.
        const QHash<int, QVariant> before = saveDates();
        QTest::keyClick(f->grFrame, Qt::Key_F3);
        QCOMPARE(currentCanId(f), last);
        QCOMPARE(saveDates(), before);
        QVERIFY(dlg->Messages.isEmpty());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_EmsFOrario)
#include "tst_EmsFOrario.moc"
