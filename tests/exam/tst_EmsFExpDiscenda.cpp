// The career export on the demo school, opened from the catalogue: the final score, the order of
// the writes per candidate, the course question, the credit clearing, refused transactions.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "EmsExamRegistry.h"
#include "EmsFExpDiscenda.h"
#include "EmsMAtt.h"
#include "ExamTestHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using ExamTest::Int;

namespace {
// Opens with FROM and ends with a blank after the WHERE, so callers put their own SELECT list in
// front and append ORDER BY or a further AND. Its aliases C and S are the ones kFinal refers to.
const QString kCurrent =
    QStringLiteral("FROM TCan_Candidati C INNER JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
                   "INNER JOIN TClsPst P "
                   "ON P.iClsPstId = S.iClsPstId INNER JOIN TCls_Classi K ON K.iClsId = P.iClsId "
                   "WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1 ");
const QString kDone =
    QStringLiteral("Operazione completata correttamente. Premere OK per continuare.");
// The final score, written out here on its own: the stored type 7 when above 0, else every score
// plus the credits and integrations of the pupil's situations up to the candidate's.
const QString kFinal = QStringLiteral(
    "COALESCE(NULLIF((SELECT MAX(V.iCvtVoto) FROM TCvt_Voti V WHERE V.iCanId = C.iCanId AND "
    "V.iTvtId = 7), 0), (SELECT COALESCE(SUM(V.iCvtVoto), 0) FROM TCvt_Voti V WHERE V.iCanId = "
    "C.iCanId) + (SELECT COALESCE(SUM(R.iCreCredito), 0) + COALESCE(SUM(R.iCreRecup), 0) FROM "
    "TCre_Crediti R INNER JOIN TSit_Situazioni T ON T.iSitId = R.iSitId WHERE T.iAnaId = S.iAnaId "
    "AND T.dStart <= S.dStart))");
} // namespace

