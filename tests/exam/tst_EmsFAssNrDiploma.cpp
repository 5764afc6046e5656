// Diploma numbers on the demo school: who is listed (the final-score rule), the last number in
// use (digits only, every seat), the checks of the start number and the numbering itself.
#include "BrActions.h"
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "EmsExamRegistry.h"
#include "EmsFAssNrDiploma.h"
#include "EmsMAtt.h"
#include "EmsUExamRule.h"
#include "EmsUUtil.h"
#include "ExamTestHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

using ExamTest::Int;

namespace {
// Compared through QString::fromUtf8, because the accented è in the literal is stored as UTF-8
// bytes. The match is exact, so any change of wording in the window must be repeated here.
const char *const kBadStart = "Impossibile procedere: il campo \"Numero diploma di partenza\" è "
                              "vuoto o contiene almeno un carattere diverso dai numeri!";
// The question put before existing numbers are overwritten; the test answers it with No and then
// checks that the old number is still there.
const char *const kOverwrite = "ATTENZIONE! Verranno sovrascritti anche eventuali numeri di "
                               "diploma già assegnati ai candidati. Vuoi continuare?";
} // namespace

// All tests share one connection, so a number or score written by one test would be seen by the
// next. Tests that write therefore set up a scope guard first, which puts the rows back even when
// a failed check returns early.
class tst_EmsFAssNrDiploma : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Set once in initTestCase() and not deleted here. It records the messages shown in Messages
    // and takes replies from Answers, so no test waits for a user.
    TBrScriptedDialogs *dlg = nullptr;

    // Creates the window by its class name, so RegisterEmsExamForms() must have run before. The
    // candidates are read while the window opens, so a test has to prepare its rows before calling
    // this. The caller owns the window.
    std::unique_ptr<TfmEmsAssNrDiploma> open()
    {
        std::unique_ptr<TfmEmsAssNrDiploma> w(qobject_cast<TfmEmsAssNrDiploma *>(
            TBrClassRegistry::Create(QStringLiteral("TfmEmsAssNrDiploma"))));
        w->EnsureCreated();
        w->show();
        return w;
    }
    // Takes the number of every candidate, with no filter on year or seat, so that comparing two
    // snapshots also shows a write to a wrong row. Values stay QVariant so that a missing number
    // can be written back as missing and not as text.
    QHash<int, QVariant> saveNumbers()
    {
        QHash<int, QVariant> out;
        QSqlQuery q(c->Database());
        q.exec(QStringLiteral("SELECT iCanId, sCanNrDiploma FROM TCan_Candidati"));
        while (q.next())
            out.insert(q.value(0).toInt(), q.value(1));
        return out;
    }
    // Reads the table again and updates only the rows that differ from the snapshot: if three
    // candidates received 101 to 103, three updates run and the other rows stay untouched.
    void restoreNumbers(const QHash<int, QVariant> &numbers)
    {
        const QHash<int, QVariant> now = saveNumbers();
        for (auto it = numbers.constBegin(); it != numbers.constEnd(); ++it)
            if (now.value(it.key()) != it.value())
                setNumber(it.key(), it.value());
    }
    // Writes straight to the table, past the checks of the window, which lets a test plant values
    // such as "250/bis" or blanks that the start field would refuse.
    void setNumber(int canId, const QVariant &number)
    {
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET sCanNrDiploma = :n WHERE iCanId = :c"),
                   {{QStringLiteral("n"), number}, {QStringLiteral("c"), canId}});
    }
    // A missing number comes back as an empty string, so comparing with QString() means "no number
    // assigned".
    QString number(int canId)
    {
        return c
            ->SelectValue(
                QStringLiteral("SELECT sCanNrDiploma FROM TCan_Candidati WHERE iCanId = :c"),
                {{QStringLiteral("c"), canId}})
            .toString();
    }
    // Reads the candidate id from column 2, which the window keeps hidden. The ids come in display
    // order, so ids.at(i) belongs to row i as long as the list has not been reloaded.
    static QList<int> listed(const TfmEmsAssNrDiploma &w)
    {
        QList<int> ids;
        for (int i = 0; i < w.lvAna->topLevelItemCount(); ++i)
            ids << w.lvAna->topLevelItem(i)->text(2).toInt();
        return ids;
    }
    // A current-year candidate of a seat (ordered by id).
    int candidate(int seat, int nth = 0)
    {
        QSqlQuery q(c->Database());
        q.prepare(
            QStringLiteral("SELECT C.iCanId FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
                           "S.iSitId = C.iSitId "
                           "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId INNER JOIN "
                           "VCLS_CLASSI V ON V.iClsId = P.iClsId "
                           "WHERE C.dStart = '2026-09-01' AND V.iDwgId = ? ORDER BY C.iCanId"));
        q.addBindValue(seat);
        q.exec();
        // nth counts from 0. When the seat has too few candidates the loop runs out and the result
        // is 0, so callers that need a real candidate check for that.
        for (int i = 0; q.next(); ++i)
            if (i == nth)
                return q.value(0).toInt();
        return 0;
    }
    // Current-year candidates of seat 1 without any score (the third commission's).
    QList<int> unscored()
    {
        QList<int> ids;
        QSqlQuery q(c->Database());
        // Only candidates without a single row in TCvt_Voti qualify. That lets finalScoreRule()
        // clean up by deleting all their scores, since none of them existed before.
        q.exec(QStringLiteral("SELECT C.iCanId FROM TCan_Candidati C INNER JOIN TSit_Situazioni S "
                              "ON S.iSitId = C.iSitId "
                              "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId INNER JOIN "
                              "VCLS_CLASSI V ON V.iClsId = P.iClsId "
                              "WHERE C.dStart = '2026-09-01' AND V.iDwgId = 1 AND NOT EXISTS "
                              "(SELECT 1 FROM TCvt_Voti T "
                              "WHERE T.iCanId = C.iCanId) ORDER BY C.iCanId"));
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    // Credits and credit integrations of a candidate without scores: its final score.
    int credits(int canId) { return EmsFinalScore(canId); }
    // Stores one score through the procedure PEMS_PUNTEGGI instead of a plain insert. In these
    // tests type 7 is the stored final score, while type 1 is one of the exam scores that are
    // added up.
    void score(int canId, int tvtId, int value)
    {
        c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:c, :t, :v, 0, 0)"),
                   {{QStringLiteral("c"), canId},
                    {QStringLiteral("t"), tvtId},
                    {QStringLiteral("v"), value}});
    }

