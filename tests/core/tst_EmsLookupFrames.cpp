// The candidate-position and commissioner-type frames on the demo school.
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrLookupEdit.h"
#include "BrSearch.h"
#include "EmsRSimpleTabCst.h"
#include "EmsRTcoIne.h"
#include "EmsTestSupport.h"
#include "EmsUUtil.h"

#include <QCheckBox>
#include <QTest>

// The slots share one connection and the global values, and Qt Test runs them in the order they
// are declared. Rows changed by one slot are therefore seen by the next: the check on rows 1 and 2
// has to come before the slot that empties the table.
class tst_EmsLookupFrames : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;

    QVariant value(const QString &sql) { return c->SelectValue(sql); }

private slots:
    void initTestCase()
    {
        // Qt Test calls this slot once before the others, which use the connection without testing
        // it.
        c = EmsTest::ConnectDemo();
        TBrScriptedDialogs::Install();
    }

    void positionCheckBoxFollowsTheRowWithoutEditing()
    {
        TfrEmsSimpleTabCst f;
        f.xqcCst->Open();
        // Row 2 is visited before row 1 so that the box has to change from clear to ticked while
        // the frame is open.
        QVERIFY(f.xqcCst->Locate(QStringLiteral("ICSTID"), 2));
        QVERIFY(!f.ckIntEst->isChecked());
        QVERIFY(f.xqcCst->Locate(QStringLiteral("ICSTID"), 1));
        QVERIFY(f.ckIntEst->isChecked());
        // Ticking the box from code while moving between rows must not count as user input, which
        // would put the dataset into edit state.
        QCOMPARE(f.xqcCst->State(), dsBrowse);
        QVERIFY(f.xacDelete->Locked());
    }

    // No statement writes the description: its edit is read-only.
    void positionDescriptionIsReadOnly()
    {
        TfrEmsSimpleTabCst f;
        QVERIFY(f.BrDBEdit1->ReadOnly());
        QVERIFY(!f.BrDBEdit2->ReadOnly());
    }

    // The box stands for ICSTTYPE, ticked for 1 and clear for 2. Posting a change to the
    // description alone must leave the type at 2 and the start date as it was; a click must then
    // turn the type into 1.
    void typeIsSentFromTheCheckBox()
    {
        TfrEmsSimpleTabCst f;
        f.xqcCst->Open();
        QVERIFY(f.xqcCst->Locate(QStringLiteral("ICSTID"), 2));
        const QVariant start =
            value(QStringLiteral("SELECT DSTART FROM TCST_CANDSTATUS WHERE ICSTID = 2"));
        f.xqcCst->Edit();
        f.xqcCst->FieldByName(QStringLiteral("SCSTSDESC"))->SetAsString(QStringLiteral("X"));
        f.xqcCst->Post();
        QCOMPARE(
            value(QStringLiteral("SELECT ICSTTYPE FROM TCST_CANDSTATUS WHERE ICSTID = 2")).toInt(),
            2);
        QCOMPARE(value(QStringLiteral("SELECT SCSTSDESC FROM TCST_CANDSTATUS WHERE ICSTID = 2"))
                     .toString(),
                 QStringLiteral("X"));
        QCOMPARE(value(QStringLiteral("SELECT DSTART FROM TCST_CANDSTATUS WHERE ICSTID = 2")),
                 start);
        // Clicks 5 pixels from the left edge at half height, where the indicator is drawn, because
        // the middle of a wide check box can fall outside its clickable area.
        QTest::mouseClick(f.ckIntEst, Qt::LeftButton, {}, QPoint(5, f.ckIntEst->height() / 2));
        // Nothing called Edit since the last Post, so it is the click that has to open the edit.
        QCOMPARE(f.xqcCst->State(), dsEdit);
        f.xqcCst->Post();
        QCOMPARE(
            value(QStringLiteral("SELECT ICSTTYPE FROM TCST_CANDSTATUS WHERE ICSTID = 2")).toInt(),
            1);
    }

    void clickOnAnEmptyTableInsertsWithTheYearStart()
    {
        // The candidates let go of their positions first, so the delete leaves none pointing at a
        // missing row.
        c->ExecSQL(QStringLiteral("UPDATE TCAN_CANDIDATI SET ICSTID = NULL"));
        c->ExecSQL(QStringLiteral("DELETE FROM TCST_CANDSTATUS"));
        TfrEmsSimpleTabCst f;
        f.xqcCst->Open();
        QVERIFY(f.xqcCst->IsEmpty());
        // With no row to edit, the click has to start an insert and carry its ticked state into
        // it, hence the type 1 expected below.
        f.ckIntEst->click();
        QCOMPARE(f.xqcCst->State(), dsInsert);
        f.xqcCst->FieldByName(QStringLiteral("SCSTSDESC"))->SetAsString(QStringLiteral("N"));
        f.xqcCst->Post();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TCST_CANDSTATUS WHERE ICSTTYPE = 1 AND "
                                      "DSTART = '2026-09-01' AND SCSTSDESC = 'N'"))
                     .toInt(),
                 1);
        // The second row is added without touching the box. It must get type 2, not the 1 of the
        // row before it.
        f.xqcCst->Append();
        f.xqcCst->FieldByName(QStringLiteral("SCSTSDESC"))->SetAsString(QStringLiteral("M"));
        f.xqcCst->Post();
        QCOMPARE(value(QStringLiteral("SELECT ICSTTYPE FROM TCST_CANDSTATUS WHERE SCSTSDESC = 'M'"))
                     .toInt(),
                 2);
    }

    void positionFrameNeedsTheYear()
    {
        // Without a school year the frame has no start date to give new rows, so its constructor
        // is expected to throw.
        xgvmGlobalVar().SetValues(EmsKey::AnsId, QVariant());
        QVERIFY_THROWS_EXCEPTION(EBrInternalError, TfrEmsSimpleTabCst());
        // Puts the year back, because the globals outlive this slot.
        xgvmGlobalVar().SetValues(EmsKey::AnsId, 57);
    }

    void commissionerTypes()
    {
        TfrEmsTcoIne f;
        QCOMPARE(f.FrameCaption(), QStringLiteral("Ruoli Commissario"));
        f.xqcTcoIne->Open();
        const int before = value(QStringLiteral("SELECT COUNT(*) FROM TTCO_TIPOCOMM")).toInt();
        f.xqcTcoIne->Append();
        // The lookup is set by key alone; the query after Post proves that the key reached IINEID
        // in the table.
        QVERIFY(f.xelFunzione->SetKeyValue(3));
        f.xqcTcoIne->FieldByName(QStringLiteral("STCODESC"))
            ->SetAsString(QStringLiteral("Esterno aggiunto"));
        f.xqcTcoIne->Post();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TTCO_TIPOCOMM")).toInt(), before + 1);
        QCOMPARE(value(QStringLiteral(
                           "SELECT IINEID FROM TTCO_TIPOCOMM WHERE STCODESC = 'Esterno aggiunto'"))
                     .toInt(),
                 3);
        // Repeats the change on a row that already exists, since inserting and updating are
        // separate paths: 3 must become 2.
        f.xqcTcoIne->Edit();
        QVERIFY(f.xelFunzione->SetKeyValue(2));
        f.xqcTcoIne->Post();
        QCOMPARE(value(QStringLiteral(
                           "SELECT IINEID FROM TTCO_TIPOCOMM WHERE STCODESC = 'Esterno aggiunto'"))
                     .toInt(),
                 2);
        // The grid shows the new function's description once the row is read again.
        QTRY_COMPARE(
            f.xqcTcoIne->FieldByName(QStringLiteral("SINEDESC"))->AsString(),
            value(QStringLiteral("SELECT SINEDESC FROM TINE_INTEST WHERE IINEID = 2")).toString());
        // Checks that reading the row again left the dataset on the same record.
        QCOMPARE(f.xqcTcoIne->FieldByName(QStringLiteral("STCODESC"))->AsString(),
                 QStringLiteral("Esterno aggiunto"));

        // The form is created here without being shown, to inspect its column setup, and the test
        // deletes it itself.
        TfmBrSearch *form = f.xelFunzione->CreateSearchForm();
        QVERIFY(form);
        TBrSearchField *col = form->GetFields(1);
        QVERIFY(col);
        QCOMPARE(col->Caption, QStringLiteral("Funzione"));
        QCOMPARE(col->Width, 300);
        QVERIFY(col->Visible && col->Indexed);
        delete form;
    }
};

QTEST_MAIN(tst_EmsLookupFrames)
#include "tst_EmsLookupFrames.moc"
