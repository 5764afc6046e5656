/*
 * Drives one Qt Test object whose private slots are the steps of the season, run by Qt Test in the
 * order they are declared, so moving a slot changes the season. selectCandidates fills the
 * candidate list and plans a set of scores; the later steps push that plan through the windows and
 * compare database, reports and flow files with it. Modal dialogs are worked by a hook each step
 * installs, message boxes and file dialogs by answers queued beforehand. Steps whose windows are
 * absent from the tree compile to a skip, and the flags and ids kept in the object tell later
 * steps what really happened.
 */
#pragma once

// A whole exam season on a fresh copy of the demo school, driven through the programs' own
// windows and wizards, one step after the other: candidates selected from final-year classes,
// commissions with their class-plans, members and register numbers, the oral timetable, scores
// from a commission data packet and from a SIDI archive, a few typed in the candidates window,
// diploma numbers, certificates and class lists, the export into the career records and the
// SIDI flows. Each step checks what the next one relies on; the last one checks that every
// candidate's outcome, printed score, career record and flow record agree. A step that fails
// makes the later ones skip.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrClientDataSet.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrMultiSelect.h"
#include "BrParamManager.h"
#include "BrReport.h"
#include "BrReportTree.h"
#include "BrWin1252.h"
#include "BrZip.h"
#include "CrdxBuild.h"
#include "EmsCoreRegistry.h"
#include "EmsExamRegistry.h"
#include "EmsFCand.h"
#include "EmsMAtt.h"
#include "EmsMParams.h"
#include "EmsMRpt.h"
#include "EmsRCandList.h"
#include "EmsRPunteggi.h"
#include "EmsUExamRule.h"
#include "EmsURptUtil.h"
#include "EmsUUtil.h"
#include "FDatiNonImportati.h"
#include "ValxBuild.h"
#include "ValxFSelClassi.h"
#include "ValxMCheck.h"
#include "ValxMPrenota.h"
#include "ValxMRpt.h"

#include "../exam/ExamTestHelpers.h"
#include "../sidi/SidiTestHelpers.h"

#if __has_include("EmsFWizSelCand.h")
#include "EmsFWizSelCand.h"
#include "EmsRClassiSel.h"
// Defined only when the wizard's header is found, so the step compiles either its real body or a
// QSKIP. A skip is no failure and leaves failedStep empty, which is why later steps also ask the
// missing... helpers whether their data exists.
#define EMS_HAS_SELECTION 1
#endif
#if __has_include("EmsFExpDiscenda.h")
#include "EmsFExpDiscenda.h"
#define EMS_HAS_CAREER_EXPORT 1
#endif
#if __has_include("EmsFCommissioni.h")
#include "BrLookupEdit.h"
#include "EmsFCommissioni.h"
#include "EmsRCmmAnaMat.h"
#include "EmsRCmmCls.h"
#include "EmsRCmmNReg.h"
#include "EmsRCommni.h"
#include "EmsRCommsari.h"
#define EMS_HAS_COMMISSIONS 1
#endif
#if __has_include("EmsFOrarConfig.h")
#include "BrDateEdit.h"
#include "EmsFOrarConfig.h"
#include "EmsFOrario.h"
#include "EmsROrarCommni.h"
#define EMS_HAS_TIMETABLE 1
#endif
#if __has_include("EmsFAssNrDiploma.h")
#include "EmsFAssNrDiploma.h"
#define EMS_HAS_DIPLOMA_NUMBERS 1
#endif
#if __has_include("EmsFCmmImport.h")
#include "EmsFCmmImport.h"
#define EMS_HAS_PACKET_IMPORT 1
#endif
#if __has_include("EmsFImpPuntFromSidi.h")
#include "EmsFImpPuntFromSidi.h"
#include "EmsUSidiFlow.h"
#define EMS_HAS_SIDI_IMPORT 1
#endif

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using ExamTest::Int;
using ExamTest::Type;

// Skips the running step with the reason when it is not empty.
#define EMS_SEASON_NEEDS(reason)                                                                   \
    do {                                                                                           \
        const QString why_ = (reason);                                                             \
        if (!why_.isEmpty())                                                                       \
            QSKIP(qPrintable(why_));                                                               \
    } while (false)

namespace {
// Parsed only when readCandidates binds its date. The other queries spell the same date out as a
// literal, so a change of school year has to be made in both places.
const QString kStart = QStringLiteral("2026-09-01");
// Used for the entry name in the SIDI archive, for the booking code and for finding the seat's row
// in the flow programs, so the three have to stay the same code.
const QString kMecc = QStringLiteral("MIIS01200T");
// The final-year classes of the season and the commission (0 or 1) that examines each.
const QList<QPair<QString, int>> kClasses = {{"5A", 0}, {"5C", 0}, {"5D", 1}};
// The commissions as the office types them.
struct TCommission
{
    QString Number, Code, Name;
};
// The index in this array is the commission number 0 or 1 used in Classes, TCand::Cmm, cmmIds and
// imported. Code, not Number, is what the packet's sCmmNumero field and the SIDI entry name carry.
const TCommission kCommissions[] = {{"I", "MIIS01001", "Liceo Volta prima"},
                                    {"II", "MIIS01002", "Liceo Volta seconda"}};
} // namespace

// DatabaseFile and Classes are inputs and must be set before the test object is run, because
// initTestCase reads them once. Times is the result, which a caller can read after the run.
class tst_EmsSeason : public QObject
{
    Q_OBJECT
public:
    // The database the season runs on: empty for a fresh copy of the demo school, else a
    // database file that is used as it is (the benchmark's copy of the large school).
    QString DatabaseFile;
    // The final-year classes (ids) and the commission (0 or 1) of each; empty: kClasses.
    QList<QPair<int, int>> Classes;
    // Time of each step in milliseconds, in order.
    QList<QPair<QString, qint64>> Times;

private:
    // Declared before att: members are destroyed in reverse order, so the connection outlives the
    // data module even if cleanupTestCase never gets to reset it.
    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;
    std::unique_ptr<TdmEmsAtt> att;
    // cleanup writes it once and init reads it, so one broken step gives one failure and a row of
    // skips instead of a chain of follow-up errors.
    QString failedStep; // the first step that failed; the later ones skip

    // Mixes two sources: ids, names and codes are read from the database, while W1, W2, Coll and
    // Bonus are the test's own plan. Keeping them apart is what makes the later comparisons mean
    // something, so the planned scores must not be reloaded from the tables.
    struct TCand
    {
        // Cmm is 0 or 1 once readCandidates has run, or -1 for a candidate whose class is not in
        // Classes; such a candidate belongs to neither ofCommission list.
        int Can = 0, Sit = 0, Ana = 0, Cls = 0, Cmm = 0;
        QString Surname, Name, TaxCode, SidiCode, ClsDesc;
        int Credits = 0;
        int W1 = 0, W2 = 0, Coll = 0, Bonus = 0;
        // The total every output is compared with. For the candidate at index 0 the plan is 10 + 9
        // + 10 + 2 = 31, so with 35 credits this returns 66.
        int Expected() const { return W1 + W2 + Coll + Bonus + Credits; }
    };
    // ofCommission hands out pointers into this list, so nothing may be added, removed or cleared
    // while such pointers are in use.
    QList<TCand> cands;                // every candidate of the season, in id order
    // Indexed by commission number; 0 means not made yet, and missingCommissions tests for exactly
    // that.
    QList<int> cmmIds = {0, 0};        // the commissions made
    // Set as the last statement of each import, after its checks, so an import that is skipped or
    // returns early leaves its flag false.
    bool imported[2] = {false, false}; // each commission's scores imported
    QHash<int, int> printed;           // candidate -> final score on its certificate
    // Holds only candidates whose full name occurs once in the season, since a class list shows
    // names and not ids. seasonAgrees therefore has to accept a candidate without an entry here.
    QHash<int, int> listed;            // candidate -> final score on its class list
    QHash<int, int> flowTotal;         // candidate -> total of its evaluation record
    QHash<int, int> flowCredits;       // candidate -> credits of its credits record
    // Assigned by the modal hook when the window of refused records opens. If the window does not
    // open, the old lines stay, so it has to be cleared between two flows.
    QStringList rejected;              // lines of the evaluation flow's rejected data
    QString dbPath;

