// The candidate-data completion on the demo school, opened from the catalogue: formative
// credits, the flags of an average of 8 or more, work experience and admission judgement.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "EmsExamRegistry.h"
#include "EmsFImportCreFrm.h"
#include "EmsMAtt.h"
#include "ExamTestHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>

using ExamTest::Int;

// Drives the completion window as a user would and checks what it leaves in TCan_Candidati.
// initTestCase() writes known source rows for two people, one with three years of course and one
// with only the final year, and the later tests compare their candidate rows with those inputs.
// Windows opened from the catalogue are handled inside a modal hook, and message boxes are
// answered from the queue in dlg. Qt runs the slots in the order they are declared, and the
// candidate rows keep what an earlier test wrote, so the last test compares with the state it
// finds.
class tst_EmsFImportCreFrm : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Answers are queued here before the click that opens a box, and the boxes shown are read back
    // from Messages afterwards.
    TBrScriptedDialogs *dlg = nullptr;
    std::unique_ptr<TdmEmsAtt> att;
    int internalCan = 0, internalAna = 0; // a pupil with three years of situations
    int externalCan = 0, externalAna = 0; // an external candidate: the final year only
    // Holds the keys 3, 4 and 5 once initTestCase() has passed; value() on a missing year would
    // quietly give 0.
    QHash<int, int> sitOfYear;            // year of course -> situation of the internal pupil

    // The column name is put into the SQL text because an identifier cannot be bound as a
    // parameter; the callers pass fixed literals.
    QVariant candidate(const QString &column, int canId)
    {
        return c->SelectValue(
            QStringLiteral("SELECT %1 FROM TCan_Candidati WHERE iCanId = :I").arg(column),
            {{QStringLiteral("I"), canId}});
    }
    // A column that arrives as bytes is decoded as UTF-8, any other type goes through toString().
    // NULL and empty text both come back as an empty string, so a test that must tell them apart
    // asks candidate() or the database.
    QString text(const QString &column, int canId)
    {
        const QVariant v = candidate(column, canId);
        return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                   : v.toString();
    }
    // A null QString is stored as SQL NULL, which is how the credit without a description is made;
    // an empty but non-null string would be stored as text.
    int formative(const QString &desc)
    {
        const int id = c->NewId(QStringLiteral("tfrm_formativi"));
        c->ExecSQL(
            QStringLiteral(
                "INSERT INTO tfrm_formativi (IFRMID, SFRMLDESC, SFRMSDESC) VALUES (:I, :D, 'T')"),
            {{QStringLiteral("I"), id},
             {QStringLiteral("D"), desc.isNull() ? QVariant() : QVariant(desc)}});
        return id;
    }
    // The credit id is looked up by the INSERT itself through the situation of that year. A
    // situation without a row in TCre_Crediti inserts nothing and raises no error.
    void link(int year, int frm)
    {
        c->ExecSQL(QStringLiteral(
                       "INSERT INTO tcrefrm (ICREFRMID, ICREID, IFRMID) SELECT :N, iCreId, :F FROM "
                       "TCre_Crediti WHERE iSitId = :S"),
                   {{QStringLiteral("N"), c->NewId(QStringLiteral("tcrefrm"))},
                    {QStringLiteral("F"), frm},
                    {QStringLiteral("S"), sitOfYear.value(year)}});
    }
    // Runs the completion from the catalogue with the options set by the script.
    void run(const std::function<void(TfmEmsImportCreFrm *)> &options)
    {
        bool ran = false;
        // The hook refers to locals of run() and stays set after it returns, so a test must set a
        // new hook before it opens another dialog; cleanup() removes the last one.
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsImportCreFrm *>(d);
            if (!w)
                return -1;
            w->show();
            ran = true;
            // The options are set on the shown window and before OK is clicked, so the completion
            // runs with them.
            options(w);
            // Queued before the click, because the closing message opens while the click is still
            // being handled.
            dlg->Answers << mrOk;
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            // A window that is still open after OK is ended as cancelled, so that the modal call
            // returns instead of waiting for input.
            return w->isVisible() ? int(mrCancel) : w->result();
        });
        att->xafImportCreFrm->Execute();
        // The closed window goes as the event loop would free it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A failed check leaves only run(), not the test that called it; the test is still
        // reported as failed.
        QVERIFY(ran);
    }

