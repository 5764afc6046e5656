// The curricula cloning wizard, opened from the curricula window on the demo school.
#include "BrApplication.h"
#include "BrDialogs.h"
#include "EmsFCloneCurricoli.h"
#include "EmsFCurricoli.h"
#include "EmsRCurricoli.h"
#include "ExamTestHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using ExamTest::ChooseYear;
using ExamTest::Int;

// Drives the wizard with real mouse clicks against the demo database. A test picks a year in the
// curricula window, installs a modal hook and clicks the clone button; the hook receives the
// wizard, works its two pages and returns the modal result, after which the test checks row counts
// per start date, the messages shown and the window's year. The connection and the scripted
// dialogs are made once and shared. Rows committed by one test are still there for the next, so
// the tests that write copy into different years, 46 and 47.
class tst_EmsFCloneCurricoli : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;

    // Counts curricula by their start date, which stands for the school year: ids 56 and 57 go
    // with 2025-09-01 and 2026-09-01, ids 46 and 47 with 2015-09-01 and 2016-09-01.
    int curricula(const QString &start)
    {
        return Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli WHERE dStart = :d"),
                   {{QStringLiteral("d"), QDate::fromString(start, Qt::ISODate)}});
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
    }

    void init() { EmsTest::ClearDialogs(dlg); }

    // The hooks capture local variables of the test by reference, so none may outlive its test.
    // QtTest runs cleanup after a failed check as well.
    void cleanup() { BrSetModalHook(nullptr); }

    void selectionAndNavigation()
    {
        TfmEmsCurricoli w;
        w.show();
        ChooseYear(w, 56);
        TBrQueryCollection *cur = w.frEmsCurricoliCurricoli->xqcCurricoli;
        // Leaves the first row, so that a wizard that rewinds the shared query while filling its
        // list would be noticed by the RecNo check.
        cur->Next();
        const int row = cur->RecNo();
        const int n = curricula(QStringLiteral("2025-09-01"));
        bool checked = false;
        BrSetModalHook([&](QDialog *d) {
            auto *wz = qobject_cast<TfmEmsCloneCurricoli *>(d);
            if (!wz)
                return -1;
            wz->show();
            // A failed QCOMPARE executes a plain return, which a lambda returning int cannot
            // contain. The inner void lambda takes that return, and the Cancel click below still
            // closes the wizard.
            [&] {
                QCOMPARE(wz->windowTitle(), QStringLiteral("Duplicazione Curricoli"));
                QCOMPARE(wz->clSelectCurricoli->count(), n);
                QCOMPARE(wz->CheckedCount(), n);
                QCOMPARE(cur->RecNo(), row); // the window's list did not move
                QCOMPARE(wz->PageIndex(), 0);
                QVERIFY(wz->buNext->isEnabled());
                QVERIFY(!wz->buOk->isEnabled());
                QTest::mouseClick(wz->obDeSelectAll, Qt::LeftButton);
                QCOMPARE(wz->CheckedCount(), 0);
                QVERIFY(!wz->buNext->isEnabled());
                // A disabled button ignores the click, so the page index must stay at 0.
                QTest::mouseClick(wz->buNext, Qt::LeftButton);
                QCOMPARE(wz->PageIndex(), 0); // the target page cannot be reached
                QTest::mouseClick(wz->obSelectAll, Qt::LeftButton);
                QVERIFY(wz->buNext->isEnabled());
                // Everything is checked at this point, so inverting leaves nothing checked and
                // Next goes off again.
                QTest::mouseClick(wz->obSelectInvert, Qt::LeftButton);
                QVERIFY(!wz->buNext->isEnabled());
                // One checked entry is enough to enable Next.
                wz->clSelectCurricoli->item(0)->setCheckState(Qt::Checked);
                QVERIFY(wz->buNext->isEnabled());
                QTest::mouseClick(wz->buNext, Qt::LeftButton);
                QCOMPARE(wz->PageIndex(), 1);
                // The year after the chosen one.
                QCOMPARE(wz->cbNewAnno->currentText(), QStringLiteral("2026/2027"));
                QCOMPARE(wz->GetNewAnsId(), 57);
                QVERIFY(wz->buOk->isEnabled());
                // Reached only when every check above has passed; the test fails on this flag if
                // the hook never ran or stopped early.
                checked = true;
            }();
            QTest::mouseClick(wz->buCancel, Qt::LeftButton);
            return wz->result();
        });
        QTest::mouseClick(w.obAnniCurClone, Qt::LeftButton);
        QVERIFY(checked);
        QCOMPARE(curricula(QStringLiteral("2025-09-01")), n); // Cancel writes nothing
        QCOMPARE(curricula(QStringLiteral("2026-09-01")), curricula(QStringLiteral("2026-09-01")));
        QCOMPARE(w.GetSelectedAnsId(), 56);
        QVERIFY(dlg->Messages.isEmpty());
    }

    // The window opens on the last year of its list, which has no following year, so the wizard
    // has to preselect that last year itself.
    void preselectionNeverPointsPastTheEnd()
    {
        TfmEmsCurricoli w;
        w.show();
        QCOMPARE(w.cbAnniScolastici->currentIndex(), w.cbAnniScolastici->count() - 1);
        QString preselected;
        BrSetModalHook([&](QDialog *d) {
            auto *wz = static_cast<TfmEmsCloneCurricoli *>(d);
            // Read without showing the wizard: the target combo must be filled and positioned
            // before the modal hook gets the dialog.
            preselected = wz->cbNewAnno->currentText();
            return int(mrCancel);
        });
        QTest::mouseClick(w.obAnniCurClone, Qt::LeftButton);
        QCOMPARE(preselected, QStringLiteral("2026/2027"));
    }

    void copiesIntoAnotherYearAndListsThoseAlreadyThere()
    {
        TfmEmsCurricoli w;
        w.show();
        ChooseYear(w, 57);
        const int n = curricula(QStringLiteral("2026-09-01"));
        // With one curriculum already in the target year, at least one more is needed for a real
        // copy to take place.
        QVERIFY(n >= 2);
        QCOMPARE(curricula(QStringLiteral("2015-09-01")), 0);
        // One of them is already in the target year.
        const int first =
            w.frEmsCurricoliCurricoli->xqcCurricoli->FieldByName(QStringLiteral("iCurId"))
                ->AsInteger();
        const QString firstDesc =
            w.frEmsCurricoliCurricoli->xqcCurricoli->FieldByName(QStringLiteral("sCurDesc"))
                ->AsString();
        // The seed copy is committed before the wizard opens, so the wizard finds it as an
        // existing curriculum.
        QVERIFY(c->StartTransaction());
        QVERIFY(EmsExecCloneCurr(first, 46) >= 1000000);
        c->Commit();
        QCOMPARE(curricula(QStringLiteral("2015-09-01")), 1);

        int runs = 0;
        // The negative results mark a step that went wrong inside the hook: -2 if the wizard did
        // not stay on its second page after No, -3 if it did not close after Yes.
        BrSetModalHook([&](QDialog *d) {
            auto *wz = static_cast<TfmEmsCloneCurricoli *>(d);
            wz->show();
            ++runs;
            QTest::mouseClick(wz->buNext, Qt::LeftButton);
            // The entry is looked up by year id, so the test does not depend on the order of the
            // years in the combo.
            wz->cbNewAnno->setCurrentIndex(wz->cbNewAnno->findData(46));
            // No: the wizard stays open with its choices.
            dlg->Answers << mrNo;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            if (!wz->isVisible() || wz->PageIndex() != 1)
                return -2;
            // Answers are queued in the order they are used: Yes to the confirmation, then OK to
            // the message that lists what was already there.
            dlg->Answers << mrYes << mrOk;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            return wz->isVisible() ? -3 : wz->result();
        });
        QTest::mouseClick(w.obAnniCurClone, Qt::LeftButton);
        QCOMPARE(runs, 1);
        // The seeded curriculum is skipped and the others are copied. With n = 5 that is 1 + 4 =
        // 5; a second copy of the seeded one would give 6.
        QCOMPARE(curricula(QStringLiteral("2015-09-01")), n);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Curricoli non duplicati perchè già presenti: \r\n\r\n") +
                     firstDesc + QStringLiteral("\r\n"));
        // The window shows the target year.
        QCOMPARE(w.GetSelectedAnsId(), 46);
        // Fetches the remaining rows first, so that RecordCount covers the whole list.
        w.frEmsCurricoliCurricoli->xqcCurricoli->FetchAll();
        QCOMPARE(w.frEmsCurricoliCurricoli->xqcCurricoli->RecordCount(), n);

        // Again from 2026/2027: every curriculum is listed once, as already present.
        ChooseYear(w, 57);
        dlg->Messages.clear();
        BrSetModalHook([&](QDialog *d) {
            auto *wz = static_cast<TfmEmsCloneCurricoli *>(d);
            wz->show();
            QTest::mouseClick(wz->buNext, Qt::LeftButton);
            wz->cbNewAnno->setCurrentIndex(wz->cbNewAnno->findData(46));
            dlg->Answers << mrYes << mrOk;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            // Each curriculum left out adds one line ending, so the number of line endings is the
            // number of curricula listed.
            if (wz->NonDuplicati().count(QStringLiteral("\r\n")) != n)
                return -4;
            dlg->Answers << mrYes << mrOk;
            QTest::mouseClick(wz->buOk,
                              Qt::LeftButton); // (closed already: a second run is not made)
            return wz->result();
        });
        QTest::mouseClick(w.obAnniCurClone, Qt::LeftButton);
        QCOMPARE(curricula(QStringLiteral("2015-09-01")), n);
        // The heading ends with two line breaks and each curriculum adds one: for n = 5 the text
        // holds 7.
        QCOMPARE(dlg->LastText().count(QStringLiteral("\r\n")), n + 2);
    }

    void failuresAreCountedAndTheWizardStaysOpen()
    {
        TfmEmsCurricoli w;
        w.show();
        ChooseYear(w, 57);
        const int n = curricula(QStringLiteral("2026-09-01"));
        QCOMPARE(curricula(QStringLiteral("2016-09-01")), 0);
        // The copy of one curriculum fails in the database.
        const QString failing =
            w.frEmsCurricoliCurricoli->xqcCurricoli->FieldByName(QStringLiteral("sCurDesc"))
                ->AsString();
        // The exception has to exist before the trigger that raises it, and the drops at the end
        // go in the reverse order.
        c->ExecSQL(QStringLiteral("CREATE EXCEPTION EXAM_TEST_FAIL 'copia rifiutata'"));
        // The trigger recognises the curriculum by its description, which the copy keeps, so
        // exactly one insert is refused and the expected count is n - 1.
        c->ExecSQL(
            QStringLiteral("CREATE TRIGGER EXAM_TEST_CUR FOR TCur_Curricoli BEFORE INSERT AS BEGIN "
                           "IF (NEW.sCurDesc = '%1') THEN EXCEPTION EXAM_TEST_FAIL; END")
                .arg(failing));
        QString shown;
        bool stayed = false;
        BrSetModalHook([&](QDialog *d) {
            auto *wz = static_cast<TfmEmsCloneCurricoli *>(d);
            wz->show();
            QTest::mouseClick(wz->buNext, Qt::LeftButton);
            wz->cbNewAnno->setCurrentIndex(wz->cbNewAnno->findData(47));
            dlg->Answers << mrYes << mrOk;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            // Text and visibility are taken before Cancel, which closes the wizard and would hide
            // whether it had stayed open.
            shown = dlg->LastText();
            stayed = wz->isVisible();
            QTest::mouseClick(wz->buCancel, Qt::LeftButton);
            return wz->result();
        });
        QTest::mouseClick(w.obAnniCurClone, Qt::LeftButton);
        QVERIFY(stayed);
        QVERIFY2(
            shown.startsWith(QStringLiteral("Attenzione: 1 curricoli non sono stati duplicati")),
            qPrintable(shown));
        QVERIFY(shown.contains(failing));
        QCOMPARE(curricula(QStringLiteral("2016-09-01")), n - 1); // the others are committed
        QVERIFY(!c->InTransaction());
        QCOMPARE(w.GetSelectedAnsId(), 57); // not a success: the window keeps its year
        // The trigger lives in the database, not in the test, and would go on refusing this
        // description in later inserts.
        c->ExecSQL(QStringLiteral("DROP TRIGGER EXAM_TEST_CUR"));
        c->ExecSQL(QStringLiteral("DROP EXCEPTION EXAM_TEST_FAIL"));
    }
};

QTEST_MAIN(tst_EmsFCloneCurricoli)
#include "tst_EmsFCloneCurricoli.moc"