    QElapsedTimer clock;

    QVariant one(const QString &sql, const QVariantHash &p = {}) { return c->SelectValue(sql, p); }
    int count(const QString &sql, const QVariantHash &p = {}) { return Int(c.get(), sql, p); }

    static QVariantHash key(int id) { return {{QStringLiteral("k"), id}}; }
    bool isSeasonClass(int clsId) const
    {
        for (const auto &cls : Classes)
            if (cls.first == clsId)
                return true;
        return false;
    }

    // Reads the season's candidates from the database, keeping the planned scores.
    void readCandidates()
    {
        // Indexes the previous list by candidate id so that a second reading keeps the planned
        // scores. A candidate seen for the first time gets a default TCand, with all scores 0.
        QHash<int, TCand> before;
        for (const TCand &k : std::as_const(cands))
            before.insert(k.Can, k);
        cands.clear();
        QSqlQuery q = c->NewQuery();
        // The class description comes from a subquery limited to one row: a join on the view could
        // return a candidate several times if the view had several rows for a class. The column
        // order is the index order used in the loop below.
        q.prepare(QStringLiteral(
            "SELECT C.iCanId, C.iSitId, S.iAnaId, CP.iClsId, A.sAnaCognome, A.sAnaNome, "
            "A.SANACODFISCALE, A.SANACODALUSIDI, (SELECT FIRST 1 V.sClsDesc FROM VCLS_CLASSI V "
            "WHERE V.iClsId = CP.iClsId) FROM TCan_Candidati C INNER JOIN "
            "TSit_Situazioni S ON S.iSitId = C.iSitId INNER JOIN TAna_Anagrafiche A ON "
            "A.iAnaId = S.iAnaId INNER JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId "
            "WHERE C.dStart = ? ORDER BY C.iCanId"));
        q.addBindValue(QDate::fromString(kStart, Qt::ISODate));
        // A failure here returns from this helper only, and the caller goes on with an empty list.
        // The comparison of the list's size with the number of pupils then stops the selection
        // step.
        QVERIFY(q.exec());
        while (q.next()) {
            TCand k = before.value(q.value(0).toInt());
            k.Can = q.value(0).toInt();
            k.Sit = q.value(1).toInt();
            k.Ana = q.value(2).toInt();
            k.Cls = q.value(3).toInt();
            k.Surname = q.value(4).toString();
            k.Name = q.value(5).toString();
            k.TaxCode = q.value(6).toString();
            k.SidiCode = q.value(7).toString().trimmed();
            k.ClsDesc = q.value(8).toString();
            // Reset before the search, because the entry taken from the earlier list may still
            // carry a commission.
            k.Cmm = -1;
            for (const auto &cls : std::as_const(Classes))
                if (cls.first == k.Cls)
                    k.Cmm = cls.second;
            cands << k;
        }
    }
    // Returns pointers rather than copies so that typeInTheCandidatesWindow can correct a planned
    // score in place and the later steps expect the corrected value.
    QList<TCand *> ofCommission(int cmm)
    {
        QList<TCand *> out;
        for (TCand &k : cands)
            if (k.Cmm == cmm)
                out << &k;
        return out;
    }
    // The scores the commissions give: a spread of passes and failures, one exactly 60.
    void planScores()
    {
        // The plan depends on the position in the list alone, so it is the same on each run over
        // the same candidates. Position 3 gets the failing scores, position 1 the exact 60, and
        // position 5 gets 15 + 12 + 15 + 2 = 44 plus credits.
        for (int i = 0; i < cands.size(); ++i) {
            TCand &k = cands[i];
            // This works only while the candidate has no score rows, since the final score then
            // consists of the credits. Called after an import, it would count the scores as
            // credits and Expected would add them twice.
            k.Credits = EmsFinalScore(k.Can); // no scores yet: the credits alone
            // Positions 3, 10, 17 and so on get 3 + 2 + 4 = 9 points, which stays below 60 for
            // credits up to 50. This branch must come first, or the general formula would turn
            // these candidates into likely passes.
            if (i % 7 == 3) {
                k.W1 = 3;
                k.W2 = 2;
                k.Coll = 4;
                k.Bonus = 0;
            } else if (i == 1) {
                // The interview takes what the integer division leaves over, so the sum is exact.
                // With 31 credits the rest is 29: the tests get 9 and 9, the interview 11, and 31
                // + 29 gives 60.
                const int rest = 60 - k.Credits;
                k.W1 = std::min(20, rest / 3);
                k.W2 = std::min(20, rest / 3);
                k.Coll = rest - k.W1 - k.W2;
                k.Bonus = 0;
            } else {
                // The remainders keep the values in range for a list of any length: first test 10
                // to 18, second 9 to 19, interview 10 to 19.
                k.W1 = 10 + i % 9;
                k.W2 = 9 + (i * 5) % 11;
                k.Coll = 10 + (i * 3) % 10;
                k.Bonus = i % 5 == 0 ? 2 : 0;
            }
        }
    }
    int score(int can, int type)
    {
        // MAX over no rows is null, which COALESCE turns into -1, so a missing score differs from
        // a score of 0. MAX also hides a double row for the same kind; seasonAgrees looks for
        // those separately.
        return count(QStringLiteral("SELECT COALESCE(MAX(iCvtVoto), -1) FROM TCvt_Voti WHERE "
                                    "iCanId = :c AND iTvtId = :t"),
                     {{QStringLiteral("c"), can}, {QStringLiteral("t"), type}});
    }
    // The scores of a candidate are those planned (0 for a kind without a row).
    void checkScores(const TCand &k)
    {
        // A failed check leaves this helper only, so the calling step goes on to its next
        // candidate. The step still counts as failed, and cleanup records it.
        const QString who = QStringLiteral("%1 %2").arg(k.Surname, k.Name);
        QCOMPARE(score(k.Can, 1), k.W1);
        QCOMPARE(score(k.Can, 2), k.W2);
        QCOMPARE(score(k.Can, 5), k.Coll);
        // Only the bonus may lack a row: a missing one gives max(0, -1) = 0, equal to a planned
        // bonus of 0. For the two tests and the interview a missing row gives -1 and fails above.
        QVERIFY2(std::max(0, score(k.Can, 6)) == k.Bonus, qPrintable(who));
        QVERIFY2(EmsFinalScore(k.Can) == k.Expected(), qPrintable(who));
    }
    // What a step needs and has not got, as the reason to skip it (empty: all there).
    QString missingCandidates() const
    {
        return cands.isEmpty() ? QStringLiteral("no candidates: the selection step did not run")
                               : QString();
    }
    QString missingCommissions() const
    {
        // The candidates are asked for first, so the skip message names the earliest missing step
        // and not a consequence of it.
        if (!missingCandidates().isEmpty())
            return missingCandidates();
        return !cmmIds.at(0) || !cmmIds.at(1)
                   ? QStringLiteral("no commissions: the commissions step did not run")
                   : QString();
    }
    QString missingScores() const
    {
        if (!missingCandidates().isEmpty())
            return missingCandidates();
        // Both imports are needed, because the steps that ask for this check the whole candidate
        // list and half of it would have no scores.
        return !imported[0] || !imported[1]
                   ? QStringLiteral("no scores: the score imports did not run")
                   : QString();
    }

private slots:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so it comes before anything that might
        // read or write a user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        dlg = TBrScriptedDialogs::Install();
        if (DatabaseFile.isEmpty()) {
            c = EmsTest::ConnectDemo();
        } else {
            c = EmsTest::Connect(DatabaseFile);
            EmsTest::SetDemoYearAndSeat();
        }
        // Kept for buildSidiFlows, where the flow programs are started on this same database file.
        dbPath = c->DatabaseName;
        RegisterEmsCoreForms();
        RegisterEmsExamForms();
        att = std::make_unique<TdmEmsAtt>();
        // These values are set explicitly, with a fixed report date, so the printed reports depend
        // neither on the day of the run nor on what the session held before.
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_DefaultTerremoto"), false);
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ReportToday"), false);
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ReportDate"), QDate(2027, 7, 10));
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_ReportDateFormat"),
                                  QStringLiteral("d mmmm yyyy"));
        // The demo's current year comes with its exam already held; the season starts from its
        // pupils alone. No window removes candidates, so their rows go here, before any step.
        c->ExecSQL(QStringLiteral("DELETE FROM TCan_Candidati WHERE dStart = '2026-09-01'"));
        c->ExecSQL(QStringLiteral("DELETE FROM TCMM_COMMISSIONI WHERE DSTART = '2026-09-01'"));
        // The class links are not deleted here, so they have to disappear together with their
        // commissions. A leftover link would count a candidate twice in the commission checks.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCmmClsPst WHERE DSTART = "
                                      "'2026-09-01'")),
                 0);
        // The table must be empty as a whole: the later checks count career rows per pupil without
        // a filter on the year, so an old row would look like one written by the export.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TANAGME")), 0);
        // The parameters: school year 2026/2027 and the main seat, as the parameter dialog
        // stores them.
        TdmEmsParams params;
        params.xpmBruParams->SetStoredValue(EmsKey::AnsId, QStringLiteral("2026"));
        params.xpmBruParams->SetStoredValue(EmsKey::DwgId, QStringLiteral("1"));
        QCOMPARE(GetBruParamValue(EmsKey::AnsId).toString(), QStringLiteral("2026"));
        EmsTest::SetDemoYearAndSeat();
        // The stored parameter is "2026" while this function answers 57, so the two values are not
        // interchangeable. The check also applies to a database passed in DatabaseFile, which must
        // use the same id for that year.
        QCOMPARE(EmsCurrentAnsId(), 57);
        // Taken before the loop, because the loop itself appends to Classes: testing the list
        // inside would stop after the first class.
        const bool given = !Classes.isEmpty();
        for (const auto &cls : kClasses) {
            if (given)
                break;
            // Year and seat are part of the condition, since a short class name such as 5A can
            // exist again in another school year or seat.
            const int id = count(QStringLiteral("SELECT iClsId FROM VCLS_CLASSI WHERE sClsSDesc = "
                                                ":s AND sClsAnnoScol = '2026/2027' AND iDwgId = 1"),
                                 {{QStringLiteral("s"), cls.first}});
            QVERIFY2(id > 0, qPrintable(cls.first));
            Classes.append({id, cls.second});
        }
        clock.start();
    }

    void init()
    {
        // A QSKIP inside init keeps Qt Test from running the step's own function.
        if (!failedStep.isEmpty())
            QSKIP(qPrintable(QStringLiteral("the step %1 failed").arg(failedStep)));
        // Queued answers are consumed in order, so one left over from an earlier step would answer
        // the first question of this one. File answers are a separate queue and are emptied on
        // their own.
        EmsTest::ClearDialogs(dlg);
        dlg->FileAnswers.clear();
        // Restarted last, so the time noted in cleanup leaves out the clearing above.
        clock.restart();
    }

    void cleanup()
    {
        // Most hooks capture local variables of their step by reference, and those are gone once
        // the step has returned, including an early return from a failed check. The hook must be
        // removed before another dialog can open.
        BrSetModalHook(nullptr);
        dlg->OnMessage = nullptr;
        // Qt holds deleteLater requests until control returns to an event loop. Sending them here
        // destroys the closed windows of this step before the next one starts, and inside this
        // step's measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only the first failing step is kept. A skipped step does not count as failed here.
        if (QTest::currentTestFailed() && failedStep.isEmpty())
            failedStep = QString::fromLatin1(QTest::currentTestFunction());
        Times.append({QString::fromLatin1(QTest::currentTestFunction()), clock.elapsed()});
    }

    void cleanupTestCase()
    {
        qint64 all = 0;
        for (const auto &t : std::as_const(Times)) {
            qInfo("%-40s %7lld ms", qPrintable(t.first), t.second);
            all += t.second;
        }
        qInfo("%-40s %7lld ms", "season", all);
        BrSetModalHook(nullptr);
        // Releases the data module while the connection is still open; the connection itself goes
        // with the test object.
        att.reset();
    }

    // "Selezione candidati": the three classes chosen, their pupils become candidates.
    void selectCandidates()
    {
#ifdef EMS_HAS_SELECTION
        // Both start at -1, a value the checks below refuse, so a wizard that never opened is
        // noticed.
        int result = -1, made = -1;
        // The hook receives the dialog that Execute opens, works it like a user and returns its
        // modal result. For a dialog of another type it returns -1 and leaves result untouched.
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsWizSelCand *>(d);
            if (!w)
                return -1;
            // The simulated clicks need a visible window, and the visibility test after OK makes
            // sense only if the wizard was shown first.
            w->show();
            QTreeWidget *left = w->frEmsClsSelInterni->lvLeft;
            // Any selection the list starts with is dropped, otherwise the move would also carry
            // classes that are not part of the season.
            left->clearSelection();
            for (int i = 0; i < left->topLevelItemCount(); ++i)
                if (isSeasonClass(left->topLevelItem(i)->data(0, Qt::UserRole).toInt()))
                    left->topLevelItem(i)->setSelected(true);
            w->frEmsClsSelInterni->MoveSelected(true);
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            made = w->ImportedCount();
            // A wizard that refuses OK stays visible. Reporting that as mrCancel makes the
            // comparison below fail instead of leaving the dialog waiting.
            result = w->isVisible() ? int(mrCancel) : w->result();
            return result;
        });
        QVERIFY(att->xafSelez->Execute());
        QCOMPARE(result, int(mrOk));
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Operazione completata correttamente. Premere OK per continuare."));
        readCandidates();
        int pupils = 0;
        // The expected number is counted straight from the pupils' rows of each class,
        // independently of the wizard, and then compared with both the wizard's own count and the
        // list read back.
        for (const auto &[cls, cmm] : std::as_const(Classes))
            pupils += count(QStringLiteral("SELECT COUNT(*) FROM TSit_Situazioni S INNER JOIN "
                                           "TClsPst P ON P.iClsPstId = S.iClsPstId WHERE "
                                           "P.iClsId = :k AND S.iSitOrdine = 1 AND "
                                           "S.dStart = '2026-09-01'"),
                            key(cls));
        // A lower bound against a run that agrees on almost nothing: the plan needs enough
        // candidates for its passes, its failures and the exact 60 to occur.
        QVERIFY2(pupils > 40, qPrintable(QString::number(pupils)));
        QCOMPARE(made, pupils);
        QCOMPARE(int(cands.size()), pupils);
        // What the later steps read: presence, position, the year's dates, no scores.
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TCan_Candidati WHERE dStart = '2026-09-01' AND "
                     "dEnd = '2027-08-31' AND sCanPresenza = 'P' AND iCstId IN (1, 2)")),
                 pupils);
        // planScores relies on this, as it reads the credits from a final score without any score
        // rows, and so does the later check that the second commission still answers -1.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCvt_Voti V INNER JOIN TCan_Candidati "
                                      "C ON C.iCanId = V.iCanId WHERE C.dStart = '2026-09-01'")),
                 0);
        planScores();
