// The candidates window on the demo school: opened by class name, candidates of the year and
// seat, subjects and scores following the current candidate, posts, lookups and the
// simple-table dialog.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrLookupEdit.h"
#include "BrSearch.h"
#include "EmsCoreRegistry.h"
#include "EmsExamRegistry.h"
#include "EmsFCand.h"
#include "EmsRCandList.h"
#include "EmsRCurMaterie.h"
#include "EmsRPunteggi.h"
#include "EmsUUtil.h"
#include "ExamTestHelpers.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>

using ExamTest::Int;
using ExamTest::Score;
using ExamTest::Type;

// The candidate list xqcCand leads, and the scores and subjects follow its current record, so most
// tests move in that list and then look at the details. The connection is shared and rows changed
// by one test stay changed unless a guard restores them, so expected values are mostly read from
// the database at the time of the check.
class tst_EmsFCand : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Set in initTestCase() and not deleted here. Many tests require its Messages to be empty,
    // which shows that a save raised no complaint.
    TBrScriptedDialogs *dlg = nullptr;

    // Counts the candidates of a seat with a query of its own, so the window's list is compared
    // with something it did not produce. The year is fixed to the one starting on 2026-09-01.
    int candidatesOfSeat(int seat)
    {
        return Int(c.get(),
                   QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati CAN INNER JOIN "
                                  "TSit_Situazioni SIT ON SIT.iSitId = CAN.iSitId "
                                  "INNER JOIN TClsPst CP ON CP.iClsPstId = SIT.iClsPstId INNER "
                                  "JOIN VCLS_CLASSI V ON V.iClsId = CP.iClsId "
                                  "WHERE V.iDwgId = :s AND CAN.dStart = '2026-09-01'"),
                   {{QStringLiteral("s"), seat}});
    }
    std::unique_ptr<TfmEmsCand> open()
    {
        std::unique_ptr<TfmEmsCand> w(
            qobject_cast<TfmEmsCand *>(TBrClassRegistry::Create(QStringLiteral("TfmEmsCand"))));
        // The unique_ptr owns the window. If closing deleted it as well, the test that calls
        // close() would read freed widgets and the pointer would delete them a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    // Moves to the first candidate of the list with (or without) final score above 0.
    bool locateWithFinal(TfmEmsCand &w, bool diff)
    {
        TBrQueryCollection *q = w.frEmsCandListCand->xqcCand;
        q->First();
        // Moves the current record of the list as it searches, so scores and subjects move along.
        // On success the list stays on the match; otherwise it ends on the last record and the
        // result is false.
        while (!q->Eof()) {
            const int id = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
            // Both conditions must hold: the flag for the differentiated test equals the one asked
            // for, and a final score (type 7) above 0 is stored.
            if (q->FieldByName(QStringLiteral("lCanProvaDiff"))->AsInteger() == (diff ? 1 : 0) &&
                Score(c.get(), id, 7) > 0)
                return true;
            q->Next();
            if (q->Eof())
                break;
        }
        return false;
    }

private slots:
    // Windows and frames are created by class name, so both sets of forms have to be registered
    // before the first open().
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsCoreForms();
        RegisterEmsExamForms();
    }

    // Puts back the settings that tests change: the earthquake rule, and the seat, which some
    // tests set to 2 or 99. The school year is not reset here, so a test that changes it must
    // restore it.
    void init()
    {
        EmsTest::ClearDialogs(dlg);
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_DefaultTerremoto"), false);
        xgvmGlobalVar().SetValues(EmsKey::DwgId, 1);
    }
    // The lookup test installs a hook that captures a local variable by reference. It has to be
    // gone before the next test, even if a check failed in between.
    void cleanup() { BrSetModalHook(nullptr); }

    void registry()
    {
        // A class missing from the registry is not a compile error and would only show when
        // something asks for it by name. The name is passed as the message, so a failure tells
        // which one.
        for (const char *name :
             {"TfmEmsCand", "TfmEmsCurricoli", "TfmEmsCloneCurricoli", "TfrEmsCandList",
              "TfrEmsPunteggi", "TfrEmsCurricoli", "TfrEmsCurMaterie"})
            QVERIFY2(TBrClassRegistry::Contains(QLatin1String(name)), name);
    }

    void opensWithTheFirstPacketAndItsSettings()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        QCOMPARE(w->Caption(), QStringLiteral("Anagrafica Candidato"));
        QCOMPARE(w->HelpContext, 3000);
        QVERIFY(w->OpenMaximized);
        QVERIFY(f->xacInsert->Locked() && f->xacDelete->Locked());
        // Locked actions alone would not stop a row from being added or removed in code; without
        // insert and delete statements the list can only update candidates.
        QVERIFY(f->xqcCand->SQLInsert.Count() == 0 && f->xqcCand->SQLDelete.Count() == 0);
        QCOMPARE(f->xqcCand->SQLUpdate.Count(), 2);
        QVERIFY(!f->xqcCand->AutoBuildSQL);
        QVERIFY(f->xqcCand->Active());
        // The first rows without fetching all of them.
        QCOMPARE(f->xqcCand->RecordCount(), 25);
        // Needs a seat with more than 25 candidates, as otherwise the first packet would already
        // be the whole list.
        QVERIFY(!f->xqcCand->AllFetched());
        QCOMPARE(f->pcMain->currentWidget(), f->tsGrid);
        QCOMPARE(f->PageControl1->currentWidget(), f->tsResults);
        QCOMPARE(f->grFrame->Columns().Count(), 6);
        QCOMPARE(f->grFrame->Columns().Items(1)->Title, QStringLiteral("Cognome e Nome"));
        QCOMPARE(f->grFrame->ColsIndex().Count(), 5);
        // This sort order uses the class first and the name within the class.
        QCOMPARE(f->grFrame->ColsIndex().Items(2)->AscFields,
                 QStringLiteral("sClsDesc;sAnaCognomeNomeIdx"));
        QVERIFY(!f->frEmsPunteggiCand->xdeiTotale->OnValidate);
        // RecordCount() counts the rows fetched so far, 25 at this point, so the rest must be read
        // before it can equal the COUNT(*) of the seat.
        f->xqcCand->FetchAll();
        QCOMPARE(f->xqcCand->RecordCount(), candidatesOfSeat(1));
        // The evening seat has its own candidates.
        xgvmGlobalVar().SetValues(EmsKey::DwgId, 2);
        // The seat is read when a window opens, so a second window is needed to see the evening
        // seat.
        auto w2 = open();
        w2->frEmsCandListCand->xqcCand->FetchAll();
        QCOMPARE(w2->frEmsCandListCand->xqcCand->RecordCount(), candidatesOfSeat(2));
    }

    void subjectsAndScoresFollowTheCandidate()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TBrQueryCollection *q = f->xqcCand;
        TBrQueryCollection *s = f->frEmsPunteggiCand->xqcPunteggi;
        TBrQueryCollection *m = f->frEmsCurMaterieCand->xqcCurMat;
        // For several candidates in a row the parameter of the scores query, the scores row
        // itself, the number of subjects and the labels must all belong to the current candidate.
        for (int i = 0; i < 4; ++i) {
            const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
            QCOMPARE(s->ParamByName(QStringLiteral("ICANID"))->AsInteger(), canId);
            QCOMPARE(s->FieldByName(QStringLiteral("iCanId"))->AsInteger(), canId);
            const int curId = q->FieldByName(QStringLiteral("iCurId"))->AsInteger();
            QCOMPARE(m->RecordCount(),
                     Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                         {{QStringLiteral("c"), curId}}));
            QCOMPARE(f->frEmsPunteggiCand->lbCredtot->text(),
                     s->FieldByName(QStringLiteral("iTotCredito"))->AsString());
            QCOMPARE(f->frEmsPunteggiCand->lb1sMax->text(), QStringLiteral("/ 20"));
            QCOMPARE(f->frEmsPunteggiCand->lbCollMax->text(), QStringLiteral("/ 20"));
            QCOMPARE(f->frEmsPunteggiCand->lbAggMax->text(), QStringLiteral("/ 5"));
            QCOMPARE(f->xedNomeCogn->Text(),
                     q->FieldByName(QStringLiteral("sAnaNomeCogn"))->AsString());
            q->Next();
        }
        // Editing a field does not reload the details.
        const int before = s->ParamByName(QStringLiteral("ICANID"))->AsInteger();
        f->ShowDetail();
        // Typing puts the list into edit state and the title is turned into capitals. The
        // parameter of the scores query must stay the same, since the candidate has not changed.
        Type(f->xedTitTes, QStringLiteral("la luce"));
        QCOMPARE(q->State(), dsEdit);
        QCOMPARE(f->xedTitTes->text(), QStringLiteral("LA LUCE"));
        QCOMPARE(s->ParamByName(QStringLiteral("ICANID"))->AsInteger(), before);
        f->xacCancel->Execute();
        // "/ 75" with the earthquake rule.
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_DefaultTerremoto"), true);
        // The rule was switched on with the window already open; the label is checked after a
        // move, which refreshes the details.
        q->First();
        QCOMPARE(f->frEmsPunteggiCand->lbCollMax->text(), QStringLiteral("/ 75"));
    }

    // Every move reads the subjects and the scores again: what another user changed meanwhile
    // shows when the list comes back to the candidate, and the score controls stay usable.
    void detailsReadAgainAtEveryMove()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TfrEmsPunteggi *p = f->frEmsPunteggiCand;
        TBrQueryCollection *q = f->xqcCand;
        TBrQueryCollection *m = f->frEmsCurMaterieCand->xqcCurMat;
        // Looks for a candidate with a stored interview score (type 5, where Score() is not
        // negative) and at least one subject, because both are changed below. m can be tested
        // inside the loop since it follows each Next().
        while (!q->Eof() &&
               (Score(c.get(), q->FieldByName(QStringLiteral("iCanId"))->AsInteger(), 5) < 0 ||
                m->IsEmpty()))
            q->Next();
        QVERIFY(!q->Eof());
        const int row = q->RecNo();
        const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        const int curId = q->FieldByName(QStringLiteral("iCurId"))->AsInteger();
        const int matId = m->FieldByName(QStringLiteral("iCurMatId"))->AsInteger();
        // Picks a value sure to differ from the stored one: 17 becomes 16, anything else becomes
        // 17. Both stay within the maximum of 20.
        const int coll = Score(c.get(), canId, 5) == 17 ? 16 : 17;
        const int hours = m->FieldByName(QStringLiteral("iCurMatOre"))->AsInteger() + 1;

        // A second connection plays the other user, so the window gets no hint of the change
        // through its own datasets.
        auto other = EmsTest::Connect(c->Database().databaseName(), false);
        // Both guards are declared after the connection they use. Locals are destroyed in reverse
        // order, so the rows are put back before the connection goes away.
        const auto scores =
            EmsTest::KeepRows(other.get(), QStringLiteral("TCvt_Voti"), QStringLiteral("iCvtId"),
                              QStringLiteral("iCanId = :c"), {{QStringLiteral("c"), canId}});
        const auto subjects =
            EmsTest::KeepRows(other.get(), QStringLiteral("TCurMat"), QStringLiteral("iCurMatId"),
                              QStringLiteral("iCurId = :c"), {{QStringLiteral("c"), curId}});
        other->ExecSQL(
            QStringLiteral("UPDATE TCvt_Voti SET iCvtVoto = :v WHERE iCanId = :c AND iTvtId = 5"),
            {{QStringLiteral("v"), coll}, {QStringLiteral("c"), canId}});
        other->ExecSQL(QStringLiteral("UPDATE TCurMat SET iCurMatOre = :h WHERE iCurMatId = :m"),
                       {{QStringLiteral("h"), hours}, {QStringLiteral("m"), matId}});
        // Not read again while the list stays on the candidate.
        QVERIFY(p->xdeiPuntColl->Text() != QString::number(coll));

        // One step away and one back: the list ends on the same row, but the details have been
        // read again on the way.
        q->Next();
        q->Prior();
        QCOMPARE(q->RecNo(), row);
        // Reading again must not leave the scores in edit state, or the next move would try to
        // save them.
        QCOMPARE(p->xqcPunteggi->State(), dsBrowse);
        QCOMPARE(p->xqcPunteggi->FieldByName(QStringLiteral("votocoll"))->AsInteger(), coll);
        QCOMPARE(p->xdeiPuntColl->Text(), QString::number(coll));
        QVERIFY(p->xdeiPuntColl->isEnabled() && !p->xdeiPuntColl->isReadOnly());
        // After the reload the current subject need not be the one changed, so it is looked up by
        // id.
        QVERIFY(m->Locate(QStringLiteral("iCurMatId"), matId));
        QCOMPARE(m->FieldByName(QStringLiteral("iCurMatOre"))->AsInteger(), hours);
        QCOMPARE(f->frEmsCurMaterieCand->grFrame->model()->rowCount(), m->RecordCount());
    }

    void scoresPageCatchesUpWhenShown()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TfrEmsPunteggi *p = f->frEmsPunteggiCand;
        TBrQueryCollection *q = f->xqcCand;
        TBrQueryCollection *s = p->xqcPunteggi;
        // With the list in front: to a candidate whose stored final score is not the sum of the
        // scores (the frame shows its own sum), read again by a move away and back.
        QVERIFY(locateWithFinal(*w, false));
        const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        // Raises only the stored final score. If it was 80 and the scores also add up to 80,
        // Totale becomes 81 while the sum stays 80. The second statement undoes it with - 1.
        const auto restore =
            ExamTest::Change(c.get(),
                             QStringLiteral("UPDATE TCvt_Voti SET iCvtVoto = iCvtVoto + 1 "
                                            "WHERE iCanId = :c AND iTvtId = 7"),
                             QStringLiteral("UPDATE TCvt_Voti SET iCvtVoto = iCvtVoto - 1 "
                                            "WHERE iCanId = :c AND iTvtId = 7"),
                             {{QStringLiteral("c"), canId}});
        q->Next();
        q->Prior();
        QCOMPARE(q->FieldByName(QStringLiteral("iCanId"))->AsInteger(), canId);
        f->ShowDetail();
        QVERIFY(p->xdeiPuntColl->isVisible());
        // Rebuilds the total the way the frame does: credits first, then each score that applies.
        int sum = s->FieldByName(QStringLiteral("iTotCredito"))->AsInteger();
        for (const TfrEmsPunteggi::TScore &sc : p->Scores()) {
            // Scores that do not apply are left out of the sum, and their controls are not
            // compared.
            if (!sc.Applies)
                continue;
            const TBrField *v = s->FieldByName(sc.Value);
            // A score never entered must appear as an empty field and not as 0.
            QCOMPARE(sc.Edit->text(), v->IsNull() ? QString() : v->AsString());
            sum += v->AsInteger();
        }
        // Proves that the two totals really differ here; if they were equal, the next check could
        // not tell which of them is shown.
        QVERIFY(s->FieldByName(QStringLiteral("Totale"))->AsInteger() != sum);
        QCOMPARE(p->xdeiTotale->text(), QString::number(sum));
        QCOMPARE(f->xedNomeCogn->text(),
                 q->FieldByName(QStringLiteral("sAnaNomeCogn"))->AsString());
        // In front, a move shows the next candidate's scores at once.
        q->Next();
        QCOMPARE(p->xdeiPuntColl->text(), s->FieldByName(QStringLiteral("votocoll"))->AsString());
    }

    // One row for each school year id, with the maximum expected for each group of scores. An
    // empty text means that the label has to be hidden, and the column "first" is used for both
    // lb1sMax and lb2sMax.
    void maximaLabelsByYear_data()
    {
        QTest::addColumn<int>("ansId");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("first"); // empty: hidden
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("interview");
        QTest::newRow("48") << 48 << "/ 25"
                            << "/ 15"
                            << "/ 15"
                            << "/ 35";
        QTest::newRow("49") << 49 << "/ 40"
                            << "/ 20"
                            << ""
                            << "/ 20";
        QTest::newRow("50") << 50 << "/ 60"
                            << ""
                            << ""
                            << "/ 40";
        QTest::newRow("51") << 51 << "/ 60"
                            << ""
                            << ""
                            << "/ 40";
        QTest::newRow("52") << 52 << "/ 40"
                            << "/ 20"
                            << ""
                            << "/ 20";
    }

    void maximaLabelsByYear()
    {
        QFETCH(int, ansId);
        QFETCH(QString, credit);
        QFETCH(QString, first);
        QFETCH(QString, third);
        QFETCH(QString, interview);
        const QVariant year = xgvmGlobalVar().GetValues(EmsKey::AnsId);
        // The other year is needed only while the window opens. It is put back before the first
        // check, because a failed check returns at once and init() does not restore the year.
        xgvmGlobalVar().SetValues(EmsKey::AnsId, ansId);
        auto w = open();
        xgvmGlobalVar().SetValues(EmsKey::AnsId, year);
        TfrEmsPunteggi *p = w->frEmsCandListCand->frEmsPunteggiCand;
        // With an empty list the labels carry no number, as emptyList() shows, so the comparisons
        // below need at least one candidate.
        QVERIFY(!w->frEmsCandListCand->xqcCand->IsEmpty());
        QCOMPARE(p->lbCreMass->text(), credit);
        // isHidden() tells whether the label itself was hidden. isVisible() would be false for
        // every label here, since the window opens with the list page in front.
        QCOMPARE(p->lb1sMax->isHidden(), first.isEmpty());
        QCOMPARE(p->lb2sMax->isHidden(), first.isEmpty());
        QCOMPARE(p->lb3sMax->isHidden(), third.isEmpty());
        if (!first.isEmpty()) {
            QCOMPARE(p->lb1sMax->text(), first);
            QCOMPARE(p->lb2sMax->text(), first);
        }
        if (!third.isEmpty())
            QCOMPARE(p->lb3sMax->text(), third);
        QCOMPARE(p->lbCollMax->text(), interview);
        QCOMPARE(p->lbAggMax->text(), QStringLiteral("/ 5"));
    }

    void postWritesTheCandidateAndClearsTheFinalScore_data()
    {
        QTest::addColumn<bool>("diff");
        QTest::newRow("without a differentiated test") << false;
        QTest::newRow("with a differentiated test") << true;
    }

    // Runs once for each kind of candidate. Saving the candidate resets the stored final score to
    // 0, except for a differentiated test, whose final score was given on its own and must
    // survive.
    void postWritesTheCandidateAndClearsTheFinalScore()
    {
        QFETCH(bool, diff);
        int diffCandidate = 0;
        if (diff) {
            // Give one candidate of the seat a differentiated test with a final score of its own.
            const int id = Int(
                c.get(),
                QStringLiteral(
                    "SELECT FIRST 1 CAN.iCanId FROM TCan_Candidati CAN INNER JOIN TCvt_Voti V ON "
                    "V.iCanId = CAN.iCanId "
                    "AND V.iTvtId = 7 AND V.iCvtVoto > 0 INNER JOIN TSit_Situazioni SIT ON "
                    "SIT.iSitId = CAN.iSitId "
                    "INNER JOIN TClsPst CP ON CP.iClsPstId = SIT.iClsPstId INNER JOIN VCLS_CLASSI "
                    "VC ON VC.iClsId = CP.iClsId "
                    "WHERE VC.iDwgId = 1 AND CAN.dStart = '2026-09-01' ORDER BY CAN.iCanId DESC"));
            c->ExecSQL(
                QStringLiteral("UPDATE TCan_Candidati SET lCanProvaDiff = 1 WHERE iCanId = :c"),
                {{QStringLiteral("c"), id}});
            diffCandidate = id;
        }
        // The candidate made differentiated goes back to what it was, whatever the checks say.
        const auto restore = EmsTest::KeepRows(
            c.get(), QStringLiteral("TCan_Candidati"), QStringLiteral("iCanId"),
            QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), diffCandidate}});
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TBrQueryCollection *q = f->xqcCand;
        q->FetchAll();
        QVERIFY(locateWithFinal(*w, diff));
        const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        // Read before the save, as the value that must be unchanged afterwards in the
        // differentiated case.
        const int finalScore = Score(c.get(), canId, 7);
        QVERIFY(finalScore > 0);
        QTest::mouseClick(f->grFrame->viewport(), Qt::LeftButton, {},
                          QPoint(5, 5)); // harmless click on the grid
        // The click on the grid may have moved to another row, so the list is brought back to the
        // chosen candidate.
        q->Locate(QStringLiteral("iCanId"), canId);
        QVERIFY(f->xacEdit->Execute());
        QCOMPARE(f->pcMain->currentWidget(), f->tsDetail);
        QCOMPARE(q->State(), dsBrowse); // the edit action only shows the page
        // setCurrentWidget() needs the tab page itself, and tsDatiEsame sits two levels inside
        // that page.
        f->PageControl1->setCurrentWidget(f->tsDatiEsame->parentWidget()->parentWidget());
        // Typed partly in small letters on purpose: the values read back from the table below are
        // all in capitals.
        Type(f->xedTitTes, QStringLiteral("Il tempo e la memoria"));
        Type(f->xedNrDoc, QStringLiteral("AX123"));
        Type(f->xedPresenza, QStringLiteral("g"));
        Type(f->BrDBEdit1, QStringLiteral("ii")); // the demo's "LS" is not a test type
        QVERIFY2(f->xacPost->Execute(), qPrintable(dlg->Texts().join(QLatin1Char('|'))));
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        // Joins three columns so that one comparison covers them. In SQL a NULL in any of them
        // makes the whole text NULL, so a column left unwritten fails the check too.
        QCOMPARE(
            c->SelectValue(QStringLiteral("SELECT sCanTitTes || '|' || sCanNrDoc || '|' || "
                                          "sCanPresenza FROM TCan_Candidati WHERE iCanId = :c"),
                           {{QStringLiteral("c"), canId}})
                .toString(),
            QStringLiteral("IL TEMPO E LA MEMORIA|AX123|G"));
        QCOMPARE(
            c->SelectValue(QStringLiteral("SELECT sCanTpLic FROM TCan_Candidati WHERE iCanId = :c"),
                           {{QStringLiteral("c"), canId}})
                .toString(),
            QStringLiteral("II"));
        // With a stored 80, for example, the ordinary candidate ends at 0 and the differentiated
        // one keeps 80.
        QCOMPARE(Score(c.get(), canId, 7), diff ? finalScore : 0);
        QCOMPARE(q->FieldByName(QStringLiteral("iCanId"))->AsInteger(), canId);
        // The scores were read again; the total shown is the sum, or the differentiated total.
        QCOMPARE(
            f->frEmsPunteggiCand->xqcPunteggi->FieldByName(QStringLiteral("Totale"))->AsInteger(),
            diff ? finalScore : 0);
        if (diff)
            QCOMPARE(f->frEmsPunteggiCand->xdeiTotale->text().toInt(), finalScore);
    }

    // Scores have their own dataset, separate from the candidate's. Leaving a candidate must save
    // the scores still being edited, or refuse to leave when they are not valid.
    void scoresTypedAreNotLostWhenMoving()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TfrEmsPunteggi *p = f->frEmsPunteggiCand;
        TBrQueryCollection *q = f->xqcCand;
        q->Next();
        const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        f->ShowDetail();
        f->PageControl1->setCurrentWidget(f->tsResults);
        Type(p->xdeiPuntAgg, QStringLiteral("0"));
        Type(p->xdeiPuntColl, QStringLiteral("13"));
        QCOMPARE(p->xqcPunteggi->State(), dsEdit);
        // No explicit save: the move itself has to write the 13, which is then read from the table
        // and not from the window.
        q->Next();
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QVERIFY(q->FieldByName(QStringLiteral("iCanId"))->AsInteger() != canId);
        QCOMPARE(Score(c.get(), canId, 5), 13);
        // A score the checks refuse keeps the user on the candidate.
        const int other = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        // One above the maximum of 20, so the save started by the next move fails.
        Type(p->xdeiPuntColl, QStringLiteral("21"));
        q->Next();
        QCOMPARE(
            dlg->LastText(),
            QStringLiteral(
                "Impossibile salvare: Punteggio colloquio maggiore del massimo consentito(20)"));
        QCOMPARE(q->FieldByName(QStringLiteral("iCanId"))->AsInteger(), other);
        // The refused scores stay in edit state on the same candidate, so the user can correct
        // them.
        QCOMPARE(p->xqcPunteggi->State(), dsEdit);
        // Once the refused value is discarded nothing is left to save, and the move goes through.
        p->xqcPunteggi->Cancel();
        q->Next();
        QVERIFY(q->FieldByName(QStringLiteral("iCanId"))->AsInteger() != other);
    }

    // Refreshing and sorting both read the list again, which would drop scores still being typed.
    // The same rule as for a move applies: they are saved first, and refused ones remain on the
    // screen.
    void scoresTypedAreNotLostByARefreshOrASort()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TfrEmsPunteggi *p = f->frEmsPunteggiCand;
        TBrQueryCollection *q = f->xqcCand;
        TBrQueryCollection *s = p->xqcPunteggi;
        q->Next();
        q->Next();
        const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        f->ShowDetail();
        f->PageControl1->setCurrentWidget(f->tsResults);
        // The refresh action of the list: the scores typed are written first.
        Type(p->xdeiPuntAgg, QStringLiteral("0"));
        Type(p->xdeiPuntColl, QStringLiteral("14"));
        QCOMPARE(s->State(), dsEdit);
        // Afterwards the list must be on the same candidate, and the scores read again must be in
        // browse state with the saved 14.
        QVERIFY(f->xacRefresh->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(q->FieldByName(QStringLiteral("iCanId"))->AsInteger(), canId);
        QCOMPARE(Score(c.get(), canId, 5), 14);
        QCOMPARE(s->State(), dsBrowse);
        QCOMPARE(s->FieldByName(QStringLiteral("votocoll"))->AsInteger(), 14);
        // Sorting the grid reads the list again: the same.
        Type(p->xdeiPuntColl, QStringLiteral("12"));
        // Sorting by the name column changes the row of the candidate, so the check compares the
        // id and not the position.
        QVERIFY(f->grFrame->SortByColumn(1, true));
        QCOMPARE(q->FieldByName(QStringLiteral("iCanId"))->AsInteger(), canId);
        QCOMPARE(Score(c.get(), canId, 5), 12);
        // Scores the checks refuse stay in editing on the same candidate, with the message.
        Type(p->xdeiPuntColl, QStringLiteral("21"));
        // The refresh action itself still reports success when the scores are refused. The refusal
        // shows in the message and in the edit state.
        QVERIFY(f->xacRefresh->Execute());
        QCOMPARE(
            dlg->LastText(),
            QStringLiteral(
                "Impossibile salvare: Punteggio colloquio maggiore del massimo consentito(20)"));
        QCOMPARE(s->State(), dsEdit);
        QCOMPARE(p->xdeiPuntColl->text(), QStringLiteral("21"));
        // The table still holds the 12 saved by the sort; the 21 exists only in the field.
        QCOMPARE(Score(c.get(), canId, 5), 12);
        s->Cancel();
        // Cancelling an edit of the candidate does not throw the scores away either.
        Type(p->xdeiPuntColl, QStringLiteral("11"));
        f->PageControl1->setCurrentIndex(2);
        Type(f->xedNrDoc, QStringLiteral("CANC1"));
        QCOMPARE(q->State(), dsEdit);
        // Two edits are open here. Cancelling drops the document number typed for the candidate,
        // while the interview score of 11 is kept and written.
        QVERIFY(f->xacCancel->Execute());
        QCOMPARE(Score(c.get(), canId, 5), 11);
        QVERIFY(
            c->SelectValue(QStringLiteral("SELECT sCanNrDoc FROM TCan_Candidati WHERE iCanId = :c"),
                           {{QStringLiteral("c"), canId}})
                .toString() != QStringLiteral("CANC1"));
    }

    void closingLeavesTheSubjectsClosed()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        QVERIFY(f->frEmsCurMaterieCand->xqcCurMat->Active());
        // The window object outlives close() because open() switched off deletion on close, so f
        // can still be used to check that both datasets are closed.
        QVERIFY(w->close());
        QVERIFY(!f->xqcCand->Active());
        QVERIFY(!f->frEmsCurMaterieCand->xqcCurMat->Active());
    }

    void embeddedSubjectsStayAGrid()
    {
        auto w = open();
        TfrEmsCurMaterie *m = w->frEmsCandListCand->frEmsCurMaterieCand;
        w->frEmsCandListCand->ShowDetail();
        w->frEmsCandListCand->PageControl1->setCurrentWidget(w->frEmsCandListCand->tsCurricolo);
        QVERIFY(!m->xqcCurMat->IsEmpty());
        // Enter or a double click on a subject: the list has no detail page to go to.
        emit m->grFrame->RowActivated();
        QCOMPARE(m->pcMain->currentWidget(), m->tsGrid);
        QCOMPARE(m->xqcCurMat->State(), dsBrowse);
    }

    // Typing into a dataset without rows could start a new record. Both the scores and the
    // candidate must stay in browse state, with no message, because this window never adds
    // candidates.
    void nothingIsInsertedIntoAnEmptyList()
    {
        xgvmGlobalVar().SetValues(EmsKey::DwgId, 99);
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TfrEmsPunteggi *p = f->frEmsPunteggiCand;
        QVERIFY(f->xqcCand->IsEmpty());
        f->ShowDetail();
        f->PageControl1->setCurrentWidget(f->tsResults);
        Type(p->xdeiPuntColl, QStringLiteral("10"));
        QCOMPARE(p->xqcPunteggi->State(), dsBrowse);
        f->PageControl1->setCurrentIndex(2);
        Type(f->xedNrDoc, QStringLiteral("X1"));
        QCOMPARE(f->xqcCand->State(), dsBrowse);
        QVERIFY(f->xqcCand->IsEmpty());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
    }

    // The citizenship letter comes back as the letter alone, and a changed position shows its
    // own letter in the grid once posted.
    void citizenshipLetterAndPositionAfterAPost()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TBrQueryCollection *q = f->xqcCand;
        // All rows are read first, so the letters collected cover the whole seat and not only the
        // first 25 candidates.
        q->FetchAll();
        QStringList letters;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString l = q->FieldByName(QStringLiteral("Citt"))->AsString();
            if (!letters.contains(l))
                letters << l;
        }
        QVERIFY(letters.contains(QStringLiteral("I")));
        // An exact match also catches a letter padded with blanks, such as "I ". The quotes in the
        // failure text make such a blank visible.
        for (const QString &l : std::as_const(letters))
            QVERIFY2(QStringList({"E", "I", "N"}).contains(l),
                     qPrintable(QLatin1Char('"') + l + QLatin1Char('"')));
        q->First();
        const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        const int cst = q->FieldByName(QStringLiteral("iCstId"))->AsInteger();
        // Any position other than the current one will do: 2 becomes 1, and everything else
        // becomes 2.
        const int other = cst == 2 ? 1 : 2;
        // Set up before the edit, so the candidate gets the old position back even if a later
        // check fails.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET iCstId = :s WHERE iCanId = :c"),
                       {{QStringLiteral("s"), cst}, {QStringLiteral("c"), canId}});
        });
        const QString letter =
            c->SelectValue(
                 QStringLiteral("SELECT SCSTSDESC FROM TCST_CANDSTATUS WHERE ICSTID = :s"),
                 {{QStringLiteral("s"), other}})
                .toString();
        auto *pos = w->findChild<TBrDBLookupEdit *>(QStringLiteral("xelPos"));
        QVERIFY(pos);
        q->Edit();
        QVERIFY(pos->SetKeyValue(other));
        q->Post();
        QCOMPARE(Int(c.get(), QStringLiteral("SELECT iCstId FROM TCan_Candidati WHERE iCanId = :c"),
                     {{QStringLiteral("c"), canId}}),
                 other);
        // QTRY_COMPARE keeps processing events until the letter arrives, so the test also holds
        // when the row is refreshed only after Post() has returned.
        QTRY_COMPARE(q->FieldByName(QStringLiteral("sCstSDesc"))->AsString(), letter);
        QCOMPARE(q->FieldByName(QStringLiteral("iCanId"))->AsInteger(), canId);
        // RecNo() counts from 1 and the rows of the model from 0, hence the - 1. Column 0 shows
        // the letter of the position.
        QCOMPARE(
            f->grFrame->Model()->data(f->grFrame->Model()->index(q->RecNo() - 1, 0)).toString(),
            letter);
    }

    // An empty dialog text marks a lookup without a simple-table dialog; for the others it is the
    // title expected on that dialog.
    void lookupsAndTheSimpleTableDialog_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("curricolo") << "xelCur"
                                   << "Curricolo" << 400 << "";
        QTest::newRow("presentazione")
            << "xelPres"
            << "Presentazione" << 400 << "Tabella: Presentazione candidato";
        QTest::newRow("materia") << "xelMat"
                                 << "Materia" << 400 << "";
        QTest::newRow("posizione") << "xelPos"
                                   << "Posizione" << 200 << "";
        QTest::newRow("documento") << "xelDoc"
                                   << "Documento" << 400 << "Tabella: Documenti";
        QTest::newRow("handicap") << "xelSha"
                                  << "Descrizione" << 400 << "Tabella: Situazione handicap";
    }

    void lookupsAndTheSimpleTableDialog()
    {
        QFETCH(QString, lookup);
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(QString, dialog);
        auto w = open();
        auto *l = w->findChild<TBrDBLookupEdit *>(lookup);
        QVERIFY(l);
        std::unique_ptr<TfmBrSearch> form(l->CreateSearchForm());
        QCOMPARE(form->EditFormClassName, QStringLiteral("TfmEmsSimpleTabDlg"));
        TBrSearchField *col = form->GetFields(1);
        QCOMPARE(col->Caption, caption);
        QCOMPARE(col->Width, width);
        QVERIFY(col->Visible && col->Indexed);
        // The handler that sets up the dialog must be present exactly for the lookups that have
        // one.
        QCOMPARE(bool(form->OnConfigureForm), !dialog.isEmpty());
        form->Search();
        QVERIFY(form->ResultCount() > 0);
        if (dialog.isEmpty())
            return;
        QString shown;
        // The hook takes the place of running the dialog: it notes the title and answers with
        // Cancel, so OpenEditForm() returns without a user and nothing is changed.
        BrSetModalHook([&](QDialog *d) {
            shown = d->windowTitle();
            return int(mrCancel);
        });
        form->OpenEditForm();
        QCOMPARE(shown, dialog);
    }

    void subjectLookupOffersNoDeletedSubject()
    {
        auto w = open();
        TBrDBLookupEdit *l = w->frEmsCandListCand->xelMat;
        QVERIFY(l->ListSQL().contains(QStringLiteral("dDelete IS NULL")));
        const int deleted =
            Int(c.get(),
                QStringLiteral("SELECT MIN(iMatId) FROM TMat_Materie WHERE iMatId >= 1000000"));
        // Marks the subject as deleted only for the length of this test; the second statement
        // clears the mark again.
        const auto restore = ExamTest::Change(
            c.get(),
            QStringLiteral("UPDATE TMat_Materie SET dDelete = '2020-01-01' WHERE iMatId = :m"),
            QStringLiteral("UPDATE TMat_Materie SET dDelete = NULL WHERE iMatId = :m"),
            {{QStringLiteral("m"), deleted}});
        std::unique_ptr<TfmBrSearch> form(l->CreateSearchForm());
        form->Search();
        // Fetches everything before the lookup by id, so that a subject sitting beyond the first
        // packet cannot pass for a missing one.
        form->DataSet()->FetchAll();
        // Makes sure the search returned something, because in an empty result the deleted subject
        // would be missing anyway.
        QVERIFY(form->ResultCount() > 0);
        QVERIFY(!form->DataSet()->Locate(QStringLiteral("iMatId"), deleted));
    }

    void curriculumLookupReloadsTheSubjects()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        // Takes a curriculum of the same year other than the candidate's own, so that the lookup
        // makes a real change.
        const int other = Int(
            c.get(),
            QStringLiteral("SELECT FIRST 1 iCurId FROM TCur_Curricoli WHERE dStart = '2026-09-01' "
                           "AND iCurId <> :c ORDER BY iCurId"),
            {{QStringLiteral("c"),
              f->xqcCand->FieldByName(QStringLiteral("iCurId"))->AsInteger()}});
        // Choosing a curriculum must reload the subjects at once, before the candidate is saved.
        QVERIFY(f->xelCur->SetKeyValue(other));
        QCOMPARE(f->frEmsCurMaterieCand->xqcCurMat->RecordCount(),
                 Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                     {{QStringLiteral("c"), other}}));
        QCOMPARE(f->xmeCurCaratt->Text(),
                 c->SelectValue(
                      QStringLiteral("SELECT bCurCaratt FROM TCur_Curricoli WHERE iCurId = :c"),
                      {{QStringLiteral("c"), other}})
                     .toString());
        // Clearing the lookup has to empty the list of subjects and not leave those of the last
        // curriculum.
        QVERIFY(f->xelCur->SetKeyValue(QVariant()));
        QVERIFY(f->frEmsCurMaterieCand->xqcCurMat->IsEmpty());
        // The candidate was never posted, so cancelling is enough and no row has to be restored.
        f->xacCancel->Execute();
    }

    // Without candidates the detail datasets must be open and empty, not closed, since the frames
    // go on reading them. The maxima then show "/ " with no number after it.
    void emptyList()
    {
        xgvmGlobalVar().SetValues(EmsKey::DwgId, 99);
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        QVERIFY(f->xqcCand->Active() && f->xqcCand->IsEmpty());
        QVERIFY(f->frEmsCurMaterieCand->xqcCurMat->Active() &&
                f->frEmsCurMaterieCand->xqcCurMat->IsEmpty());
        QVERIFY(f->frEmsPunteggiCand->xqcPunteggi->Active() &&
                f->frEmsPunteggiCand->xqcPunteggi->IsEmpty());
        QCOMPARE(f->frEmsPunteggiCand->lb1sMax->text(), QStringLiteral("/ "));
        QCOMPARE(f->frEmsPunteggiCand->lbAggMax->text(), QStringLiteral("/ "));
    }

    // Only takes pictures of the pages and checks no values. The fixed window size keeps them
    // alike from run to run, and the third candidate is used for the detail pages.
    void pictures()
    {
        auto w = open();
        w->resize(1180, 800);
        TfrEmsCandList *f = w->frEmsCandListCand;
        EmsTest::Picture(w.get(), QStringLiteral("candidati-elenco"));
        f->xqcCand->Next();
        f->xqcCand->Next();
        f->ShowDetail();
        f->PageControl1->setCurrentWidget(f->tsResults);
        EmsTest::Picture(w.get(), QStringLiteral("candidati-risultati"));
        f->PageControl1->setCurrentIndex(2);
        EmsTest::Picture(w.get(), QStringLiteral("candidati-dati-esame"));
        f->PageControl1->setCurrentIndex(0);
        EmsTest::Picture(w.get(), QStringLiteral("candidati-curricolo"));
    }
};

// Supplies main() and runs the private slots in the order they are declared, each between init()
// and cleanup(), so moving a test changes which data it finds.
QTEST_MAIN(tst_EmsFCand)
#include "tst_EmsFCand.moc"
