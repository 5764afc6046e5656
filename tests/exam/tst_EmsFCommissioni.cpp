// The commissions window on the demo school: commissions of the year and seat with their
// class-plans, register numbers, members and subjects; the one-commission rule, the ordering
// actions, the function filter, the copy offer and the swap of two members.
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrLookupEdit.h"
#include "BrSearch.h"
#include "EmsFCommissioni.h"
#include "EmsRCmmAnaMat.h"
#include "EmsRCmmCls.h"
#include "EmsRCmmNReg.h"
#include "EmsRCommni.h"
#include "EmsRCommsari.h"
#include "ExamTestHelpers.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using ExamTest::Int;
using ExamTest::Type;

namespace {
const QString kYear = QStringLiteral("2026-09-01");
}

// Qt Test calls the private slots one by one against one shared demo connection. Most tests open a
// fresh window, drive its frames through their actions as a user would, and then check both the
// lists on screen and the stored rows by SQL. The writes go to the shared database, so a test that
// changes demo rows puts them back, mostly through a scope guard that also runs when a check fails
// half way. Several tests rely on fixed demo counts (47 candidates in commission II, seven members
// in IV), which a missed restore would upset.
class tst_EmsFCommissioni : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Stands in for the user at message boxes: a test queues replies in Answers before the action
    // that asks, and reads what was shown from Messages or LastText(). Queue the reply first,
    // because the question comes up inside Execute().
    TBrScriptedDialogs *dlg = nullptr;

    // Runs a query that yields a single integer. Despite its name it serves for keys and plain
    // column values as well as for COUNT(*).
    int count(const QString &sql, const QVariantHash &p = {}) { return Int(c.get(), sql, p); }

    // The commission of the current year and seat 1 with that number.
    int commission(const QString &number)
    {
        // The year and seat are literals here, so they have to agree with what init() sets through
        // SetDemoYearAndSeat(). Numbers are matched exactly as stored, in upper case.
        return count(
            QStringLiteral("SELECT ICMMID FROM TCMM_COMMISSIONI WHERE DSTART = '2026-09-01' "
                           "AND IDWGID = 1 AND SCMMNUMERO = :n"),
            {{QStringLiteral("n"), number}});
    }
    // The class-plan of a final-year class of the current year ("5A").
    int classPlan(const QString &cls)
    {
        // There is no condition on the seat, so this also finds "5S", a class of another seat,
        // which some tests need precisely because it is foreign.
        return count(QStringLiteral("SELECT CP.iClsPstId FROM TClsPst CP INNER JOIN VCLS_CLASSI V "
                                    "ON V.iClsId = CP.iClsId WHERE V.dStart_cls = '2026-09-01' "
                                    "AND V.sClsSDesc = :c"),
                     {{QStringLiteral("c"), cls}});
    }
    // "key:order" of the members of a commission, in order.
    QString memberOrder(int cmmId)
    {
        // Gives a fingerprint such as "101:1 102:2 103:3" that can be compared before and after an
        // action. Sorting by key after the order value keeps the text stable even if two members
        // share a position.
        QStringList out;
        QSqlQuery q(c->Database());
        q.exec(QStringLiteral("SELECT ICMMANAID, ICMMANAORDINE FROM TCMMANA WHERE ICMMID = %1 "
                              "ORDER BY ICMMANAORDINE, ICMMANAID")
                   .arg(cmmId));
        while (q.next())
            out << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
        return out.join(QLatin1Char(' '));
    }

    // The year and seat must be in the global variables before this is called. Callers count on
    // the lists being open on return, with the first commission of the year and seat current.
    std::unique_ptr<TfmEmsCommissioni> open()
    {
        auto w = std::make_unique<TfmEmsCommissioni>();
        w->show();
        return w;
    }
    // Moving the commission list is what makes the class-plans, members, subjects and register
    // numbers follow, so the detail frames are read after this call. It returns false when the
    // number is not in the list, hence the QVERIFY around most calls.
    static bool locate(TfmEmsCommissioni &w, const QString &number)
    {
        return w.frEmsCommniCommni->xqcCommni->Locate(QStringLiteral("SCMMNUMERO"), number);
    }