#else
        QSKIP("the candidate selection wizard is not built in this tree");
#endif
    }

    // "Commissioni": two commissions, their class-plans, members with subjects, register
    // numbers.
    void configureCommissions()
    {
        EMS_SEASON_NEEDS(missingCandidates());
#ifdef EMS_HAS_COMMISSIONS
        auto w = std::make_unique<TfmEmsCommissioni>();
        w->show();
        TfrEmsCommni *f = w->frEmsCommniCommni;
        QSqlQuery staff = c->NewQuery();
        QVERIFY(staff.exec(QStringLiteral("SELECT FIRST 6 IANAID FROM TANACAG WHERE ICAGID = 3 "
                                          "ORDER BY IANAID")));
        QList<int> people;
        while (staff.next())
            people << staff.value(0).toInt();
        // The query object lives until the end of the step, so its cursor is released here, before
        // the window starts writing.
        staff.finish();
        // Three people for each of two commissions; with fewer, people.at below would run past the
        // end of the list.
        QCOMPARE(people.size(), 6);
        for (int n = 0; n < 2; ++n) {
            const TCommission &k = kCommissions[n];
            // The commission has to be posted before its class-plans, members and numbers, because
            // those are entered under the window's current commission and the checks use the id
            // read after the post.
            QVERIFY(f->xacInsert->Execute());
            Type(f->xdeSCMMNUMERO, k.Number);
            Type(f->xdeSCMMCODMECC, k.Code);
            Type(f->xdeSCMMDENOM, k.Name);
            Type(f->xddDACOMINIPAG, QStringLiteral("14062027"));
            Type(f->xddDACOMFINEPAG, QStringLiteral("10072027"));
            QVERIFY2(f->xacPost->Execute(), qPrintable(dlg->LastText()));
            QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
            cmmIds[n] = f->xqcCommni->FieldByName(QStringLiteral("ICMMID"))->AsInteger();
            QVERIFY(cmmIds[n] >= 1000000);

            // Its class-plans.
            TfrEmsCmmCls *cls = w->frEmsCmmClsCommni;
            for (const auto &[clsId, cmm] : std::as_const(Classes)) {
                if (cmm != n)
                    continue;
                // The class field wants the id of a class-plan, not of a class. One plan per class
                // is taken, so candidates on a second plan would be missing from the joins below
                // and the size checks would fail.
                const int plan =
                    count(QStringLiteral("SELECT FIRST 1 iClsPstId FROM TClsPst WHERE iClsId = :k"),
                          key(clsId));
                QVERIFY(cls->xacInsert->Execute());
                QVERIFY(cls->xelClasse->SetKeyValue(plan));
                Type(cls->xdeICMMCLSPSTINT, QString::number(ofCommission(n).size()));
                QVERIFY2(cls->xacPost->Execute(), qPrintable(dlg->LastText()));
                QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
            }
            // Its president and two commissioners, each commissioner with a subject.
            TfrEmsCommsari *s = w->frEmsCommsariCommni;
            for (int m = 0; m < 3; ++m) {
                EmsTest::ClearDialogs(dlg);
                // Queued before the insert because the question comes up while the insert or the
                // following entries run, when the test cannot step in.
                dlg->Answers << mrNo; // no copy from another year's commission
                QVERIFY(s->xacInsert->Execute());
                // The first commission takes people 0 to 2 and the second 3 to 5, so nobody sits
                // in both.
                QVERIFY(s->xelCommsario->SetKeyValue(people.at(n * 3 + m)));
                QVERIFY(s->xelFunzione->SetKeyValue(m == 0 ? 1 : 2));
                QVERIFY(s->xelTipo->SetKeyValue(m == 0 ? 1 : 2));
                if (m > 0) {
                    QVERIFY(s->xelRuoloComm->SetKeyValue(2));
                    QVERIFY(s->xelAreaDisc->SetKeyValue(1));
                }
                QVERIFY2(s->xacPost->Execute(), qPrintable(dlg->LastText()));
                // The subject below is added to the current member, so the member's record must
                // have left insert mode first.
                QCOMPARE(s->xqcCommsari->State(), dsBrowse);
                if (m > 0) {
                    TfrEmsCmmAnaMat *mat = w->frEmsCmmAnaMatCommni;
                    QVERIFY(mat->xacInsert->Execute());
                    // The member's index serves as the subject key, which gives the two
                    // commissioners subjects 1 and 2 instead of the same one twice.
                    QVERIFY(mat->xelMateria->SetKeyValue(m));
                    QVERIFY2(mat->xacPost->Execute(), qPrintable(dlg->LastText()));
                }
            }
            EmsTest::ClearDialogs(dlg);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCMMANA WHERE ICMMID = :k"),
                           key(cmmIds[n])),
                     3);
            // Register numbers in the order the window gives.
            dlg->Answers << mrYes;
            // The Yes has to be in the queue before this call, as the confirmation is asked inside
            // it.
            QVERIFY(w->frEmsCmmNRegCommni->acNrReg->Execute());
            QCOMPARE(dlg->LastText(),
                     QStringLiteral("Confermi l' ordinamento per la commissione selezionata ?"));
            EmsTest::ClearDialogs(dlg);
            const QVariantHash p = key(cmmIds[n]);
            const QString ofCmm = QStringLiteral(
                "FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
                "INNER JOIN TCmmClsPst J ON J.iClsPstId = S.iClsPstId WHERE J.ICMMID = :k");
            const int size = int(ofCommission(n).size());
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) ") + ofCmm, p), size);
            // As many distinct numbers as candidates, all between 1 and that size, means the
            // numbers run without gap or repetition. For three candidates, 1, 2, 2 gives two
            // distinct numbers, and 1, 2, 4 gives two within the range; both fail.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT C.iCanNrReg) ") + ofCmm +
                               QStringLiteral(" AND C.iCanNrReg BETWEEN 1 AND %1").arg(size),
                           p),
                     size);
        }
        EmsTest::Picture(w.get(), QStringLiteral("season-commissioni"), false);
        // Every candidate now belongs to exactly one commission of the year.
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON "
                     "S.iSitId = C.iSitId INNER JOIN TCmmClsPst J ON J.iClsPstId = S.iClsPstId "
                     "WHERE C.dStart = '2026-09-01' AND J.DSTART = '2026-09-01'")),
                 int(cands.size()));