private slots:
    // Builds the data that all the tests share. If a check fails here, Qt runs none of the test
    // functions, so they can rely on both candidates having been found.
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsExamForms();
        att = std::make_unique<TdmEmsAtt>();
        // The placeholder takes the candidate status: 1 finds the internal pupil and 2 the
        // external one. FIRST 1 with the order by iCanId makes the choice the same on each run.
        const QString current = QStringLiteral(
            "SELECT FIRST 1 C.iCanId, S.iAnaId FROM TCan_Candidati C INNER JOIN TSit_Situazioni S "
            "ON "
            "S.iSitId = C.iSitId INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId INNER JOIN "
            "TCls_Classi K ON K.iClsId = P.iClsId WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1 "
            "AND "
            "C.iCstId = %1 ORDER BY C.iCanId");
        QSqlQuery q = c->NewQuery();
        // next() is reached only when exec() succeeded, and it must return true before value() can
        // be read.
        QVERIFY(q.exec(current.arg(1)) && q.next());
        internalCan = q.value(0).toInt();
        internalAna = q.value(1).toInt();
        QVERIFY(q.exec(current.arg(2)) && q.next());
        externalCan = q.value(0).toInt();
        externalAna = q.value(1).toInt();
        // The year of course comes from the class of each situation, since the situation is tied
        // to it only through TClsPst and TCls_Classi.
        QVERIFY(q.exec(
            QStringLiteral("SELECT A.iAcsAnnoCorso, S.iSitId FROM TSit_Situazioni S INNER JOIN "
                           "TClsPst P ON P.iClsPstId = S.iClsPstId INNER JOIN TCls_Classi K ON "
                           "K.iClsId = P.iClsId INNER JOIN TAcs_AnniCorso A ON A.iAcsId = K.iAcsId "
                           "WHERE S.iAnaId = %1")
                .arg(internalAna)));
        while (q.next())
            sitOfYear.insert(q.value(0).toInt(), q.value(1).toInt());
        // A repeated year would replace its entry in the hash, so a size of 3 means three
        // different years.
        QCOMPARE(sitOfYear.size(), 3);
        QCOMPARE(Int(c.get(),
                     QStringLiteral("SELECT COUNT(*) FROM TSit_Situazioni WHERE iAnaId = :A"),
                     {{QStringLiteral("A"), externalAna}}),
                 1);

        // The internal pupil: P and Q in the third year, K in the fourth, a credit without a
        // description in the fifth; no other formative credit.
        c->ExecSQL(QStringLiteral(
                       "DELETE FROM tcrefrm WHERE ICREID IN (SELECT R.iCreId FROM TCre_Crediti R "
                       "INNER JOIN TSit_Situazioni S ON S.iSitId = R.iSitId WHERE S.iAnaId IN "
                       "(%1, %2))")
                       .arg(internalAna)
                       .arg(externalAna));
        // P is inserted before Q, the order in which the expected texts list them.
        link(3, formative(QStringLiteral("P")));
        link(3, formative(QStringLiteral("Q")));
        link(4, formative(QStringLiteral("K")));
        // The null description must leave no trace: the expected texts have no heading for the
        // fifth year and no empty item.
        link(5, formative(QString()));
        // Averages of 8 or more in the third and fifth year.
        for (int y : {3, 4, 5})
            c->ExecSQL(
                QStringLiteral("UPDATE TSit_Situazioni SET ISITVOTIMAGG8 = :V WHERE iSitId = :S"),
                {{QStringLiteral("V"), y == 4 ? 0 : 1}, {QStringLiteral("S"), sitOfYear.value(y)}});
        // The external candidate has one situation, as checked above, so this sets the flag for
        // the final year alone.
        c->ExecSQL(QStringLiteral("UPDATE TSit_Situazioni SET ISITVOTIMAGG8 = 1 WHERE iAnaId = :A"),
                   {{QStringLiteral("A"), externalAna}});
        // Work experience: a text of one character is left out.
        const QStringList work = {QStringLiteral("Stage presso Alfa S.r.l."), QStringLiteral("x"),
                                  QStringLiteral("Stage presso Beta S.p.A.")};
        // y - 3 picks the text: year 3 gets the Alfa one, year 4 the single "x" and year 5 the
        // Beta one.
        for (int y : {3, 4, 5})
            c->ExecSQL(
                QStringLiteral("UPDATE TSit_Situazioni SET bSitEspAltLav = :T WHERE iSitId = :S"),
                {{QStringLiteral("T"), work.at(y - 3)}, {QStringLiteral("S"), sitOfYear.value(y)}});
        // The external candidate has nothing but a one-character text, so the completion has no
        // work experience left to write for that row.
        c->ExecSQL(
            QStringLiteral("UPDATE TSit_Situazioni SET bSitEspAltLav = 'y' WHERE iAnaId = :A"),
            {{QStringLiteral("A"), externalAna}});
        // Admission judgements: one ending with a NUL character.
        const int session =
            Int(c.get(), QStringLiteral("SELECT IANSSESDWGID FROM TAnsSesDwg WHERE IANSID = 57 "
                                        "AND IDWGID = 1 AND ISFIID = 2"));
        // Judgements already in the demo data are removed first, so the rows inserted below are
        // the only ones the two people have.
        c->ExecSQL(
            QStringLiteral(
                "DELETE FROM TGdz_Giudizi WHERE iSitId IN (SELECT iSitId FROM TSit_Situazioni "
                "WHERE iAnaId IN (%1, %2))")
                .arg(internalAna)
                .arg(externalAna));
        // The situation is found from the person through the candidate row of the current year, so
        // a pupil with three situations still gets one judgement, on the year of the exam.
        for (auto [ana, judgement] :
             {std::pair{internalAna, QStringLiteral("Ammesso all'esame.") + QChar(u'\0')},
              std::pair{externalAna, QStringLiteral("Ammesso.")}})
            c->ExecSQL(QStringLiteral(
                           "INSERT INTO TGdz_Giudizi (IGDZID, ISITID, IANSSESDWGID, BGDZGIUDIZIO) "
                           "SELECT :N, C.iSitId, :SES, :G FROM TCan_Candidati C INNER JOIN "
                           "TSit_Situazioni S ON S.iSitId = C.iSitId WHERE S.iAnaId = :A AND "
                           "C.dStart = '2026-09-01'"),
                       {{QStringLiteral("N"), c->NewId(QStringLiteral("TGdz_Giudizi"))},
                        {QStringLiteral("SES"), session},
                        {QStringLiteral("G"), judgement},
                        {QStringLiteral("A"), ana}});
    }
    // Runs before each test and each data row. One test blanks the school year, so setting it once
    // in initTestCase() would not be enough.
    void init()
    {
        EmsTest::ClearDialogs(dlg);
        EmsTest::SetDemoYearAndSeat();
    }
    // The hooks capture locals of the test by reference, so none may stay set once the test has
    // returned.
    void cleanup() { BrSetModalHook(nullptr); }

    void optionsAndSessions()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfmEmsImportCreFrm")));
        bool seen = false;
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsImportCreFrm *>(d);
            w->show();
            seen = true;
            // The checks sit in an inner lambda without a result because QCOMPARE and QVERIFY
            // leave with a plain return, which does not fit a hook that returns int. After a
            // failed check the hook still returns and the window closes.
            [&] {
                QCOMPARE(w->windowTitle(), QStringLiteral("Integrazione dati candidati"));
                for (QCheckBox *b : {w->chkImpCreForm, w->chkMostraAnno, w->chkImpGiudAmm,
                                     w->chkAllVotiMay8, w->chkImpEspAltScu})
                    QVERIFY(b->isChecked());
                QCOMPARE(w->cbGiudAmmSess->count(), 1);
                QCOMPARE(w->cbGiudAmmSess->currentText(),
                         QStringLiteral("Ammissione all'esame di Stato"));
                // The entry must carry a session id as well as its text.
                QVERIFY(TfmEmsImportCreFrm::GetComboSelectedId(w->cbGiudAmmSess) > 0);
                QVERIFY(!w->lblOperazione->isVisible());
                // The box starts checked, so the first click switches it off and the second
                // restores it; the year headings make sense only with the credits on.
                w->chkImpCreForm->click();
                QVERIFY(!w->chkMostraAnno->isEnabled());
                w->chkImpCreForm->click();
                QVERIFY(w->chkMostraAnno->isEnabled());
                w->chkImpGiudAmm->click();
                QVERIFY(!w->cbGiudAmmSess->isEnabled() && !w->laGiudAmmSess->isEnabled());
                w->chkImpGiudAmm->click();
                QVERIFY(w->cbGiudAmmSess->isEnabled());
                EmsTest::Picture(w, QStringLiteral("EmsFImportCreFrm"));
            }();
            // Ending with mrCancel and never clicking OK means that no completion runs, hence the
            // empty message list below.
            return int(mrCancel);
        });
        att->xafImportCreFrm->Execute();
        // The closed window goes as the event loop would free it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(seen);
        QVERIFY(dlg->Messages.isEmpty());
    }

    void formativeCreditsText_data()
    {
        QTest::addColumn<bool>("byYear");
        QTest::addColumn<QString>("expected");
        // The spacing is compared exactly: two spaces follow the first heading and one the second,
        // the comma before the line break stays, and the last one is dropped.
        QTest::newRow("by year") << true << QStringLiteral("Anno 3:  P, Q,\r\nAnno 4: K");
        QTest::newRow("one line") << false << QStringLiteral(" P, Q, K");
    }
    void formativeCreditsText()
    {
        QFETCH(bool, byYear);
        QFETCH(QString, expected);
        // The same credits that initTestCase() stores, so this checks the text without the
        // database; the completed candidate holds it plus a line break.
        const QList<QPair<int, QString>> rows = {{3, QStringLiteral("P")},
                                                 {3, QStringLiteral("Q")},
                                                 {4, QStringLiteral("K")},
                                                 {5, QString()}};
        QCOMPARE(TfmEmsImportCreFrm::FormativeCreditsText(rows, byYear), expected);
        // A year whose only credit has no description gives no text at all, not a bare heading.
        QCOMPARE(TfmEmsImportCreFrm::FormativeCreditsText({{5, QString()}}, byYear), QString());
    }

    void completesTheCandidates()
    {
        const int total =
            Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN "
                                        "TSit_Situazioni S ON S.iSitId = C.iSitId "
                                        "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId INNER "
                                        "JOIN TCls_Classi K ON K.iClsId = "
                                        "P.iClsId WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1"));
        // Starting at -1, neither value can match a count if the click handler below is never
        // called.
        int max = -1, done = -1;
        bool stayedDisabled = true;
        run([&](TfmEmsImportCreFrm *w) {
            // Qt calls slots in the order of connection, so handlers the window connected earlier
            // have returned when this one reads the bar. The pointer w is captured by value
            // because the parameter is gone by the time of the click.
            connect(w->buOk, &QPushButton::clicked, w, [&, w] {
                max = w->pbCandidati->maximum();
                done = w->pbCandidati->value();
                stayedDisabled = !w->chkMostraAnno->isEnabled();
            });
        });
        QCOMPARE(dlg->LastText(), QStringLiteral("Operazione terminata con successo."));
        QCOMPARE(max, total);
        QCOMPARE(done, total);
        QVERIFY(stayedDisabled);
        QCOMPARE(text(QStringLiteral("bCanCredForm"), internalCan),
                 QStringLiteral("Anno 3:  P, Q,\r\nAnno 4: K\r\n"));
        // With no credits at all the field still receives the closing line break.
        QCOMPARE(text(QStringLiteral("bCanCredForm"), externalCan), QStringLiteral("\r\n"));
        // The source flags were 1, 0 and 1 for the years 3, 4 and 5; the final year goes to
        // LCANVOTI, without a number.
        QCOMPARE(candidate(QStringLiteral("LCANVOTI3"), internalCan).toInt(), 1);
        QCOMPARE(candidate(QStringLiteral("LCANVOTI4"), internalCan).toInt(), 0);
        QCOMPARE(candidate(QStringLiteral("LCANVOTI"), internalCan).toInt(), 1);
        // Years for which the external candidate has no situation give 0.
        QCOMPARE(candidate(QStringLiteral("LCANVOTI3"), externalCan).toInt(), 0);
        QCOMPARE(candidate(QStringLiteral("LCANVOTI4"), externalCan).toInt(), 0);
        QCOMPARE(candidate(QStringLiteral("LCANVOTI"), externalCan).toInt(), 1);
        // The "x" of the fourth year is left out, so the third and fifth year are joined directly;
        // the separator is exactly CR CR LF.
        QCOMPARE(text(QStringLiteral("bSitEspAltLav"), internalCan),
                 QStringLiteral("Stage presso Alfa S.r.l.\r\r\nStage presso Beta S.p.A."));
        QCOMPARE(text(QStringLiteral("bSitEspAltLav"), externalCan), QString(QLatin1String("")));
        // text() cannot tell NULL from empty, so this count checks that the field was written as
        // empty text.
        QCOMPARE(Int(c.get(),
                     QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati WHERE iCanId = :I AND "
                                    "bSitEspAltLav IS NOT NULL"),
                     {{QStringLiteral("I"), externalCan}}),
                 1);
        // The NUL stored at the end of the judgement is no longer there.
        QCOMPARE(text(QStringLiteral("bCanGiudizAmm"), internalCan),
                 QStringLiteral("Ammesso all'esame."));
        QCOMPARE(text(QStringLiteral("bCanGiudizAmm"), externalCan), QStringLiteral("Ammesso."));

        // Without the year headings, and with the other options off: they write nothing.
        c->ExecSQL(
            QStringLiteral(
                "UPDATE TCan_Candidati SET LCANVOTI4 = 1, bCanGiudizAmm = NULL WHERE iCanId = :I"),
            {{QStringLiteral("I"), internalCan}});
        // LCANVOTI4 now differs from its source value 0 and the judgement is NULL, so a write by
        // either switched-off option would show.
        run([&](TfmEmsImportCreFrm *w) {
            w->chkMostraAnno->setChecked(false);
            w->chkAllVotiMay8->setChecked(false);
            w->chkImpGiudAmm->setChecked(false);
            w->chkImpEspAltScu->setChecked(false);
        });
        QCOMPARE(text(QStringLiteral("bCanCredForm"), internalCan), QStringLiteral(" P, Q, K\r\n"));
        QCOMPARE(candidate(QStringLiteral("LCANVOTI4"), internalCan).toInt(), 1);
        QVERIFY(candidate(QStringLiteral("bCanGiudizAmm"), internalCan).isNull());
    }

    void refusedWithoutASchoolYear()
    {
        // Whatever the earlier tests left is the reference; the test asks only that it does not
        // change.
        const QString before = text(QStringLiteral("bCanCredForm"), internalCan);
        xgvmGlobalVar().SetValues(QStringLiteral("BRUP_AnsId"), QVariant());
        // The catalogue refuses it like the other items that need the year.
        bool opened = false;
        BrSetModalHook([&](QDialog *) {
            opened = true;
            return int(mrCancel);
        });
        att->xafImportCreFrm->Execute();
        // The closed window goes as the event loop would free it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!opened);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("I parametri non sono stati impostati correttamente:\r\n"
                                "  Anno scolastico\r\n"));
        // Opened all the same, it refuses to run on nothing.
        dlg->Messages.clear();
        // Creating the window through the registry goes round the check made by the catalogue, so
        // the window's own check is reached. The unique_ptr owns it, as no modal call frees it
        // here.
        std::unique_ptr<QWidget> form(
            TBrClassRegistry::Create(QStringLiteral("TfmEmsImportCreFrm")));
        auto *w = qobject_cast<TfmEmsImportCreFrm *>(form.get());
        QVERIFY(w);
        w->EnsureCreated();
        w->show();
        QTest::mouseClick(w->buOk, Qt::LeftButton);
        QVERIFY(w->isVisible());
        // Comparing the whole list also proves that no second message followed.
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral(
                                   "I parametri non sono stati impostati correttamente:\r\n"
                                   "  Anno scolastico\r\n")});
        QCOMPARE(w->CandidatesDone(), 0);
        QCOMPARE(text(QStringLiteral("bCanCredForm"), internalCan), before);
    }
};

// Supplies main() with the application object. The class is declared in a .cpp file, so the moc
// output must be included after it for the program to link.
QTEST_MAIN(tst_EmsFImportCreFrm)
#include "tst_EmsFImportCreFrm.moc"
