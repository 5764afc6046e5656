// The curricula window on the demo school: the year chooser, curricula and their ordered
// subjects, "Totale ore", "Duplica" and its transaction.
#include "BrDialogs.h"
#include "BrLookupEdit.h"
#include "BrSearch.h"
#include "EmsFCurricoli.h"
#include "EmsRCurMaterie.h"
#include "EmsRCurricoli.h"
#include "ExamTestHelpers.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QToolButton>
#include <QTest>

using ExamTest::ChooseYear;
using ExamTest::Int;
using ExamTest::Type;

// One connection and one dialog script serve all the tests, and Qt Test runs the slots in the
// order they are declared. Expected figures are mostly read from the database by SQL just before
// the window is compared with them, so earlier writes do no harm: duplicateInTheSameYear leaves
// two extra curricula in the current year, while the insert test deletes the one it made.
class tst_EmsFCurricoli : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Set in initTestCase. A test queues its replies in Answers before it runs an action, because
    // the question comes up and must be answered inside that Execute call.
    TBrScriptedDialogs *dlg = nullptr;

    // Serves for single integers of other kinds too: a SUM of hours, the MIN of an id and a plain
    // iCurId are read through it.
    int count(const QString &sql, const QVariantHash &p = {}) { return Int(c.get(), sql, p); }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
    }

    // Runs before each test function. The insert test asserts that Messages is empty without
    // clearing it first, so it relies on this reset.
    void init() { EmsTest::ClearDialogs(dlg); }

    void showsTheCurrentYearAndFollowsTheCombo()
    {
        TfmEmsCurricoli w;
        w.show();
        QCOMPARE(w.Caption(), QStringLiteral("Curricoli"));
        // Year ids and start dates are tied by the demo data: 57 goes with 2026-09-01 in the count
        // below, as 47 goes with 2016-09-01 in the insert test.
        QCOMPARE(w.GetSelectedAnsId(), 57);
        TBrQueryCollection *cur = w.frEmsCurricoliCurricoli->xqcCurricoli;
        TBrQueryCollection *mat = w.frEmsCurMaterieCurricoli->xqcCurMat;
        QVERIFY(cur->Active());
        const int n57 = count(
            QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli WHERE dStart = '2026-09-01'"));
        // Without this, an empty demo year would let the comparison below succeed as 0 against 0.
        QVERIFY(n57 > 0);
        // The whole list is loaded first, so that RecordCount can be held against the SQL count.
        cur->FetchAll();
        QCOMPARE(cur->RecordCount(), n57);
        // The subjects of the curriculum under the cursor.
        const int first = cur->FieldByName(QStringLiteral("iCurId"))->AsInteger();
        QCOMPARE(mat->RecordCount(),
                 count(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                       {{QStringLiteral("c"), first}}));
        QCOMPARE(cur->FieldByName(QStringLiteral("iCurTotOre"))->AsInteger(),
                 count(QStringLiteral("SELECT SUM(iCurMatOre) FROM TCurMat WHERE iCurId = :c"),
                       {{QStringLiteral("c"), first}}));
        // Only the curricula cursor moves here. The subject list has to follow by itself, since
        // the test does nothing to reload it.
        cur->Next();
        const int second = cur->FieldByName(QStringLiteral("iCurId"))->AsInteger();
        QCOMPARE(mat->RecordCount(),
                 count(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                       {{QStringLiteral("c"), second}}));
        // A subject of the course of study reads " (indirizzo)".
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE lCurMatBaseInd = 1")) > 0);

        // A year without curricula: both lists empty.
        ChooseYear(w, 46);
        // Both queries must stay open with no rows. A year without curricula is a normal state,
        // different from the closed one tested after the window closes.
        QVERIFY(cur->Active() && cur->IsEmpty());
        QVERIFY(mat->Active() && mat->IsEmpty());
        // Going from an empty year to a filled one shows that the list recovers.
        ChooseYear(w, 56);
        QCOMPARE(cur->RecordCount() > 0, true);
        EmsTest::Picture(&w, QStringLiteral("curricoli"));
    }

    void closingClosesBothLists()
    {
        TfmEmsCurricoli w;
        w.show();
        TBrQueryCollection *cur = w.frEmsCurricoliCurricoli->xqcCurricoli;
        TBrQueryCollection *mat = w.frEmsCurMaterieCurricoli->xqcCurMat;
        QVERIFY(cur->Active() && mat->Active());
        // The window lives on the stack, so close() does not destroy it and its queries can still
        // be examined afterwards.
        QVERIFY(w.close());
        QVERIFY(!cur->Active());
        QVERIFY(!mat->Active());
    }

    void insertBelongsToTheChosenYearAndSubjectsAreOrdered()
    {
        TfmEmsCurricoli w;
        w.show();
        ChooseYear(w, 47);
        TfrEmsCurricoli *fc = w.frEmsCurricoliCurricoli;
        TfrEmsCurMaterie *fm = w.frEmsCurMaterieCurricoli;
        // Year 47 must start empty: the later check for exactly one remaining curriculum depends
        // on it.
        QVERIFY(fc->xqcCurricoli->IsEmpty());
        QVERIFY(fc->xacInsert->Execute());
        Type(fc->xdesCurDesc, QStringLiteral("Liceo scientifico sperimentale"));
        Type(fc->xdeiCurNrAnni, QStringLiteral("5"));
        // Typed in small letters, while the query below looks for 'LI02': posting has to store the
        // code in capitals.
        Type(fc->xdesCurCodMin, QStringLiteral("li02"));
        QVERIFY(fc->xacPost->Execute());
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        // Neither date was typed. The new row must take 2016-09-01 and 2017-08-31 from the year
        // chosen in the combo.
        const int curId = count(QStringLiteral(
            "SELECT iCurId FROM TCur_Curricoli WHERE sCurDesc = 'Liceo scientifico sperimentale' "
            "AND dStart = '2016-09-01' AND dEnd = '2017-08-31' AND sCurCodMin = 'LI02'"));
        // Rows created through the window are expected to get ids from 1000000 up; the duplicate
        // test checks its copy against the same limit.
        QVERIFY(curId >= 1000000);
        QCOMPARE(fc->xqcCurricoli->FieldByName(QStringLiteral("iCurId"))->AsInteger(), curId);
        // No subjects yet: "Totale ore" is empty, not 0.
        QVERIFY(fc->xqcCurricoli->FieldByName(QStringLiteral("iCurTotOre"))->IsNull());
        QVERIFY(fm->xqcCurMat->Active() && fm->xqcCurMat->IsEmpty());

        // Three subjects, each placed last; the total follows.
        const int hours[] = {132, 99, 66};
        // Subject 1 comes twice on purpose, so a curriculum must accept a repeated subject. The
        // hours all differ, which lets order() tell the rows apart.
        const int subjects[] = {1, 2, 1};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(fm->xacInsert->Execute());
            QVERIFY(fm->xdliMatId->SetKeyValue(subjects[i]));
            Type(fm->xdeiCurMatOre, QString::number(hours[i]));
            Type(fm->xdeiCurMatAnniCorso, QStringLiteral("5"));
            // Only the second subject gets the flag. The click lands 5 pixels from the left edge
            // at half height, to hit the box itself.
            if (i == 1)
                QTest::mouseClick(fm->xdclCurMatBaseInd, Qt::LeftButton, {},
                                  QPoint(5, fm->xdclCurMatBaseInd->height() / 2));
            QVERIFY(fm->xacPost->Execute());
            QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
            // Posting a subject changes the curriculum's total, yet the curricula cursor must
            // remain on the same row, or the next subject would go to another curriculum.
            QCOMPARE(fc->xqcCurricoli->FieldByName(QStringLiteral("iCurId"))->AsInteger(), curId);
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                       {{QStringLiteral("c"), curId}}),
                 3);
        // Reads the table rather than the list on screen, giving "position:hours" pairs, so it
        // proves what was really written.
        auto order = [&] {
            QStringList out;
            QSqlQuery q(c->Database());
            q.exec(QStringLiteral("SELECT iCurMatOrdine, iCurMatOre FROM TCurMat WHERE iCurId = %1 "
                                  "ORDER BY iCurMatOrdine")
                       .arg(curId));
            while (q.next())
                out << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
            return out.join(QLatin1Char(' '));
        };
        QCOMPARE(order(), QStringLiteral("1:132 2:99 3:66"));
        // 132 + 99 + 66 = 297.
        QCOMPARE(fc->xqcCurricoli->FieldByName(QStringLiteral("iCurTotOre"))->AsInteger(), 297);
        // The row with 99 hours is the one flagged in the loop, so its description must be the
        // subject's own name plus the suffix.
        fm->xqcCurMat->Locate(QStringLiteral("iCurMatOre"), 99);
        QCOMPARE(
            fm->xqcCurMat->FieldByName(QStringLiteral("sMatLDesc"))->AsString(),
            c->SelectValue(QStringLiteral("SELECT sMatLDesc FROM TMat_Materie WHERE iMatId = 2"))
                    .toString() +
                QStringLiteral(" (indirizzo)"));

        // Up and down write the positions; RebuildOrder numbers them again.
        fm->xqcCurMat->First();
        // The cursor must travel with the moved subject: it is still on 132 after the swap, which
        // is why a plain Up restores the first order.
        QVERIFY(fm->xacDown->Execute());
        QCOMPARE(order(), QStringLiteral("1:99 2:132 3:66"));
        QCOMPARE(fm->xqcCurMat->FieldByName(QStringLiteral("iCurMatOre"))->AsInteger(), 132);
        QVERIFY(fm->xacUp->Execute());
        QCOMPARE(order(), QStringLiteral("1:132 2:99 3:66"));
        // Spreads the positions to 4, 8 and 12 directly in the table. RebuildOrder must close the
        // gaps to 1, 2, 3 and keep the sequence.
        c->ExecSQL(QStringLiteral(
                       "UPDATE TCurMat SET iCurMatOrdine = iCurMatOrdine * 4 WHERE iCurId = :c"),
                   {{QStringLiteral("c"), curId}});
        fm->RebuildOrder();
        QCOMPARE(order(), QStringLiteral("1:132 2:99 3:66"));
        // Changing the hours of a subject: the total follows.
        fm->xqcCurMat->Last();
        Type(fm->xdeiCurMatOre, QStringLiteral("33"));
        QVERIFY(fm->xacPost->Execute());
        // The last subject went from 66 to 33 hours: 132 + 99 + 33 = 264.
        QCOMPARE(fc->xqcCurricoli->FieldByName(QStringLiteral("iCurTotOre"))->AsInteger(), 264);
        QCOMPARE(fm->xqcCurMat->FieldByName(QStringLiteral("iCurMatOre"))->AsInteger(), 33);
        // Removing a subject.
        dlg->Answers << mrYes;
        // The cursor is still on the subject with 33 hours, so that one goes and the total falls
        // from 264 to 231.
        QVERIFY(fm->xacDelete->Execute());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                       {{QStringLiteral("c"), curId}}),
                 2);
        QCOMPARE(fc->xqcCurricoli->FieldByName(QStringLiteral("iCurTotOre"))->AsInteger(), 231);

        // Removing the curriculum asks first; No keeps it.
        dlg->Messages.clear();
        dlg->Answers << mrNo;
        fc->xacDelete->Execute();
        QCOMPARE(
            dlg->Texts().value(0),
            QStringLiteral(
                "ATTENZIONE! verranno cancellate tutte le materie associate.\r\n\r\n Confermi ?"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli WHERE iCurId = :c"),
                       {{QStringLiteral("c"), curId}}),
                 1);
        QCOMPARE(fc->xqcCurricoli->RecordCount(), 1);
        dlg->Answers << mrYes;
        QVERIFY(fc->xacDelete->Execute());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli WHERE iCurId = :c"),
                       {{QStringLiteral("c"), curId}}),
                 0);
        // Deleting the curriculum must take its two remaining subjects along, leaving no orphan
        // rows in TCurMat.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                       {{QStringLiteral("c"), curId}}),
                 0);
        QVERIFY(fm->xqcCurMat->IsEmpty());
    }

    void subjectLookupOffersNoDeletedSubject()
    {
        const int deleted =
            count(QStringLiteral("SELECT MIN(iMatId) FROM TMat_Materie WHERE iMatId >= 1000000"));
        QVERIFY(deleted > 0);
        // The undo statement sets dDelete back to NULL. The subject is marked before the window is
        // built, so the lookup meets it already deleted.
        const auto restore = ExamTest::Change(
            c.get(),
            QStringLiteral("UPDATE TMat_Materie SET dDelete = '2020-01-01' WHERE iMatId = :m"),
            QStringLiteral("UPDATE TMat_Materie SET dDelete = NULL WHERE iMatId = :m"),
            {{QStringLiteral("m"), deleted}});
        TfmEmsCurricoli w;
        w.show();
        // The caller owns the returned form, hence the delete at the end.
        TfmBrSearch *form = w.frEmsCurMaterieCurricoli->xdliMatId->CreateSearchForm();
        // Field 0 is the subject id: hidden from the user and not searchable, but still the column
        // that RowValue(r, 0) reads below.
        QVERIFY(!form->GetFields(0)->Visible && !form->GetFields(0)->Indexed);
        QCOMPARE(form->GetFields(1)->Caption, QStringLiteral("Descrizione"));
        QVERIFY(form->GetFields(1)->Visible && form->GetFields(1)->Indexed);
        form->Search();
        // Locate and the loop must see the complete result; a row not yet loaded could hide the
        // deleted subject.
        form->DataSet()->FetchAll();
        // The loop allows ids 1, 2 and those from 1000000 up. More than two results therefore
        // means that at least one subject of the upper range is offered.
        QVERIFY(form->ResultCount() > 2);
        QVERIFY(!form->DataSet()->Locate(QStringLiteral("iMatId"), deleted));
        for (int r = 0; r < form->DataSet()->RecordCount(); ++r) {
            const int id = form->DataSet()->RowValue(r, 0).toInt();
            QVERIFY(id == 1 || id == 2 || id >= 1000000);
        }
        delete form;
    }

    void duplicateInTheSameYear()
    {
        TfmEmsCurricoli w;
        w.show();
        TfrEmsCurricoli *fc = w.frEmsCurricoliCurricoli;
        TBrQueryCollection *cur = fc->xqcCurricoli;
        // The source is the second curriculum, so a cursor that jumped back to the top would be
        // noticed.
        cur->Next();
        const int source = cur->FieldByName(QStringLiteral("iCurId"))->AsInteger();
        const QString desc = cur->FieldByName(QStringLiteral("sCurDesc"))->AsString();
        const int subjects = count(QStringLiteral("SELECT COUNT(*) FROM TCurMat WHERE iCurId = :c"),
                                   {{QStringLiteral("c"), source}});
        const int before = count(
            QStringLiteral("SELECT COUNT(*) FROM TCur_Curricoli WHERE dStart = '2026-09-01'"));
        QVERIFY(fc->obCloneCurricolo && fc->obCloneCurricolo->isVisibleTo(&w));
        // No: nothing changes.
        dlg->Answers << mrNo;
        // Answering No still counts as a normal run, so Execute returns true. It returns false
        // further down, where the copy ends in an error.
        QVERIFY(fc->acCloneCurricolo->Execute());
        QCOMPARE(dlg->LastText(), QStringLiteral("Confermi la duplicazione ?"));
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TCur_Curricoli WHERE dStart = '2026-09-01'")),
                 before);
        QCOMPARE(cur->FieldByName(QStringLiteral("iCurId"))->AsInteger(), source);
        // Yes: a copy in the same year, with its subjects, under the cursor.
        dlg->Answers << mrYes;
        QVERIFY(fc->acCloneCurricolo->Execute());
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TCur_Curricoli WHERE dStart = '2026-09-01'")),
                 before + 1);
        const int copy = cur->FieldByName(QStringLiteral("iCurId"))->AsInteger();
        QVERIFY(copy != source && copy >= 1000000);
        QCOMPARE(cur->FieldByName(QStringLiteral("sCurDesc"))->AsString(), desc);
        QCOMPARE(w.frEmsCurMaterieCurricoli->xqcCurMat->RecordCount(), subjects);
        // The copy must have closed its own transaction; the next step also needs the connection
        // free to open one.
        QVERIFY(!c->InTransaction());

        // No transaction could start: the user is told, nothing is written, the cursor stays.
        QVERIFY(c->StartTransaction());
        // The test itself now holds the connection's transaction, so the one "Duplica" tries to
        // open is refused even though the user answers Yes.
        dlg->Messages.clear();
        dlg->Answers << mrYes;
        fc->acCloneCurricolo->Execute();
        QCOMPARE(dlg->LastText(),
                 QStringLiteral(
                     "Impossibile avviare la transazione: il curricolo non è stato duplicato."));
        QCOMPARE(cur->FieldByName(QStringLiteral("iCurId"))->AsInteger(), copy);
        // Ends the test's own transaction, so that the following duplications can start theirs.
        c->Rollback();
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TCur_Curricoli WHERE dStart = '2026-09-01'")),
                 before + 1);

        // A failing copy is rolled back and leaves no transaction open.
        c->ExecSQL(QStringLiteral("CREATE EXCEPTION EXAM_TEST_FAIL 'copia rifiutata'"));
        // The trigger rejects inserts into TCurMat only, so a new row in TCur_Curricoli is not
        // blocked. The count below must still be before + 1, which shows that the rollback covers
        // the curriculum as well as its subjects.
        c->ExecSQL(QStringLiteral("CREATE TRIGGER EXAM_TEST_CUR FOR TCurMat BEFORE INSERT AS BEGIN "
                                  "EXCEPTION EXAM_TEST_FAIL; END"));
        dlg->Messages.clear();
        dlg->Answers << mrYes;
        QVERIFY(!fc->acCloneCurricolo->Execute()); // the error is shown
        QVERIFY(dlg->LastText().contains(QStringLiteral("copia rifiutata")));
        QVERIFY(!c->InTransaction());
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TCur_Curricoli WHERE dStart = '2026-09-01'")),
                 before + 1);
        // The trigger goes first because it refers to the exception, and Firebird refuses to drop
        // an object that is still in use.
        c->ExecSQL(QStringLiteral("DROP TRIGGER EXAM_TEST_CUR"));
        c->ExecSQL(QStringLiteral("DROP EXCEPTION EXAM_TEST_FAIL"));
        // The same action must work again once the obstacle is gone. The total of before + 2
        // counts the two successful copies and nothing from the refused attempts.
        dlg->Answers << mrYes;
        QVERIFY(fc->acCloneCurricolo->Execute());
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM TCur_Curricoli WHERE dStart = '2026-09-01'")),
                 before + 2);
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_EmsFCurricoli)
#include "tst_EmsFCurricoli.moc"