#else
        QSKIP("the commissions window is not built in this tree");
#endif
    }

    // "Riempimento automatico" of the oral-exam timetable for both commissions.
    void fillTimetable()
    {
        EMS_SEASON_NEEDS(missingCommissions());
#ifdef EMS_HAS_TIMETABLE
        TfmEmsOrario w;
        w.show();
        // Two failures can be told apart by value: -100 means the wizard never opened, -2 that it
        // was still open after OK.
        int result = -100;
        BrSetModalHook([&](QDialog *d) {
            auto *wz = qobject_cast<TfmEmsOrarConfig *>(d);
            if (!wz)
                return -1;
            wz->show();
            for (int i = 0; i < wz->clSelectCmm->count(); ++i) {
                QListWidgetItem *item = wz->clSelectCmm->item(i);
                // Each item is set either way, so commissions that the list shows already checked
                // are left out of the run.
                item->setCheckState(cmmIds.contains(item->data(Qt::UserRole).toInt())
                                        ? Qt::Checked
                                        : Qt::Unchecked);
            }
            QTest::mouseClick(wz->buNext, Qt::LeftButton);
            wz->rxdtDateStart->setText(QStringLiteral("21/06/2027"));
            dlg->Answers << mrYes;
            QTest::mouseClick(wz->buOk, Qt::LeftButton);
            result = wz->isVisible() ? -2 : wz->result();
            return result;
        });
        QTest::mouseClick(w.frEmsOrarCommniOrario->obAutoFill, Qt::LeftButton);
        QCOMPARE(result, int(mrOk));
        // Every candidate has a time of its own within its commission, from the start day on.
        for (int n = 0; n < 2; ++n) {
            const QVariantHash p = key(cmmIds[n]);
            // A candidate without an exam time, or with one before the start day, drops out of
            // this condition and makes the count below too small.
            const QString ofCmm = QStringLiteral(
                "FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
                "INNER JOIN TCmmClsPst J ON J.iClsPstId = S.iClsPstId WHERE J.ICMMID = :k "
                "AND C.dCanDataEsami >= '2027-06-21'");
            const int size = int(ofCommission(n).size());
            // Counting distinct times finds both a missing time and two candidates of one
            // commission at the same moment. The two commissions are counted apart, so they may
            // use the same times.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT C.dCanDataEsami) ") + ofCmm, p),
                     size);
        }
