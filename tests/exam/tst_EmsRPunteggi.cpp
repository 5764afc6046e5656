// The scores frame on the demo school: the exam rule of each school year, the checks, the total
// and outcome, the writes through PEMS_PUNTEGGI.
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "EmsRPunteggi.h"
#include "EmsUUtil.h"
#include "ExamTestHelpers.h"

#include <QLabel>
#include <QTest>

using ExamTest::Score;
using ExamTest::Type;

// The frame is tested on its own, without the candidates window. A test sets the year, builds a
// TfrEmsPunteggi, loads one candidate with open(), types scores and posts, then reads the stored
// values back with Score(), where -1 stands for a score that has no row. Tests that post pick
// candidates through the skip argument of candidate(), so that their writes do not disturb one
// another on the shared database.
class tst_EmsRPunteggi : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;

    // Call this before building the frame: the rule, the bindings and the SQL are checked right
    // after construction.
    void setYear(int ansId) { xgvmGlobalVar().SetValues(EmsKey::AnsId, ansId); }

    // A candidate of a school year, with or without scores.
    int candidate(int ansId, bool withScores, int skip = 0)
    {
        // The school year is matched through its start date, and candidates with a differentiated
        // test are left out because their total need not be the sum. ORDER BY keeps skip stable,
        // so the same number gives the same candidate. Callers take 0 to mean that no candidate
        // was found.
        return ExamTest::Int(
            c.get(),
            QStringLiteral("SELECT FIRST 1 SKIP %1 CAN.iCanId FROM TCan_Candidati CAN "
                           "INNER JOIN TAns_AnniScolast A ON A.DANSBRENAINIZIO = CAN.dStart "
                           "WHERE A.iAnsId = :a AND CAN.lCanProvaDiff = 0 AND %2 EXISTS (SELECT 1 "
                           "FROM TCvt_Voti V "
                           "WHERE V.iCanId = CAN.iCanId) ORDER BY CAN.iCanId")
                .arg(skip)
                .arg(withScores ? "" : "NOT"),
            {{QStringLiteral("a"), ansId}});
    }

    void open(TfrEmsPunteggi &f, int canId)
    {
        // The parameter is set while the query is closed, so the following Open() reads the rows
        // of the new candidate.
        f.xqcPunteggi->Close();
        f.xqcPunteggi->ParamByName(QStringLiteral("ICANID"))->SetAsInteger(canId);
        f.xqcPunteggi->Open();
    }

    // Fills the scores so that the total is the target (written tests first, up to their maxima).
    void fillTo(TfrEmsPunteggi &f, int target)
    {
        // The credit cannot be typed here, so only the remainder is spread over the scores. For a
        // target of 60 and a credit of 30, rest starts at 30.
        int rest = target - f.xqcPunteggi->FieldByName(QStringLiteral("iTotCredito"))->AsInteger();
        QList<QPair<TBrDBIntEdit *, QString>> edits;
        // Under the interview-only rule the query has no columns for the written tests, so asking
        // for their maxima in the loop would find no field.
        if (f.Rule() != TEmsExamRule::InterviewOnly)
            edits << qMakePair(f.xdeiPunt1scritto, QStringLiteral("max1scritto"))
                  << qMakePair(f.xdeiPunt2scritto, QStringLiteral("max2scritto"));
        if (f.Rule() == TEmsExamRule::ThreeWritten)
            edits << qMakePair(f.xdeiPunt3scritto, QStringLiteral("max3scritto"));
        edits << qMakePair(f.xdeiPuntColl, QStringLiteral("maxcoll"))
              << qMakePair(f.xdeiPuntAgg, QStringLiteral("maxpuntagg"));
        for (const auto &e : edits) {
            // Each score takes as much as its maximum allows and leaves the rest to the next. With
            // rest 30 and maxima 20, 20, 20 and 5, the scores become 20, 10, 0 and 0. The zeros
            // are typed too, since old scores would otherwise still count in the total.
            const int v = qBound(0, rest, f.xqcPunteggi->FieldByName(e.second)->AsInteger());
            Type(e.first, QString::number(v));
            rest -= v;
        }
        // A remainder means the target cannot be met: it is negative when the credit alone is
        // above the target and positive when the maxima are too low.
        QCOMPARE(rest, 0);
    }