private slots:
    // Runs once, before the first test. The scripted dialogs go in here so that no test can stop
    // at a real message box waiting for a click.
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
    }

    // Qt Test runs this before each test function and before each data row. It drops messages and
    // unused replies left by the previous test, and sets the year again after
    // aYearWithoutCommissionsLeavesEveryListEmpty() has changed it.
    void init()
    {
        EmsTest::ClearDialogs(dlg);
        EmsTest::SetDemoYearAndSeat();
    }

    // Both ends of the period count: 16 June to 12 July is 15 days in June plus 12 in July, so 27.
    // Equal dates, reversed dates and a missing date all give an empty text, so the smallest
    // number shown is 2.
    void paymentDays_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("text");
        QTest::newRow("June") << QDate(2027, 6, 1) << QDate(2027, 6, 30) << "Giorni: 30";
        QTest::newRow("demo period") << QDate(2027, 6, 16) << QDate(2027, 7, 12) << "Giorni: 27";
        QTest::newRow("two days") << QDate(2027, 6, 1) << QDate(2027, 6, 2) << "Giorni: 2";
        QTest::newRow("same day") << QDate(2027, 6, 1) << QDate(2027, 6, 1) << "";
        QTest::newRow("end before start") << QDate(2027, 6, 30) << QDate(2027, 6, 1) << "";
        QTest::newRow("no start") << QDate() << QDate(2027, 6, 30) << "";
        QTest::newRow("no end") << QDate(2027, 6, 1) << QDate() << "";
    }

    // Calls the static function directly, with no window. The same text is checked on the label
    // while dates are typed in commissionsAreInsertedEditedAndRemoved().
    void paymentDays()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, text);
        QCOMPARE(TfrEmsCommni::PaymentDaysText(start, end), text);
    }

    // Walks the commission list and, on each stop, compares the row count of every detail list
    // with a count taken straight from the tables. The expected figures thus follow the demo data,
    // apart from the commission numbers and the day texts.
    void listsFollowTheCommission()
    {
        auto w = open();
        TfrEmsCommni *f = w->frEmsCommniCommni;
        TBrQueryCollection *cmm = f->xqcCommni;
        QVERIFY(cmm->Active());
        QStringList numbers;
        for (cmm->First(); !cmm->Eof(); cmm->Next())
            numbers << cmm->FieldByName(QStringLiteral("SCMMNUMERO"))->AsString();
        // Year 57 and seat 1 only (commission V belongs to seat 2).
        QCOMPARE(numbers, (QStringList{"I", "II", "III", "IV"}));

        struct Expect
        {
            const char *number;
            const char *days;
        };
        // Commission IV has to stay last in this list: the checks after the loop read the windows'
        // lists while they still stand on it.
        for (const Expect &e :
             {Expect{"I", "Giorni: 27"}, Expect{"II", "Giorni: 27"}, Expect{"IV", "Giorni: 27"}}) {
            QVERIFY(locate(*w, QLatin1String(e.number)));
            const int id = commission(QLatin1String(e.number));
            const QVariantHash p{{QStringLiteral("c"), id}};
            QCOMPARE(f->laDurata->text(), QLatin1String(e.days));
            QCOMPARE(w->frEmsCmmClsCommni->xqcCmmCls->RecordCount(),
                     count(QStringLiteral("SELECT COUNT(*) FROM TCmmClsPst WHERE ICMMID = :c"), p));
            QCOMPARE(w->frEmsCommsariCommni->xqcCommsari->RecordCount(),
                     count(QStringLiteral("SELECT COUNT(*) FROM TCMMANA WHERE ICMMID = :c"), p));
            TBrQueryCollection *nr = w->frEmsCmmNRegCommni->xqcNrReg;
            // The whole list is fetched before its rows are counted, so that RecordCount() is
            // compared with the full number of candidates and not with a first portion.
            nr->FetchAll();
            // The expected count has no seat condition, while the window's list leaves out
            // candidates of other seats. The two agree as long as these commissions hold
            // class-plans of the current seat only; registerNumbersOfTheCurrentSeatOnly() covers
            // the other case.
            QCOMPARE(
                nr->RecordCount(),
                count(QStringLiteral(
                          "SELECT COUNT(*) FROM TCan_Candidati CAN INNER JOIN TSit_Situazioni S "
                          "ON S.iSitId = CAN.iSitId INNER JOIN TCmmClsPst J ON J.iClsPstId = "
                          "S.iClsPstId WHERE J.ICMMID = :c"),
                      p));
            // The subjects of the first member.
            TBrQueryCollection *sari = w->frEmsCommsariCommni->xqcCommsari;
            // The member list stands on its first row after the commission moves, and the subject
            // list hangs on that row. Checking that the order value is 1 proves that the list
            // starts from the president's end.
            const int first = sari->FieldByName(QStringLiteral("ICMMANAID"))->AsInteger();
            QCOMPARE(sari->FieldByName(QStringLiteral("ICMMANAORDINE"))->AsInteger(), 1);
            QCOMPARE(w->frEmsCmmAnaMatCommni->xqcCmmAnaMat->RecordCount(),
                     count(QStringLiteral("SELECT COUNT(*) FROM TCMMANAMAT WHERE ICMMANAID = :m"),
                           {{QStringLiteral("m"), first}}));
        }
        // Commission IV has no class-plans: no candidates either.
        QVERIFY(w->frEmsCmmClsCommni->xqcCmmCls->IsEmpty());
        // An empty result must still be an open list. Active() is checked as well because a closed
        // list could also look empty.
        QVERIFY(w->frEmsCmmNRegCommni->xqcNrReg->Active() &&
                w->frEmsCmmNRegCommni->xqcNrReg->IsEmpty());

        // A member with subjects shows them; the president has none.
        locate(*w, QStringLiteral("I"));
        TBrQueryCollection *sari = w->frEmsCommsariCommni->xqcCommsari;
        TBrQueryCollection *mat = w->frEmsCmmAnaMatCommni->xqcCmmAnaMat;
        QCOMPARE(sari->FieldByName(QStringLiteral("SINESIGLA"))->AsString(), QStringLiteral("P"));
        QVERIFY(mat->IsEmpty());
        // Moving the member list alone must refill the subjects: the list was empty on the
        // president and has at least one row here.
        sari->Last();
        QVERIFY(mat->RecordCount() >= 1);
        QVERIFY(!mat->FieldByName(QStringLiteral("SMATLDESC"))->AsString().isEmpty());
        w->PageControl1->setCurrentWidget(w->tsCommissari);
        EmsTest::Picture(w.get(), QStringLiteral("commissioni-commissari"));
        w->PageControl1->setCurrentWidget(w->tsClassi);
        EmsTest::Picture(w.get(), QStringLiteral("commissioni-classi"));
        w->PageControl1->setCurrentWidget(w->tsNrReg);
        EmsTest::Picture(w.get(), QStringLiteral("commissioni-ordinamento"));
        f->ShowDetail();
        EmsTest::Picture(w.get(), QStringLiteral("commissioni-dettaglio"));

        // Closing the window closes all five lists, and none opens again.
        QVERIFY(w->close());
        // The element type is spelled out because the list mixes pointers that are all used as
        // TBrDataSet, so that one loop can check them and report the name of the one that failed.
        for (TBrDataSet *ds : std::initializer_list<TBrDataSet *>{
                 cmm, w->frEmsCmmClsCommni->xqcCmmCls, sari, mat, w->frEmsCmmNRegCommni->xqcNrReg})
            QVERIFY2(!ds->Active(), qPrintable(ds->Name));
    }

    // Checks the start of the chain with no master row: each list must open empty instead of
    // staying closed or showing rows of another commission.
    void aYearWithoutCommissionsLeavesEveryListEmpty()
    {
        // Must come before open(), since the window takes the year from the global variables.
        // init() puts the demo year back before the next test.
        xgvmGlobalVar().SetValues(QStringLiteral("BRUP_AnsId"), 46);
        auto w = open();
        for (TBrDataSet *ds : std::initializer_list<TBrDataSet *>{
                 w->frEmsCommniCommni->xqcCommni, w->frEmsCmmClsCommni->xqcCmmCls,
                 w->frEmsCommsariCommni->xqcCommsari, w->frEmsCmmAnaMatCommni->xqcCmmAnaMat,
                 w->frEmsCmmNRegCommni->xqcNrReg}) {
            QVERIFY2(ds->Active() && ds->IsEmpty(), qPrintable(ds->Name));
        }
        QVERIFY(w->frEmsCommniCommni->laDurata->text().isEmpty());
        // Nothing hangs on a missing commission.
        QVERIFY(!w->frEmsCmmClsCommni->xacInsert->Execute() ||
                w->frEmsCmmClsCommni->xqcCmmCls->State() == dsBrowse);
        QCOMPARE(
            dlg->LastText(),
            QStringLiteral("Selezionare (e salvare) una commissione prima di inserirne i dati."));
    }

    // Takes one new commission through its whole life: insert, edit, first member, refused
    // removal, removal. The steps build on each other, since the edit and the member both need the
    // stored row of the step before.
    void commissionsAreInsertedEditedAndRemoved()
    {
        auto w = open();
        TfrEmsCommni *f = w->frEmsCommniCommni;
        QVERIFY(f->xacInsert->Execute());
        // Number and school code are typed in lower case on purpose: the checks below look for
        // 'VI' and 'MILI02006', so the upper case must come from the window.
        Type(f->xdeSCMMNUMERO, QStringLiteral("vi"));
        Type(f->xdeSCMMCODMECC, QStringLiteral("mili02006"));
        Type(f->xdeSCMMDENOM, QStringLiteral("Commissione di prova"));
        Type(f->xdeiCmmNrClasse, QStringLiteral("2"));
        Type(f->xddDACOMINIPAG, QStringLiteral("01/06/2027"));
        Type(f->xddDACOMFINEPAG, QStringLiteral("30/06/2027"));
        QCOMPARE(f->laDurata->text(), QStringLiteral("Giorni: 30"));
        // The label has to follow the dates while the row is still being edited. Equal dates clear
        // it, and the real end date is typed again so that the post stores 30 June.
        Type(f->xddDACOMFINEPAG, QStringLiteral("01/06/2027"));
        QCOMPARE(f->laDurata->text(), QString());
        Type(f->xddDACOMFINEPAG, QStringLiteral("30/06/2027"));
        QVERIFY(f->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        const int id = commission(QStringLiteral("VI"));
        // Besides the range of the new key, this stops the test here if the row was not found,
        // before the guard below is armed with a wrong key.
        QVERIFY(id >= 1000000);
        // Needed only when a check fails before the removal at the end. On a normal run the row is
        // already gone and the DELETE matches nothing.
        auto drop = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("DELETE FROM TCMM_COMMISSIONI WHERE ICMMID = :i"),
                       {{QStringLiteral("i"), id}});
        });
        const QVariantHash p{{QStringLiteral("i"), id}};
        // The current year's window and seat, though no control shows them.
        QCOMPARE(count(QStringLiteral(
                           "SELECT COUNT(*) FROM TCMM_COMMISSIONI WHERE ICMMID = :i AND DSTART = "
                           "'2026-09-01' AND DEND = '2027-08-31' AND IDWGID = 1 AND SCMMCODMECC = "
                           "'MILI02006' AND DCMMFINEPAG = '2027-06-30' AND ICMMNRCLASSE = 2"),
                       p),
                 1);
        // After the post the list must stand on the new commission, because the member inserted
        // further down is attached to the current row.
        QCOMPARE(f->xqcCommni->FieldByName(QStringLiteral("ICMMID"))->AsInteger(), id);
        QCOMPARE(f->laDurata->text(), QStringLiteral("Giorni: 30"));

        // An edit of a stored commission is written, not lost.
        QVERIFY(f->xacEdit->Execute());
        Type(f->xdeSCMMDENOM, QStringLiteral("Commissione rinominata"));
        Type(f->xdesCmmIndirizzo, QStringLiteral("Via Roma 1"));
        QVERIFY(f->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(
            c->SelectValue(
                 QStringLiteral("SELECT SCMMDENOM || '|' || SCMMINDIRIZZO FROM TCMM_COMMISSIONI "
                                "WHERE ICMMID = :i"),
                 p)
                .toString(),
            QStringLiteral("Commissione rinominata|Via Roma 1"));
        // The seat and the year are not on any control, so an edit that wrote only what the
        // controls hold could lose them. The row would then vanish from the list of its year.
        QCOMPARE(count(QStringLiteral(
                           "SELECT COUNT(*) FROM TCMM_COMMISSIONI WHERE ICMMID = :i AND IDWGID = 1 "
                           "AND DSTART = '2026-09-01'"),
                       p),
                 1);

        // Its first member takes position 1.
        TfrEmsCommsari *s = w->frEmsCommsariCommni;
        QVERIFY(s->xqcCommsari->IsEmpty());
        QVERIFY(s->xacInsert->Execute());
        // Picks a person who sits on no commission at all. Anyone else would raise the offer to
        // copy earlier data, and the check for no messages after the post would fail.
        QVERIFY(s->xelCommsario->SetKeyValue(count(
            QStringLiteral("SELECT MIN(C.IANAID) FROM TANACAG C WHERE C.ICAGID = 3 AND NOT EXISTS "
                           "(SELECT 1 FROM TCMMANA M WHERE M.IANAID = C.IANAID)"))));
        QVERIFY(s->xelFunzione->SetKeyValue(1));
        QVERIFY(s->xelTipo->SetKeyValue(1));
        QVERIFY(s->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        // The commission had no members, so the highest order value is that of the new one:
        // nothing before it plus one gives 1.
        QCOMPARE(
            count(QStringLiteral("SELECT MAX(ICMMANAORDINE) FROM TCMMANA WHERE ICMMID = :i"), p),
            1);

        // Removing it asks first (its class-plans and members go with it); No keeps it.
        dlg->Messages.clear();
        // The refusal is tried first, while the row and its member still exist. The list must then
        // hold 5 rows, the four of the demo and the new one, and go back to 4 after the reply is
        // Yes.
        dlg->Answers << mrNo;
        f->xacDelete->Execute();
        QVERIFY(
            dlg->LastText().startsWith(QStringLiteral("ATTENZIONE! verranno cancellate anche")));
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM TCMM_COMMISSIONI WHERE ICMMID = :i"), p), 1);
        QCOMPARE(f->xqcCommni->RecordCount(), 5);
        dlg->Answers << mrYes;
        QVERIFY(f->xacDelete->Execute());
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM TCMM_COMMISSIONI WHERE ICMMID = :i"), p), 0);
        // The member goes with its commission; no separate delete is made by the test.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCMMANA WHERE ICMMID = :i"), p), 0);
        QCOMPARE(f->xqcCommni->RecordCount(), 4);
    }

    // "5A" is held by another commission of this seat and "5S" by one of another seat, so the
    // second row proves that the rule looks past the current seat. An empty class means that
    // nothing is chosen.
    void oneCommissionPerClassPlan_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("message");
        QTest::newRow("another commission") << "5A"
                                            << "Classe gia' assegnata a una commissione";
        QTest::newRow("another seat") << "5S"
                                      << "Classe gia' assegnata a una commissione";
        QTest::newRow("none") << ""
                              << "Campo obbligatorio";
    }

    // Tries to give commission IV a class-plan that the rule refuses. Nothing may reach the table,
    // and the typed row must survive so that the user can correct it.
    void oneCommissionPerClassPlan()
    {
        QFETCH(QString, cls);
        QFETCH(QString, message);
        auto w = open();
        QVERIFY(locate(*w, QStringLiteral("IV")));
        TfrEmsCmmCls *f = w->frEmsCmmClsCommni;
        QVERIFY(f->xacInsert->Execute());
        // The key -1 stands for no choice in the lookup. SetKeyValue() accepts it, and the refusal
        // comes only when the row is posted.
        QVERIFY(f->xelClasse->SetKeyValue(cls.isEmpty() ? QVariant(-1) : QVariant(classPlan(cls))));
        Type(f->xdeSCMMCLSPSTLINGUE, QStringLiteral("Inglese"));
        f->xacPost->Execute();
        QCOMPARE(dlg->LastText(), message);
        QCOMPARE(f->xqcCmmCls->State(), dsInsert); // the edit stays open
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCmmClsPst WHERE ICMMID = :c"),
                       {{QStringLiteral("c"), commission(QStringLiteral("IV"))}}),
                 0);
        // The refused row is still in insert state, so it is cancelled before the window goes
        // away; leaving it open would make the window deal with a pending edit.
        QVERIFY(f->xacCancel->Execute());
    }

    // One long scenario on commissions I, III and IV. Class 5F is removed from III and then given
    // to IV, so the later half depends on the removal having freed it.
    void classPlansEditedRemovedAddedAndOrdered()
    {
        auto w = open();
        TfrEmsCmmCls *f = w->frEmsCmmClsCommni;
        TBrQueryCollection *cls = f->xqcCmmCls;
        TBrQueryCollection *nr = w->frEmsCmmNRegCommni->xqcNrReg;
        const int i = commission(QStringLiteral("I")), iii = commission(QStringLiteral("III")),
                  iv = commission(QStringLiteral("IV"));
        const int f5 = classPlan(QStringLiteral("5F"));
        const QVariantHash row5F{{QStringLiteral("p"), f5}};
        // Kept so that the guard can write the same number of internal candidates back when it
        // builds the 5F row again.
        const int int5F = count(
            QStringLiteral("SELECT ICMMCLSPSTINT FROM TCmmClsPst WHERE ICLSPSTID = :p"), row5F);
        // Puts 5F back into commission III in position 1, wherever the test left it, and moves the
        // other class-plans of III to position 2. The DELETE comes first, so the INSERT finds the
        // class-plan free whether the test had reached its last step or not. The row gets a new
        // key, so nothing should hold on to the old one.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("DELETE FROM TCmmClsPst WHERE ICLSPSTID = :p"), row5F);
            c->ExecSQL(
                QStringLiteral(
                    "INSERT INTO TCmmClsPst (ICMMCLSPSTID, ICMMID, ICLSPSTID, ICMMCLSPSTORDINE, "
                    "DSTART, DEND, ICMMCLSPSTINT, ICMMCLSPSTEXT, ICMMCLSPSTBR, ICMMCLSPSTME, "
                    "LCMMCLSPSTPNI, SCMMCLSPSTLINGUE) VALUES (NEXT VALUE FOR GYID_KEYS, :c, :p, "
                    "1, '2026-09-01', '2027-08-31', :n, 0, 0, 0, 0, 'Inglese')"),
                {{QStringLiteral("c"), iii},
                 {QStringLiteral("p"), f5},
                 {QStringLiteral("n"), int5F}});
            c->ExecSQL(
                QStringLiteral("UPDATE TCmmClsPst SET ICMMCLSPSTORDINE = 2 WHERE ICMMID = :c AND "
                               "ICLSPSTID <> :p"),
                {{QStringLiteral("c"), iii}, {QStringLiteral("p"), f5}});
            c->ExecSQL(
                QStringLiteral(
                    "UPDATE TCmmClsPst J SET J.ICMMCLSPSTORDINE = (SELECT COUNT(*) FROM "
                    "TCmmClsPst K WHERE K.ICMMID = J.ICMMID AND K.ICMMCLSPSTID <= J.ICMMCLSPSTID) "
                    "WHERE J.ICMMID = :c"),
                {{QStringLiteral("c"), i}});
        });

        // Re-posting a row with its own class-plan is accepted.
        QVERIFY(locate(*w, QStringLiteral("I")));
        QCOMPARE(cls->FieldByName(QStringLiteral("SSEZLDESC"))->AsString().isEmpty(), false);
        // The row's own class-plan is by definition already assigned, so the one-commission rule
        // has to leave the row itself out of its search; otherwise no stored row could be edited.
        QVERIFY(f->xacEdit->Execute());
        Type(f->xdeICMMCLSPSTBR, QStringLiteral("2"));
        QVERIFY(f->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(
            count(QStringLiteral("SELECT ICMMCLSPSTBR FROM TCmmClsPst WHERE ICMMCLSPSTID = :r"),
                  {{QStringLiteral("r"),
                    cls->FieldByName(QStringLiteral("ICMMCLSPSTID"))->AsInteger()}}),
            2);

        // "Ordinamento" numbers the class-plans again in the order shown; No changes nothing.
        c->ExecSQL(
            QStringLiteral(
                "UPDATE TCmmClsPst SET ICMMCLSPSTORDINE = ICMMCLSPSTORDINE * 5 WHERE ICMMID = :c"),
            {{QStringLiteral("c"), i}});
        // The update went straight to the table, so the open list still holds the old positions
        // until it is read again.
        cls->Refresh();
        dlg->Answers << mrNo;
        // Execute() returns true even when the user answers No, so the stored values are what
        // tells the two cases apart.
        QVERIFY(f->acOrder->Execute());
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Confermi l' ordinamento classi/piano di studio per la commissione "
                                "selezionata ?"));
        // The highest value is still 15 after No; after Yes the sum is 1 + 2 + 3 = 6.
        QCOMPARE(
            count(QStringLiteral("SELECT MAX(ICMMCLSPSTORDINE) FROM TCmmClsPst WHERE ICMMID = :c"),
                  {{QStringLiteral("c"), i}}),
            15);
        dlg->Answers << mrYes;
        QVERIFY(f->acOrder->Execute());
        QCOMPARE(
            count(QStringLiteral("SELECT SUM(ICMMCLSPSTORDINE) FROM TCmmClsPst WHERE ICMMID = :c"),
                  {{QStringLiteral("c"), i}}),
            6);
        QCOMPARE(cls->FieldByName(QStringLiteral("ICMMCLSPSTORDINE"))->AsInteger(), 1);
        // Down and up again: the first class-plan changes place with the second.
        const int firstRow = cls->FieldByName(QStringLiteral("ICMMCLSPSTID"))->AsInteger();
        const QVariantHash firstHash{{QStringLiteral("r"), firstRow}};
        // The two rows exchange their order values and the cursor follows the class-plan that
        // moved, to row 2. That is why Up can be executed straight away and acts on the same
        // class-plan.
        QVERIFY(f->xacDown->Execute());
        QCOMPARE(
            count(QStringLiteral("SELECT ICMMCLSPSTORDINE FROM TCmmClsPst WHERE ICMMCLSPSTID = :r"),
                  firstHash),
            2);
        QCOMPARE(cls->RecNo(), 2);
        QVERIFY(f->xacUp->Execute());
        QCOMPARE(
            count(QStringLiteral("SELECT ICMMCLSPSTORDINE FROM TCmmClsPst WHERE ICMMCLSPSTID = :r"),
                  firstHash),
            1);

        // Removing 5F from commission III empties its register-number page at once.
        QVERIFY(locate(*w, QStringLiteral("III")));
        nr->FetchAll();
        // The 21 candidates all come from 5F: the page is empty once 5F is removed, and the same
        // 21 appear under commission IV after it is added there.
        QCOMPARE(nr->RecordCount(), 21);
        QVERIFY(cls->Locate(QStringLiteral("ICLSPSTID"), f5));
        dlg->Messages.clear();
        dlg->Answers << mrYes;
        QVERIFY(f->xacDelete->Execute());
        QCOMPARE(dlg->LastText(), QStringLiteral("Eliminare il record selezionato?"));
        QVERIFY(nr->IsEmpty());
        dlg->Messages.clear();

        // The class lookup offers the class-plans of the seat with candidates, by class order;
        // 5F is free now and goes to commission IV, placed last.
        QVERIFY(locate(*w, QStringLiteral("IV")));
        // The caller owns the search form, hence the unique_ptr. It shows the lookup's columns and
        // rows without opening the dialog.
        std::unique_ptr<TfmBrSearch> form(f->xelClasse->CreateSearchForm());
        QCOMPARE(form->GetFields(1)->Caption, QStringLiteral("Classe"));
        QCOMPARE(form->GetFields(3)->Caption, QStringLiteral("Piano di studi"));
        QCOMPARE(form->GetFields(6)->Caption, QStringLiteral("Indirizzo"));
        QCOMPARE(form->GetFields(6)->Width, 70);
        form->Search();
        form->DataSet()->FetchAll();
        QStringList offered;
        for (int r = 0; r < form->DataSet()->RecordCount(); ++r)
            offered << form->DataSet()->RowValue(r, 4).toString();
        // 5A is offered although another commission holds it: the lookup does not filter by
        // assignment, and the rule refuses such a class only when the row is posted. 5S is missing
        // because it belongs to another seat.
        QCOMPARE(offered, (QStringList{"5A", "5B", "5C", "5D", "5E", "5F"}));
        form.reset();
        QVERIFY(f->xacInsert->Execute());
        QVERIFY(f->xelClasse->SetKeyValue(f5));
        QVERIFY(f->xelClasse->Text().startsWith(QStringLiteral("5F ")));
        Type(f->xdeICMMCLSPSTINT, QStringLiteral("21"));
        QVERIFY(f->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        // IV had no class-plans, so last means position 1 here. The year's start and end must be
        // stored too, though the test never types them.
        QCOMPARE(
            count(QStringLiteral(
                      "SELECT COUNT(*) FROM TCmmClsPst WHERE ICMMID = :c AND ICLSPSTID = :p "
                      "AND ICMMCLSPSTORDINE = 1 AND DSTART = '2026-09-01' AND DEND = '2027-08-31'"),
                  {{QStringLiteral("c"), iv}, {QStringLiteral("p"), f5}}),
            1);
        QVERIFY(!cls->FieldByName(QStringLiteral("SPSTLDESC"))->AsString().isEmpty());
        // The register-number page must pick up the new class-plan without the commission being
        // moved.
        nr->FetchAll();
        QCOMPARE(nr->RecordCount(), 21);
        EmsTest::Picture(w.get(), QStringLiteral("commissioni-classe-aggiunta"));
    }

    // Follows commission II from no register numbers at all, through the numbering of its 47
    // candidates, to moves by one place and a number taken away again.
    void registerNumbers()
    {
        auto w = open();
        TfrEmsCmmNReg *f = w->frEmsCmmNRegCommni;
        TBrQueryCollection *nr = f->xqcNrReg;
        const int ii = commission(QStringLiteral("II"));
        // Sets the numbers of all the candidates of commission II back to null, which is the state
        // the first part of the test asserts.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(
                QStringLiteral(
                    "UPDATE TCan_Candidati CAN SET CAN.iCanNrReg = NULL WHERE EXISTS (SELECT 1 "
                    "FROM "
                    "TSit_Situazioni S INNER JOIN TCmmClsPst J ON J.iClsPstId = S.iClsPstId WHERE "
                    "S.iSitId = CAN.iSitId AND J.ICMMID = :c)"),
                {{QStringLiteral("c"), ii}});
        });
        // Only navigated and reordered.
        for (TBrAction *a : {f->xacInsert, f->xacEdit, f->xacDelete, f->xacPost, f->xacCancel})
            QVERIFY(a->Locked() && !a->isVisible());
        QVERIFY(f->obNrReg && f->tbFrame->actions().contains(f->acNrReg) &&
                f->acNrReg->isVisible());

        // Commission II has no numbers yet: class-plan order, class order, internal candidates
        // before external ones, then names.
        QVERIFY(locate(*w, QStringLiteral("II")));
        nr->FetchAll();
        QCOMPARE(nr->RecordCount(), 47);
        QStringList seen;
        QString lastClass, lastPos;
        // Checks the order without knowing the names: a class met again after another one means
        // that classes are mixed, and an "I" right after an "E" in the same class means that an
        // external candidate came before an internal one. The order of names within these groups
        // is not checked.
        for (int r = 0; r < nr->RecordCount(); ++r) {
            QVERIFY(BrVariant::IsNull(nr->RowValue(r, 1)));
            const QString cls =
                nr->RowValue(r, nr->FieldByName(QStringLiteral("SCLSDESC"))->Index()).toString();
            const QString pos =
                nr->RowValue(r, nr->FieldByName(QStringLiteral("SCSTSDESC"))->Index()).toString();
            if (cls != lastClass) {
                QVERIFY2(!seen.contains(cls), qPrintable(cls));
                seen << cls;
                // Cleared at each new class, because the last external candidate of one class may
                // rightly be followed by an internal one of the next.
                lastPos.clear();
            }
            QVERIFY2(!(lastPos == QLatin1String("E") && pos == QLatin1String("I")),
                     qPrintable(cls));
            lastClass = cls;
            lastPos = pos;
        }
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen.first().startsWith(QStringLiteral("5D")));
        // Taken by key before the numbering, since the numbers and the rows are expected to change
        // from here on.
        const QVariant firstCan = nr->RowValue(0, 0), secondCan = nr->RowValue(1, 0);

        // No changes nothing; Yes numbers them 1..47 in that order.
        dlg->Answers << mrNo;
        QVERIFY(f->acNrReg->Execute());
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Confermi l' ordinamento per la commissione selezionata ?"));
        QCOMPARE(
            count(
                QStringLiteral(
                    "SELECT COUNT(*) FROM TCan_Candidati WHERE iCanId = :i AND iCanNrReg IS NULL"),
                {{QStringLiteral("i"), firstCan}}),
            1);
        dlg->Answers << mrYes;
        QVERIFY(f->acNrReg->Execute());
        auto numberOf = [&](const QVariant &can) {
            return count(QStringLiteral("SELECT iCanNrReg FROM TCan_Candidati WHERE iCanId = :i"),
                         {{QStringLiteral("i"), can}});
        };
        QCOMPARE(numberOf(firstCan), 1);
        QCOMPARE(numberOf(secondCan), 2);
        nr->FetchAll();
        // Row indexes start from 0, so row 46 is the last of the 47 and carries number 47. With
        // the first two numbers checked above, this shows a run without a restart at the second
        // class.
        QCOMPARE(nr->RowValue(46, 1).toInt(), 47);

        // Down from the first row, up from the first row (nothing), up again.
        nr->First();
        // The first two candidates swap numbers 1 and 2. The current row must still be the same
        // candidate, now in second place.
        QVERIFY(f->xacDown->Execute());
        QCOMPARE(numberOf(firstCan), 2);
        QCOMPARE(numberOf(secondCan), 1);
        QCOMPARE(nr->FieldByName(QStringLiteral("iCanId"))->Value(), firstCan);
        QCOMPARE(nr->RecNo(), 2);
        QVERIFY(f->xacUp->Execute());
        QCOMPARE(numberOf(firstCan), 1);
        // Nothing stands above the first row: the action reports false and the number stays 1,
        // with no wrap to the end.
        QVERIFY(!f->xacUp->Execute());
        QCOMPARE(numberOf(firstCan), 1);

        // A candidate without a number comes first.
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET iCanNrReg = NULL WHERE iCanId = :i"),
                   {{QStringLiteral("i"), secondCan}});
        QVERIFY(f->xacRefresh->Execute());
        nr->First();
        QCOMPARE(nr->FieldByName(QStringLiteral("iCanId"))->Value(), secondCan);
        QVERIFY(nr->FieldByName(QStringLiteral("iCanNrReg"))->IsNull());
        EmsTest::Picture(f, QStringLiteral("commissioni-numeri-registro"));
    }

    // A class-plan of another seat given to a commission of this seat: its candidates are not
    // among the commission's register numbers.
    void registerNumbersOfTheCurrentSeatOnly()
    {
        // Takes 5S from the commission that owns it and gives it to IV directly in the table,
        // because the window itself refuses a class-plan already assigned.
        const int s5 = classPlan(QStringLiteral("5S"));
        const QVariantHash p{{QStringLiteral("p"), s5},
                             {QStringLiteral("c"), commission(QStringLiteral("IV"))}};
        const int owner =
            count(QStringLiteral("SELECT ICMMID FROM TCmmClsPst WHERE ICLSPSTID = :p"), p);
        // Without a real owner the guard could not put the class-plan back, so the test stops
        // before changing anything.
        QVERIFY(owner > 0);
        c->ExecSQL(QStringLiteral("UPDATE TCmmClsPst SET ICMMID = :c WHERE ICLSPSTID = :p"), p);
        // Declared before the window, so it runs after the window has been destroyed, when no list
        // is open on the moved row any more.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("UPDATE TCmmClsPst SET ICMMID = :o WHERE ICLSPSTID = :p"),
                       {{QStringLiteral("p"), s5}, {QStringLiteral("o"), owner}});
        });
        auto w = open();
        QVERIFY(locate(*w, QStringLiteral("IV")));
        // The class-plan itself is listed under IV, since it is attached to it. Only the
        // candidates are filtered by seat, which leaves that list open and empty.
        QCOMPARE(w->frEmsCmmClsCommni->xqcCmmCls->RecordCount(), 1);
        QVERIFY(w->frEmsCmmNRegCommni->xqcNrReg->Active());
        QVERIFY(w->frEmsCmmNRegCommni->xqcNrReg->IsEmpty());
    }

    // What is typed in a detail list is written before the commission moves; a refused row
    // keeps the commission where it is.
    void detailEditsAreWrittenBeforeTheCommissionMoves()
    {
        auto w = open();
        TfrEmsCmmCls *f = w->frEmsCmmClsCommni;
        TBrQueryCollection *cmm = w->frEmsCommniCommni->xqcCommni;
        const int row = f->xqcCmmCls->FieldByName(QStringLiteral("ICMMCLSPSTID"))->AsInteger();
        const QVariantHash p{{QStringLiteral("r"), row}};
        const int me =
            count(QStringLiteral("SELECT COALESCE(ICMMCLSPSTME, 0) FROM TCmmClsPst WHERE "
                                 "ICMMCLSPSTID = :r"),
                  p);
        auto restore = qScopeGuard([&] {
            c->ExecSQL(
                QStringLiteral("UPDATE TCmmClsPst SET ICMMCLSPSTME = :m WHERE ICMMCLSPSTID = :r"),
                {{QStringLiteral("r"), row}, {QStringLiteral("m"), me}});
        });
        QVERIFY(f->xacEdit->Execute());
        // Adding 3 makes sure that the typed value differs from the stored one, whatever that is,
        // so the check below cannot pass on the old value.
        Type(f->xdeICMMCLSPSTME, QString::number(me + 3));
        cmm->Next();
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(cmm->FieldByName(QStringLiteral("SCMMNUMERO"))->AsString(), QStringLiteral("II"));
        QCOMPARE(
            count(QStringLiteral("SELECT ICMMCLSPSTME FROM TCmmClsPst WHERE ICMMCLSPSTID = :r"), p),
            me + 3);

        // A class-plan refused by its rule: the commission stays, the row stays in editing.
        QVERIFY(f->xacEdit->Execute());
        // 5A belongs to another commission, so posting this row of II fails. The move must be
        // given up along with it, or the user would lose sight of the row that needs correcting.
        QVERIFY(f->xelClasse->SetKeyValue(classPlan(QStringLiteral("5A"))));
        cmm->Next();
        QCOMPARE(dlg->LastText(), QStringLiteral("Classe gia' assegnata a una commissione"));
        QCOMPARE(cmm->FieldByName(QStringLiteral("SCMMNUMERO"))->AsString(), QStringLiteral("II"));
        QCOMPARE(f->xqcCmmCls->State(), dsEdit);
        QVERIFY(f->xacCancel->Execute());
        // With the edit cancelled nothing is pending and the list moves on to III, which shows
        // that the refused move left it usable.
        cmm->Next();
        QCOMPARE(cmm->FieldByName(QStringLiteral("SCMMNUMERO"))->AsString(), QStringLiteral("III"));
    }

    // The function of a member governs two other lookups: with no function they are disabled, with
    // one they offer only what belongs to it, and changing it empties them. The test starts from a
    // stored row, goes through a new one and returns by cancelling.
    void functionEnablesAndFiltersTypeAndRole()
    {
        auto w = open();
        QVERIFY(locate(*w, QStringLiteral("IV")));
        w->PageControl1->setCurrentWidget(w->tsCommissari);
        TfrEmsCommsari *s = w->frEmsCommsariCommni;
        // The president's row: function, type and role shown, type and role enabled.
        QCOMPARE(s->xelFunzione->Text(), QStringLiteral("Presidente"));
        QCOMPARE(s->xelTipo->Text(), QStringLiteral("Presidente"));
        QCOMPARE(s->xelRuoloComm->Text(), QStringLiteral("Presidente di commissione"));
        QVERIFY(s->xelTipo->isEnabled() && s->xelRuoloComm->isEnabled());

        QVERIFY(s->xacInsert->Execute());
        QVERIFY(!s->xelTipo->isEnabled() && !s->xelRuoloComm->isEnabled());
        QVERIFY(s->xelFunzione->SetKeyValue(2));
        QVERIFY(s->xelTipo->isEnabled() && s->xelRuoloComm->isEnabled());
        // The lists hold the function's types and the roles valid over the whole year.
        // The keys a lookup offers, all of one function (-1 when another function shows up).
        auto keys = [&](TBrDBLookupEdit *l) {
            const int function = s->xelFunzione->KeyValue();
            std::unique_ptr<TfmBrSearch> form(l->CreateSearchForm());
            form->Search();
            form->DataSet()->FetchAll();
            QList<int> out;
            for (int r = 0; r < form->DataSet()->RecordCount(); ++r) {
                if (form->DataSet()->RowValue(r, 2).toInt() != function)
                    return QList<int>{-1};
                out << form->DataSet()->RowValue(r, 0).toInt();
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        QCOMPARE(keys(s->xelTipo), (QList<int>{2, 4}));
        QCOMPARE(keys(s->xelRuoloComm), (QList<int>{2, 3})); // role 6 ended in 2019
        QVERIFY(s->xelTipo->SetKeyValue(2));
        QVERIFY(s->xelRuoloComm->SetKeyValue(3));
        QCOMPARE(s->xelTipo->Text(), QStringLiteral("Membro interno"));
        // Another function clears the type and the role chosen.
        QVERIFY(s->xelFunzione->SetKeyValue(3));
        QVERIFY(s->xelTipo->Text().isEmpty() && s->xelRuoloComm->Text().isEmpty());
        // The fields behind the controls are checked too: an empty text over a value still in the
        // row would store a type that does not fit the new function.
        QVERIFY(s->xelTipo->Field()->IsNull() && s->xelRuoloComm->Field()->IsNull());
        QCOMPARE(keys(s->xelRuoloComm), (QList<int>{4, 5}));
        // No function: both disabled, and the member is refused.
        QVERIFY(s->xelFunzione->SetKeyValue(-1));
        QVERIFY(!s->xelTipo->isEnabled() && !s->xelRuoloComm->isEnabled());
        // The missing function is noticed at the post. The row stays in insert state, as with the
        // class-plan rule.
        s->xacPost->Execute();
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Funzione e Tipo commissario obbligatori: controllare che non "
                                "siano vuoti."));
        QCOMPARE(s->xqcCommsari->State(), dsInsert);
        EmsTest::Picture(w.get(), QStringLiteral("commissioni-commissario-nuovo"));
        // Cancelling goes back to the row's own function.
        QVERIFY(s->xacCancel->Execute());
        QCOMPARE(s->xqcCommsari->State(), dsBrowse);
        // After the cancel the row is the president's again, so the controls must be enabled from
        // that row's function and not stay disabled as the new row left them.
        QVERIFY(s->xelTipo->isEnabled());
        QCOMPARE(s->xelTipo->Text(), QStringLiteral("Presidente"));
    }

    // Compares what the staff, subject and class lookups offer with the tables, and checks the
    // captions and widths of their columns.
    void staffAndSubjectLookups()
    {
        auto w = open();
        TfrEmsCommsari *s = w->frEmsCommsariCommni;
        std::unique_ptr<TfmBrSearch> form(s->xelCommsario->CreateSearchForm());
        QCOMPARE(form->GetFields(1)->Caption, QStringLiteral("Cognome nome"));
        QCOMPARE(form->GetFields(2)->Caption, QStringLiteral("Codice fiscale"));
        QVERIFY(form->GetFields(2)->Indexed);
        QCOMPARE(form->GetFields(3)->Caption, QStringLiteral("Data di nascita"));
        QVERIFY(form->GetFields(3)->Visible && !form->GetFields(3)->Indexed);
        form->Search();
        form->DataSet()->FetchAll();
        const int offered = form->ResultCount();
        // The NULL test is needed in this count: with SQL, IDCTID <> 2 alone is not true for a
        // null value, and staff without that value would be left out.
        QCOMPARE(offered, count(QStringLiteral(
                              "SELECT COUNT(*) FROM TANACAG C INNER JOIN TANAPER_PERSONALE P ON "
                              "P.IANACAGID = C.IANACAGID WHERE C.ICAGID = 3 AND P.IDWGID = 1 AND "
                              "(P.IDCTID IS NULL OR P.IDCTID <> 2)")));
        QVERIFY(offered > 0);
        // A member of staff no longer in service is not offered.
        const int person = form->DataSet()->RowValue(0, 0).toInt();
        // Taken from row 1, not row 0: the person of row 0 is withdrawn just below and could no
        // longer be found by tax code.
        const QString code = form->DataSet()->RowValue(1, 2).toString();
        const QVariantHash p{{QStringLiteral("a"), person}};
        c->ExecSQL(
            QStringLiteral(
                "UPDATE TANAPER_PERSONALE SET IDCTID = 2 WHERE IANACAGID IN (SELECT IANACAGID FROM "
                "TANACAG WHERE IANAID = :a AND ICAGID = 3)"),
            p);
        // Writes 1 back, not a saved value, so the first person offered is expected to have 1 in
        // the demo data.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(
                QStringLiteral("UPDATE TANAPER_PERSONALE SET IDCTID = 1 WHERE IANACAGID IN (SELECT "
                               "IANACAGID FROM TANACAG WHERE IANAID = :a AND ICAGID = 3)"),
                p);
        });
        form->Search();
        form->DataSet()->FetchAll();
        QCOMPARE(form->ResultCount(), offered - 1);
        // The count alone would not say who disappeared, so the person is looked for by key as
        // well.
        QVERIFY(!form->DataSet()->Locate(QStringLiteral("IANAID"), person));
        // Searching by tax code.
        QVERIFY(!code.isEmpty());
        form->SetSearchText(code);
        form->Search();
        QCOMPARE(form->ResultCount(), 1);
        form.reset();

        form.reset(w->frEmsCmmAnaMatCommni->xelMateria->CreateSearchForm());
        QCOMPARE(form->GetFields(1)->Caption, QStringLiteral("Materia"));
        QCOMPARE(form->GetFields(1)->Width, 300);
        QCOMPARE(form->GetFields(2)->Caption, QStringLiteral("Codice ministeriale"));
        QCOMPARE(form->GetFields(2)->Width, 130);
        form->Search();
        form->DataSet()->FetchAll();
        QVERIFY(form->ResultCount() > 2);
        for (int r = 0; r < form->DataSet()->RecordCount(); ++r) {
            const int id = form->DataSet()->RowValue(r, 0).toInt();
            // Keys from 3 to 999999 must not be offered. Since more than two subjects are found,
            // some of them must come from the upper range.
            QVERIFY(id == 1 || id == 2 || id >= 1000000);
        }
        form.reset(s->xleClasse->CreateSearchForm());
        QCOMPARE(form->GetFields(1)->Caption, QStringLiteral("Ordine"));
        QCOMPARE(form->GetFields(2)->Caption, QStringLiteral("Classe"));
        form->Search();
        form->DataSet()->FetchAll();
        QCOMPARE(form->ResultCount(),
                 count(QStringLiteral("SELECT COUNT(*) FROM VCLS_CLASSI WHERE IDWGID = 1 AND "
                                      "DSTART_CLS = '2026-09-01'")));
    }

    // Adds three people to commission IV, which starts with seven members: one with the copy
    // accepted, one with it refused and one for whom nothing is asked. They take positions 8, 9
    // and 10, so the order of these calls matters.
    void newMemberOffersTheCopyAndGoesLast()
    {
        auto w = open();
        QVERIFY(locate(*w, QStringLiteral("IV")));
        const int iv = commission(QStringLiteral("IV"));
        const QVariantHash p{{QStringLiteral("c"), iv}};
        const QString before = memberOrder(iv);
        // The demo members of IV hold positions 1 to 7, so everything above 7 was added here.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(
                QStringLiteral("DELETE FROM TCMMANA WHERE ICMMID = :c AND ICMMANAORDINE > 7"), p);
        });
        TfrEmsCommsari *s = w->frEmsCommsariCommni;
        TBrQueryCollection *mat = w->frEmsCmmAnaMatCommni->xqcCmmAnaMat;
        // Fills in and posts a member with fixed function, type, role and area. Any reply to the
        // copy question must be queued before the call, because the question comes up during it. A
        // failed QVERIFY leaves only this lambda, so the caller goes on, though the test is
        // recorded as failed.
        auto add = [&](int person) {
            QVERIFY(s->xacInsert->Execute());
            QVERIFY(s->xelCommsario->SetKeyValue(person));
            QVERIFY(s->xelFunzione->SetKeyValue(2));
            QVERIFY(s->xelTipo->SetKeyValue(2));
            QVERIFY(s->xelRuoloComm->SetKeyValue(2));
            QVERIFY(s->xelAreaDisc->SetKeyValue(1));
            QVERIFY(s->xacPost->Execute());
            QCOMPARE(s->xqcCommsari->State(), dsBrowse);
            QCOMPARE(s->xqcCommsari->FieldByName(QStringLiteral("IANAID"))->AsInteger(), person);
        };

        // A person who sits on other commissions: asked once, naming the first one found.
        const int sitting =
            count(QStringLiteral("SELECT M.IANAID FROM TCMMANA M WHERE M.ICMMID = :c AND "
                                 "M.ICMMANAORDINE = 4"),
                  {{QStringLiteral("c"), commission(QStringLiteral("I"))}});
        QSqlQuery q(c->Database());
        // Finds the commissions the person already sits on. Its first row gives the name that the
        // question is expected to show and the member whose subjects are expected to be copied.
        q.exec(QStringLiteral("SELECT CMMANA.ICMMANAID, CMM.SCMMDENOM FROM TCMMANA CMMANA INNER "
                              "JOIN TCMM_COMMISSIONI "
                              "CMM ON CMMANA.ICMMID = CMM.ICMMID WHERE CMMANA.IANAID = %1")
                   .arg(sitting));
        QVERIFY(q.next());
        const int source = q.value(0).toInt();
        const QString name = q.value(1).toString();
        // A second row is required so that the single message checked later really proves that the
        // question is not repeated for each commission.
        QVERIFY(q.next()); // more than one other commission
        q.finish();
        const int subjects =
            count(QStringLiteral("SELECT COUNT(*) FROM TCMMANAMAT WHERE ICMMANAID = :m"),
                  {{QStringLiteral("m"), source}});
        // With no subjects at the source, a copy that did nothing would pass unnoticed.
        QVERIFY(subjects > 0);
        dlg->Answers << mrYes;
        add(sitting);
        QCOMPARE(dlg->Messages.size(), 1);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Il commissario selezionato è già presente nella commissione %1. "
                                "Si vuole copiare i dati precedentemente inseriti?")
                     .arg(name));
        const int copied = s->xqcCommsari->FieldByName(QStringLiteral("ICMMANAID"))->AsInteger();
        // Last of its own commission, not the size of the whole table.
        QCOMPARE(s->xqcCommsari->FieldByName(QStringLiteral("ICMMANAORDINE"))->AsInteger(), 8);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCMMANAMAT WHERE ICMMANAID = :m"),
                       {{QStringLiteral("m"), copied}}),
                 subjects);
        // The subject list on screen must show the copied rows at once, not just the table.
        QCOMPARE(mat->RecordCount(), subjects);
        QCOMPARE(s->xqcCommsari->FieldByName(QStringLiteral("sananomecogn"))->AsString().isEmpty(),
                 false);

        // No keeps the member without subjects.
        dlg->Messages.clear();
        dlg->Answers << mrNo;
        add(count(QStringLiteral(
                      "SELECT M.IANAID FROM TCMMANA M WHERE M.ICMMID = :c AND M.ICMMANAORDINE = 5"),
                  {{QStringLiteral("c"), commission(QStringLiteral("I"))}}));
        QCOMPARE(dlg->Messages.size(), 1);
        QCOMPARE(s->xqcCommsari->FieldByName(QStringLiteral("ICMMANAORDINE"))->AsInteger(), 9);
        // After No the subject list is open on the new member and empty; it must not keep the rows
        // of the member shown before.
        QVERIFY(mat->Active() && mat->IsEmpty());

        // A person on no commission: nothing is asked.
        dlg->Messages.clear();
        add(count(
            QStringLiteral("SELECT MIN(C.IANAID) FROM TANACAG C WHERE C.ICAGID = 3 AND NOT EXISTS "
                           "(SELECT 1 FROM TCMMANA M WHERE M.IANAID = C.IANAID)")));
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(s->xqcCommsari->FieldByName(QStringLiteral("ICMMANAORDINE"))->AsInteger(), 10);
        // The text starts with the earlier fingerprint, so the seven first members kept their keys
        // and positions and the new ones only follow them.
        QVERIFY(memberOrder(iv).startsWith(before));

        // Its subjects: added, changed, removed.
        TfrEmsCmmAnaMat *m = w->frEmsCmmAnaMatCommni;
        const int member = s->xqcCommsari->FieldByName(QStringLiteral("ICMMANAID"))->AsInteger();
        QVERIFY(m->xacInsert->Execute());
        QVERIFY(m->xelMateria->SetKeyValue(1));
        QVERIFY(m->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(mat->RecordCount(), 1);
        QVERIFY(!mat->FieldByName(QStringLiteral("SMATLDESC"))->AsString().isEmpty());
        // Once per member, and never empty.
        for (const QVariant &subject : {QVariant(1), QVariant(-1)}) {
            QVERIFY(m->xacInsert->Execute());
            QVERIFY(m->xelMateria->SetKeyValue(subject));
            m->xacPost->Execute();
            QCOMPARE(dlg->LastText(), subject.toInt() == 1
                                          ? QStringLiteral("Materia gia' assegnata al commissario")
                                          : QStringLiteral("Campo obbligatorio"));
            QVERIFY(m->xacCancel->Execute());
            dlg->Messages.clear();
        }
        QCOMPARE(mat->RecordCount(), 1);
        QVERIFY(m->xacEdit->Execute());
        QVERIFY(m->xelMateria->SetKeyValue(2));
        QVERIFY(m->xacPost->Execute());
        // The member has a single subject row, so the highest subject key is that row's value: 2
        // after the edit.
        QCOMPARE(count(QStringLiteral("SELECT MAX(IMATID) FROM TCMMANAMAT WHERE ICMMANAID = :m"),
                       {{QStringLiteral("m"), member}}),
                 2);
        dlg->Answers << mrYes;
        QVERIFY(m->xacDelete->Execute());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCMMANAMAT WHERE ICMMANAID = :m"),
                       {{QStringLiteral("m"), member}}),
                 0);
    }

    // Covers the exchange of two order values: at the ends of the list, in the middle, with a
    // failure on the second write and with a transaction that cannot start.
    void swapOfTwoMembers()
    {
        auto w = open();
        QVERIFY(locate(*w, QStringLiteral("I")));
        const int i = commission(QStringLiteral("I"));
        TfrEmsCommsari *s = w->frEmsCommsariCommni;
        TBrQueryCollection *sari = s->xqcCommsari;
        const QString before = memberOrder(i);
        // Numbers the members by the rank of their keys, which gives back the demo order as long
        // as those keys grow with the positions. It updates every member of the commission, so the
        // trigger created below must be gone by the time it runs.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(
                QStringLiteral(
                    "UPDATE TCMMANA M SET M.ICMMANAORDINE = (SELECT COUNT(*) FROM TCMMANA K WHERE "
                    "K.ICMMID = M.ICMMID AND K.ICMMANAID <= M.ICMMANAID) WHERE M.ICMMID = :c"),
                {{QStringLiteral("c"), i}});
        });
        // Nothing above the first nor below the last.
        sari->First();
        // The argument is the direction: 0 moves up and 1 moves down. Each is tried at the end
        // where it has no neighbour to swap with.
        s->MovePosition(0);
        sari->Last();
        s->MovePosition(1);
        QCOMPARE(memberOrder(i), before);

        // The second moves down: exactly two values exchanged, the list follows the member.
        sari->First();
        sari->Next();
        const int second = sari->FieldByName(QStringLiteral("ICMMANAID"))->AsInteger();
        sari->Next();
        const int third = sari->FieldByName(QStringLiteral("ICMMANAID"))->AsInteger();
        // The list went on to the third row only to read its key; it steps back so that the action
        // moves the second member.
        sari->Prior();
        QVERIFY(s->xacDown->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        auto orderOf = [&](int member) {
            return count(QStringLiteral("SELECT ICMMANAORDINE FROM TCMMANA WHERE ICMMANAID = :m"),
                         {{QStringLiteral("m"), member}});
        };
        QCOMPARE(orderOf(second), 3);
        QCOMPARE(orderOf(third), 2);
        QCOMPARE(sari->FieldByName(QStringLiteral("ICMMANAID"))->AsInteger(), second);
        QCOMPARE(sari->RecNo(), 3);
        // The swap must close its own transaction; one left open would hold later writes on the
        // shared connection.
        QVERIFY(!c->InTransaction());

        // The second write fails: the first one is rolled back too, and the error is shown.
        c->ExecSQL(QStringLiteral("CREATE EXCEPTION EXAM_TEST_SWAP 'scambio rifiutato'"));
        // The trigger refuses updates of the third member's row only, so the write to the other
        // member succeeds first and there is something to undo.
        c->ExecSQL(
            QStringLiteral("CREATE TRIGGER EXAM_TEST_SWAP FOR TCMMANA BEFORE UPDATE AS BEGIN "
                           "IF (NEW.ICMMANAID = %1) THEN EXCEPTION EXAM_TEST_SWAP; END")
                .arg(third));
        // Declared after the restoring guard, so it runs before it; otherwise the trigger would
        // refuse the renumbering. The trigger is dropped first because it uses the exception.
        auto dropTrigger = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("DROP TRIGGER EXAM_TEST_SWAP"));
            c->ExecSQL(QStringLiteral("DROP EXCEPTION EXAM_TEST_SWAP"));
        });
        const QString swapped = memberOrder(i);
        QVERIFY(!s->xacUp->Execute()); // second (at 3) with third (at 2): the third's write fails
        QVERIFY(dlg->LastText().contains(QStringLiteral("scambio rifiutato")));
        QVERIFY(!c->InTransaction());
        // The order is the same as before the attempt, so the write that had succeeded was undone;
        // two members sharing position 2 would show up here.
        QCOMPARE(memberOrder(i), swapped);
        QCOMPARE(orderOf(second), 3);

        // No transaction can start: the user is told and nothing is written.
        dropTrigger.dismiss();
        c->ExecSQL(QStringLiteral("DROP TRIGGER EXAM_TEST_SWAP"));
        c->ExecSQL(QStringLiteral("DROP EXCEPTION EXAM_TEST_SWAP"));
        dlg->Messages.clear();
        // The test holds a transaction on the same connection, which makes the one that
        // SwapOrder() asks for impossible to start. SwapOrder() is called directly, and the
        // rollback then closes the test's own transaction.
        QVERIFY(c->StartTransaction());
        s->SwapOrder(0);
        c->Rollback();
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Impossibile avviare la transazione: l'ordine dei commissari non è "
                                "stato modificato."));
        QCOMPARE(memberOrder(i), swapped);
    }

    // The substitute is written directly to the table and another field is then edited in the
    // window. The post must leave IANAID_SOST as it was instead of clearing a column the user did
    // not touch.
    void anEditKeepsTheSubstitute()
    {
        const int i = commission(QStringLiteral("I"));
        const int member = count(
            QStringLiteral("SELECT ICMMANAID FROM TCMMANA WHERE ICMMID = :c AND ICMMANAORDINE = 2"),
            {{QStringLiteral("c"), i}});
        const int substitute =
            count(QStringLiteral("SELECT MAX(IANAID) FROM TANACAG WHERE ICAGID = 3"));
        const QVariantHash p{{QStringLiteral("m"), member}, {QStringLiteral("s"), substitute}};
        c->ExecSQL(QStringLiteral("UPDATE TCMMANA SET IANAID_SOST = :s WHERE ICMMANAID = :m"), p);
        const int area =
            count(QStringLiteral("SELECT IADIID FROM TCMMANA WHERE ICMMANAID = :m"), p);
        // Declared before the window, so the row is put back after the window is gone. The area is
        // saved because the edit changes it, and the substitute goes back to null.
        auto restore = qScopeGuard([&] {
            c->ExecSQL(
                QStringLiteral(
                    "UPDATE TCMMANA SET IANAID_SOST = NULL, IADIID = :a WHERE ICMMANAID = :m"),
                {{QStringLiteral("m"), member}, {QStringLiteral("a"), area}});
        });
        auto w = open();
        QVERIFY(locate(*w, QStringLiteral("I")));
        TfrEmsCommsari *s = w->frEmsCommsariCommni;
        QVERIFY(s->xqcCommsari->Locate(QStringLiteral("ICMMANAID"), member));
        QVERIFY(s->xacEdit->Execute());
        // Chooses 3 when the stored area is 4, and 4 otherwise, so the edit is a real change
        // whatever the demo row holds.
        QVERIFY(s->xelAreaDisc->SetKeyValue(area == 4 ? 3 : 4));
        QVERIFY(s->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(count(QStringLiteral("SELECT IADIID FROM TCMMANA WHERE ICMMANAID = :m"), p),
                 area == 4 ? 3 : 4);
        QCOMPARE(count(QStringLiteral("SELECT IANAID_SOST FROM TCMMANA WHERE ICMMANAID = :m"), p),
                 substitute);
    }

    // Opens the same window three times on one connection and places each on a different
    // commission. Cursors, states and lists must belong to the window and not be shared.
    void threeWindowsKeepTheirOwnData()
    {
        auto a = open();
        auto b = open();
        auto d = open();
        QVERIFY(locate(*b, QStringLiteral("II")));
        QVERIFY(locate(*d, QStringLiteral("IV")));
        QCOMPARE(
            a->frEmsCommniCommni->xqcCommni->FieldByName(QStringLiteral("SCMMNUMERO"))->AsString(),
            QStringLiteral("I"));
        a->frEmsCmmNRegCommni->xqcNrReg->FetchAll();
        b->frEmsCmmNRegCommni->xqcNrReg->FetchAll();
        // The counts are read after all three have been placed: 70 for I, 47 for II and none for
        // IV. Shared data would give the same count in each window.
        QCOMPARE(a->frEmsCmmNRegCommni->xqcNrReg->RecordCount(), 70);
        QCOMPARE(b->frEmsCmmNRegCommni->xqcNrReg->RecordCount(), 47);
        QVERIFY(d->frEmsCmmNRegCommni->xqcNrReg->IsEmpty());
        // Editing in one window leaves the others browsing.
        QVERIFY(b->frEmsCommniCommni->xacEdit->Execute());
        QCOMPARE(a->frEmsCommniCommni->xqcCommni->State(), dsBrowse);
        QVERIFY(b->frEmsCommniCommni->xacCancel->Execute());
        // Closing the first window closes its own lists only; the other two stay open and usable.
        QVERIFY(a->close());
        QVERIFY(!a->frEmsCommniCommni->xqcCommni->Active());
        QVERIFY(b->frEmsCommniCommni->xqcCommni->Active() &&
                d->frEmsCmmClsCommni->xqcCmmCls->Active());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots of the class.
// The .moc file is included after it because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(tst_EmsFCommissioni)
#include "tst_EmsFCommissioni.moc"