#else
        QSKIP("the timetable windows are not built in this tree");
#endif
    }

    // "Import da Commissione": the first commission's scores from its data packets.
    void importCommissionPackets()
    {
        EMS_SEASON_NEEDS(missingCommissions());
#ifdef EMS_HAS_PACKET_IMPORT
        const QString dir = EmsTest::TempDir() + QStringLiteral("/commissione1");
        QDir().mkpath(dir);
        // Writes one packet table as XML. The rows are appended by position, so each must list its
        // values in the order of the field names.
        const auto write = [](const QString &file, const QStringList &fields,
                              const QList<QVariantList> &rows) {
            TBrClientDataSet ds;
            for (const QString &name : fields) {
                TBrCdsField d;
                d.Name = name;
                // The type follows from the first letter: sCmmDenom becomes a string of width 100,
                // while iCanId and lCanLode become integers of width 4. A text field named without
                // the leading s would be declared as an integer.
                d.Type = name.startsWith(QLatin1Char('s')) ? TBrCdsFieldType::String
                                                           : TBrCdsFieldType::Integer;
                d.Width = d.Type == TBrCdsFieldType::String ? 100 : 4;
                ds.AddField(d);
            }
            for (const QVariantList &r : rows)
                ds.AppendRow(r);
            ds.SaveToFile(file, TBrCdsFormat::Xml);
        };
        write(dir + QStringLiteral("/cmm.xml"), {"sCmmNumero", "sCmmDenom"},
              {{ kCommissions[0].Code,
                 kCommissions[0].Name }});
        QList<QVariantList> can, vto;
        // Each candidate gets one row in the candidates table and five in the scores table. Kind 7
        // is the total with the credits included, and the bonus row is written even when it is 0.
        for (const TCand *k : ofCommission(0)) {
            can << QVariantList{k->Can, 1, 0};
            for (const auto &[type, value] :
                 QList<QPair<int, int>>{{1, k->W1}, {2, k->W2}, {5, k->Coll}, {6, k->Bonus}, {
                                            7,
                                            k->Expected()
                                        }})
                vto << QVariantList{k->Can, 1, type, value};
        }
        write(dir + QStringLiteral("/can.xml"), {"iCanId", "iPrvId", "lCanLode"}, can);
        write(dir + QStringLiteral("/vto.xml"), {"iCanId", "iPrvId", "iTvtId", "iCvtVoto"}, vto);

        auto w = std::make_unique<TfmEmsCmmImport>();
        // The unique_ptr owns the window. If the window also destroyed itself on closing, it would
        // be deleted twice.
        w->SetAutoDestroy(false);
        w->EnsureCreated();
        w->show();
        w->SetSelectedPath(dir);
        // Two questions are expected during the import, hence two answers, both in the queue
        // before the click.
        dlg->Answers << mrYes << mrYes;
        QTest::mouseClick(w->buOk, Qt::LeftButton);
        QCOMPARE(dlg->LastText(), QStringLiteral("Dati commissione numero %1 %2 \r\ncorrettamente "
                                                 "importati")
                                      .arg(kCommissions[0].Code, kCommissions[0].Name));
        // Compares database rows with the plan and not with the packet, so a value lost while
        // writing the files would show up here too.
        for (const TCand *k : ofCommission(0))
            checkScores(*k);
        // The second commission has none yet.
        for (const TCand *k : ofCommission(1))
            QCOMPARE(score(k->Can, 5), -1);
        imported[0] = true;
#else
        QSKIP("the commission packets import is not built in this tree");
#endif
    }

    // "Importa Punteggi Valutazione da SIDI": the second commission's results from a SIDI
    // archive.
    void importSidiArchive()
    {
        EMS_SEASON_NEEDS(missingCommissions());
#ifdef EMS_HAS_SIDI_IMPORT
        QStringList records;
        for (const TCand *k : ofCommission(1)) {
            QStringList f;
            // All fields start out empty, so those not filled below still keep their place between
            // the separators and each record has the full number of fields.
            for (int i = 0; i < EmsSidi::kFields; ++i)
                f << QString();
            f[EmsSidi::Anno] = QStringLiteral("2026");
            f[EmsSidi::CodFiscale] = k->TaxCode;
            f[EmsSidi::CodSidi] = k->SidiCode;
            f[EmsSidi::Presenza] = QStringLiteral("P");
            f[EmsSidi::ProvaDiff] = QStringLiteral("N");
            f[EmsSidi::Attestato] = QStringLiteral("N");
            f[EmsSidi::Voto1] = QString::number(k->W1);
            f[EmsSidi::Voto2] = QString::number(k->W2);
            f[EmsSidi::Colloquio] = QString::number(k->Coll);
            f[EmsSidi::Bonus] = QString::number(k->Bonus);
            f[EmsSidi::Finale] = QString::number(k->Expected());
            f[EmsSidi::Lode] = QStringLiteral("N");
            // The fifth year's credit integration as SIDI holds it: the import writes it back.
            f[EmsSidi::IntegrCredito] = QString::number(
                count(QStringLiteral("SELECT COALESCE(MAX(iCreRecup), 0) FROM TCre_Crediti "
                                     "WHERE iSitId = :k"),
                      key(k->Sit)));
            f[EmsSidi::Unanime1] = QStringLiteral("S");
            f[EmsSidi::Unanime2] = QStringLiteral("S");
            f[EmsSidi::UnanimeColloquio] = QStringLiteral("S");
            f[EmsSidi::DataDelibera] = QStringLiteral("08/07/2027");
            f[EmsSidi::MeseEsame] = QStringLiteral("07");
            records << f.join(QLatin1Char('|'));
        }
        const QString dir = EmsTest::TempDir() + QStringLiteral("/esiti");
        QDir().mkpath(dir);
        const QString flow = dir + QStringLiteral("/flusso.txt");
        // Each record ends with CR LF, the last one included.
        EmsTest::WriteFile(
            flow, (records.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        const QString zip = dir + QStringLiteral("/esiti.zip");
        TZip z;
        z.SetFilename(zip);
        // Inside the archive the flow does not keep its disk name: the entry is called
        // MIIS01200TMIIS01002_010VALUT.TXT, made of the school code, the commission code and a
        // fixed ending.
        z.Add(flow, kMecc + kCommissions[1].Code + QStringLiteral("_010VALUT.TXT"));

        auto w = std::make_unique<TfmEmsImpPuntFromSidi>();
        w->SetAutoDestroy(false);
        w->EnsureCreated();
        w->show();
        // The records above carry 2026 as their year, so the window must be set to that year
        // before its import is started.
        QCOMPARE(w->StartYear(), 2026);
        dlg->FileAnswers << zip;
        dlg->Answers << mrYes;
        QTest::mouseClick(w->buOk, Qt::LeftButton);
        QCOMPARE(dlg->LastText(), QStringLiteral("Operazione conclusa"));
        QCOMPARE(w->NotImported(), 0);
        // The date went in as 08/07/2027 and must come back as 8 July, which would reveal day and
        // month being swapped. The first commission gets 7 July later, so the two sources stay
        // distinguishable.
        for (const TCand *k : ofCommission(1)) {
            checkScores(*k);
            QCOMPARE(one(QStringLiteral("SELECT dCanDataDelibCmm FROM TCan_Candidati WHERE "
                                        "iCanId = :k"),
                         key(k->Can))
                         .toDate(),
                     QDate(2027, 7, 8));
        }
        imported[1] = true;
#else
        QSKIP("the SIDI score import is not built in this tree");
#endif
    }

    // "Anagrafica Candidato": the first commission's deliberation date and session month, which
    // its packets do not carry, and three interview scores corrected.
    void typeInTheCandidatesWindow()
    {
        EMS_SEASON_NEEDS(missingScores());
        std::unique_ptr<TfmEmsCand> w(
            qobject_cast<TfmEmsCand *>(TBrClassRegistry::Create(QStringLiteral("TfmEmsCand"))));
        QVERIFY(w);
        // close is called at the end while the unique_ptr still owns the window, so Qt must not
        // delete it on closing.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TfrEmsPunteggi *p = f->frEmsPunteggiCand;
        TBrQueryCollection *q = f->xqcCand;
        // All rows are fetched first, so that the record count covers the whole list and not just
        // the part loaded so far.
        q->FetchAll();
        QCOMPARE(q->RecordCount(), int(cands.size()));
        QList<TCand *> first = ofCommission(0);
        QVERIFY(first.size() > 3);
        for (int i = 0; i < first.size(); ++i) {
            TCand *k = first.at(i);
            QVERIFY(q->Locate(QStringLiteral("iCanId"), k->Can));
            QVERIFY(f->xacEdit->Execute());
            // A tab widget accepts only its direct pages here, and the exam data sheet sits two
            // levels below its page, hence the two parentWidget calls.
            f->PageControl1->setCurrentWidget(f->tsDatiEsame->parentWidget()->parentWidget());
            Type(f->xdtDelcmm, QStringLiteral("07072027"));
            Type(f->xdeMeseEsame, QStringLiteral("07"));
            QVERIFY2(f->xacPost->Execute(), qPrintable(dlg->Texts().join(QLatin1Char('|'))));
            QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
            if (i < 3) {
                // The page changes once the candidate is written.
                f->PageControl1->setCurrentWidget(f->tsResults);
                // A page change can be refused while something is unsaved, and typing would then
                // go to a field on a hidden page.
                QCOMPARE(f->PageControl1->currentWidget(), f->tsResults);
                // One point up, or down to 19 when the interview is already at 20, so the score
                // always changes and never passes 20. k points into cands, so the plan changes
                // with the window and the later steps expect the new total.
                k->Coll = k->Coll == 20 ? 19 : k->Coll + 1;
                Type(p->xdeiPuntColl, QString::number(k->Coll));
                QCOMPARE(p->xqcPunteggi->State(), dsEdit);
                // What the window does before the list moves on.
                QVERIFY2(w->PostPendingScores(), qPrintable(dlg->LastText()));
                QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
            }
        }
        EmsTest::Picture(w.get(), QStringLiteral("season-candidati"), false);
        w->close();
        // All candidates are checked again, not just the edited ones, so an edit that touched
        // another row or the second commission would be found.
        for (const TCand &k : std::as_const(cands)) {
            checkScores(k);
            if (k.Cmm == 0)
                QCOMPARE(one(QStringLiteral("SELECT dCanDataDelibCmm FROM TCan_Candidati WHERE "
                                            "iCanId = :k"),
                             key(k.Can))
                             .toDate(),
                         QDate(2027, 7, 7));
        }
    }

    // "Assegnazione numero diploma": every candidate listed gets a number from 1.
    void assignDiplomaNumbers()
    {
        EMS_SEASON_NEEDS(missingScores());
#ifdef EMS_HAS_DIPLOMA_NUMBERS
        std::unique_ptr<TfmEmsAssNrDiploma> w(qobject_cast<TfmEmsAssNrDiploma *>(
            TBrClassRegistry::Create(QStringLiteral("TfmEmsAssNrDiploma"))));
        QVERIFY(w);
        w->EnsureCreated();
        w->show();
        QCOMPARE(w->Label4->text(), QStringLiteral("0"));
        int passed = 0;
        for (const TCand &k : std::as_const(cands))
            passed += EmsPassed(k.Expected());
        // Both outcomes must occur, otherwise one side of the check per candidate below would
        // never be tried.
        QVERIFY(passed > 0 && passed < cands.size());
        QCOMPARE(w->lvAna->topLevelItemCount(), passed);
        w->xacSelectall->Execute();
        w->edNrdipl->setText(QStringLiteral("1"));
        EmsTest::ClearDialogs(dlg);
        QTest::mouseClick(w->buAbilita, Qt::LeftButton);
        // The messages were cleared just before the click, so this also proves that no warning
        // came along with the final one.
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Operazione conclusa")});
        QCOMPARE(w->Label4->text(), QString::number(passed));
        QTest::mouseClick(w->buOk, Qt::LeftButton);
        for (const TCand &k : std::as_const(cands)) {
            const QString n = one(QStringLiteral("SELECT SCANNRDIPLOMA FROM TCan_Candidati WHERE "
                                                 "iCanId = :k"),
                                  key(k.Can))
                                  .toString();
            // A passed candidate must have a positive number and a failed one none at all; a
            // number such as 0 or plain text fails for the passed ones.
            QVERIFY2(EmsPassed(k.Expected()) ? n.toInt() > 0 : n.isEmpty(),
                     qPrintable(QStringLiteral("%1 %2: %3").arg(k.Surname, k.Name, n)));
        }
        // The check above would accept one number given to everybody. As many distinct numbers as
        // passed candidates rules that out.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT SCANNRDIPLOMA) FROM TCan_Candidati "
                                      "WHERE dStart = '2026-09-01' AND SCANNRDIPLOMA <> ''")),
                 passed);