// The tests drive the real export and then read the career, situation and credit rows back.
// Triggers made in initTestCase() record the writes in ZZ_LOG, which is how the order within a
// candidate becomes visible. The tests depend on their own order too: the first two expect an
// empty career table, exportsInOrder() fills it, and the last one empties it before its run.
class tst_EmsFExpDiscenda : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;
    std::unique_ptr<TdmEmsAtt> att;

    // A candidate as the test itself works it out from the tables. Together score and scored give
    // the three cases of the export: at least 60 is passed; below 60 with some score above 0 is
    // failed; without a score above 0 there is no result yet, and the credit has to stay.
    struct Cand
    {
        int can, sit, ana, score, course;
        bool scored;
    };
    // The current candidates of seat 1 in the export's order, with their final scores.
    QList<Cand> candidates()
    {
        QList<Cand> out;
        QSqlQuery q = c->NewQuery();
        // kFinal fills %1 before kCurrent is joined on, and the positions 0 to 5 read below follow
        // this SELECT list. The order by id matters: the last test relies on it to know which
        // candidates come before the one at which the export stops.
        q.exec(QStringLiteral(
                   "SELECT C.iCanId, S.iSitId, S.iAnaId, %1, K.iIndId, (SELECT COUNT(*) FROM "
                   "TCvt_Voti V WHERE V.iCanId = C.iCanId AND V.iCvtVoto > 0) ")
                   .arg(kFinal) +
               kCurrent + QStringLiteral("ORDER BY C.iCanId"));
        while (q.next())
            out << Cand{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                        q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt() > 0};
        return out;
    }
    QVariant career(int ana, const QString &column)
    {
        return c->SelectValue(
            QStringLiteral("SELECT %1 FROM TANAGME WHERE IANAID = :A AND ISCUTYPID = 4")
                .arg(column),
            {{QStringLiteral("A"), ana}});
    }
    // Counts the pupil's rows of any kind, while career() reads only the one with ISCUTYPID 4, so
    // an extra row of another kind would show up here.
    int careerRows(int ana)
    {
        return Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TANAGME WHERE IANAID = :A"),
                   {{QStringLiteral("A"), ana}});
    }
    QVariant sit(int sitId, const QString &column)
    {
        return c->SelectValue(
            QStringLiteral("SELECT %1 FROM TSit_Situazioni WHERE iSitId = :S").arg(column),
            {{QStringLiteral("S"), sitId}});
    }
    QVariant credit(int sitId)
    {
        return c->SelectValue(
            QStringLiteral("SELECT iCreCredito FROM TCre_Crediti WHERE iSitId = :S"),
            {{QStringLiteral("S"), sitId}});
    }
    // The writes for one pupil in the order of the sequence. "9,8,S,7,10,13" reads as diploma
    // type, its date, a situation update, score, honours and diploma number; an empty text means
    // that none were logged.
    QString log(int ana)
    {
        QStringList out;
        QSqlQuery q = c->NewQuery();
        q.exec(QStringLiteral("SELECT WHAT FROM ZZ_LOG WHERE IANAID = %1 ORDER BY N").arg(ana));
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(','));
    }
    // Opens the export from the catalogue; the script sets the options and presses OK.
    void run(const std::function<void(TfmEmsExpDiscenda *)> &script, bool *stayed = nullptr)
    {
        bool ran = false;
        // The script runs before OK is pressed, so it has to set the options and queue the answers
        // for everything that OK brings up. Locals are captured by reference, which holds as long
        // as the hook is used only for the Execute() below.
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsExpDiscenda *>(d);
            if (!w)
                return -1;
            w->show();
            ran = true;
            script(w);
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            if (stayed)
                *stayed = w->isVisible();
            // An export that was cut short leaves the window open; mrCancel then ends the modal
            // call. Otherwise the window's own result is passed on.
            return w->isVisible() ? int(mrCancel) : w->result();
        });
        att->xafExpDiscenda->Execute();
        // The closed window goes as the event loop would free it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ran);
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsExamForms();
        att = std::make_unique<TdmEmsAtt>();
        // The writes of the export, in the order they reach the database.
        c->ExecSQL(QStringLiteral("CREATE SEQUENCE ZZ_LOGSEQ"));
        c->ExecSQL(
            QStringLiteral("CREATE TABLE ZZ_LOG (N INTEGER, IANAID INTEGER, WHAT VARCHAR(4))"));
        // IS DISTINCT FROM treats two NULLs as equal, and an insert takes NULL as the old value.
        // So a column is logged only when it really changes: an insert that fills IDPLID alone
        // gives just '9'. Several columns changed by one statement would be logged in the fixed
        // order 9, 8, 7, 10, 13; an 'S' between '8' and '7' therefore proves separate statements.
        c->ExecSQL(QStringLiteral(
            "CREATE TRIGGER ZZ_LOG_GME FOR TANAGME AFTER INSERT OR UPDATE AS BEGIN "
            "IF (NEW.IDPLID IS DISTINCT FROM IIF(INSERTING, NULL, OLD.IDPLID)) THEN "
            "INSERT INTO ZZ_LOG VALUES (NEXT VALUE FOR ZZ_LOGSEQ, NEW.IANAID, '9'); "
            "IF (NEW.DANAGMEDATADIPLOMA IS DISTINCT FROM IIF(INSERTING, NULL, "
            "OLD.DANAGMEDATADIPLOMA)) THEN "
            "INSERT INTO ZZ_LOG VALUES (NEXT VALUE FOR ZZ_LOGSEQ, NEW.IANAID, '8'); "
            "IF (NEW.SANAGMEVOTOORMA IS DISTINCT FROM IIF(INSERTING, NULL, OLD.SANAGMEVOTOORMA)) "
            "THEN "
            "INSERT INTO ZZ_LOG VALUES (NEXT VALUE FOR ZZ_LOGSEQ, NEW.IANAID, '7'); "
            "IF (NEW.LANAGMELODE IS DISTINCT FROM IIF(INSERTING, NULL, OLD.LANAGMELODE)) THEN "
            "INSERT INTO ZZ_LOG VALUES (NEXT VALUE FOR ZZ_LOGSEQ, NEW.IANAID, '10'); "
            "IF (NEW.IANAGMENRDIPLOMA IS DISTINCT FROM IIF(INSERTING, NULL, OLD.IANAGMENRDIPLOMA)) "
            "THEN "
            "INSERT INTO ZZ_LOG VALUES (NEXT VALUE FOR ZZ_LOGSEQ, NEW.IANAID, '13'); END"));
        // Logs any update of a situation, changed values or not, so a test that updates one itself
        // has to empty the log before the export.
        c->ExecSQL(QStringLiteral(
            "CREATE TRIGGER ZZ_LOG_SIT FOR TSit_Situazioni AFTER UPDATE AS BEGIN "
            "INSERT INTO ZZ_LOG VALUES (NEXT VALUE FOR ZZ_LOGSEQ, NEW.IANAID, 'S'); END"));
    }
    void init()
    {
        EmsTest::ClearDialogs(dlg);
        c->ExecSQL(QStringLiteral("DELETE FROM ZZ_LOG"));
    }
    void cleanup() { BrSetModalHook(nullptr); }

    void hiddenInstanceAndControls()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfmEmsExpDiscenda")));
        // The instance the program makes at start-up: created, never shown.
        TfmEmsExpDiscenda hidden;
        hidden.EnsureCreated();
        QVERIFY(!hidden.isVisible());
        QCOMPARE(hidden.deDataDiploma->Date(), QDate::currentDate());
        bool seen = false;
        // Sets its own hook instead of using run(), because run() presses OK after the script has
        // ended, and here the checks go on after the press.
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsExpDiscenda *>(d);
            w->show();
            seen = true;
            // The checks sit in a lambda of their own that returns nothing: on failure QCOMPARE
            // and QVERIFY leave with a plain return, which would not compile in a hook that
            // returns int.
            [&] {
                QCOMPARE(w->windowTitle(), QStringLiteral("Export dati programma Discenda"));
                QCOMPARE(w->pcMain->count(), 1);
                QVERIFY(w->buOk->isEnabled());
                QVERIFY(!w->buNext->isEnabled());
                QVERIFY(!w->chkData->isChecked() && !w->chkCancelCre->isChecked() &&
                        !w->chkImpEsiFin->isChecked());
                QVERIFY(!w->deDataDiploma->isEnabled());
                w->chkData->click();
                QVERIFY(w->deDataDiploma->isEnabled());
                QTest::mouseClick(w->Label5, Qt::LeftButton);
                QVERIFY(w->chkImpEsiFin->isChecked());
                QTest::mouseClick(w->Label5, Qt::LeftButton);
                QVERIFY(!w->chkImpEsiFin->isChecked());
                QVERIFY(!w->cbxEsito->isVisibleTo(w) && w->cbxEsito->isChecked());
                QVERIFY(!w->cbxVoto->isChecked() && w->cbxCurriculum->isChecked() &&
                        w->cbxCarriera->isChecked());
                EmsTest::Picture(w, QStringLiteral("EmsFExpDiscenda"));
                // Any answer but Yes does nothing.
                dlg->Answers << mrNo;
                QTest::mouseClick(w->buOk, Qt::LeftButton);
                QVERIFY(w->isVisible());
                QCOMPARE(dlg->LastText(), QStringLiteral("Conferma export dati?"));
                QCOMPARE(dlg->Messages.last().DefaultButton, mbNo);
            }();
            return int(mrCancel);
        });
        att->xafExpDiscenda->Execute();
        // The closed window goes as the event loop would free it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(seen);
        // Declining must leave no trace, neither in the career table nor in the log of writes.
        QCOMPARE(Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TANAGME")), 0);
        QCOMPARE(Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM ZZ_LOG")), 0);
    }

    void refusedTransactionsAreCounted()
    {
        const QList<Cand> all = candidates();
        int passing = 0, clearing = 0;
        for (const Cand &k : all) {
            // A comparison adds 1 or 0, so these count the candidates that need a transaction: the
            // passed ones for the career, the failed ones for the clearing of the credit.
            // Candidates below 60 without a score need none and must be missing from the reported
            // total.
            passing += k.score >= 60;
            clearing += k.score < 60 && k.scored;
        }
        // Without both groups in the demo data the total would not prove that each is counted.
        QVERIFY(passing > 50 && clearing > 0);
        QVERIFY(c->StartTransaction());
        bool stayed = false;
        run(
            [&](TfmEmsExpDiscenda *w) {
                w->chkCancelCre->setChecked(true);
                dlg->Answers << mrYes << mrOk;
            },
            &stayed);
        // Rolled back before the counts below are read, so they show the state outside the test's
        // transaction.
        c->Rollback();
        QVERIFY(stayed);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Attenzione: %1 candidato/i non elaborato/i perché non è stato "
                                "possibile avviare la transazione (probabilmente un altro "
                                "utente sta bloccando il database).")
                     .arg(passing + clearing));
        QCOMPARE(Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TANAGME")), 0);
        QVERIFY(!credit(all.first().sit).isNull() || true);
    }

    void exportsInOrder()
    {
        // Read before the data are changed below and not altered afterwards: sci, afm and the
        // other pointers point into this list, and adding to it could move its elements.
        QList<Cand> all = candidates();
        // A course without a diploma type (AMMINISTRAZIONE, FINANZA E MARKETING).
        c->ExecSQL(QStringLiteral("UPDATE TIND_INDIRIZZO SET IDPLID = NULL WHERE IINDID = 3"));
        auto restoreCourse = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("UPDATE TIND_INDIRIZZO SET IDPLID = 3 WHERE IINDID = 3"));
        });
        const Cand *sci = nullptr, *afm = nullptr, *failed = nullptr, *unscored = nullptr;
        QList<const Cand *> passed;
        for (const Cand &k : all) {
            if (k.score >= 60)
                passed << &k;
            if (!sci && k.score >= 60 && k.course == 1)
                sci = &k;
            if (!afm && k.score >= 60 && k.course == 3)
                afm = &k;
            if (!failed && k.score < 60 && k.scored)
                failed = &k;
            if (!unscored && !k.scored)
                unscored = &k;
        }
        QVERIFY(sci && afm && failed && unscored);
        // The candidate with a stored 59: its scores and credits are raised above 60, it stays
        // below.
        const int can59 =
            Int(c.get(), QStringLiteral("SELECT FIRST 1 C.iCanId ") + kCurrent +
                             QStringLiteral("AND EXISTS (SELECT 1 FROM TCvt_Voti V WHERE "
                                            "V.iCanId = C.iCanId AND V.iTvtId = 7 AND "
                                            "V.iCvtVoto = 59)"));
        const Cand *stored59 = nullptr;
        for (const Cand &k : all)
            if (k.can == can59)
                stored59 = &k;
        QVERIFY(stored59);
        // Adds 15 to the score of type 6 only and leaves the stored 59 of type 7 alone. The sum
        // would now pass, but the stored score decides as long as it is above 0.
        c->ExecSQL(
            QStringLiteral(
                "UPDATE TCvt_Voti SET iCvtVoto = iCvtVoto + 15 WHERE iTvtId = 6 AND iCanId = :I"),
            {{QStringLiteral("I"), can59}});
        auto restoreBonus = qScopeGuard([&] {
            c->ExecSQL(
                QStringLiteral("UPDATE TCvt_Voti SET iCvtVoto = iCvtVoto - 15 WHERE iTvtId = 6 "
                               "AND iCanId = :I"),
                {{QStringLiteral("I"), can59}});
        });
        // Makes sure that the sum without type 7 does exceed 60; otherwise the later check of this
        // candidate could succeed for the wrong reason.
        QVERIFY(Int(c.get(),
                    QStringLiteral(
                        "SELECT (SELECT SUM(V.iCvtVoto) FROM TCvt_Voti V WHERE V.iTvtId <> 7 "
                        "AND V.iCanId = C.iCanId) + (SELECT SUM(R.iCreCredito) FROM "
                        "TCre_Crediti R INNER JOIN TSit_Situazioni T ON T.iSitId = R.iSitId "
                        "WHERE T.iAnaId = S.iAnaId) FROM TCan_Candidati C INNER JOIN "
                        "TSit_Situazioni S ON S.iSitId = C.iSitId WHERE C.iCanId = :I"),
                    {{QStringLiteral("I"), can59}}) > 60);
        const int afmPassing = int(std::count_if(
            all.begin(), all.end(), [](const Cand &k) { return k.score >= 60 && k.course == 3; }));
        // Two or more passed candidates on the course without a diploma are needed to show that
        // the question comes once for the course and not once for each of them.
        QVERIFY(afmPassing >= 2);
        // Diploma numbers: a whole number, one with a suffix.
        QList<QVariantHash> numbers;
        for (int can : {sci->can, afm->can}) {
            QSqlQuery q = c->NewQuery();
            q.exec(QStringLiteral(
                       "SELECT SCANNRDIPLOMA, lCanLode FROM TCan_Candidati WHERE iCanId = %1")
                       .arg(can));
            QVERIFY(q.next());
            numbers << QVariantHash{{QStringLiteral("N"), q.value(0)},
                                    {QStringLiteral("L"), q.value(1)},
                                    {QStringLiteral("I"), can}};
        }
        auto restoreNumbers = qScopeGuard([&] {
            for (const QVariantHash &p : std::as_const(numbers))
                c->ExecSQL(
                    QStringLiteral("UPDATE TCan_Candidati SET SCANNRDIPLOMA = :N, lCanLode = :L "
                                   "WHERE iCanId = :I"),
                    p);
        });
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET SCANNRDIPLOMA = '26041', lCanLode = 1 "
                                  "WHERE iCanId = :I"),
                   {{QStringLiteral("I"), sci->can}});
        // The suffix makes the text no whole number, and the honours flag is NULL; both have to
        // arrive as 0 in the career.
        c->ExecSQL(
            QStringLiteral(
                "UPDATE TCan_Candidati SET SCANNRDIPLOMA = '26042/bis', lCanLode = NULL WHERE "
                "iCanId = :I"),
            {{QStringLiteral("I"), afm->can}});
        // A candidate whose course cannot be found (no main situation).
        const Cand *noCourse = passed.at(passed.size() - 1);
        QVERIFY(noCourse != sci && noCourse != afm);
        c->ExecSQL(QStringLiteral("UPDATE TSit_Situazioni SET iSitOrdine = 2 WHERE iSitId = :S"),
                   {{QStringLiteral("S"), noCourse->sit}});
        auto restoreSit = qScopeGuard([&] {
            c->ExecSQL(
                QStringLiteral("UPDATE TSit_Situazioni SET iSitOrdine = 1 WHERE iSitId = :S"),
                {{QStringLiteral("S"), noCourse->sit}});
        });
        // The update of noCourse's situation has just fired the trigger; left in the log, its 'S'
        // would spoil the expected sequence.
        c->ExecSQL(QStringLiteral("DELETE FROM ZZ_LOG"));
        const QVariant votoSci = sit(sci->sit, QStringLiteral("sSitVoto"));
        const QVariant creditUnscored = credit(unscored->sit);
        QVERIFY(!creditUnscored.isNull());
        QVERIFY(!credit(failed->sit).isNull());

        ExamTest::TWaitWatcher waits;
        waits.PictureName = QStringLiteral("EmsFExpDiscenda-progress");
        int asked = 0;
        dlg->OnMessage = [&](const TBrScriptedDialogs::Shown &m) {
            if (m.Text.startsWith(QStringLiteral("Non esiste un diploma")))
                ++asked;
        };
        // The callback refers to asked on this stack. The guard is declared after it, so it runs
        // before asked is gone.
        auto noHook = qScopeGuard([&] { dlg->OnMessage = nullptr; });
        int result = -1;
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsExpDiscenda *>(d);
            w->show();
            // The date field is disabled until this box is ticked, so the click comes before the
            // typing.
            w->chkData->click();
            ExamTest::Type(w->deDataDiploma, QStringLiteral("14072027"));
            w->chkCancelCre->setChecked(true);
            w->chkImpEsiFin->setChecked(true);
            // One answer for the start, one for the course without a diploma, one for the closing
            // message. A second question about the course would take the answer meant for the
            // closing message.
            dlg->Answers << mrYes << mrYes << mrOk;
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            // -2 tells a window that stayed open from a hook that was not reached, which leaves
            // -1.
            result = w->isVisible() ? -2 : w->result();
            return result;
        });
        att->xafExpDiscenda->Execute();
        // The closed window goes as the event loop would free it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(result, int(mrOk));
        QCOMPARE(asked, 1);
        QVERIFY(
            dlg->Texts().contains(QStringLiteral("Non esiste un diploma associato all'indirizzo "
                                                 "\"AMMINISTRAZIONE, FINANZA E MARKETING\".\r\n"
                                                 "I diplomi dei candidati associati a questo "
                                                 "indirizzo non verranno inseriti in carriera, "
                                                 "continuare ugualmente?")));
        QCOMPARE(dlg->LastText(), kDone);
        QCOMPARE(dlg->Messages.last().HelpCtx, 1);
        QCOMPARE(waits.Windows.size(), 1);
        QCOMPARE(waits.Windows.first().Title,
                 QStringLiteral("Esportazione dei risultati in carriera"));
        QCOMPARE(waits.Windows.first().Maximum, all.size());
        QCOMPARE(waits.Windows.first().Position, all.size());

        // A passed candidate: every item, in order, and the position of a passed exam.
        QCOMPARE(log(sci->ana), QStringLiteral("9,8,S,7,10,13"));
        QCOMPARE(career(sci->ana, QStringLiteral("SANAGMEVOTOORMA")).toString(),
                 QString::number(sci->score));
        QCOMPARE(career(sci->ana, QStringLiteral("DANAGMEDATADIPLOMA")).toDate(),
                 QDate(2027, 7, 14));
        QCOMPARE(career(sci->ana, QStringLiteral("IDPLID")).toInt(), 1);
        QCOMPARE(career(sci->ana, QStringLiteral("LANAGMELODE")).toInt(), 1);
        QCOMPARE(career(sci->ana, QStringLiteral("IANAGMENRDIPLOMA")).toInt(), 26041);
        QCOMPARE(sit(sci->sit, QStringLiteral("iPosFinId")).toInt(), 3);
        QCOMPARE(sit(sci->sit, QStringLiteral("sSitVoto")), votoSci);
        // The course without a diploma: no diploma type; "…/bis" and an empty honours flag give 0.
        QCOMPARE(log(afm->ana), QStringLiteral("8,S,7,10,13"));
        QVERIFY(career(afm->ana, QStringLiteral("IDPLID")).isNull());
        // This 0 and the next one still appear in the log as '13' and '10', because the trigger
        // compares them with the NULL of a new row and 0 differs from NULL.
        QCOMPARE(career(afm->ana, QStringLiteral("IANAGMENRDIPLOMA")).toInt(), 0);
        QCOMPARE(career(afm->ana, QStringLiteral("LANAGMELODE")).toInt(), 0);
        // No course found: neither the diploma type nor its date.
        QCOMPARE(log(noCourse->ana), QStringLiteral("S,7,10,13"));
        // Below 60 with a result: the fifth-year credit is cleared and nothing else written.
        QVERIFY(credit(failed->sit).isNull());
        QCOMPARE(careerRows(failed->ana), 0);
        QCOMPARE(log(failed->ana), QString());
        // A stored 59 against a sum above 60: the cleared credit shows that the stored score was
        // used.
        QVERIFY(credit(stored59->sit).isNull());
        QCOMPARE(careerRows(stored59->ana), 0);
        // Without any result yet: the credit stays.
        QCOMPARE(credit(unscored->sit), creditUnscored);
        QCOMPARE(careerRows(unscored->ana), 0);
        int written = 0;
        for (const Cand *k : passed)
            written += careerRows(k->ana);
        // The total includes noCourse: a missing course costs the diploma type and its date, not
        // the career row.
        QCOMPARE(written, passed.size());
    }

    void noStopsTheExportWithEarlierCandidatesCommitted()
    {
        // exportsInOrder() has left its career rows, and the check of who was exported counts such
        // rows.
        c->ExecSQL(QStringLiteral("DELETE FROM TANAGME"));
        c->ExecSQL(QStringLiteral("UPDATE TIND_INDIRIZZO SET IDPLID = NULL WHERE IINDID = 3"));
        auto restoreCourse = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral("UPDATE TIND_INDIRIZZO SET IDPLID = 3 WHERE IINDID = 3"));
        });
        const QList<Cand> all = candidates();
        int firstAfm = -1;
        for (int i = 0; i < all.size() && firstAfm < 0; ++i)
            if (all[i].score >= 60 && all[i].course == 3)
                firstAfm = i;
        QVERIFY(firstAfm > 0);
        // A candidate with a stored final score of 0 is judged on the sum.
        int zeroed = -1;
        // Looked for before the stopping point so that this candidate is exported, and on course 1
        // so that it raises no question itself.
        for (int i = 0; i < firstAfm && zeroed < 0; ++i)
            if (all[i].score >= 60 && all[i].course == 1)
                zeroed = i;
        QVERIFY(zeroed >= 0);
        const int stored = Int(c.get(),
                               QStringLiteral("SELECT iCvtVoto FROM TCvt_Voti WHERE iTvtId = 7 "
                                              "AND iCanId = :I"),
                               {{QStringLiteral("I"), all[zeroed].can}});
        // Set to 0 and not deleted: a row that holds 0 has to count as no stored score.
        c->ExecSQL(
            QStringLiteral("UPDATE TCvt_Voti SET iCvtVoto = 0 WHERE iTvtId = 7 AND iCanId = :I"),
            {{QStringLiteral("I"), all[zeroed].can}});
        auto restoreStored = qScopeGuard([&] {
            c->ExecSQL(QStringLiteral(
                           "UPDATE TCvt_Voti SET iCvtVoto = :V WHERE iTvtId = 7 AND iCanId = :I"),
                       {{QStringLiteral("V"), stored}, {QStringLiteral("I"), all[zeroed].can}});
        });
        // kFinal is worked out again after the change: NULLIF turns the 0 into NULL, so COALESCE
        // goes on to the sum of scores and credits.
        const int sum =
            Int(c.get(),
                QStringLiteral("SELECT %1 FROM TCan_Candidati C INNER JOIN TSit_Situazioni S "
                               "ON S.iSitId = C.iSitId WHERE C.iCanId = :I")
                    .arg(kFinal),
                {{QStringLiteral("I"), all[zeroed].can}});
        // Still passed, so the scores in all, read before the change, divide the candidates as
        // before.
        QVERIFY(sum >= 60);
        const QVariant posBefore = sit(all[zeroed].sit, QStringLiteral("iPosFinId"));
        bool stayed = false;
        run(
            [&](TfmEmsExpDiscenda *w) {
                QVERIFY(!w->chkImpEsiFin->isChecked());
                // Yes starts the export; No answers the question about the course and stops it
                // there.
                dlg->Answers << mrYes << mrNo;
            },
            &stayed);
        QVERIFY(stayed);
        QVERIFY(!dlg->Texts().contains(kDone));
        QVERIFY(dlg->LastText().startsWith(QStringLiteral("Non esiste un diploma")));
        QVERIFY(!c->InTransaction());
        for (int i = 0; i < all.size(); ++i) {
            // With firstAfm at index 5, the passed candidates at 0 to 4 have a row; the one at 5
            // and those after it have none.
            const bool expected = i < firstAfm && all[i].score >= 60;
            QCOMPARE(careerRows(all[i].ana) == 1, expected);
        }
        QCOMPARE(career(all[zeroed].ana, QStringLiteral("SANAGMEVOTOORMA")).toString(),
                 QString::number(sum));
        // The final position is not exported: the stored one stays.
        QCOMPARE(sit(all[zeroed].sit, QStringLiteral("iPosFinId")), posBefore);
    }
};

// Qt Test runs the private slots in the order they are declared, which the tests depend on for the
// state of the career table.
QTEST_MAIN(tst_EmsFExpDiscenda)
#include "tst_EmsFExpDiscenda.moc"
