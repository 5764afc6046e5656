// The candidate list: the exam-data page by school year, the field rules with their messages,
// the language code from the subject and the page-change guard, in the candidates window.
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrLookupEdit.h"
#include "EmsFCand.h"
#include "EmsRCandList.h"
#include "EmsRCurMaterie.h"
#include "EmsRPunteggi.h"
#include "EmsUUtil.h"
#include "ExamTestHelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

using ExamTest::Type;

// Each test sets the school year first, then builds either the bare frame, when only layout or
// handlers matter, or the whole window through open(), when a record is edited and posted. Posts
// go through the frame's actions, and the outcome is read in three places: the data set state, the
// messages collected in dlg, and the row read back over the connection c. The connection and the
// dialog collector live for the whole run, so changes to the database carry over to later tests
// unless a test holds a KeepRows guard.
class tst_EmsRCandList : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Installed once in initTestCase. Tests read LastText() for the latest message, or Texts()
    // where the exact list of messages matters.
    TBrScriptedDialogs *dlg = nullptr;

    std::unique_ptr<TfmEmsCand> open()
    {
        auto w = std::make_unique<TfmEmsCand>();
        // The unique_ptr owns the window. With this attribute left on, closing the window would
        // let Qt delete it too, and the pointer would delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
        // No candidate starts with a test type the rule refuses.
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET sCanTpLic = NULL"));
    }

    // Qt Test runs this before each test function and again before each data row, so a message or
    // a school year left by one row does not reach the next.
    void init()
    {
        EmsTest::ClearDialogs(dlg);
        // 57 is the default year of these tests. A test that needs another one sets it before it
        // builds its frame or window.
        xgvmGlobalVar().SetValues(EmsKey::AnsId, 57);
    }

    // The rows sit on both sides of the changes in layout: the subject controls show in 48 and are
    // gone in 49, the two question groups show in 49, 52 and 57 but not in 50 and 51, and those
    // two years also lose the topic and get the shorter language label.
    void layoutByYear_data()
    {
        QTest::addColumn<int>("ansId");
        QTest::addColumn<bool>("topic");
        QTest::addColumn<bool>("subject");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("language");
        QTest::newRow("48") << 48 << true << true << false << "Codice lingua straniera :";
        QTest::newRow("49") << 49 << true << false << true << "Codice lingua straniera :";
        QTest::newRow("50") << 50 << false << false << false << "Cod. lingua straniera";
        QTest::newRow("51") << 51 << false << false << false << "Cod. lingua straniera";
        QTest::newRow("52") << 52 << true << false << true << "Codice lingua straniera :";
        QTest::newRow("57") << 57 << true << false << true << "Codice lingua straniera :";
    }

    void layoutByYear()
    {
        QFETCH(int, ansId);
        QFETCH(bool, topic);
        QFETCH(bool, subject);
        QFETCH(bool, groups);
        QFETCH(QString, language);
        // The year has to be in place before the frame is built on the next line, because the
        // layout is checked straight after construction with no refresh in between.
        xgvmGlobalVar().SetValues(EmsKey::AnsId, ansId);
        TfrEmsCandList f;
        // The frame is never shown here, so isVisible() would be false for its children in any
        // case. isHidden() tells whether a control was hidden explicitly, which is what the year
        // decides.
        QCOMPARE(!f.xedTraccia->isHidden(), topic);
        QCOMPARE(!f.lbTraccia->isHidden(), topic);
        QCOMPARE(!f.xelMat->isHidden(), subject);
        QCOMPARE(!f.xelprova2tipo->isHidden(), subject);
        QCOMPARE(!f.xedTraccia3->isHidden(), subject);
        QCOMPARE(!f.xed2p1q->isHidden(), subject);
        QCOMPARE(!f.gbLiceo->isHidden(), groups);
        QCOMPARE(!f.gbTecnico->isHidden(), groups);
        QCOMPARE(f.lb2lingstra->text(), language);
        // Only the label of the language code changes with the year. The control itself stays in
        // all the years listed.
        QVERIFY(!f.xel2lingstra->isHidden());
        QCOMPARE(f.cbQuesitiLiceo.size(), 8);
        // The list counts from 0 and the columns from 1, so the box at index 3 is bound to
        // question 4.
        QCOMPARE(f.cbQuesitiTecnico.at(3)->DataField(), QStringLiteral("lCanQ4Tec"));
        QCOMPARE(f.PageControl1->currentWidget(), f.tsResults);
        QVERIFY(f.frEmsCurMaterieCand->xacInsert->Locked());
        // The embedded scores frame must follow the same year as the candidate frame; otherwise
        // the two pages would apply different exam rules to one candidate.
        QCOMPARE(f.frEmsPunteggiCand->Rule(), EmsExamRuleOf(ansId));
    }

    // A row gives the object name of a control, the text typed into it and the message expected on
    // posting. The month has two different refusals: 5 and 10 are numbers outside 6 to 9 and get
    // the range message, while "gi" and "-1" are reported as not valid at all.
    void fieldRules_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("presenza p") << "xedPresenza"
                                    << "p"
                                    << "";
        QTest::newRow("presenza G") << "xedPresenza"
                                    << "G"
                                    << "";
        QTest::newRow("presenza I") << "xedPresenza"
                                    << "I"
                                    << "";
        QTest::newRow("presenza X") << "xedPresenza"
                                    << "X"
                                    << "Codice presenza";
        // An empty presence code is refused, unlike an empty month or test type. For this reason
        // fieldRules() fills the presence in before it tries the other controls.
        QTest::newRow("presenza vuota") << "xedPresenza"
                                        << ""
                                        << "Codice presenza";
        QTest::newRow("mese vuoto") << "xdeMeseEsame"
                                    << ""
                                    << "";
        QTest::newRow("mese 6") << "xdeMeseEsame"
                                << "6"
                                << "";
        QTest::newRow("mese 9") << "xdeMeseEsame"
                                << "9"
                                << "";
        QTest::newRow("mese 5") << "xdeMeseEsame"
                                << "5"
                                << "Mese sessione d'esame non comprenso tra 6 e 9";
        QTest::newRow("mese 10") << "xdeMeseEsame"
                                 << "10"
                                 << "Mese sessione d'esame non comprenso tra 6 e 9";
        QTest::newRow("mese giugno") << "xdeMeseEsame"
                                     << "gi"
                                     << "Mese sessione d'esame non valido";
        QTest::newRow("mese -1") << "xdeMeseEsame"
                                 << "-1"
                                 << "Mese sessione d'esame non valido";
        QTest::newRow("tipo vuoto") << "BrDBEdit1"
                                    << ""
                                    << "";
        // Lower case is accepted here and for the presence code. The test expects the stored value
        // in upper case, so "ii" is read back as "II".
        QTest::newRow("tipo ii") << "BrDBEdit1"
                                 << "ii"
                                 << "";
        QTest::newRow("tipo T") << "BrDBEdit1"
                                << "T"
                                << "";
        QTest::newRow("tipo III") << "BrDBEdit1"
                                  << "III"
                                  << "Tipo prova di Liceo Scientifico: valore non ammesso";
    }

    void fieldRules()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        // The control is looked up by the object name in the data row. A name that no longer
        // matches gives null, and the check below stops the test before the pointer is used.
        auto *e = f->findChild<TBrDBEdit *>(control);
        QVERIFY(e);
        // The key is taken before the edit starts, so the check after the post reads back this
        // same candidate.
        const int canId = f->xqcCand->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        f->ShowDetail();
        // The page is chosen before anything is typed, because the frame refuses a page change
        // once the candidate is being edited.
        f->PageControl1->setCurrentIndex(2);
        // A valid presence code keeps that rule from refusing the rows that test the month or the
        // test type. In the presence rows the next line types over it.
        Type(f->xedPresenza, QStringLiteral("P"));
        Type(e, typed);
        QCOMPARE(f->xqcCand->State(), dsEdit);
        // The result of the action is not used. The state tells the two cases apart: dsBrowse
        // after an accepted post, dsEdit after a refused one.
        f->xacPost->Execute();
        if (message.isEmpty()) {
            QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
            QCOMPARE(f->xqcCand->State(), dsBrowse);
            // The column comes from the binding of the control, so one query serves all the rows.
            // A column name cannot be a bound parameter and is therefore put into the text of the
            // statement.
            const QString column = e->DataField();
            QCOMPARE(
                c->SelectValue(
                     QStringLiteral("SELECT %1 FROM TCan_Candidati WHERE iCanId = :c").arg(column),
                     {{QStringLiteral("c"), canId}})
                    .toString(),
                typed.toUpper());
        } else {
            QCOMPARE(dlg->LastText(), message);
            QCOMPARE(f->xqcCand->State(), dsEdit);
            // A refused value stays in the control for the user to correct. The month keeps the
            // text exactly as typed, so "gi" is still "gi", while the other two controls show
            // upper case.
            QCOMPARE(e->text(), control == QLatin1String("xdeMeseEsame") ? typed : typed.toUpper());
            f->xacCancel->Execute();
        }
    }

    // The limits are 1 and 4 inclusive, with 0 and 5 as the nearest refused numbers. An empty
    // answer is accepted, since the choice of a question is optional.
    void chosenQuestions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("vuoto") << "" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("4") << "4" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("5") << "5" << false;
        QTest::newRow("lettera") << "a" << false;
    }

    void chosenQuestions()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        xgvmGlobalVar().SetValues(EmsKey::AnsId, 48); // the questions are shown before 49
        TfrEmsCandList f;
        QString msg;
        // The handlers are called directly, without data set or post. Each control has its own
        // handler, and the message must name the right question, the 1st or the 2nd, so a swapped
        // connection between the two texts would show here.
        for (TBrDBIntEdit *e : {f.xed2p1q, f.xed2p2q}) {
            e->setText(typed);
            // Starting from false means that an accepted value passes only if the handler sets the
            // flag itself.
            bool valid = false;
            msg.clear();
            if (e == f.xed2p1q)
                f.xed2p1qValidate(e, valid, msg);
            else
                f.xed2p2qValidate(e, valid, msg);
            QCOMPARE(valid, accepted);
            if (!accepted)
                QCOMPARE(msg,
                         e == f.xed2p1q
                             ? QStringLiteral(
                                   "2° prova scritta, 1° quesito scelto non compreso tra 1 e 4")
                             : QStringLiteral(
                                   "2° prova scritta, 2° quesito scelto non compreso tra 1 e 4"));
        }
    }

    void languageFromTheSubjectAndTheMathematicsType()
    {
        // The subject of the second test and the mathematics type belong to the years before 49.
        xgvmGlobalVar().SetValues(EmsKey::AnsId, 48);
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        QVERIFY(!f->xqcCand->IsEmpty());
        // There is no ORDER BY, so the subject can be one of any language, whatever the variable
        // is called. The test reads the code of that subject next and compares with it instead of
        // assuming a value.
        const int english =
            ExamTest::Int(c.get(), QStringLiteral("SELECT FIRST 1 iMatId FROM TMat_Materie WHERE "
                                                  "SMATLINGUASTRA > '' AND dDelete IS NULL"));
        QVERIFY(english > 0);
        const QString code =
            c->SelectValue(
                 QStringLiteral("SELECT SMATLINGUASTRA FROM TMat_Materie WHERE iMatId = :m"),
                 {{QStringLiteral("m"), english}})
                .toString();
        f->ShowDetail();
        Type(f->xedPresenza, QStringLiteral("P"));
        // Choosing the subject must fill in the language code at once, before any post.
        QVERIFY(f->xelMat->SetKeyValue(english));
        QCOMPARE(f->xel2lingstra->text(), code);
        // The record now has both a mathematics type and a language code for the second test,
        // which exclude each other. The post below must refuse the pair.
        Type(f->xelprova2tipo, QStringLiteral("ORD"));
        f->xacPost->Execute();
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Incongruenza : nella 2a prova sono valorizzati sia \r\nil tipo "
                                "prova matematica che il codice lingua straniera"));
        // Clearing the subject clears the code; the post goes through.
        QVERIFY(f->xelMat->SetKeyValue(QVariant()));
        QCOMPARE(f->xel2lingstra->text(), QString());
        // Without this the message of the first post would still be in the list and the check for
        // an empty list would fail.
        dlg->Messages.clear();
        QVERIFY(f->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        const int canId = f->xqcCand->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        // A cleared code has to reach the table as NULL and not as an empty string; isNull() tells
        // the two apart, which a comparison of the text would not.
        QVERIFY(c->SelectValue(
                     QStringLiteral("SELECT sCanLingStra FROM TCan_Candidati WHERE iCanId = :c"),
                     {{QStringLiteral("c"), canId}})
                    .isNull());
        QCOMPARE(c->SelectValue(
                      QStringLiteral("SELECT sCanProvaMat FROM TCan_Candidati WHERE iCanId = :c"),
                      {{QStringLiteral("c"), canId}})
                     .toString(),
                 QStringLiteral("ORD"));
    }

    void aRefusedFieldOnAnotherPageIsShownWithItsOwnMessage_data()
    {
        QTest::addColumn<bool>("setAgain");
        QTest::newRow("as built") << false;
        // The controls' check then runs after every handler the frame connected.
        QTest::newRow("data set set again") << true;
    }

    // The bad value sits in a control of a page that is not in front, so the user could not see
    // what was refused unless the frame changed the page. The test then corrects the value and
    // checks that the text typed before the refusal was not lost.
    void aRefusedFieldOnAnotherPageIsShownWithItsOwnMessage()
    {
        QFETCH(bool, setAgain);
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TBrQueryCollection *q = f->xqcCand;
        if (setAgain) {
            f->xdsMain->SetDataSet(nullptr);
            f->xdsMain->SetDataSet(q);
        }
        const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        // The guard puts the candidate back when it goes out of scope, also when a failed check
        // leaves the test early. It needs a named variable, since a temporary would end on this
        // same statement.
        const auto restore =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCan_Candidati"), QStringLiteral("iCanId"),
                              QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), canId}});
        // The value 'LS' is written straight to the table, past the rule that would refuse it on
        // the page. The presence code is valid, so exactly one rule can fail.
        c->ExecSQL(
            QStringLiteral(
                "UPDATE TCan_Candidati SET sCanTpLic = 'LS', sCanPresenza = 'P' WHERE iCanId = :c"),
            {{QStringLiteral("c"), canId}});
        // The row was changed outside the data set, which still holds the old values until it is
        // read again.
        q->Refresh();
        f->ShowDetail();
        f->PageControl1->setCurrentWidget(f->tsCurricolo);
        f->xmeEspAltScu->setFocus();
        // Real key presses start the edit, as the state check below confirms. The record becomes
        // dirty on this page while the refused value stands on another.
        QTest::keyClicks(f->xmeEspAltScu, QStringLiteral("Stage"));
        QCOMPARE(q->State(), dsEdit);
        QVERIFY(!f->xacPost->Execute());
        // Only the rule's message; the page of the refused control comes to front.
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral(
                                   "Tipo prova di Liceo Scientifico: valore non ammesso")});
        // The frame itself moves to the page of the refused control although the record is still
        // being edited. The page guard must let this change through, or the message would refer to
        // a control out of sight.
        QVERIFY(f->PageControl1->currentWidget()->isAncestorOf(f->BrDBEdit1));
        QCOMPARE(q->State(), dsEdit);
        Type(f->BrDBEdit1, QStringLiteral("T"));
        dlg->Messages.clear();
        QVERIFY(f->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        // Both columns are joined in one value, so a single comparison shows that the corrected
        // type and the earlier text were saved together.
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT sCanTpLic || '|' || bSitEspAltLav FROM "
                                               "TCan_Candidati WHERE iCanId = :c"),
                                {{QStringLiteral("c"), canId}})
                     .toString(),
                 QStringLiteral("T|Stage"));
        // The page guard still refuses the user's own page change while editing.
        Type(f->xedNrDoc, QStringLiteral("Q2"));
        f->PageControl1->setCurrentWidget(f->tsCurricolo);
        QCOMPARE(dlg->LastText(), QStringLiteral("Salvare i dati prima di cambiare pagina."));
        f->xacCancel->Execute();
    }

    // Posting the candidate also has to post the scores that are being edited. When the scores are
    // refused, neither data set may leave the edit state, and the scores page comes to the front.
    void refusedScoresAreShownOnTheirPageWhenTheCandidateIsPosted()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        TfrEmsPunteggi *p = f->frEmsPunteggiCand;
        TBrQueryCollection *q = f->xqcCand;
        q->Next();
        const int canId = q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        const auto restore =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCan_Candidati"), QStringLiteral("iCanId"),
                              QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), canId}});
        // The test type is emptied so that no rule of the candidate's own fields can refuse the
        // post before the scores are checked.
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET sCanTpLic = NULL WHERE iCanId = :c"),
                   {{QStringLiteral("c"), canId}});
        q->Refresh();
        f->ShowDetail();
        f->PageControl1->setCurrentWidget(f->tsResults);
        // In year 57 the interview goes up to 20, so 99 is refused, but only on posting. Typing it
        // and leaving the page raise no message, since the full list of texts is compared below.
        Type(p->xdeiPuntColl, QStringLiteral("99"));
        QCOMPARE(p->xqcPunteggi->State(), dsEdit);
        // The order counts: the page changes before the candidate's own fields are typed, because
        // an edit of the candidate blocks page changes.
        f->PageControl1->setCurrentIndex(2);
        Type(f->xedPresenza, QStringLiteral("P"));
        Type(f->xedNrDoc, QStringLiteral("Q3"));
        QCOMPARE(q->State(), dsEdit);
        QVERIFY(!f->xacPost->Execute());
        QCOMPARE(
            dlg->Texts(),
            QStringList{QStringLiteral(
                "Impossibile salvare: Punteggio colloquio maggiore del massimo consentito(20)")});
        QCOMPARE(f->PageControl1->currentWidget(), f->tsResults);
        QCOMPARE(q->State(), dsEdit);
        QCOMPARE(p->xqcPunteggi->State(), dsEdit);
        // The refused scores are dropped before the candidate, so that no bad score is pending
        // when the candidate's edit ends.
        p->xqcPunteggi->Cancel();
        f->xacCancel->Execute();
    }

    void pagesDoNotChangeWhileEditing()
    {
        auto w = open();
        TfrEmsCandList *f = w->frEmsCandListCand;
        f->ShowDetail();
        f->PageControl1->setCurrentIndex(2);
        Type(f->xedNrDoc, QStringLiteral("Z1"));
        QCOMPARE(f->xqcCand->State(), dsEdit);
        // The change is refused, and the index must still be 2 afterwards. Once the edit is
        // cancelled, the same call goes through.
        f->PageControl1->setCurrentIndex(0);
        QCOMPARE(f->PageControl1->currentIndex(), 2);
        QCOMPARE(dlg->LastText(), QStringLiteral("Salvare i dati prima di cambiare pagina."));
        f->xacCancel->Execute();
        f->PageControl1->setCurrentIndex(0);
        QCOMPARE(f->PageControl1->currentIndex(), 0);
        // Showing the results reads the scores again from the database.
        const int canId = f->xqcCand->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        const auto restoreScores =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCvt_Voti"), QStringLiteral("iCvtId"),
                              QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), canId}});
        // The procedure called below also takes the honours flag, which is stored on the
        // candidate, so the scores table alone would not be enough to restore.
        const auto restoreHonours =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCan_Candidati"), QStringLiteral("iCanId"),
                              QStringLiteral("iCanId = :v"), {{QStringLiteral("v"), canId}});
        // The arguments after the candidate are score type 5 (the interview), the score 17, its
        // flag and the honours flag. The write goes past the frame, so 17 can only appear there if
        // the page reads again.
        c->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PEMS_PUNTEGGI(:c, 5, 17, 0, 0)"),
                   {{QStringLiteral("c"), canId}});
        f->PageControl1->setCurrentWidget(f->tsResults);
        QCOMPARE(
            f->frEmsPunteggiCand->xqcPunteggi->FieldByName(QStringLiteral("votocoll"))->AsInteger(),
            17);
        // The credit shown follows what is read again, as the total does.
        const int sitId = f->xqcCand->FieldByName(QStringLiteral("iSitId"))->AsInteger();
        const auto restoreCredits =
            EmsTest::KeepRows(c.get(), QStringLiteral("TCre_Crediti"), QStringLiteral("iCreId"),
                              QStringLiteral("iSitId = :v"), {{QStringLiteral("v"), sitId}});
        // COALESCE makes a missing credit count as 0 and become 1; NULL + 1 would stay NULL and
        // leave that row unchanged.
        c->ExecSQL(QStringLiteral("UPDATE TCre_Crediti SET iCreCredito = COALESCE(iCreCredito, 0) "
                                  "+ 1 WHERE iSitId = :s"),
                   {{QStringLiteral("s"), sitId}});
        // The results page is already in front, and selecting the current page again would signal
        // no change. Going to page 0 and back makes the frame read the scores again.
        f->PageControl1->setCurrentIndex(0);
        f->PageControl1->setCurrentWidget(f->tsResults);
        TfrEmsPunteggi *p = f->frEmsPunteggiCand;
        const int credit = p->xqcPunteggi->FieldByName(QStringLiteral("iTotCredito"))->AsInteger();
        QCOMPARE(p->lbCredtot->text(), QString::number(credit));
        // The expected total uses the credit as just read plus the literal 17 of the interview, so
        // a total computed from the older credit would be short.
        const int sum = credit +
                        p->xqcPunteggi->FieldByName(QStringLiteral("voto1scritto"))->AsInteger() +
                        p->xqcPunteggi->FieldByName(QStringLiteral("voto2scritto"))->AsInteger() +
                        17 + p->xqcPunteggi->FieldByName(QStringLiteral("puntagg"))->AsInteger();
        QCOMPARE(p->xdeiTotale->text(), QString::number(sum));
    }
};

QTEST_MAIN(tst_EmsRCandList)
#include "tst_EmsRCandList.moc"