#else
        QSKIP("the diploma-number dialog is not built in this tree");
#endif
    }

    // Certificates (9050) of every candidate and the class lists (9057) of the three classes.
    void printCertificatesAndClassLists()
    {
        EMS_SEASON_NEEDS(missingScores());
        RegisterEmsReportLibraries();
        // Runs on each way out, including a failed check. Being declared before the data module
        // and the runner, it fires after both have been destroyed.
        auto unregister = qScopeGuard([] { UnRegisterEmsReportLibraries(); });
        TdmEmsRpt m;
        TBrReportRunner runner(QStringLiteral("EMS"));
        m.BindReportRunner(&runner);
        // The selection dialogs of both reports are answered by checking everything; any other
        // dialog is cancelled.
        BrSetModalHook([](QDialog *d) {
            auto *form = qobject_cast<TfmBrMultiSelect *>(d);
            if (!form)
                return int(mrCancel);
            form->grSelect->Model()->SetAllChecked(true);
            return int(mrOk);
        });
        const QString dir = EmsTest::TempDir() + QStringLiteral("/stampe");
        QDir().mkpath(dir);
        // The certificates: one page per candidate, in the order of the report's candidates.
        {
            auto r = runner.CreateReport(9050);
            QVERIFY(r->PrepareReport());
            const QString pdf = dir + QStringLiteral("/certificati.pdf");
            r->ExportToPdf(pdf);
            QVERIFY(QFileInfo(pdf).size() > 1000);
            // This must hold before the loop below, which takes page number n as belonging to the
            // n-th row of the report's candidates.
            QCOMPARE(r->PageCount(), int(cands.size()));
            m.qcdCand->Open();
            for (int page = 0; !m.qcdCand->Eof(); m.qcdCand->Next(), ++page) {
                const int can = m.qcdCand->FieldByName(QStringLiteral("ICANID"))->AsInteger();
                const QString text = r->PreparedPages().at(page).Text();
                static const QRegularExpression finalRe(
                    QStringLiteral("Punteggio finale: (\\d+)/100"));
                const auto match = finalRe.match(text);
                QVERIFY2(match.hasMatch(), qPrintable(text.left(300)));
                QVERIFY2(!printed.contains(can), "a candidate printed twice");
                printed.insert(can, match.captured(1).toInt());
                // The leading dash matters: the words for a failed candidate also contain
                // DIPLOMATO, but never directly after a dash and a space.
                QVERIFY(text.contains(EmsPassed(match.captured(1).toInt())
                                          ? QStringLiteral("- DIPLOMATO")
                                          : QStringLiteral("NON DIPLOMATO")));
            }
            // Closes the data of the first report before the second one is prepared with the same
            // module.
            m.CloseReportDataSets();
        }
        // The class lists: each candidate once, with its final score after six items.
        {
            auto r = runner.CreateReport(9057);
            QVERIFY(r->PrepareReport());
            const QString pdf = dir + QStringLiteral("/classi.pdf");
            r->ExportToPdf(pdf);
            QVERIFY(QFileInfo(pdf).size() > 1000);
            QStringList all;
            // The texts of all pages are put in one list, so that a name can be searched for
            // across page breaks.
            for (const auto &page : r->PreparedPages())
                all << page.Texts();
            // Two pupils may share a name: each name as often as its candidates, with their
            // final scores.
            QMap<QString, QList<const TCand *>> byName;
            for (const TCand &k : std::as_const(cands))
                byName[k.Surname + QLatin1Char(' ') + k.Name] << &k;
            for (auto it = byName.constBegin(); it != byName.constEnd(); ++it) {
                QList<int> shown, expected;
                // Collects every occurrence of the name; the search returns -1 when there are no
                // more, which ends the loop. The score is read from the sixth item after the name,
                // and only up to the first space in it.
                for (int at = int(all.indexOf(it.key())); at > 0;
                     at = int(all.indexOf(it.key(), at + 1)))
                    shown << all.at(at + 6).section(QLatin1Char(' '), 0, 0).toInt();
                for (const TCand *k : it.value())
                    expected << EmsFinalScore(k->Can);
                // Which of two namesakes comes first on the list is unknown, so both sides are
                // sorted. Scores shown as 72 and 60 and expected as 60 and 72 then agree, while 60
                // and 60 would not.
                std::sort(shown.begin(), shown.end());
                std::sort(expected.begin(), expected.end());
                QVERIFY2(shown == expected, qPrintable(it.key()));
                if (it.value().size() == 1)
                    listed.insert(it.value().first()->Can, shown.first());
            }
        }
        QCOMPARE(int(printed.size()), int(cands.size()));
    }

    // "Export dati programma Discenda": the results into the pupils' career records.
    void exportIntoCareerRecords()
    {
        EMS_SEASON_NEEDS(missingScores());
#ifdef EMS_HAS_CAREER_EXPORT
        int result = -1;
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsExpDiscenda *>(d);
            if (!w)
                return -1;
            w->show();
            // A real click rather than setChecked, so whatever the window does on a click has
            // happened before the date is typed.
            w->chkData->click();
            Type(w->deDataDiploma, QStringLiteral("15072027"));
            w->chkImpEsiFin->setChecked(true); // the final position of the passed ones too
            dlg->Answers << mrYes << mrYes << mrOk;
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            result = w->isVisible() ? -2 : w->result();
            return result;
        });
        QVERIFY(att->xafExpDiscenda->Execute());
        QCOMPARE(result, int(mrOk));
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Operazione completata correttamente. Premere OK per continuare."));
        for (const TCand &k : std::as_const(cands)) {
            // The table was empty at the start, so a passed candidate must have exactly one row,
            // and a failed one none.
            const int rows =
                count(QStringLiteral("SELECT COUNT(*) FROM TANAGME WHERE IANAID = :k"), key(k.Ana));
            QCOMPARE(rows, EmsPassed(k.Expected()) ? 1 : 0);
            if (EmsPassed(k.Expected()))
                QCOMPARE(count(QStringLiteral("SELECT iPosFinId FROM TSit_Situazioni WHERE "
                                              "iSitId = :k"),
                               key(k.Sit)),
                         3);
        }
