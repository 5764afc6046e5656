// The timetable generator, opened from the timetable window on the demo school: its pages, its
// checks, and the times written, one transaction per commission, every sequence read first.
#include "BrApplication.h"
#include "BrDateEdit.h"
#include "BrDialogs.h"
#include "BrWait.h"
#include "EmsFOrarConfig.h"
#include "EmsFOrario.h"
#include "EmsROrarCand.h"
#include "EmsROrarCommni.h"
#include "ExamTestHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using ExamTest::Int;

namespace {
// Compared letter by letter with the question that OK asks on the second page; the tests turn it
// into a QString from UTF-8.
const char *const kConfirm = "La conferma dell'operazione comporta la cancellazione di tutte le "
                             "date precedentemente inserite. Confermi?";
}

// Drives the generator through the timetable window and checks the exam times it stores in
// TCan_Candidati. runWizard() opens the window and hands the wizard to a function of the test,
// which fills the pages, queues the answers and clicks the buttons. Afterwards timed() reads a
// commission's candidates in time order, while saveDates() gives a picture of the whole year to
// compare with or to put back. Tests that are meant to write restore the dates on leaving, because
// all of them share one demo database.
class tst_EmsFOrarConfig : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Answers must be queued before the click that opens the boxes, in the order in which the
    // boxes appear.
    TBrScriptedDialogs *dlg = nullptr;

    // The current year's commissions by number.
    int commission(const QString &number)
    {
        // The commissions are addressed by their number, such as "I" or "IV", so the tests do not
        // depend on the ids in the demo data.
        return Int(c.get(),
                   QStringLiteral("SELECT ICMMID FROM TCMM_COMMISSIONI WHERE DSTART = '2026-09-01' "
                                  "AND IDWGID = 1 AND SCMMNUMERO = :n"),
                   {{QStringLiteral("n"), number}});
    }
    // Candidate id, class and name of a commission's candidates, by their exam time.
    struct TTimed
    {
        int CanId;
        int ClsId;
        // Filled from sCstSDesc of the candidate status; comparisons by name are limited to rows
        // with the same value.
        QString Pos;
        QString Name;
        // Invalid when the candidate has no date yet.
        QDateTime At;
    };
    // Sorting by time and then by id makes the index of a row its place in the sequence, which
    // lets the tests compare it with the k-th computed time.
    QList<TTimed> timed(int cmmId)
    {
        QList<TTimed> out;
        QSqlQuery q(c->Database());
        q.prepare(QStringLiteral(
            "SELECT C.iCanId, CP.iClsId, T.sCstSDesc, A.sAnaCognome || ' ' || A.sAnaNome, "
            "C.dCanDataEsami FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
            "S.iSitId = C.iSitId INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId INNER JOIN "
            "TCmmClsPst J ON J.iClsPstId = S.iClsPstId INNER JOIN TCST_CANDSTATUS T ON "
            "T.iCstId = C.iCstId INNER JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId "
            "WHERE J.iCmmId = ? ORDER BY C.dCanDataEsami, C.iCanId"));
        q.addBindValue(cmmId);
        q.exec();
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toDateTime()});
        return out;
    }
    // Takes in every candidate of the year, not just those of one commission, so comparing two
    // results also reveals a write to the wrong commission. A missing date is kept as a null
    // value.
    QHash<int, QVariant> saveDates()
    {
        QHash<int, QVariant> out;
        QSqlQuery q(c->Database());
        q.exec(QStringLiteral("SELECT iCanId, dCanDataEsami FROM TCan_Candidati "
                              "WHERE dStart = '2026-09-01'"));
        while (q.next())
            out.insert(q.value(0).toInt(), q.value(1));
        return out;
    }
    // Null values are written back as NULL, so candidates without a date lose the one a test gave
    // them.
    void restoreDates(const QHash<int, QVariant> &dates)
    {
        for (auto it = dates.constBegin(); it != dates.constEnd(); ++it)
            c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET dCanDataEsami = :d "
                                      "WHERE iCanId = :c"),
                       {{QStringLiteral("d"), it.value()}, {QStringLiteral("c"), it.key()}});
    }
    // Sets each item one way or the other, so choices left from an earlier call do not add up. The
    // commission id is read from the item's user data.
    void check(TfmEmsOrarConfig *wz, const QList<int> &cmmIds)
    {
        for (int i = 0; i < wz->clSelectCmm->count(); ++i) {
            QListWidgetItem *item = wz->clSelectCmm->item(i);
            item->setCheckState(cmmIds.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                                  : Qt::Unchecked);
        }
    }
    // Opens the window and the wizard; drive runs on the shown wizard and returns the result.
    int runWizard(TfmEmsOrario &w, const std::function<int(TfmEmsOrarConfig *)> &drive)
    {
        // This value comes back if the click never opens the wizard, and it matches none of the
        // results the tests expect.
        int result = -100;
        BrSetModalHook([&](QDialog *d) {
            auto *wz = qobject_cast<TfmEmsOrarConfig *>(d);
            if (!wz)
                return -1;
            // The wizard is shown before drive runs, because mouse clicks and the visibility
            // checks need a visible window.
            wz->show();
            result = drive(wz);
            return result;
        });
        // The hook runs inside this click, so result is already set when the click returns.
        QTest::mouseClick(w.frEmsOrarCommniOrario->obAutoFill, Qt::LeftButton);
        return result;
    }
    // Next to the second page with the commissions checked and the date and letter set.
    void toSecondPage(TfmEmsOrarConfig *wz, const QList<int> &cmmIds, const QString &date,
                      const QString &letter = QStringLiteral("A"))
    {
        // The commissions must be checked first: Next stays disabled while none is.
        check(wz, cmmIds);
        QTest::mouseClick(wz->buNext, Qt::LeftButton);
        // The date goes in as text, which also lets a test enter a day that does not exist.
        wz->rxdtDateStart->setText(date);
        wz->cbFirstCandLetter->setCurrentText(letter);
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
    }

    void init() { EmsTest::ClearDialogs(dlg); }
    // The hook set by runWizard() refers to its locals, so it must not outlive the test.
    void cleanup() { BrSetModalHook(nullptr); }

    void pagesAndDefaults()
    {
        const auto saved = saveDates();
        TfmEmsOrario w;
        w.show();
        bool checked = false;
        const int r = runWizard(w, [&](TfmEmsOrarConfig *wz) {
            // The macros leave with a plain return, which fits only a lambda without a result.
            // Keeping the checks inside it lets the Cancel click below run even after a failure,
            // and checked stays false in that case.
            [&] {
                QCOMPARE(wz->windowTitle(), QStringLiteral("Riempimento automatico"));
                QCOMPARE(wz->PageIndex(), 0);
                QCOMPARE(wz->clSelectCmm->count(), 4);
                QCOMPARE(wz->clSelectCmm->item(0)->text().left(2), QStringLiteral("I "));
                QCOMPARE(wz->CheckedCount(), 0);
                QVERIFY(!wz->buNext->isEnabled());
                // A click on the disabled button must not turn the page.
                QTest::mouseClick(wz->buNext, Qt::LeftButton);
                QCOMPARE(wz->PageIndex(), 0);
                QTest::mouseClick(wz->obSelectAll, Qt::LeftButton);
                QCOMPARE(wz->CheckedCount(), 4);
                QVERIFY(wz->buNext->isEnabled());
                // Inverting a full selection leaves nothing checked, so Next is disabled again.
                QTest::mouseClick(wz->obSelectInvert, Qt::LeftButton);
                QVERIFY(!wz->buNext->isEnabled());
                QTest::mouseClick(wz->obSelectAll, Qt::LeftButton);
                QTest::mouseClick(wz->obDeSelectAll, Qt::LeftButton);
                QVERIFY(!wz->buNext->isEnabled());
                EmsTest::Picture(wz, QStringLiteral("fmEmsOrarConfig_commissions"));
                // One commission: its classes to draw from, the first selected.
                check(wz, {commission(QStringLiteral("I"))});
                QVERIFY(wz->buNext->isEnabled());
                QTest::mouseClick(wz->buNext, Qt::LeftButton);
                QCOMPARE(wz->PageIndex(), 1);
                QCOMPARE(wz->CheckedCommissions(), QList<int>{commission(QStringLiteral("I"))});
                QCOMPARE(wz->rxseQtaCand->value(), 5);
                QCOMPARE(wz->rxseQtaCand->minimum(), 1);
                QCOMPARE(wz->rxseQtaCand->maximum(), 10);
                QCOMPARE(wz->rxseGap->value(), 45);
                QCOMPARE(wz->rxseGap->minimum(), 30);
                QCOMPARE(wz->rxseGap->maximum(), 90);
                QVERIFY(!wz->cbDisableGap->isChecked());
                QCOMPARE(wz->rxdtDateStart->Date(), QDate::currentDate());
                QCOMPARE(wz->mdTimeStart->text(), QStringLiteral("08:30"));
                // Sunday is day 7 and the only day skipped by default; refusals() builds on this
                // when it checks the other six.
                QCOMPARE(wz->GetSkippedDays(), EmsOrario::TWeekdays{7});
                QCOMPARE(wz->cbFirstCandLetter->count(), 26);
                QCOMPARE(wz->cbFirstCandLetter->currentText(), QStringLiteral("A"));
                QCOMPARE(wz->cbFirstCandLetter->itemText(25), QStringLiteral("Z"));
                QVERIFY(wz->cbFirstClass->isEnabled());
                QCOMPARE(wz->cbFirstClass->count(), 3);
                QCOMPARE(wz->cbFirstClass->currentIndex(), 0);
                QVERIFY(wz->buOk->isEnabled());
                // With the gap disabled the schedule uses 0 minutes, whatever the box shows and
                // although its minimum is 30.
                wz->cbDisableGap->click();
                QVERIFY(!wz->rxseGap->isEnabled());
                QCOMPARE(wz->Schedule().GapMinutes, 0);
                wz->cbDisableGap->click();
                QVERIFY(wz->rxseGap->isEnabled());
                EmsTest::Picture(wz, QStringLiteral("fmEmsOrarConfig_parameters"));
                // Two commissions: no class to choose.
                QTest::mouseClick(wz->buPrior, Qt::LeftButton);
                // Going back and choosing a second commission must also empty the class list
                // filled for the first one.
                check(wz, {commission(QStringLiteral("I")), commission(QStringLiteral("II"))});
                QTest::mouseClick(wz->buNext, Qt::LeftButton);
                QVERIFY(!wz->cbFirstClass->isEnabled());
                QCOMPARE(wz->cbFirstClass->count(), 0);
                checked = true;
            }();
            QTest::mouseClick(wz->buCancel, Qt::LeftButton);
            return wz->result();
        });
        QVERIFY(checked);
        QCOMPARE(r, int(mrCancel));
        // Walking through the pages and cancelling must write nothing and show no message.
        QCOMPARE(saveDates(), saved);
        QVERIFY(dlg->Messages.isEmpty());
    }

    void fillsOneCommissionFromTheDrawnClassAndLetter()
    {
        const auto saved = saveDates();
        // The checks return from the test as soon as one fails, so the dates are put back by a
        // guard and not by a last line.
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        const int cmm = commission(QStringLiteral("I"));
        TfmEmsOrario w;
        w.show();
        QList<QPair<int, QString>> classes;
        QStringList progress;
        const int r = runWizard(w, [&](TfmEmsOrarConfig *wz) {
            // A Sunday: the first day is Monday.
            toSecondPage(wz, {cmm}, QStringLiteral("13/06/2027"), QStringLiteral("M"));
            // The classes are noted while the wizard is open, in the order of its list, for
            // comparison with the stored sequence.
            for (int i = 0; i < wz->cbFirstClass->count(); ++i)
                classes.append(
                    {wz->cbFirstClass->itemData(i).toInt(), wz->cbFirstClass->itemText(i)});
            // Index 1 draws the second of the three classes, so the order has to wrap round to
            // reach the first.
            wz->cbFirstClass->setCurrentIndex(1);
            dlg->Answers << mrYes;
            // The progress window paints while the rows are written (timers run meanwhile).
            QTimer probe;
            // The progress window exists only while the rows are being written, so its texts are
            // copied from a timer that fires during the run.
            connect(&probe, &QTimer::timeout, this, [&] {
                if (fmBrWait && fmBrWait->isVisible())
                    progress = {fmBrWait->Titolo(), fmBrWait->Operazione(),
                                QString::number(fmBrWait->Maximum())};
            });
            // An interval of 0 fires whenever events are processed, which gives the best chance to
            // catch the window.
            probe.start(0);
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            // -2 marks a wizard that did not close on OK, so the comparison with mrOk fails
            // visibly.
            return wz->isVisible() ? -2 : wz->result();
        });
        QCOMPARE(r, int(mrOk));
        // value() gives an empty string when the timer never saw the window, so the comparison
        // fails without reading past the list.
        QCOMPARE(progress.value(0), QStringLiteral("Riempimento automatico"));
        QVERIFY2(progress.value(1).startsWith(QStringLiteral("Commissione 1 di 1: I ")),
                 qPrintable(progress.value(1)));
        // The bar counts one step for each of the commission's 70 candidates.
        QCOMPARE(progress.value(2), QStringLiteral("70"));
        QVERIFY(!fmBrWait);
        QCOMPARE(dlg->Texts(), QStringList{QString::fromUtf8(kConfirm)});
        QCOMPARE(dlg->Messages.first().Kind, mtConfirmation);
        const QList<TTimed> t = timed(cmm);
        QCOMPARE(t.size(), 70);
        // Every candidate at the times of the schedule, in sequence order, the 61st included.
        const QList<QDateTime> expected = EmsOrario::ExamTimes(
            {QDate(2027, 6, 13), QTime(8, 30), 45, 5, EmsOrario::TWeekdays{7}}, 70);
        for (int k = 0; k < t.size(); ++k)
            QCOMPARE(t.at(k).At, expected.at(k));
        // The 13th is a Sunday and is skipped, so the first exam is on Monday the 14th.
        QCOMPARE(t.first().At, QDateTime(QDate(2027, 6, 14), QTime(8, 30)));
        // Index 60 with 5 a day is the first exam of the 13th day. Twelve exam days, at six a
        // week, lead from the 14th to Monday the 28th. The place in the sequence is added as
        // seconds, and 60 seconds turn 08:30 into 08:31.
        QCOMPARE(t.at(60).At, QDateTime(QDate(2027, 6, 28), QTime(8, 31)));
        // The drawn class first, then the next ones, each class in one block.
        QCOMPARE(classes.size(), 3);
        // An id is added only when the class changes, so a class split into two parts would appear
        // twice and fail the comparison.
        QList<int> blocks;
        for (const TTimed &x : t)
            if (blocks.isEmpty() || blocks.last() != x.ClsId)
                blocks << x.ClsId;
        // The expected order starts at the drawn class and wraps round: second, third, first.
        QCOMPARE(blocks,
                 (QList<int>{classes.at(1).first, classes.at(2).first, classes.at(0).first}));
        // The drawn class starts at its first candidate of the first row's position with M or
        // the next letter that has one; the later classes from A.
        QVERIFY2(t.first().Name.at(0) >= QLatin1Char('M'), qPrintable(t.first().Name));
        // Among the drawn class's candidates with the same status and an initial from M on, none
        // may have an earlier initial than the one who starts. Only first letters are compared, so
        // equal initials pass.
        for (const TTimed &x : t)
            if (x.ClsId == classes.at(1).first && x.Pos == t.first().Pos &&
                x.Name.at(0) >= QLatin1Char('M'))
                QVERIFY(x.Name.at(0) >= t.first().Name.at(0));
        // The window read its lists again after OK: every row shows the time written.
        TBrQueryCollection *q = w.frEmsOrarCandOrario->xqcCand;
        QVERIFY(q->Active());
        // All rows are fetched first, so that the count and the loop below cover the whole list.
        q->FetchAll();
        QCOMPARE(q->RecordCount(), 70);
        QHash<int, QDateTime> written;
        for (const TTimed &x : t)
            written.insert(x.CanId, x.At);
        const int id = q->FieldByName(QStringLiteral("iCanId"))->Index();
        const int at = q->FieldByName(QStringLiteral("dCanDataEsami"))->Index();
        // Rows are matched by candidate id, so the check does not depend on how the window sorts
        // them.
        for (int row = 0; row < q->RecordCount(); ++row)
            QCOMPARE(BrVariant::ToDateTime(q->RowValue(row, at)),
                     written.value(BrVariant::ToInt(q->RowValue(row, id))));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("allDays");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // Time and date are valid here, so only the choice of days can be refused; the focus is
        // expected on the first day box.
        QTest::newRow("every weekday skipped")
            << "08:30"
            << "14/06/2027" << true
            << "Non è possibile saltare tutti i giorni della settimana: lasciare almeno un giorno "
               "per i colloqui."
            << "ckMon";
        QTest::newRow("time out of range")
            << "25:00"
            << "14/06/2027" << false
            << "Uno o più parametri non sono stati inseriti correttamente. Correggere."
            << "mdTimeStart";
        QTest::newRow("time incomplete")
            << "8"
            << "14/06/2027" << false
            << "Uno o più parametri non sono stati inseriti correttamente. Correggere."
            << "mdTimeStart";
        // The date has the right form but February has no 31st day, so checking the format alone
        // would let it pass.
        QTest::newRow("date that does not exist")
            << "08:30"
            << "31/02/2027" << false
            << "Uno o più parametri non sono stati inseriti correttamente. Correggere."
            << "rxdtDateStart";
    }

    void refusals()
    {
        QFETCH(QString, time);
        QFETCH(QString, date);
        QFETCH(bool, allDays);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        const auto saved = saveDates();
        // Needed only if an entry is accepted after all: the dates then written must not reach the
        // next data row.
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        TfmEmsOrario w;
        w.show();
        bool stayed = false;
        QString focus;
        runWizard(w, [&](TfmEmsOrarConfig *wz) {
            wz->activateWindow();
            // Qt reports a focus widget only while a window of the application is active, so the
            // focus check below has to wait for this.
            QTest::qWaitForWindowActive(wz);
            toSecondPage(wz, {commission(QStringLiteral("I"))}, date);
            wz->mdTimeStart->setText(time);
            // Sunday is already set by default, so these six complete the week.
            if (allDays) {
                for (QCheckBox *d :
                     {wz->ckMon, wz->ckTue, wz->ckWed, wz->ckThu, wz->ckFri, wz->ckSat})
                    d->setChecked(true);
            }
            // A refusal shows one box. If an entry slipped through, mrYes would accept the
            // confirmation and the dates written would fail the last comparison.
            dlg->Answers << mrYes << mrOk;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            stayed = wz->isVisible() && wz->PageIndex() == 1;
            // Read before Cancel, since closing the wizard moves the focus elsewhere.
            focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::mouseClick(wz->buCancel, Qt::LeftButton);
            return wz->result();
        });
        QVERIFY(stayed);
        QCOMPARE(dlg->Texts(), QStringList{message});
        QCOMPARE(focus, focused);
        QCOMPARE(saveDates(), saved);
    }

    void answeringNoWritesNothing()
    {
        const auto saved = saveDates();
        TfmEmsOrario w;
        w.show();
        bool stayed = false;
        runWizard(w, [&](TfmEmsOrarConfig *wz) {
            toSecondPage(wz, {commission(QStringLiteral("I"))}, QStringLiteral("14/06/2027"));
            // Refusing the confirmation must leave the wizard on its second page, with the entries
            // still there to change.
            dlg->Answers << mrNo;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            stayed = wz->isVisible() && wz->PageIndex() == 1;
            QTest::mouseClick(wz->buCancel, Qt::LeftButton);
            return wz->result();
        });
        QVERIFY(stayed);
        // The question is the only box: after No there is neither a warning nor a closing message.
        QCOMPARE(dlg->Texts(), QStringList{QString::fromUtf8(kConfirm)});
        QCOMPARE(saveDates(), saved);
    }

    // A commission that cannot be timed stops the run before anything is written.
    void everySequenceIsReadBeforeTheFirstWrite_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("warning");
        QTest::newRow("a commission without classes")
            << QStringList{"I", "II", "IV"} << "Nessuna classe assegnata alla commissione";
        // The third commission has a class without candidates.
        QTest::newRow("a class without candidates")
            << QStringList{"I", "II", "III"} << "Nessun candidato presente";
    }

    void everySequenceIsReadBeforeTheFirstWrite()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, warning);
        const auto saved = saveDates();
        QList<int> ids;
        for (const QString &n : numbers)
            ids << commission(n);
        TfmEmsOrario w;
        w.show();
        bool stayed = false;
        runWizard(w, [&](TfmEmsOrarConfig *wz) {
            toSecondPage(wz, ids, QStringLiteral("14/06/2027"));
            // mrYes answers the confirmation and mrOk the warning that follows it.
            dlg->Answers << mrYes << mrOk;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            stayed = wz->isVisible();
            QTest::mouseClick(wz->buCancel, Qt::LeftButton);
            return wz->result();
        });
        QVERIFY(stayed);
        // The order matters: the sequences are read only after the user has confirmed.
        QCOMPARE(dlg->Texts(), (QStringList{QString::fromUtf8(kConfirm), warning}));
        // Unchanged dates for the whole year show that the good commissions ahead of the bad one
        // were not written either.
        QCOMPARE(saveDates(), saved);
    }

    // A failing update leaves the whole commission as it was.
    void oneTransactionPerCommission()
    {
        const auto saved = saveDates();
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        const int cmm1 = commission(QStringLiteral("I"));
        const int cmm2 = commission(QStringLiteral("II"));
        // Kept to prove later that the first commission really received new dates.
        const QList<TTimed> before1 = timed(cmm1);
        // The last candidate of the second commission by its time refuses a new date.
        const int failing = timed(cmm2).last().CanId;
        c->ExecSQL(QStringLiteral("CREATE EXCEPTION ORARIO_TEST_FAIL 'data rifiutata'"));
        // IS DISTINCT FROM treats NULL as a value, so a first date is refused just like a changed
        // one, while other updates of the row pass. The id is put into the text because a trigger
        // definition takes no parameters.
        c->ExecSQL(QStringLiteral("CREATE TRIGGER ORARIO_TEST_CAN FOR TCan_Candidati BEFORE UPDATE "
                                  "AS BEGIN IF (NEW.iCanId = %1 AND NEW.dCanDataEsami IS DISTINCT "
                                  "FROM OLD.dCanDataEsami) THEN EXCEPTION ORARIO_TEST_FAIL; END")
                       .arg(failing));
        // Guards run in reverse order of declaration, so the trigger is gone before the dates are
        // restored and cannot refuse them. It is dropped before the exception because the database
        // keeps an exception that a trigger still uses.
        const auto drop = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("DROP TRIGGER ORARIO_TEST_CAN"));
            c->ExecSQL(QStringLiteral("DROP EXCEPTION ORARIO_TEST_FAIL"));
        });
        TfmEmsOrario w;
        w.show();
        bool stayed = false;
        runWizard(w, [&](TfmEmsOrarConfig *wz) {
            toSecondPage(wz, {cmm1, cmm2}, QStringLiteral("14/06/2027"));
            // One answer for the confirmation and one for the error message.
            dlg->Answers << mrYes << mrOk;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            stayed = wz->isVisible();
            QTest::mouseClick(wz->buCancel, Qt::LeftButton);
            return wz->result();
        });
        QVERIFY(stayed);
        QCOMPARE(dlg->Messages.size(), 2);
        // The text raised by the trigger must reach the user in the second box.
        QVERIFY2(dlg->Messages.at(1).Text.contains(QStringLiteral("data rifiutata")),
                 qPrintable(dlg->LastText()));
        // The failed commission must not leave its transaction open on the connection.
        QVERIFY(!c->InTransaction());
        // The first commission was written and committed; the second kept every date it had.
        const QList<TTimed> after1 = timed(cmm1);
        QCOMPARE(after1.first().At, QDateTime(QDate(2027, 6, 14), QTime(8, 30)));
        // The start time alone could have been there before; the difference shows that this run
        // wrote it.
        QVERIFY(after1.first().At != before1.first().At);
        for (const TTimed &x : timed(cmm2)) {
            // A candidate who had no date must still have none, which reads back as an invalid
            // time, so the two cases are compared separately.
            if (saved.value(x.CanId).isNull())
                QVERIFY(!x.At.isValid());
            else
                QCOMPARE(x.At, saved.value(x.CanId).toDateTime());
        }
    }

    void severalCommissionsStartAgainAtTheStart()
    {
        const auto saved = saveDates();
        const auto restore = qScopeGuard([&] { restoreDates(saved); });
        const int cmm1 = commission(QStringLiteral("I"));
        const int cmm2 = commission(QStringLiteral("II"));
        TfmEmsOrario w;
        w.show();
        const int r = runWizard(w, [&](TfmEmsOrarConfig *wz) {
            // The 15th is a Tuesday, so the run meets its first Sunday on the 20th.
            toSecondPage(wz, {cmm1, cmm2}, QStringLiteral("15/06/2027"), QStringLiteral("Z"));
            wz->rxseQtaCand->setValue(1);
            // The gap starts enabled, so one click turns it off, which matches the 0 in the
            // expected schedule.
            wz->cbDisableGap->click();
            dlg->Answers << mrYes;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            return wz->isVisible() ? -2 : wz->result();
        });
        QCOMPARE(r, int(mrOk));
        for (int cmm : {cmm1, cmm2}) {
            const QList<TTimed> t = timed(cmm);
            // first() below needs at least one row, and an empty commission would pass the loop
            // without comparing anything.
            QVERIFY(!t.isEmpty());
            // One a day at the start time, Sundays skipped, seconds counting the sequence.
            const QList<QDateTime> expected = EmsOrario::ExamTimes(
                {QDate(2027, 6, 15), QTime(8, 30), 0, 1, EmsOrario::TWeekdays{7}}, int(t.size()));
            // For example, indexes 0 to 4 fall on Tuesday the 15th to Saturday the 19th, and index
            // 5 on Monday the 21st at 08:30:05. Both commissions are compared with the same start,
            // so the second does not continue after the first.
            for (int k = 0; k < t.size(); ++k)
                QCOMPARE(t.at(k).At, expected.at(k));
            // The first class of the commission's own list comes first.
            QCOMPARE(t.first().ClsId, TfmEmsOrarConfig::ClassesOf(cmm).first().first);
        }
        QVERIFY(!c->InTransaction());
    }
};

// Supplies main() with the application object that the widgets need; the moc output below belongs
// to the class declared in this .cpp file.
QTEST_MAIN(tst_EmsFOrarConfig)
#include "tst_EmsFOrarConfig.moc"