private slots:
    void initTestCase()
    {
        // These tests write many scores, so they run on a database made for this run.
        c = EmsTest::Connect(EmsTest::FreshDatabase(true));
        setYear(57);
        xgvmGlobalVar().SetValues(EmsKey::DwgId, 1);
        dlg = TBrScriptedDialogs::Install();
    }

    void init()
    {
        EmsTest::ClearDialogs(dlg);
        // earthquakeInterview() turns this setting on. Resetting it here keeps the raised
        // interview limit out of the tests that follow.
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_DefaultTerremoto"), false);
        setYear(57);
    }

    // The number of write statements is the number of written tests plus three, for the interview,
    // the additional points and the total: 3 gives 6, 2 gives 5 and 0 gives 3.
    void rules_data()
    {
        QTest::addColumn<int>("ansId");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("writes");
        QTest::addColumn<QString>("creditMax");
        QTest::addColumn<int>("max1");
        QTest::addColumn<int>("maxColl");
        QTest::newRow("47 tre scritti") << 47 << 3 << 6 << "/ 25" << 15 << 35;
        QTest::newRow("48 tre scritti") << 48 << 3 << 6 << "/ 25" << 15 << 35;
        QTest::newRow("49 due scritti") << 49 << 2 << 5 << "/ 40" << 20 << 20;
        QTest::newRow("50 solo colloquio") << 50 << 0 << 3 << "/ 60" << 0 << 40;
        QTest::newRow("51 solo colloquio") << 51 << 0 << 3 << "/ 60" << 0 << 40;
        QTest::newRow("52 due scritti") << 52 << 2 << 5 << "/ 40" << 20 << 20;
        QTest::newRow("57 due scritti") << 57 << 2 << 5 << "/ 40" << 20 << 20;
    }

    // One year stands for each of the three rules. An entry such as "5|votocoll|:deliberacoll"
    // holds the score type, the field and the flag argument; additional points and total have no
    // flag of their own and pass a literal 0.
    void writeStatementsAndScoresOfEachRule_data()
    {
        QTest::addColumn<int>("ansId");
        QTest::addColumn<QStringList>("writes"); // score types and their flag parameters
        QTest::addColumn<QList<int>>("scores");  // the score types of the page
        const QString w1 = QStringLiteral("1|voto1scritto|:delibera1scritto");
        const QString w2 = QStringLiteral("2|voto2scritto|:delibera2scritto");
        const QString w3 = QStringLiteral("3|voto3scritto|:delibera3scritto");
        const QString w5 = QStringLiteral("5|votocoll|:deliberacoll");
        const QString w6 = QStringLiteral("6|puntagg|0");
        const QString w7 = QStringLiteral("7|totale|0");
        QTest::newRow("tre scritti")
            << 48 << QStringList{w1, w2, w3, w5, w6, w7} << QList<int>{1, 2, 3, 5, 6};
        QTest::newRow("due scritti")
            << 57 << QStringList{w1, w2, w5, w6, w7} << QList<int>{1, 2, 5, 6};
        QTest::newRow("solo colloquio") << 50 << QStringList{w5, w6, w7} << QList<int>{5, 6};
    }

    void writeStatementsAndScoresOfEachRule()
    {
        QFETCH(int, ansId);
        QFETCH(QStringList, writes);
        QFETCH(QList<int>, scores);
        QStringList expected;
        for (const QString &w : std::as_const(writes)) {
            const QStringList p = w.split(QLatin1Char('|'));
            // The entry "6|puntagg|0" becomes PEMS_PUNTEGGI(:iCanId, 6, COALESCE(:puntagg, 0), 0,
            // :lCanLode). COALESCE is what turns an empty score into a stored 0.
            expected << QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:iCanId, %1, COALESCE(:%2, "
                                       "0), %3, :lCanLode)")
                            .arg(p.at(0), p.at(1), p.at(2));
        }
        // The lists are compared in order as well, so the total has to stay last, after the single
        // scores.
        QCOMPARE(TfrEmsPunteggi::WriteStatements(EmsExamRuleOf(ansId)), expected);
        setYear(ansId);
        TfrEmsPunteggi f;
        QList<int> applying;
        for (const TfrEmsPunteggi::TScore &sc : f.Scores()) {
            // A score outside the rule must be hidden and also unbound. The query of that rule may
            // lack its column, so a binding left in place would point to a field that does not
            // exist.
            QCOMPARE(sc.Edit->isHidden(), !sc.Applies);
            QCOMPARE(sc.Edit->DataField().isEmpty(), !sc.Applies);
            if (sc.Applies)
                applying << sc.Type;
        }
        QCOMPARE(applying, scores);
        // The list keeps its five entries under each rule, and Applies tells them apart. The
        // total, type 7, has a write statement but is not among them.
        QCOMPARE(f.Scores().size(), 5);
    }

    // The first half needs only the built frame and runs for all the years. The second half loads
    // a candidate and compares the query, the total and the outcome with the rule.
    void rules()
    {
        QFETCH(int, ansId);
        QFETCH(int, written);
        QFETCH(int, writes);
        QFETCH(QString, creditMax);
        QFETCH(int, max1);
        QFETCH(int, maxColl);
        setYear(ansId);
        TfrEmsPunteggi f;
        QCOMPARE(EmsWrittenTests(f.Rule()), written);
        QCOMPARE(f.xqcPunteggi->SQLUpdate.Count(), writes);
        // Insert and update run the same statements, because the procedure serves both a candidate
        // without scores and one that already has them.
        QCOMPARE(f.xqcPunteggi->SQLInsert.All(), f.xqcPunteggi->SQLUpdate.All());
        QCOMPARE(f.lbCreMass->text(), creditMax);
        QCOMPARE(!f.xdeiPunt1scritto->isHidden(), written >= 1);
        QCOMPARE(!f.xckdbDelib2s->isHidden(), written >= 2);
        QCOMPARE(!f.xdeiPunt3scritto->isHidden(), written >= 3);
        QCOMPARE(f.xdeiPunt3scritto->DataField().isEmpty(), written < 3);
        QCOMPARE(f.xdeiPunt1scritto->DataField().isEmpty(), written == 0);
        QVERIFY(!f.xdeiPuntColl->isHidden());
        QVERIFY(f.xacInsert->Locked() && f.xacDelete->Locked() && f.xacNext->Locked());
        QCOMPARE(f.pcMain->currentWidget(), f.tsDetail);
        // The SQL chosen from the year must be the same as the one chosen from the rule, so that
        // years with one rule share one query.
        QCOMPARE(f.GetScoreSelect(ansId), TfrEmsPunteggi::ScoreSelect(f.Rule()));

        const int canId = candidate(ansId, true);
        // The checks above have already run for this year; only those that need a candidate are
        // skipped.
        if (canId == 0)
            QSKIP("the demo has exams from 2017/2018 on");
        open(f, canId);
        QCOMPARE(f.xqcPunteggi->RecordCount(), 1);
        QCOMPARE(f.xqcPunteggi->FieldByName(QStringLiteral("maxcoll"))->AsInteger(), maxColl);
        QCOMPARE(f.xqcPunteggi->FieldByName(QStringLiteral("maxpuntagg"))->AsInteger(), 5);
        // Under the interview-only rule the written tests have no columns at all. FindField() is
        // used there because it answers null for a missing field.
        if (written > 0)
            QCOMPARE(f.xqcPunteggi->FieldByName(QStringLiteral("max1scritto"))->AsInteger(), max1);
        else
            QVERIFY(!f.xqcPunteggi->FindField(QStringLiteral("voto1scritto")));
        QCOMPARE(!!f.xqcPunteggi->FindField(QStringLiteral("voto3scritto")), written == 3);

        // The total shown is credits plus the scores of the rule only.
        int sum = f.xqcPunteggi->FieldByName(QStringLiteral("iTotCredito"))->AsInteger() +
                  f.xqcPunteggi->FieldByName(QStringLiteral("votocoll"))->AsInteger() +
                  f.xqcPunteggi->FieldByName(QStringLiteral("puntagg"))->AsInteger();
        // Only the written tests of the rule are added: with written = 2 the loop reads
        // voto1scritto and voto2scritto and never asks for the third.
        for (int i = 1; i <= written; ++i)
            sum += f.xqcPunteggi->FieldByName(QStringLiteral("voto%1scritto").arg(i))->AsInteger();
        QCOMPARE(f.xdeiTotale->text(), QString::number(sum));
        QCOMPARE(f.lbEsito->text(), sum >= 60 ? QStringLiteral("Ha superato l'esame")
                                              : QStringLiteral("Non ha superato l'esame"));
    }

    // 60 is the lowest total that passes, so each year is tried with 60 and with 59. The years
    // cover all three exam rules.
    void passAndFail_data()
    {
        QTest::addColumn<int>("ansId");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("outcome");
        for (int y : {48, 49, 50, 52, 57}) {
            QTest::newRow(qPrintable(QStringLiteral("%1: 60").arg(y)))
                << y << 60 << "Ha superato l'esame";
            QTest::newRow(qPrintable(QStringLiteral("%1: 59").arg(y)))
                << y << 59 << "Non ha superato l'esame";
        }
    }

    void passAndFail()
    {
        QFETCH(int, ansId);
        QFETCH(int, total);
        QFETCH(QString, outcome);
        setYear(ansId);
        TfrEmsPunteggi f;
        f.show();
        // Skipping one candidate leaves the first one, which rules() reads, untouched by the post
        // below.
        const int canId = candidate(ansId, true, 1);
        QVERIFY(canId > 0);
        open(f, canId);
        fillTo(f, total);
        QCOMPARE(f.xqcPunteggi->State(), dsEdit);
        QCOMPARE(f.xdeiTotale->text(), QString::number(total));
        QCOMPARE(f.lbEsito->text(), outcome);
        QVERIFY(f.xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(f.xqcPunteggi->State(), dsBrowse);
        // Type 7 is the stored total. It must equal the target, which shows that the sum on the
        // page is also what gets written.
        QCOMPARE(Score(c.get(), canId, 7), total);
        if (f.Rule() == TEmsExamRule::InterviewOnly)
            QCOMPARE(Score(c.get(), canId, 1), -1); // no written test is written under this rule
    }

    // A row names the control, its highest accepted score and the words by which the message calls
    // that score. Three written tests go up to 15 each, two go up to 20, and the interview goes
    // from 35 to 20 or 40 depending on the rule.
    void maxima_data()
    {
        QTest::addColumn<int>("ansId");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("what");
        QTest::newRow("48 1a") << 48 << "xdeiPunt1scritto" << 15 << "1a prova scritta";
        QTest::newRow("48 2a") << 48 << "xdeiPunt2scritto" << 15 << "2a prova scritta";
        QTest::newRow("48 3a") << 48 << "xdeiPunt3scritto" << 15 << "3a prova scritta";
        QTest::newRow("48 colloquio") << 48 << "xdeiPuntColl" << 35 << "colloquio";
        QTest::newRow("49 1a") << 49 << "xdeiPunt1scritto" << 20 << "1a prova scritta";
        QTest::newRow("49 colloquio") << 49 << "xdeiPuntColl" << 20 << "colloquio";
        QTest::newRow("50 colloquio") << 50 << "xdeiPuntColl" << 40 << "colloquio";
        QTest::newRow("51 aggiuntivo") << 51 << "xdeiPuntAgg" << 5 << "aggiuntivo";
        QTest::newRow("52 2a") << 52 << "xdeiPunt2scritto" << 20 << "2a prova scritta";
        QTest::newRow("57 aggiuntivo") << 57 << "xdeiPuntAgg" << 5 << "aggiuntivo";
    }

    void maxima()
    {
        QFETCH(int, ansId);
        QFETCH(QString, edit);
        QFETCH(int, max);
        QFETCH(QString, what);
        setYear(ansId);
        TfrEmsPunteggi f;
        f.show();
        open(f, candidate(ansId, true));
        // The lookup by name returns null if the control was renamed, and the check below ends the
        // test before it is used.
        auto *e = f.findChild<TBrDBIntEdit *>(edit);
        QVERIFY(e);
        // Zero everything else so that the total stays under 100.
        for (TBrDBIntEdit *o : {f.xdeiPunt1scritto, f.xdeiPunt2scritto, f.xdeiPunt3scritto,
                                f.xdeiPuntColl, f.xdeiPuntAgg})
            if (!o->isHidden())
                Type(o, QStringLiteral("0"));
        QString msg;
        Type(e, QString::number(max));
        QVERIFY2(e->Validate(&msg), qPrintable(msg));
        // One above the maximum is the smallest refused score. In the row "48 1a", 15 passes and
        // 16 gives the message with "1a prova scritta" and (15).
        Type(e, QString::number(max + 1));
        QVERIFY(!e->Validate(&msg));
        QCOMPARE(msg, QStringLiteral(
                          "Impossibile salvare: Punteggio %1 maggiore del massimo consentito(%2)")
                          .arg(what)
                          .arg(max));
        // The post is refused with the message and nothing is written.
        const int before =
            Score(c.get(), f.xqcPunteggi->FieldByName(QStringLiteral("iCanId"))->AsInteger(), 5);
        f.xacPost->Execute();
        // The dialog must show the very text that Validate() returned, so the check of the control
        // and the refusal of the post cannot drift apart.
        QCOMPARE(dlg->LastText(), msg);
        QCOMPARE(f.xqcPunteggi->State(), dsEdit);
        QCOMPARE(
            Score(c.get(), f.xqcPunteggi->FieldByName(QStringLiteral("iCanId"))->AsInteger(), 5),
            before);
        // Negative scores and words are refused, an empty score is 0.
        Type(e, QStringLiteral("-1"));
        QVERIFY(!e->Validate(&msg));
        QCOMPARE(msg, QStringLiteral(
                          "Impossibile salvare: Punteggio %1 inferiore al minimo consentito(0)")
                          .arg(what));
        // Only a part of the message is compared here, enough to tell a word that is no number
        // from a number out of range.
        Type(e, QStringLiteral("dieci"));
        QVERIFY(!e->Validate(&msg));
        QVERIFY(msg.contains(QStringLiteral("non valido")));
        Type(e, QString());
        QVERIFY2(e->Validate(&msg), qPrintable(msg));
        // The last value typed is still pending, so the edit is dropped before the frame goes
        // away.
        f.xqcPunteggi->Cancel();
    }

    void earthquakeInterview()
    {
        // The setting is turned on before the frame is built and its query opened. init() turns it
        // off again for the next test.
        xgvmGlobalVar().SetValues(QStringLiteral("EMSP_DefaultTerremoto"), true);
        TfrEmsPunteggi f;
        f.show();
        open(f, candidate(57, true));
        // The maximum read from the database remains 20. The limit of 75 comes from the check of
        // the control, so the two numbers differ on purpose in this mode.
        QCOMPARE(f.xqcPunteggi->FieldByName(QStringLiteral("maxcoll"))->AsInteger(), 20);
        QString msg;
        Type(f.xdeiPuntColl, QStringLiteral("75"));
        QVERIFY2(f.xdeiPuntColl->Validate(&msg), qPrintable(msg));
        // 75 is the last accepted score and 76 the first refused, and the message must quote 75
        // and not the 20 of the query.
        Type(f.xdeiPuntColl, QStringLiteral("76"));
        QVERIFY(!f.xdeiPuntColl->Validate(&msg));
        QCOMPARE(
            msg,
            QStringLiteral(
                "Impossibile salvare: Punteggio colloquio maggiore del massimo consentito(75)"));
        f.xqcPunteggi->Cancel();
    }

    // When the database has no maximum, the score is treated as if its maximum were 0: a 0 passes
    // and a 1 is refused. The message then ends with empty brackets, because there is no number to
    // show.
    void missingMaximum()
    {
        const auto restore =
            EmsTest::KeepRows(c.get(), QStringLiteral("TTVT_TIPOVOTO"), QStringLiteral("ITVTID"),
                              QStringLiteral("ITVTID = :v"), {{QStringLiteral("v"), 8}});
        // Row 8 holds the maximum of the first written test in year 57; this id is not the score
        // type 1 used in the writes. It is emptied before the query opens, so the frame reads the
        // NULL.
        c->ExecSQL(QStringLiteral("UPDATE TTVT_TIPOVOTO SET ITVTMAX = NULL WHERE ITVTID = 8"));
        TfrEmsPunteggi f;
        f.show();
        open(f, candidate(57, true));
        QString msg;
        Type(f.xdeiPunt1scritto, QStringLiteral("0"));
        QVERIFY(f.xdeiPunt1scritto->Validate(&msg));
        Type(f.xdeiPunt1scritto, QStringLiteral("1"));
        QVERIFY(!f.xdeiPunt1scritto->Validate(&msg));
        QCOMPARE(msg, QStringLiteral("Impossibile salvare: Punteggio 1a prova scritta maggiore del "
                                     "massimo consentito()"));
        f.xqcPunteggi->Cancel();
    }

    // The limit of 100 is tried in two ways: by setting a field directly, past the controls, and
    // by typing additional points that are valid in themselves but push the sum too high.
    void totalAbove100IsRefusedBeforeTheWrites()
    {
        TfrEmsPunteggi f;
        f.show();
        const int canId = candidate(57, true, 2);
        open(f, canId);
        const int credit = f.xqcPunteggi->FieldByName(QStringLiteral("iTotCredito"))->AsInteger();
        QVERIFY(credit > 20);
        for (TBrDBIntEdit *e : {f.xdeiPunt1scritto, f.xdeiPunt2scritto, f.xdeiPuntColl})
            Type(e, QStringLiteral("20"));
        Type(f.xdeiPuntAgg, QStringLiteral("0"));
        // Raising a written test alone past 100: the additional points' check would not see it.
        const int before = Score(c.get(), canId, 1);
        // With a credit of 30 the first test becomes 70, and the total is 30 + 70 + 20 + 20 = 140.
        // Setting the field and not the control skips the check made while typing, so the refusal
        // has to come from the post.
        f.xqcPunteggi->FieldByName(QStringLiteral("voto1scritto"))->SetAsInteger(100 - credit);
        QVERIFY(f.xdeiTotale->text().toInt() > 100);
        f.xacPost->Execute();
        // Only the start is compared, since the message for a single score above its maximum and
        // the one for the total begin with the same words.
        QVERIFY(dlg->LastText().startsWith(QStringLiteral("Impossibile salvare: Punteggio")));
        QCOMPARE(f.xqcPunteggi->State(), dsEdit);
        // The stored score is unchanged, so the refusal came before the first write statement ran.
        QCOMPARE(Score(c.get(), canId, 1), before);
        // Through the additional points with valid written tests.
        f.xqcPunteggi->Cancel();
        for (TBrDBIntEdit *e : {f.xdeiPunt1scritto, f.xdeiPunt2scritto, f.xdeiPuntColl})
            Type(e, QStringLiteral("20"));
        Type(f.xdeiPuntAgg, QStringLiteral("5"));
        // The three twenties and the 5 make 65. A credit of 36 gives 101 and must be refused,
        // while 35 gives exactly 100, which is allowed, so there is no message to compare.
        if (credit + 65 > 100) {
            QString msg;
            // 5 is within the maximum of the additional points, so this refusal can only come from
            // the total.
            QVERIFY(!f.xdeiPuntAgg->Validate(&msg));
            QCOMPARE(
                msg,
                QStringLiteral(
                    "Impossibile salvare: Punteggio totale superiore al massimo consentito(100). "
                    "Controllare i punteggi delle singole prove e il punteggio aggiuntivo."));
        }
        f.xqcPunteggi->Cancel();
    }

    void writesOfAFreshCandidate()
    {
        TfrEmsPunteggi f;
        f.show();
        const int canId = candidate(57, false);
        QVERIFY(canId > 0);
        open(f, canId);
        // A candidate without any stored score still gets a record to edit, with a total that
        // reads as 0.
        QCOMPARE(f.xqcPunteggi->FieldByName(QStringLiteral("Totale"))->AsInteger(), 0);
        Type(f.xdeiPunt1scritto, QStringLiteral("12"));
        Type(f.xdeiPunt2scritto, QString()); // empty: written as 0
        Type(f.xdeiPuntColl, QStringLiteral("15"));
        // The click goes near the left edge, at half the height, to land on the box. The middle of
        // a wide control may lie beyond its label, where a click does nothing.
        QTest::mouseClick(f.xckdbDelibColl, Qt::LeftButton, {},
                          QPoint(5, f.xckdbDelibColl->height() / 2));
        QTest::mouseClick(f.chkLode, Qt::LeftButton, {}, QPoint(5, f.chkLode->height() / 2));
        const int credit = f.xqcPunteggi->FieldByName(QStringLiteral("iTotCredito"))->AsInteger();
        QVERIFY(f.xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        // The five rows are types 1, 2, 5, 6 and 7. Those not typed are written too, with 0.
        QCOMPARE(ExamTest::Int(c.get(),
                               QStringLiteral("SELECT COUNT(*) FROM TCvt_Voti WHERE iCanId = :c"),
                               {{QStringLiteral("c"), canId}}),
                 5);
        QCOMPARE(Score(c.get(), canId, 1), 12);
        QCOMPARE(Score(c.get(), canId, 2), 0);
        // The third written test is not part of the rule of year 57, so it has no row at all,
        // unlike the second, which was left empty and is stored as 0.
        QCOMPARE(Score(c.get(), canId, 3), -1);
        QCOMPARE(Score(c.get(), canId, 5), 15);
        QCOMPARE(Score(c.get(), canId, 6), 0);
        // The 27 is 12 for the first test, 0 for the second, 15 for the interview and 0 additional
        // points.
        QCOMPARE(Score(c.get(), canId, 7), credit + 27);
        // The flag ticked beside the interview is stored with the row of that score, while the
        // honours checked next are stored once, on the candidate.
        QCOMPARE(ExamTest::Int(
                     c.get(),
                     QStringLiteral(
                         "SELECT lCvtDelibera FROM TCvt_Voti WHERE iCanId = :c AND iTvtId = 5"),
                     {{QStringLiteral("c"), canId}}),
                 1);
        QCOMPARE(
            ExamTest::Int(c.get(),
                          QStringLiteral("SELECT lCanLode FROM TCan_Candidati WHERE iCanId = :c"),
                          {{QStringLiteral("c"), canId}}),
            1);
    }

    // For a differentiated test the user may type the total. The sum must not replace it while the
    // control is briefly empty, or the new digits would be added to a number the user did not
    // type.
    void differentiatedTotalIsRetypedAsTyped()
    {
        const int canId = candidate(57, true, 4);
        // The candidate and its scores go back to what they were, whatever the checks say.
        const auto restoreCandidate =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCan_Candidati"), QStringLiteral("iCanId"),
                              QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), canId}});
        const auto restoreScores =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCvt_Voti"), QStringLiteral("iCvtId"),
                              QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), canId}});
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET lCanProvaDiff = 1 WHERE iCanId = :c"),
                   {{QStringLiteral("c"), canId}});
        // A total of 72 is stored directly as type 7, so the frame opens with a typed total to be
        // replaced.
        c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:c, 7, 72, 0, 0)"),
                   {{QStringLiteral("c"), canId}});
        TfrEmsPunteggi f;
        f.show();
        f.activateWindow();
        // Keyboard focus needs an active window, and activation is asynchronous, so the test waits
        // for it before it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        open(f, canId);
        QCOMPARE(f.xdeiTotale->text(), QStringLiteral("72"));
        // Clearing the total to type another one: the sum does not jump into the edit meanwhile.
        f.xdeiTotale->setFocus();
        // The cursor goes behind the last digit without selecting anything, so the two backspaces
        // remove the 2 and then the 7.
        f.xdeiTotale->end(false);
        QTest::keyClick(f.xdeiTotale, Qt::Key_Backspace);
        QTest::keyClick(f.xdeiTotale, Qt::Key_Backspace);
        QCOMPARE(f.xdeiTotale->text(), QString());
        QTest::keyClicks(f.xdeiTotale, QStringLiteral("85"));
        QCOMPARE(f.xdeiTotale->text(), QStringLiteral("85"));
        QVERIFY(f.xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        QCOMPARE(Score(c.get(), canId, 7), 85);
    }

    // A stored total of 0 counts as not given and follows the sum, while any other stored value is
    // kept as the user's own; 85 stands for that case.
    void differentiatedTest_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("0 is replaced by the sum") << 0 << false;
        QTest::newRow("85 stays") << 85 << true;
    }

    void differentiatedTest()
    {
        QFETCH(int, stored);
        QFETCH(bool, kept);
        const int canId = candidate(57, true, 3);
        // The candidate and its scores go back to what they were, whatever the checks say.
        const auto restoreCandidate =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCan_Candidati"), QStringLiteral("iCanId"),
                              QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), canId}});
        const auto restoreScores =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCvt_Voti"), QStringLiteral("iCvtId"),
                              QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), canId}});
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET lCanProvaDiff = 1 WHERE iCanId = :c"),
                   {{QStringLiteral("c"), canId}});
        // The total is stored before the frame opens, since the choice between keeping and
        // replacing it depends on the value that was read.
        c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:c, 7, :v, 0, 0)"),
                   {{QStringLiteral("c"), canId}, {QStringLiteral("v"), stored}});
        TfrEmsPunteggi f;
        f.show();
        open(f, canId);
        QVERIFY(!f.Label7->isHidden());
        QVERIFY(!f.xdeiTotale->isReadOnly());
        // Changing a single score triggers the new sum. This is the moment when a total of 85 must
        // survive and a total of 0 must give way.
        Type(f.xdeiPuntColl, QStringLiteral("10"));
        int sum = f.xqcPunteggi->FieldByName(QStringLiteral("iTotCredito"))->AsInteger() + 10 +
                  f.xqcPunteggi->FieldByName(QStringLiteral("puntagg"))->AsInteger() +
                  f.xqcPunteggi->FieldByName(QStringLiteral("voto1scritto"))->AsInteger() +
                  f.xqcPunteggi->FieldByName(QStringLiteral("voto2scritto"))->AsInteger();
        QCOMPARE(f.xdeiTotale->text().toInt(), kept ? stored : sum);
        QVERIFY(f.xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        // The value written must be the one shown, so a kept total of 85 is stored although the
        // scores add up to something else.
        QCOMPARE(Score(c.get(), canId, 7), kept ? stored : sum);
        // The flag is cleared and the same frame opened again. The label and the read-only state
        // have to follow the record on each opening, not just the first one.
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET lCanProvaDiff = 0 WHERE iCanId = :c"),
                   {{QStringLiteral("c"), canId}});
        open(f, canId);
        QVERIFY(f.Label7->isHidden());
        QVERIFY(f.xdeiTotale->isReadOnly());
    }
};

// Supplies main() with a QApplication for the widgets; the .moc is included below because the
// Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(tst_EmsRPunteggi)
#include "tst_EmsRPunteggi.moc"