#else
        QSKIP("the career export is not built in this tree");
#endif
    }

    // valx and crdx on the main seat and 2026/2027: the evaluation and the credits flows.
    void buildSidiFlows()
    {
        EMS_SEASON_NEEDS(missingScores());
        // Serves both programs: it accepts the class selection as it stands and copies the refused
        // lines before their window closes. Other dialogs get the result 2.
        BrSetModalHook([this](QDialog *d) {
            if (auto *s = qobject_cast<TfmValxSelClassi *>(d)) {
                s->buOk->click();
                return 1;
            }
            if (auto *r = qobject_cast<TfmDatiNonImportati *>(d)) {
                rejected = r->Lines();
                return 1;
            }
            return 2;
        });
        // Runs one flow program from start to file and is used for both builds, so the queued
        // answers are added inside it, once for each run.
        const auto run = [&](const TSidiBuild &build, const QString &out) -> QByteArray {
            SidiTest::Program prog = SidiTest::Start(build, QDate(2027, 7, 20), dbPath);
            TfmValxMain *fm = prog.Main.get();
            // Start date and clock are fixed to the same day, so neither flow depends on the day
            // the test is run.
            fm->Now = QDateTime(QDate(2027, 7, 20), QTime(9, 0));
            fm->dmPrenota->StoreBookingCode(kMecc, QStringLiteral("AB12C"),
                                            QStringLiteral("2026/2027"));
            // Declines the login to the web service, so the flow has to be produced without it.
            fm->dmPrenota->AskLogin = [](TBrSoapClient &) { return false; };
            fm->lbListSedi->setCurrentRow(SidiTest::SeatRow(fm, kMecc));
            // Only the evaluation build gets this check module; the builds are told apart by their
            // class prefix.
            if (build.ClassPrefix == ValxBuild().ClassPrefix)
                fm->dmCheck = new TdmValxCheck(prog.Db(), fm);
            QDir().mkpath(out);
            dlg->Answers << mrNo; // no pupil-code repair
            dlg->FileAnswers << out;
            // The lambda returns a value, so a QVERIFY, which expands to a plain return, cannot be
            // used in it. An empty result stands for failure, and the callers test for it.
            if (!fm->ExportSeat(SidiTest::SeatRow(fm, kMecc))) {
                qWarning("%s", qPrintable(dlg->Texts().join(QLatin1Char('|'))));
                return {};
            }
            return EmsTest::ReadFile(fm->LastFlowPath);
        };
        // Evaluations: one record per candidate with a SIDI code, its total the final score.
        const QByteArray valx = run(ValxBuild(), EmsTest::TempDir() + QStringLiteral("/valx"));
        QVERIFY(!valx.isEmpty());
        QHash<QString, int> bySidi, byTax;
        for (const TCand &k : std::as_const(cands)) {
            // Two keys are needed because evaluation records are matched by tax code and credits
            // records by SIDI code. Empty SIDI codes stay out, or all pupils without one would
            // share a single entry.
            if (!k.SidiCode.isEmpty())
                bySidi.insert(k.SidiCode, k.Can);
            byTax.insert(k.TaxCode, k.Can);
        }
        const QStringList lines =
            BrWin1252::Decode(valx).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Starts at 1, so the first line is not read as a candidate's record; the credits flow
        // below is read from its first line.
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList f = lines.at(i).split(QLatin1Char('|'));
            QVERIFY(f.size() > 16);
            // An unknown tax code gives 0, which no candidate has as its id, so a record for
            // someone outside the season fails.
            const int can = byTax.value(f.at(2));
            QVERIFY2(can, qPrintable(lines.at(i)));
            QVERIFY2(!flowTotal.contains(can), "a candidate twice in the evaluation flow");
            flowTotal.insert(can, f.at(13).toInt());
        }
        int withCode = 0;
        for (const TCand &k : std::as_const(cands)) {
            withCode += !k.SidiCode.isEmpty();
            // Checks both directions: a candidate with a SIDI code must be in the flow, and one
            // without must not be.
            QCOMPARE(flowTotal.contains(k.Can), !k.SidiCode.isEmpty());
        }
        QCOMPARE(int(flowTotal.size()), withCode);
        // Together with the count above this accounts for everyone: with 60 candidates, 2 of them
        // without a code, the flow holds 58 records and the refused list 2 lines.
        QCOMPARE(int(rejected.size()), int(cands.size()) - withCode);
        for (const QString &l : std::as_const(rejected))
            QVERIFY2(l.contains(QStringLiteral("Codice alunno SIDI non trovato")), qPrintable(l));

        // Credits: each candidate with a SIDI code once, with its credits.
        rejected.clear();
        // The refused lines of the evaluation run had to be cleared before this call, or they
        // would be taken for credits refusals.
        const QByteArray crdx = run(CrdxBuild(), EmsTest::TempDir() + QStringLiteral("/crdx"));
        QVERIFY(!crdx.isEmpty());
        for (const QString &l :
             BrWin1252::Decode(crdx).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QStringList f = l.split(QLatin1Char('|'));
            QVERIFY(f.size() > 9);
            const int can = bySidi.value(f.at(0));
            if (!can)
                continue; // a pupil of another final-year class of the seat
            QVERIFY2(!flowCredits.contains(can), "a candidate twice in the credits flow");
            flowCredits.insert(can, f.at(8).toInt());
        }
        // The pupils whose credits the checks refuse are listed instead (the demo's credits
        // are not all within the ranges of the rule), each candidate in one place.
        QSet<QString> refused;
        // Keeps the part of each line before the first colon, which must have the same form as the
        // name built below from class, surname and name.
        for (const QString &l : std::as_const(rejected))
            refused << l.section(QLatin1Char(':'), 0, 0); // class - surname name
        QHash<QString, int> named; // a name that several pupils of a class share
        for (const TCand &k : std::as_const(cands))
            ++named[k.ClsDesc + QStringLiteral(" - ") + k.Surname + QLatin1Char(' ') + k.Name];
        for (const TCand &k : std::as_const(cands)) {
            const QString name =
                k.ClsDesc + QStringLiteral(" - ") + k.Surname + QLatin1Char(' ') + k.Name;
            // A refused line gives only class and name, so among namesakes of one class nobody can
            // say whom it means. Those candidates are left out, as are the ones without a SIDI
            // code.
            if (k.SidiCode.isEmpty() || named.value(name) > 1)
                continue;
            const bool inList = refused.contains(name);
            // The inequality of two booleans asks for exactly one of them: in the flow or on the
            // refused list, neither both nor none.
            QVERIFY2(flowCredits.contains(k.Can) != inList,
                     qPrintable(QStringLiteral("%1 %2").arg(k.Surname, k.Name)));
        }
        // Without this, a run that refused every candidate would satisfy the loop above.
        QVERIFY(!flowCredits.isEmpty());
    }

    // The season as a whole: per candidate, the outcome by the final-score rule, the printed
    // final score, the career record and the flow records agree; nothing was written twice.
    void seasonAgrees()
    {
        EMS_SEASON_NEEDS(missingScores());
        int passed = 0;
        for (const TCand &k : std::as_const(cands)) {
            const QString who = QStringLiteral("%1 %2 (%3)").arg(k.Surname, k.Name).arg(k.Can);
            const int final = EmsFinalScore(k.Can);
            QVERIFY2(final == k.Expected(), qPrintable(who));
            passed += EmsPassed(final);
            if (!printed.isEmpty()) {
                // The default of -1 makes a candidate without a certificate fail.
                QVERIFY2(printed.value(k.Can, -1) == final, qPrintable(who));
                // Here the default is the final score itself, so a candidate missing from listed
                // passes. Those are the namesakes, whose scores were already compared as a group
                // when the class lists were read.
                QVERIFY2(listed.value(k.Can, final) == final, qPrintable(who));
            }
            // Candidates without a SIDI code have no evaluation record, so only those present are
            // compared; that the right ones are present was checked when the flow was read.
            if (!flowTotal.isEmpty() && flowTotal.contains(k.Can))
                QVERIFY2(flowTotal.value(k.Can) == final, qPrintable(who));
            if (!flowCredits.isEmpty() && flowCredits.contains(k.Can))
                QVERIFY2(flowCredits.value(k.Can) == k.Credits, qPrintable(who));
#ifdef EMS_HAS_CAREER_EXPORT
            // The career record holds the score as text, so the final score is turned into text
            // for the comparison.
            const QVariant career =
                one(QStringLiteral("SELECT SANAGMEVOTOORMA FROM TANAGME WHERE IANAID = :k"),
                    key(k.Ana));
            if (EmsPassed(final)) {
                QVERIFY2(career.toString() == QString::number(final), qPrintable(who));
#ifdef EMS_HAS_DIPLOMA_NUMBERS
                // Ties two steps together: the number assigned to the candidate must be the one
                // the later export carried over, which also depends on numbers being assigned
                // before the export.
                QVERIFY2(one(QStringLiteral("SELECT IANAGMENRDIPLOMA FROM TANAGME WHERE "
                                            "IANAID = :k"),
                             key(k.Ana))
                                 .toString() ==
                             one(QStringLiteral("SELECT SCANNRDIPLOMA FROM TCan_Candidati WHERE "
                                                "iCanId = :k"),
                                 key(k.Can))
                                 .toString(),
                         qPrintable(who));
#endif
            } else {
                // A failed candidate has no career row, so the query yields no value; any score
                // found here would mean that the export took someone who did not pass.
                QVERIFY2(career.isNull(), qPrintable(who));
            }
#endif
        }
        QVERIFY(passed > 0 && passed < cands.size());
        // Nothing twice: one candidate per pupil, one score per kind, one career row per pupil,
        // one commission per class-plan.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT S.iAnaId FROM TCan_Candidati "
                                      "C INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
                                      "WHERE C.dStart = '2026-09-01' GROUP BY S.iAnaId HAVING "
                                      "COUNT(*) > 1)")),
                 0);
        // Has no condition on the year, so it also covers score rows of other years in the same
        // database. The inner query returns one row per repeated pair, and the outer count must be
        // 0.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT iCanId, iTvtId FROM "
                                      "TCvt_Voti GROUP BY iCanId, iTvtId HAVING COUNT(*) > 1)")),
                 0);
        // Grouped by pupil and ISCUTYPID together, so rows of one pupil that differ in ISCUTYPID
        // do not count as repeated.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT IANAID FROM TANAGME GROUP BY "
                                      "IANAID, ISCUTYPID HAVING COUNT(*) > 1)")),
                 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ICLSPSTID FROM TCmmClsPst "
                                      "WHERE DSTART = '2026-09-01' GROUP BY ICLSPSTID HAVING "
                                      "COUNT(*) > 1)")),
                 0);
        // Scores only for the season's candidates' kinds: two written tests, interview, bonus
        // and final score.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCvt_Voti V INNER JOIN TCan_Candidati "
                                      "C ON C.iCanId = V.iCanId WHERE C.dStart = '2026-09-01' "
                                      "AND V.iTvtId NOT IN (1, 2, 3, 5, 6, 7)")),
                 0);
    }
};