private slots:
    // The forms must be registered before the first open(), which finds the window by name, and
    // the scripted dialogs must be in place before a window shows its warning.
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsExamForms();
    }

    // Runs before each test. Resetting year and seat matters because lastNumberInUse() leaves
    // another year selected, and clearing the dialogs keeps old messages out of the exact
    // comparisons of Texts().
    void init()
    {
        EmsTest::ClearDialogs(dlg);
        EmsTest::SetDemoYearAndSeat();
    }
    // Qt Test calls this after a failed test too, so a modal hook cannot reach the next one.
    void cleanup() { BrSetModalHook(nullptr); }

    // The expected value -1 means "refused". Zero is a valid parse here and is turned down only
    // later, when the window compares it with the last number in use.
    void startNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("digits") << "101" << qint64(101);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("zero") << "0" << qint64(0);
        // The upper limit, 2147483647, is still accepted; one more, in the "too large" row, gives
        // -1 instead of wrapping to a negative number.
        QTest::newRow("largest 32-bit") << "2147483647" << qint64(2147483647);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("too large") << "2147483648" << qint64(-1);
        QTest::newRow("far too large") << "99999999999999" << qint64(-1);
        // A plain integer conversion would read "+5" as 5. The rule is digits only, so signs are
        // refused even where the value would be usable.
        QTest::newRow("plus sign") << "+5" << qint64(-1);
        QTest::newRow("minus sign") << "-5" << qint64(-1);
        QTest::newRow("leading blank") << " 5" << qint64(-1);
        QTest::newRow("trailing blank") << "5 " << qint64(-1);
        QTest::newRow("letter") << "12a" << qint64(-1);
        QTest::newRow("decimal") << "1.0" << qint64(-1);
        // These are the Arabic-Indic digits for 12. QChar::isDigit() accepts them, so a check
        // built on it would let them through; only 0 to 9 may pass.
        QTest::newRow("other digits") << "١٢" << qint64(-1);
    }

    // ParseStartNumber() is static, so every row runs without opening a window or reading the
    // database.
    void startNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(TfmEmsAssNrDiploma::ParseStartNumber(text), number);
    }

    void opensWithTheWarningAndTheGraduates()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfmEmsAssNrDiploma")));
        auto w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Assegnazione numero diploma"));
        // Comparing the whole list also proves that opening shows this one message and no other.
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral(
                                   "ATTENZIONE! E' possibile eseguire questa procedura solo "
                                   "dopo aver concluso gli esami dell'anno scolastico "
                                   "2026/2027 verranno visualizzati solo i candidati "
                                   "diplomati.")});
        QCOMPARE(dlg->Messages.first().Kind, mtWarning);
        QCOMPARE(w->Label3->text(),
                 QStringLiteral("Ultimo numero diploma in uso per l'anno scolastico 2026/2027 :"));
        // With no number assigned in the current year the label shows 0, which is also the value a
        // start number has to exceed.
        QCOMPARE(w->Label4->text(), QStringLiteral("0"));
        QVERIFY(w->edNrdipl->text().isEmpty());
        QVERIFY(!w->chkSeeAll->isChecked());
        QVERIFY(w->lvAna->isColumnHidden(2));
        QCOMPARE(w->lvAna->headerItem()->text(0), QStringLiteral("Candidato"));
        QCOMPARE(w->lvAna->columnWidth(0), 400);
        const QList<int> ids = listed(*w);
        // Keeps the checks below from passing on an empty or nearly empty list.
        QVERIFY(ids.size() > 20);
        QCOMPARE(w->ProgressBar->maximum(), int(ids.size()));
        // Every candidate with a stored final score of 60 or more, none below.
        QSqlQuery q(c->Database());
        // Reads the expected result separately from the window. Rows with a stored final score of
        // 0 are left out, because for those the sum of scores and credits decides, as
        // finalScoreRule() checks.
        q.exec(QStringLiteral(
            "SELECT C.iCanId, V.iCvtVoto FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
            "S.iSitId = C.iSitId INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId INNER JOIN "
            "VCLS_CLASSI K ON K.iClsId = P.iClsId INNER JOIN TCvt_Voti V ON V.iCanId = C.iCanId "
            "AND V.iTvtId = 7 WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1 AND V.iCvtVoto > 0"));
        int at59 = 0, at60 = 0;
        while (q.next()) {
            const int score = q.value(1).toInt();
            // Tests both directions at once: a candidate with 60 must be in the list, and one with
            // 59 must be missing.
            QCOMPARE(ids.contains(q.value(0).toInt()), score >= 60);
            at59 += score == 59 ? 1 : 0;
            at60 += score == 60 ? 1 : 0;
        }
        // The limit is only proved if the demo data has candidates on both sides of it, so the
        // test fails when no 59 or no 60 was met.
        QVERIFY(at59 > 0 && at60 > 0);
        // Unchecked items, by class and then name.
        QCOMPARE(w->lvAna->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // Neighbours may belong to the same class, hence <= and not <.
        for (int i = 1; i < w->lvAna->topLevelItemCount(); ++i)
            QVERIFY(w->lvAna->topLevelItem(i - 1)->text(1) <= w->lvAna->topLevelItem(i)->text(1));
        EmsTest::Picture(w.get(), QStringLiteral("fmEmsAssNrDiploma"));
    }

    // The window is not modal, so Execute() returns while it is still open. A second Execute()
    // must find the open window again, which the unchanged count of instances shows.
    void theCatalogueItemOpensItOnce()
    {
        TdmEmsAtt att;
        QCOMPARE(att.xafNrDipl->Caption, QStringLiteral("Assegnazione numero diploma"));
        QVERIFY(!att.xafNrDipl->ModalForm);
        QVERIFY(att.xafNrDipl->Execute());
        QCOMPARE(att.xafNrDipl->Instances().size(), 1);
        auto *w = qobject_cast<TfmEmsAssNrDiploma *>(att.xafNrDipl->Instances().first());
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->lvAna->topLevelItemCount() > 0);
        QCOMPARE(dlg->Messages.size(), 1); // the warning, before the dialog shows
        att.xafNrDipl->Execute();
        QCOMPARE(att.xafNrDipl->Instances().size(), 1);
        QTest::mouseClick(w->buOk, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    // The list follows the final score: the stored one when above 0, else the exam scores with
    // the credits and their integrations.
    void finalScoreRule()
    {
        const QList<int> free = unscored();
        QVERIFY(free.size() >= 3);
        // Set up before the first score is written, so a check that fails halfway still leaves
        // these three candidates without scores.
        const auto clean = qScopeGuard([&] {
            for (int id : free.mid(0, 3))
                c->ExecSQL(QStringLiteral("DELETE FROM TCvt_Voti WHERE iCanId = :c"),
                           {{QStringLiteral("c"), id}});
        });
        const int failed = free.at(0), passedBySum = free.at(1), shortBySum = free.at(2);
        // Credits and scores add up to 40 and the commission stored 40: failed.
        score(failed, 1, 40 - credits(failed));
        // If the credits are 22, the score written above is 18 and the sum is 40. The stored 40 is
        // above 0, so it decides, and 40 is below 60.
        score(failed, 7, 40);
        // No stored final score: scores and credits decide.
        score(passedBySum, 1, 60 - credits(passedBySum));
        // A stored 0 counts as no final score. With 25 credits the exam score is 35, the sum is 60
        // and the candidate is listed.
        score(passedBySum, 7, 0);
        // One point short: the sum is 59. No type 7 score is written for this candidate, so the
        // case of a final score never entered is covered next to the stored 0.
        score(shortBySum, 1, 59 - credits(shortBySum));
        auto w = open();
        const QList<int> ids = listed(*w);
        QVERIFY(!ids.contains(failed));
        QVERIFY(ids.contains(passedBySum));
        QVERIFY(!ids.contains(shortBySum));
        // No evening-seat candidate is listed.
        QVERIFY(!ids.contains(candidate(2)));
    }

    void numbersInListOrderAndReadAgain()
    {
        const auto saved = saveNumbers();
        const auto restore = qScopeGuard([&] { restoreNumbers(saved); });
        auto w = open();
        QList<int> ids = listed(*w);
        QVERIFY(ids.size() > 5);
        // Row 1 is left out on purpose. Numbers must follow the checked rows without gaps, so rows
        // 0, 2 and 3 get 101, 102 and 103, and not 101, 103 and 104.
        for (int i : {0, 2, 3})
            w->lvAna->topLevelItem(i)->setCheckState(0, Qt::Checked);
        w->edNrdipl->setText(QStringLiteral("101"));
        // Drops the warning shown on opening, so that Texts() holds only what the click produces.
        dlg->Messages.clear();
        QTest::mouseClick(w->buAbilita, Qt::LeftButton);
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Operazione conclusa")});
        QCOMPARE(dlg->Messages.first().Kind, mtInformation);
        QCOMPARE(number(ids.at(0)), QStringLiteral("101"));
        QCOMPARE(number(ids.at(1)), QString());
        QCOMPARE(number(ids.at(2)), QStringLiteral("102"));
        QCOMPARE(number(ids.at(3)), QStringLiteral("103"));
        QVERIFY(w->isVisible());
        // Read again: the last number and the list without the numbered candidates.
        QCOMPARE(w->Label4->text(), QStringLiteral("103"));
        QCOMPARE(w->LastNumber(), qint64(103));
        // Removed from the highest index down, since each removal shifts the rows after it. From
        // a, b, c, d, e this leaves b, e, the candidates still without a number.
        ids.removeAt(3);
        ids.removeAt(2);
        ids.removeAt(0);
        QCOMPARE(listed(*w), ids);
        QCOMPARE(w->ProgressBar->maximum(), int(ids.size()));
        // A second run from a number already used is refused.
        w->lvAna->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // The start field still holds 101, which is not above the 103 now in use.
        dlg->Messages.clear();
        QTest::mouseClick(w->buAbilita, Qt::LeftButton);
        QCOMPARE(dlg->Texts(),
                 QStringList{QStringLiteral("Impossibile procedere: per i candidati dell'anno "
                                            "scolastico 2026/2027 l'ultimo numero diploma in uso "
                                            "è 103, il numero diploma di partenza deve essere "
                                            "maggiore.")});
        QCOMPARE(dlg->Messages.first().Kind, mtError);
        QCOMPARE(number(ids.at(0)), QString());
        // The last number plus one is accepted.
        w->edNrdipl->setText(QStringLiteral("104"));
        // The refused run did not reload the list, so the row checked before is still checked and
        // receives 104.
        QTest::mouseClick(w->buAbilita, Qt::LeftButton);
        QCOMPARE(number(ids.at(0)), QStringLiteral("104"));
        // Showing every candidate asks before overwriting; No writes nothing.
        w->chkSeeAll->click();
        // ids holds the graduates left after the first run, so adding the three numbered then
        // gives the full list. The one numbered 104 since is still in ids.
        QVERIFY(listed(*w).size() == ids.size() + 3);
        w->xacSelectall->Execute();
        // 500 is above 104, so the start number passes its checks and the run gets as far as the
        // question about overwriting.
        w->edNrdipl->setText(QStringLiteral("500"));
        dlg->Messages.clear();
        // The answer must be queued before the click, because the question is asked and answered
        // while the click is being handled.
        dlg->Answers << mrNo;
        QTest::mouseClick(w->buAbilita, Qt::LeftButton);
        QCOMPARE(dlg->Texts(), QStringList{QString::fromUtf8(kOverwrite)});
        QCOMPARE(number(ids.at(0)), QStringLiteral("104"));
        EmsTest::Picture(w.get(), QStringLiteral("fmEmsAssNrDiploma_numbered"));
        // OK closes the dialog.
        QTest::mouseClick(w->buOk, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    void checksAndSelectionActions()
    {
        const auto saved = saveNumbers();
        const auto restore = qScopeGuard([&] { restoreNumbers(saved); });
        auto w = open();
        const int n = w->lvAna->topLevelItemCount();
        // Looks the items up again at each call, so it can also be used after a reload has
        // replaced them. n stays valid because no number is written in this test and the list
        // keeps its length.
        auto checked = [&] {
            int k = 0;
            for (int i = 0; i < n; ++i)
                k += w->lvAna->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
            return k;
        };
        w->xacSelectall->Execute();
        QCOMPARE(checked(), n);
        w->xacNessuno->Execute();
        QCOMPARE(checked(), 0);
        w->lvAna->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // With one of n rows checked, inverting leaves the other n - 1 checked.
        w->xacInverti->Execute();
        QCOMPARE(checked(), n - 1);
        // A reload drops the checks.
        w->chkSeeAllClick();
        QCOMPARE(checked(), 0);
        // One value for each kind of refusal: nothing typed, a letter, a blank, a sign, and a
        // number one above the 32-bit limit.
        for (const QString &text : {QString(), QStringLiteral("12a"), QStringLiteral(" 5"),
                                    QStringLiteral("-3"), QStringLiteral("2147483648")}) {
            w->edNrdipl->setText(text);
            dlg->Messages.clear();
            QTest::mouseClick(w->buAbilita, Qt::LeftButton);
            QCOMPARE(dlg->Texts(), QStringList{QString::fromUtf8(kBadStart)});
            QCOMPARE(dlg->Messages.first().Kind, mtError);
        }
        // 0 is not above the last number in use (0 when none).
        w->edNrdipl->setText(QStringLiteral("0"));
        dlg->Messages.clear();
        QTest::mouseClick(w->buAbilita, Qt::LeftButton);
        // The text 0 passes the digits check and fails only here, since the start number must be
        // strictly greater than the last one.
        QVERIFY(dlg->LastText().contains(QStringLiteral("l'ultimo numero diploma in uso è 0,")));
        // 1 is accepted; with nothing checked nothing is written.
        w->edNrdipl->setText(QStringLiteral("1"));
        dlg->Messages.clear();
        QTest::mouseClick(w->buAbilita, Qt::LeftButton);
        QCOMPARE(dlg->LastText(), QStringLiteral("Operazione conclusa"));
        // Compares the whole table, so a number written to a candidate of any seat or year would
        // be noticed.
        QCOMPARE(saveNumbers(), saved);
    }

    // Hand-written numbers, blanks, the other seat and other years.
    void lastNumberInUse()
    {
        const auto saved = saveNumbers();
        const auto restore = qScopeGuard([&] { restoreNumbers(saved); });
        QList<int> graduates;
        {
            // The inner block destroys this window before numbers are planted. It only serves to
            // learn the graduates in list order while none of them has a number.
            auto first = open();
            graduates = listed(*first);
        }
        QVERIFY(graduates.size() >= 3);
        const int a = graduates.at(0), b = graduates.at(1), blank = graduates.at(2);
        const int evening = candidate(2, 0);
        QVERIFY(evening);
        setNumber(a, QStringLiteral("250/bis"));
        setNumber(b, QStringLiteral("240"));
        setNumber(blank, QStringLiteral("   "));
        // 250 would be the larger value, but "250/bis" is not made of digits only and the blanks
        // hold no number, which leaves 240.
        QCOMPARE(TfmEmsAssNrDiploma::ReadLastNumber(), qint64(240));
        // The evening seat's numbers count too.
        setNumber(evening, QStringLiteral("900"));
        auto w = open();
        QCOMPARE(w->Label4->text(), QStringLiteral("900"));
        // A number of blanks is no number; the others are numbers, kept out of the list.
        QCOMPARE(listed(*w), graduates.mid(2));
        w->chkSeeAll->click();
        QCOMPARE(listed(*w).size(), graduates.size());
        // A past year with a hand-written "…/bis" number opens as well.
        xgvmGlobalVar().SetValues(EmsKey::AnsId, 56);
        // Makes sure the past year really contains such a number; without it the opening below
        // would prove nothing.
        QVERIFY(Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE dStart = "
                                            "'2025-09-01' AND sCanNrDiploma LIKE '%/bis'")) == 1);
        dlg->Messages.clear();
        auto past = open();
        // Only the usual warning may appear, so the "/bis" number has not caused an error message.
        QCOMPARE(dlg->Messages.size(), 1);
        // The expected value is worked out in SQL. "/bis" and empty numbers are filtered out
        // because the CAST to INTEGER would fail on them.
        QCOMPARE(
            past->LastNumber(),
            qint64(Int(c.get(), QStringLiteral("SELECT MAX(CAST(sCanNrDiploma AS INTEGER)) FROM "
                                               "TCan_Candidati WHERE dStart = '2025-09-01' AND "
                                               "sCanNrDiploma NOT LIKE '%/bis' AND "
                                               "sCanNrDiploma <> ''"))));
        // Rules out that both sides agree merely because no number was found.
        QVERIFY(past->LastNumber() > 25000);
    }
};

// Generates main() for the test class. The moc file is included after it because a class with
// Q_OBJECT defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(tst_EmsFAssNrDiploma)
#include "tst_EmsFAssNrDiploma.moc"
