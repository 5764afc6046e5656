// Grid + detail frames on a real table: editing through bound controls, validation, locked
// actions, packets, sort indexes, the page guard and ordered grids.
#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrFrames.h"
#include "BrPageChange.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrSimpleTabEdit.h"
#include "BrTransaction.h"
#include "EmsTestGui.h"
#include "EmsTestSupport.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

namespace {
// The column order counts: the tests read IUIID as column 0 through RowValue(), and a sort on
// SUIDESC becomes "ORDER BY 2". IUIID breaks ties, so rows with equal IUIORD come out by key.
const char *kSelect = "SELECT IUIID, SUIDESC, IUINUM, DUIDATA, LUIFLAG, ILOCKED, IUIORD "
                      "FROM TUI_TEST ORDER BY IUIORD, IUIID";
}

// One connection and one table serve the whole run. A test that uses TUI_TEST empties and refills
// it with fill(), builds a closed frame with makeFrame(), then opens the dataset and drives the
// frame through its actions, keys and mouse. Results are read back with SQL as well as from the
// dataset.
class tst_BrFrames : public QObject
{
    Q_OBJECT

    std::unique_ptr<TBrSQLConnection> c;
    // Set by init(), which QtTest runs before each test function and each data row. The checks on
    // Messages count on a recorder that holds nothing from the test before.
    TBrScriptedDialogs *dlg = nullptr;

    // Replaces the table's content with ids 1 to n. With n = 3, id 1 is "RIGA 001", 10, 2
    // September 2024, flag 1, position 3, while id 3 has position 1 and is therefore the first row
    // shown by kSelect.
    void fill(int n)
    {
        c->ExecSQL(QStringLiteral("DELETE FROM TUI_TEST"));
        TBrTransaction tr(c.get());
        QVERIFY(tr.StartTransaction());
        QSqlQuery q(c->Database());
        QVERIFY(
            q.prepare(QStringLiteral("INSERT INTO TUI_TEST (IUIID, SUIDESC, IUINUM, DUIDATA, "
                                     "LUIFLAG, ILOCKED, IUIORD) VALUES (?, ?, ?, ?, ?, 0, ?)")));
        for (int i = 1; i <= n; ++i) {
            q.bindValue(0, i);
            // Padding to three digits makes text order agree with number order, which
            // sortIndexInTheStatement() needs. The largest fill is 400 rows, so three digits are
            // enough.
            q.bindValue(1, QStringLiteral("RIGA %1").arg(i, 3, 10, QLatin1Char('0')));
            q.bindValue(2, i * 10);
            q.bindValue(3, QDate(2024, 9, 1).addDays(i));
            q.bindValue(4, i % 2);
            // Positions run against the ids, so a test can tell the order by position from the
            // order by key. The largest value is n, which must stay below the table's limit of
            // 1000.
            q.bindValue(5, n - i + 1);
            QVERIFY(q.exec());
        }
        tr.Commit();
    }

    // Asks the database rather than the dataset, so a check made with it sees what was really
    // written and not what a control or a buffered record holds.
    QVariant value(const QString &sql) { return c->SelectValue(sql); }

    // A frame with its dataset and four bound controls on the detail page.
    struct Fixture
    {
        std::unique_ptr<TfrBrDBRWGrid> frame;
        // The dataset is made with the frame as parent and the controls with its detail page.
        // These pointers are therefore good only while the frame returned by makeFrame() lives.
        TBrQueryCollection *qc = nullptr;
        TBrDBEdit *edDesc = nullptr;
        TBrDBIntEdit *edNum = nullptr;
        TBrDBDateEdit *edData = nullptr;
        TBrDBCheckBox *ckFlag = nullptr;
    };

    // Builds a shown frame of the wanted class with its dataset still closed, so a test can add
    // rules, statements or page options before Open(). The caller owns the frame. A packet of 25
    // makes the dataset fetch in steps; with the default the tests find all their rows right after
    // Open().
    template <class Frame = TfrBrDBRWGrid>
    std::unique_ptr<Frame> makeFrame(Fixture &f, int packet = -1)
    {
        auto frame = std::make_unique<Frame>();
        f.qc = new TBrQueryCollection(frame.get());
        f.qc->Name = QStringLiteral("xqcTest");
        f.qc->SetConnection(c.get());
        f.qc->SetCommandText(QString::fromLatin1(kSelect));
        // No insert, update or delete statement is given here, yet the posts and deletes of the
        // tests must reach TUI_TEST, so the dataset has to work them out from the select.
        f.qc->AutoBuildSQL = true;
        // Deleting and disabling ask first; saving is not in the set, which is why tests that post
        // can require that no dialog appeared.
        f.qc->Confirmations = cfDelete | cfDisable;
        f.qc->PacketRecords = packet;
        frame->xdsMain->SetDataSet(f.qc);
        frame->SetFrameCaption(QStringLiteral("Righe di prova"));
        frame->grFrame->Columns().Add(QStringLiteral("SUIDESC"), QStringLiteral("Descrizione"),
                                      220);
        frame->grFrame->Columns().Add(QStringLiteral("IUINUM"), QStringLiteral("Numero"), 70);
        frame->grFrame->Columns().Add(QStringLiteral("DUIDATA"), QStringLiteral("Data"), 90);
        frame->grFrame->Columns().Add(QStringLiteral("IUIORD"), QStringLiteral("Pos."), 50);
        frame->grFrame->ColumnsChanged();
        f.edDesc = new TBrDBEdit(frame->tsDetail);
        // Typed text is turned to capitals: "nuova riga" is shown and stored as "NUOVA RIGA".
        // Checks on saved descriptions must compare with the capital form.
        f.edDesc->SetUpperCase(true);
        f.edNum = new TBrDBIntEdit(frame->tsDetail);
        f.edData = new TBrDBDateEdit(frame->tsDetail);
        f.ckFlag = new TBrDBCheckBox(QStringLiteral("Riga speciale"), frame->tsDetail);
        frame->AddDetailRow(QStringLiteral("Descrizione"), f.edDesc);
        frame->AddDetailRow(QStringLiteral("Numero"), f.edNum);
        frame->AddDetailRow(QStringLiteral("Data"), f.edData);
        frame->AddDetailRow(QString(), f.ckFlag);
        // The four controls are of different classes, so the list holds them by their common
        // TBrDBControl base and one loop binds them all.
        const QList<std::pair<TBrDBControl *, const char *>> binds = {{f.edDesc, "SUIDESC"},
                                                                      {f.edNum, "IUINUM"},
                                                                      {f.edData, "DUIDATA"},
                                                                      {f.ckFlag, "LUIFLAG"}};
        for (const auto &[ctl, field] : binds) {
            ctl->SetDataSource(frame->xdsMain);
            ctl->SetDataField(QLatin1String(field));
        }
        frame->resize(640, 420);
        // The frame has to be on screen: the tests on hidden pages tell a page behind another tab
        // from a window that is not shown at all.
        frame->show();
        return frame;
    }

private slots:
    // Runs once, before all tests. The CHECK on IUIORD is there to be broken:
    // rebuildOrderIsOneTransaction() writes a position above 999 to make one update fail halfway.
    void initTestCase()
    {
        c = EmsTest::Connect(EmsTest::FreshDatabase());
        c->ExecSQL(QStringLiteral(
            "CREATE TABLE TUI_TEST (IUIID INTEGER NOT NULL PRIMARY KEY, SUIDESC VARCHAR(20), "
            "IUINUM INTEGER, DUIDATA DATE, LUIFLAG SMALLINT, ILOCKED SMALLINT, IUIORD INTEGER, "
            "CONSTRAINT CK_TUI_ORD CHECK (IUIORD IS NULL OR IUIORD < 1000))"));
    }

    void init() { dlg = TBrScriptedDialogs::Install(); }

    // Fills each control the way a user would, with keys and a click, then saves and looks for one
    // row that has all four values.
    void insertThroughControlsAndPost()
    {
        fill(3);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        QCOMPARE(frame->grFrame->model()->rowCount(), 3);
        QVERIFY(frame->xacInsert->Execute());
        QCOMPARE(f.qc->State(), dsInsert);
        QCOMPARE(frame->pcMain->currentWidget(), frame->tsDetail);
        QTest::keyClicks(f.edDesc, QStringLiteral("nuova riga"));
        QCOMPARE(f.edDesc->text(), QStringLiteral("NUOVA RIGA"));
        QTest::keyClicks(f.edNum, QStringLiteral("42"));
        f.edData->setFocus();
        // The digits must start at the first position of the date, so the cursor is taken there
        // without selecting. "15032025" is day, month, year and is stored as 2025-03-15.
        f.edData->home(false);
        QTest::keyClicks(f.edData, QStringLiteral("15032025"));
        // The click lands 6 pixels from the left edge at half height, where the box itself is
        // drawn, and not in the middle of a control that may be wider than its text.
        QTest::mouseClick(f.ckFlag, Qt::LeftButton, {}, QPoint(6, f.ckFlag->height() / 2));
        QVERIFY(f.ckFlag->isChecked());
        EmsTest::Picture(frame.get(), QStringLiteral("frame-detail-inserting"));
        QVERIFY(frame->xacPost->Execute());
        QCOMPARE(f.qc->State(), dsBrowse);
        // A single count over all four columns fails if even one control did not write its field.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TUI_TEST WHERE SUIDESC = 'NUOVA RIGA' "
                                      "AND IUINUM = 42 AND DUIDATA = '2025-03-15' AND LUIFLAG = 1"))
                     .toInt(),
                 1);
        QVERIFY(dlg->Messages.isEmpty());
    }

    // Inserting above the current row of the grid, then cancelling or posting, leaves every
    // other row where it was and the cursor on the row the user was on.
    void insertAboveTheCurrentRowKeepsTheRows()
    {
        fill(3);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        // With three rows the first one shown is id 3, since fill() gave it position 1.
        const QVariant first = f.qc->FieldByName(QStringLiteral("IUIID"))->Value();
        QCOMPARE(frame->grFrame->currentIndex().row(), 0);
        QVERIFY(frame->xacInsert->Execute());
        // RecNo() counts from 1 while grid rows count from 0, so the new record has taken the
        // place of the row the user was on.
        QCOMPARE(f.qc->RecNo(), 1);
        QVERIFY(frame->xacCancel->Execute());
        QCOMPARE(f.qc->RecordCount(), 3);
        QCOMPARE(f.qc->RecNo(), 1);
        QCOMPARE(f.qc->FieldByName(QStringLiteral("IUIID"))->Value(), first);
        QCOMPARE(f.qc->RowValue(0, 0), first);

        // The insert action brought the detail page to the front; going back to the list makes the
        // second insert start from the grid like the first.
        frame->ShowGrid();
        QVERIFY(frame->xacInsert->Execute());
        QTest::keyClicks(f.edDesc, QStringLiteral("sopra"));
        QVERIFY(frame->xacPost->Execute());
        QCOMPARE(f.qc->RecordCount(), 4);
        QCOMPARE(f.qc->FieldByName(QStringLiteral("SUIDESC"))->AsString(), QStringLiteral("SOPRA"));
        // After the post the new record is current at row 0, and the former first row has moved
        // down by exactly one.
        QCOMPARE(f.qc->RowValue(1, 0), first);
        QCOMPARE(frame->grFrame->currentIndex().row(), f.qc->CurrentRow());
    }

    // Showing the detail page leaves the dataset browsing; the first key typed in a bound control
    // is what starts the edit. The cancel here goes through xacCancel and must put the old text
    // back in the control without touching the table.
    void typingStartsEditAndEscCancels()
    {
        fill(3);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        frame->grFrame->selectRow(1);
        // Grid row 1 is record 2, because selectRow() counts from 0. With three rows this is id 2.
        QCOMPARE(f.qc->RecNo(), 2);
        const QString before = f.qc->FieldByName(QStringLiteral("SUIDESC"))->AsString();
        frame->ShowDetail();
        QCOMPARE(f.qc->State(), dsBrowse);
        f.edDesc->selectAll();
        QTest::keyClicks(f.edDesc, QStringLiteral("cambiata"));
        QCOMPARE(f.qc->State(), dsEdit);
        // The field already holds the typed text before any post, so other readers of the record
        // see it while the edit is open.
        QCOMPARE(f.qc->FieldByName(QStringLiteral("SUIDESC"))->AsString(),
                 QStringLiteral("CAMBIATA"));
        QVERIFY(frame->xacCancel->Execute());
        QCOMPARE(f.qc->State(), dsBrowse);
        QCOMPARE(f.edDesc->text(), before);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TUI_TEST WHERE SUIDESC = 'CAMBIATA'"))
                     .toInt(),
                 0);

        // Edited again and saved: the update reaches the row.
        f.edDesc->selectAll();
        QTest::keyClicks(f.edDesc, QStringLiteral("salvata"));
        QVERIFY(frame->xacPost->Execute());
        QCOMPARE(value(QStringLiteral("SELECT SUIDESC FROM TUI_TEST WHERE IUIID = %1")
                           .arg(f.qc->FieldByName(QStringLiteral("IUIID"))->AsInteger()))
                     .toString(),
                 QStringLiteral("SALVATA"));
    }

    // The limit of 20 comes from the VARCHAR(20) column and is set on the control once the dataset
    // is open. Of the 26 letters typed the first 20 are kept, up to T, and the rest are dropped.
    void maxLengthFromField()
    {
        fill(1);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        QCOMPARE(f.edDesc->maxLength(), 20);
        f.edDesc->selectAll();
        QTest::keyClicks(f.edDesc, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(f.edDesc->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    }

    void deleteAsksConfirmation()
    {
        fill(3);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        // The answers are used in order, one for each question: the first delete is refused, the
        // second accepted.
        dlg->Answers = {mrNo, mrYes};
        // Execute() returns true although the answer was No. Its result says that the action ran,
        // not that a record was deleted, so the row count has to be checked separately.
        QVERIFY(frame->xacDelete->Execute());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TUI_TEST")).toInt(), 3);
        QCOMPARE(dlg->Messages.size(), 1);
        QCOMPARE(dlg->Messages.at(0).Kind, mtConfirmation);
        QCOMPARE(dlg->Messages.at(0).DefaultButton, mbNo);
        // Read before the second delete, because afterwards the dataset stands on another record.
        // The refused delete left the cursor where it was.
        const int id = f.qc->FieldByName(QStringLiteral("IUIID"))->AsInteger();
        QVERIFY(frame->xacDelete->Execute());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TUI_TEST")).toInt(), 2);
        QCOMPARE(
            value(QStringLiteral("SELECT COUNT(*) FROM TUI_TEST WHERE IUIID = %1").arg(id)).toInt(),
            0);
        QCOMPARE(frame->grFrame->model()->rowCount(), 2);
    }

    void validationBlocksPost_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("posted");
        QTest::newRow("refused") << QStringLiteral("x") << false;
        QTest::newRow("accepted") << QStringLiteral("buona") << true;
        QTest::newRow("empty refused") << QString() << false;
    }

    // Runs once for each data row with a rule of at least three characters: "x" has one and an
    // empty text none, so both are refused, while "buona" has five and is saved.
    void validationBlocksPost()
    {
        QFETCH(QString, typed);
        QFETCH(bool, posted);
        fill(2);
        Fixture f;
        auto frame = makeFrame(f);
        QObject *sender = nullptr;
        f.edDesc->OnValidate = [&](QObject *s, bool &valid, QString &message) {
            sender = s;
            valid = f.edDesc->text().size() >= 3;
            if (!valid)
                message = QStringLiteral("Descrizione troppo corta");
        };
        f.qc->Open();
        frame->ShowDetail();
        f.edDesc->selectAll();
        // Emptying the control is itself an edit. Without this key the row with no text to type
        // would never leave browse state, and the post would have nothing to validate.
        QTest::keyClick(f.edDesc, Qt::Key_Backspace);
        QTest::keyClicks(f.edDesc, typed);
        QCOMPARE(f.qc->State(), dsEdit);
        frame->xacPost->Execute();
        QCOMPARE(sender, f.edDesc);
        if (posted) {
            QCOMPARE(f.qc->State(), dsBrowse);
            QVERIFY(dlg->Messages.isEmpty());
            QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TUI_TEST WHERE SUIDESC = '%1'")
                               .arg(typed.toUpper()))
                         .toInt(),
                     1);
        } else {
            // A refused post leaves the record in edit, so the user can correct the text and does
            // not lose it.
            QCOMPARE(f.qc->State(), dsEdit);
            QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Descrizione troppo corta")});
            QCOMPARE(dlg->Messages.at(0).Kind, mtWarning);
            // Both rows still start with RIGA, so neither was overwritten by the refused text.
            QCOMPARE(
                value(QStringLiteral("SELECT COUNT(*) FROM TUI_TEST WHERE SUIDESC LIKE 'RIGA%'"))
                    .toInt(),
                2);
        }
    }

    // Controls on a hidden detail page are not refreshed at each move but when they are needed:
    // when read through Text(), validated, or shown. Five rows are shown as ids 5 to 1, so each
    // Next() lowers the id by one. text() is the plain Qt content and shows whether a refresh took
    // place.
    void detailControlsWaitForTheirPage()
    {
        fill(5);
        Fixture f;
        auto frame = makeFrame(f);
        BrRefreshWhenShown(frame->xdsMain, frame->tsDetail);
        f.qc->Open();
        QVERIFY(!f.edDesc->isVisible());
        // Opened with the list in front, the detail page was not laid out.
        const QString first = f.edDesc->text();
        QVERIFY(first.isEmpty());
        const auto field = [&](const char *name) { return f.qc->FieldByName(QLatin1String(name)); };

        // The list in front: the moves leave the detail page as it was.
        f.qc->Next();
        // Two moves from id 5 lead to id 3, while the control must still hold the empty text it
        // had after Open().
        f.qc->Next();
        QCOMPARE(f.edDesc->text(), first);
        // Read through the control, it is up to date.
        QCOMPARE(f.edDesc->Text(), field("SUIDESC")->AsString());
        QCOMPARE(f.edDesc->text(), field("SUIDESC")->AsString());
        QCOMPARE(f.edData->Date(), field("DUIDATA")->AsDateTime().date());

        // A rule that reads another control sees the current record.
        f.qc->Next();
        QString seen;
        f.edDesc->OnValidate = [&](QObject *, bool &valid, QString &) {
            // The rule reads the other control with plain text(), which refreshes nothing. It sees
            // 20, the number of id 2, only if validation brings the bound controls up to date
            // before it runs their rules.
            seen = f.edNum->text();
            valid = true;
        };
        QVERIFY(BrValidateDBControls(frame->xdsMain));
        QCOMPARE(seen, field("IUINUM")->AsString());
        f.edDesc->OnValidate = nullptr;

        // Shown, the page shows the current record.
        f.qc->Next();
        frame->ShowDetail();
        QCOMPARE(f.edDesc->text(), field("SUIDESC")->AsString());
        QCOMPARE(f.edNum->text(), field("IUINUM")->AsString());
        QCOMPARE(f.ckFlag->isChecked(), field("LUIFLAG")->AsInteger() == 1);
        // In front, it follows every move.
        f.qc->Prior();
        QCOMPARE(f.edDesc->text(), field("SUIDESC")->AsString());

        // A window not shown follows every move too.
        frame->ShowGrid();
        // With the whole window hidden the waiting no longer applies: the move that follows must
        // reach the control at once, although the list is still the front page.
        frame->hide();
        f.qc->Next();
        QCOMPARE(f.edDesc->text(), field("SUIDESC")->AsString());
    }

    // The grid is behind the detail page while the dataset is reopened and moved 30 times. Once
    // shown again it must have the right current row, the row selected and its column widths
    // unchanged.
    void gridInTheBackCatchesUpWhenShown()
    {
        fill(40);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        QCOMPARE(frame->grFrame->columnWidth(1), 70);
        frame->ShowDetail();
        QVERIFY(!frame->grFrame->isVisible());
        // Read again and moved while the detail page is in front.
        f.qc->Reopen();
        for (int i = 0; i < 30; ++i)
            f.qc->Next();
        frame->ShowGrid();
        QCOMPARE(frame->grFrame->currentIndex().row(), f.qc->CurrentRow());
        // The current index and the selection are separate in Qt, so a grid could have the right
        // current row and still highlight another one.
        QVERIFY(frame->grFrame->selectionModel()->isRowSelected(f.qc->CurrentRow(), {}));
        QCOMPARE(frame->grFrame->columnWidth(1), 70);
    }

    void invalidDateRefused()
    {
        fill(1);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        f.edData->selectAll();
        // home(false) drops the selection just made, so the digits are typed over the date from
        // its start. "3102" gives 31 February, which is not a date in any year.
        f.edData->home(false);
        QTest::keyClicks(f.edData, QStringLiteral("3102"));
        QCOMPARE(f.qc->State(), dsEdit);
        frame->xacPost->Execute();
        // The record is still in edit after the refusal, so the keys below correct the same edit
        // and do not start a new one.
        QCOMPARE(f.qc->State(), dsEdit);
        QVERIFY(dlg->LastText().contains(QStringLiteral("non è una data valida")));
        // Emptied: the date becomes null and the post goes through.
        f.edData->selectAll();
        QTest::keyClick(f.edData, Qt::Key_Delete);
        QVERIFY(frame->xacPost->Execute());
        QVERIFY(value(QStringLiteral("SELECT DUIDATA FROM TUI_TEST WHERE IUIID = 1")).isNull());
    }

    // A lock holds whichever way the action is reached: it is disabled, Execute() returns false
    // and trigger() does nothing. Not even the delete confirmation may appear. The second half
    // shows that OnExecute takes the place of the default work of an action.
    void lockedActionNeverRuns()
    {
        fill(2);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        frame->xacDelete->SetLocked(true);
        frame->UpdateActions();
        QVERIFY(!frame->xacDelete->isEnabled());
        QVERIFY(!frame->xacDelete->Execute());
        frame->xacDelete->trigger();
        QVERIFY(dlg->Messages.isEmpty());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TUI_TEST")).toInt(), 2);
        // A replaced execution of an unlocked action runs instead of the default.
        int runs = 0;
        frame->xacEdit->OnExecute = [&](TBrAction *) {
            ++runs;
            frame->ShowDetail();
        };
        QVERIFY(frame->xacEdit->Execute());
        QCOMPARE(runs, 1);
        // The default work of xacEdit would have put the record in edit; browse state shows that
        // only the replacement ran.
        QCOMPARE(f.qc->State(), dsBrowse);
    }

    // While a record is being edited, a change of page is undone with a message. The guard sits on
    // the tab widget itself, so a plain setCurrentWidget() meets it just as a click on a tab does.
    // Once the edit is cancelled the same call goes through.
    void pageGuardWhileEditing()
    {
        fill(2);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        QVERIFY(frame->xacEdit->Execute());
        QCOMPARE(f.qc->State(), dsEdit);
        frame->pcMain->setCurrentWidget(frame->tsGrid);
        QCOMPARE(frame->pcMain->currentWidget(), frame->tsDetail);
        QCOMPARE(dlg->LastText(), QStringLiteral("Salvare i dati prima di cambiare pagina."));
        frame->xacCancel->Execute();
        frame->pcMain->setCurrentWidget(frame->tsGrid);
        QCOMPARE(frame->pcMain->currentWidget(), frame->tsGrid);
    }

    void pageChangedByTheProgramPassesTheGuard()
    {
        fill(2);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        QVERIFY(frame->xacEdit->Execute());
        QVERIFY(!BrPageChangeByProgram());
        {
            // The mark lasts as long as the object. Closing the inner scope must not end the outer
            // one, or ShowGrid() below would be refused as if the user had asked for it.
            TBrProgramPageChange outer;
            {
                TBrProgramPageChange inner;
                QVERIFY(BrPageChangeByProgram());
            }
            QVERIFY(BrPageChangeByProgram()); // scopes nest
            frame->ShowGrid();
        }
        QVERIFY(!BrPageChangeByProgram());
        // The page changed although the record is still in edit: the scope lets the change pass
        // and does not end the edit.
        QCOMPARE(frame->pcMain->currentWidget(), frame->tsGrid);
        QVERIFY2(dlg->Messages.isEmpty(), qPrintable(dlg->LastText()));
        frame->ShowDetail();
        frame->ShowGrid(); // the user's again: refused
        QCOMPARE(frame->pcMain->currentWidget(), frame->tsDetail);
        QCOMPARE(dlg->LastText(), QStringLiteral("Salvare i dati prima di cambiare pagina."));
        frame->xacCancel->Execute();
    }

    // With 400 rows and packets of 25 the grid must start with part of the rows and get more as it
    // is scrolled to the end.
    void packetsAsTheGridScrolls()
    {
        fill(400);
        Fixture f;
        auto frame = makeFrame(f, 25);
        f.qc->Open();
        // The view needs its events handled to lay itself out and may fetch more on the way, so
        // the first count is only required to be below 400 and not to be exactly 25.
        QApplication::processEvents();
        const int first = frame->grFrame->model()->rowCount();
        QVERIFY2(first < 400, qPrintable(QString::number(first)));
        QScrollBar *sb = frame->grFrame->verticalScrollBar();
        for (int i = 0; i < 5; ++i) {
            // The maximum is read again on each pass, since it grows as rows arrive.
            sb->setValue(sb->maximum());
            QApplication::processEvents();
        }
        const int later = frame->grFrame->model()->rowCount();
        QVERIFY2(later > first, qPrintable(QStringLiteral("%1 -> %2").arg(first).arg(later)));
        QCOMPARE(later, f.qc->RecordCount());
        // The record label carries a plus sign as long as there are rows not fetched yet.
        QVERIFY(frame->lbRecords->text().contains(QLatin1Char('+')) || f.qc->AllFetched());
        // The last action fetches everything.
        QVERIFY(frame->xacLast->Execute());
        QCOMPARE(frame->grFrame->model()->rowCount(), 400);
        QCOMPARE(frame->grFrame->currentIndex().row(), 399);
        EmsTest::Picture(frame.get(), QStringLiteral("frame-grid"));
    }

    // A click on a column header rewrites the ORDER BY of the statement, and does not just
    // rearrange the rows in the grid. The first row is "RIGA 005" in the order of kSelect and
    // "RIGA 001" after the click.
    void sortIndexInTheStatement()
    {
        fill(5);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        frame->grFrame->ColsIndex().Add(QStringLiteral("SUIDESC"), QStringLiteral("SUIDESC"), true);
        frame->grFrame->ColsIndex().Add(QStringLiteral("IUINUM"), QStringLiteral("IUINUM"), false);
        QCOMPARE(f.qc->FieldByName(QStringLiteral("SUIDESC"))->AsString(),
                 QStringLiteral("RIGA 005"));
        QTest::mouseClick(frame->grFrame->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(frame->grFrame->columnViewportPosition(0) + 10, 5));
        // The sort names the column by its place in the select list: SUIDESC is the second column
        // of kSelect, though it is the first one in the grid.
        QVERIFY(f.qc->CommandText().endsWith(QStringLiteral("ORDER BY 2")));
        f.qc->First();
        QCOMPARE(f.qc->FieldByName(QStringLiteral("SUIDESC"))->AsString(),
                 QStringLiteral("RIGA 001"));
        QVERIFY(frame->grFrame->SortByColumn(0, true));
        QVERIFY(f.qc->CommandText().endsWith(QStringLiteral("ORDER BY 2 DESC")));
        // The new clause replaces the earlier one. Two clauses in one statement would be refused
        // by the server.
        QCOMPARE(f.qc->CommandText().count(QStringLiteral("ORDER BY")), 1);
        // A column whose item is switched off does not sort.
        QVERIFY(!frame->grFrame->SortByColumn(1, false));
    }

    // Only an ORDER BY of the outer statement is replaced. The same words inside brackets, a
    // quoted text or a comment must stay, and then the new clause is added at the end. In each
    // case it starts on a new line, with the blank before the old clause removed.
    void replaceOrderBy_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "SELECT A FROM T"
                              << "SELECT A FROM T\nORDER BY 1";
        QTest::newRow("replaced") << "SELECT A FROM T ORDER BY A"
                                  << "SELECT A FROM T\nORDER BY 1";
        QTest::newRow("inner kept") << "SELECT A FROM (SELECT A FROM T ORDER BY A) X"
                                    << "SELECT A FROM (SELECT A FROM T ORDER BY A) X\nORDER BY 1";
        QTest::newRow("quoted") << "SELECT 'ORDER BY' A FROM T"
                                << "SELECT 'ORDER BY' A FROM T\nORDER BY 1";
        QTest::newRow("comment") << "SELECT A FROM T /* ORDER BY */ WHERE 1=1"
                                 << "SELECT A FROM T /* ORDER BY */ WHERE 1=1\nORDER BY 1";
    }

    void replaceOrderBy()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(BrReplaceOrderBy(sql, QStringLiteral("ORDER BY 1")), expected);
    }

    // The same action sets ILOCKED to 1 and then back to 0, and the question it asks follows the
    // current state of the record. Each run needs its own Yes.
    void disableTogglesLocked()
    {
        fill(2);
        Fixture f;
        auto frame = makeFrame(f);
        f.qc->Open();
        dlg->Answers = {mrYes, mrYes};
        const int id = f.qc->FieldByName(QStringLiteral("IUIID"))->AsInteger();
        QVERIFY(frame->xacDisable->Execute());
        QCOMPARE(
            value(QStringLiteral("SELECT ILOCKED FROM TUI_TEST WHERE IUIID = %1").arg(id)).toInt(),
            1);
        QCOMPARE(dlg->LastText(), QStringLiteral("Disabilitare il record selezionato?"));
        QVERIFY(frame->xacDisable->Execute());
        QCOMPARE(
            value(QStringLiteral("SELECT ILOCKED FROM TUI_TEST WHERE IUIID = %1").arg(id)).toInt(),
            0);
        QCOMPARE(dlg->LastText(), QStringLiteral("Riabilitare il record selezionato?"));
    }

    void orderedGridMovesAndRebuilds()
    {
        fill(4); // positions: id1=4, id2=3, id3=2, id4=1 -> shown 4,3,2,1
        Fixture f;
        auto frame = makeFrame<TfrBrOrdGrid>(f);
        // The parameter and field names are written in mixed case on purpose here: they must match
        // the capital column names that the database returns.
        frame->SetQueryOrder(
            QStringLiteral("UPDATE TUI_TEST T SET T.IUIORD = :iUiOrd WHERE T.IUIID = :iUiId"));
        frame->SetKeyField(QStringLiteral("iUiId"));
        frame->SetOrderField(QStringLiteral("iUiOrd"));
        f.qc->Open();
        auto order = [&] {
            QStringList ids;
            QSqlQuery q(c->Database());
            q.exec(QStringLiteral("SELECT IUIID FROM TUI_TEST ORDER BY IUIORD"));
            while (q.next())
                ids << q.value(0).toString();
            return ids.join(QLatin1Char(','));
        };
        QCOMPARE(order(), QStringLiteral("4,3,2,1"));
        // The first row has nowhere to go up, so the action is off right after opening.
        QVERIFY(!frame->xacUp->isEnabled());
        frame->grFrame->selectRow(1); // id 3
        QVERIFY(frame->xacUp->Execute());
        QCOMPARE(order(), QStringLiteral("3,4,2,1"));
        QCOMPARE(f.qc->FieldByName(QStringLiteral("IUIID"))->AsInteger(), 3);
        QCOMPARE(f.qc->RecNo(), 1);
        // The cursor follows the moved row, so both steps act on id 3: 3,4,2,1 becomes 4,3,2,1 and
        // then 4,2,3,1.
        frame->xacDown->Execute();
        frame->xacDown->Execute();
        QCOMPARE(order(), QStringLiteral("4,2,3,1"));
        QCOMPARE(f.qc->RecNo(), 3);

        // RebuildOrder numbers 1..n in the order shown, in one transaction.
        c->ExecSQL(QStringLiteral("UPDATE TUI_TEST SET IUIORD = 7"));
        // With every position equal to 7, the reload falls back on IUIID and shows 1,2,3,4.
        // RebuildOrder() numbers the rows as shown, so the reload must come first.
        f.qc->Refresh();
        frame->RebuildOrder();
        QCOMPARE(
            value(QStringLiteral(
                      "SELECT LIST(IUIORD, ',') FROM (SELECT IUIORD FROM TUI_TEST ORDER BY IUIID)"))
                .toString(),
            QStringLiteral("1,2,3,4"));
        EmsTest::Picture(frame.get(), QStringLiteral("frame-ordered-grid"));
    }

    // The rows are numbered as shown, ids 4, 3, 2, 1. Id 2 would get 3 + 1000 = 1003, which the
    // CHECK refuses. The failure must leave the positions as fill() wrote them and no transaction
    // open.
    void rebuildOrderIsOneTransaction()
    {
        fill(4);
        Fixture f;
        auto frame = makeFrame<TfrBrOrdGrid>(f);
        // Positions above 999 are refused by the table: the third write fails.
        frame->SetQueryOrder(QStringLiteral(
            "UPDATE TUI_TEST SET IUIORD = :IUIORD + CASE WHEN IUIID = 2 THEN 1000 ELSE 0 END "
            "WHERE IUIID = :IUIID"));
        frame->SetKeyField(QStringLiteral("IUIID"));
        frame->SetOrderField(QStringLiteral("IUIORD"));
        f.qc->Open();
        // BrGuard() turns the failure into a false result and one message, so the test can go on
        // to look at the table.
        QVERIFY(!BrGuard([&] { frame->RebuildOrder(); }));
        QCOMPARE(dlg->Messages.size(), 1);
        QCOMPARE(
            value(QStringLiteral(
                      "SELECT LIST(IUIORD, ',') FROM (SELECT IUIORD FROM TUI_TEST ORDER BY IUIID)"))
                .toString(),
            QStringLiteral("4,3,2,1"));
        QVERIFY(!c->InTransaction());
    }

    // In the read-only frame the editing actions are locked, hidden and refuse to run, while
    // moving through the records still works.
    void readOnlyGridHasNoEditing()
    {
        fill(3);
        Fixture f;
        auto frame = makeFrame<TfrBrDBROGrid>(f);
        f.qc->Open();
        for (TBrAction *a : {frame->xacInsert, frame->xacEdit, frame->xacDelete, frame->xacPost})
            QVERIFY(a->Locked() && !a->isVisible() && !a->Execute());
        QVERIFY(frame->xacNext->Execute());
        QCOMPARE(f.qc->RecNo(), 2);
        EmsTest::Picture(frame.get(), QStringLiteral("frame-readonly-grid"));
    }

    // Enter on a row of a grid without tabs leaves the grid shown (no way back from the detail);
    // with tabs and no editing it shows the detail.
    void rowActivatedWithoutTabsStaysOnTheGrid()
    {
        fill(3);
        Fixture f;
        auto frame = makeFrame<TfrBrDBROGrid>(f);
        f.qc->Open();
        frame->grFrame->setFocus();
        QTest::keyClick(frame->grFrame, Qt::Key_Return);
        QCOMPARE(frame->pcMain->currentWidget(), frame->tsGrid);
        QCOMPARE(f.qc->State(), dsBrowse);

        Fixture g;
        auto other = makeFrame(g);
        g.qc->Open();
        // With editing locked, activating a row can only show the record: the detail page comes to
        // the front and the dataset stays in browse.
        other->xacEdit->SetLocked(true);
        emit other->grFrame->RowActivated();
        QCOMPARE(other->pcMain->currentWidget(), other->tsDetail);
        QCOMPARE(g.qc->State(), dsBrowse);
        QVERIFY(dlg->Messages.isEmpty());
    }

    // This editor builds its grid and its edit controls from a select and a list of properties. It
    // works on TPRS_PRESENTAZ, which initTestCase() does not create, so the test database must
    // already contain it.
    void simpleTableEditorWritesRows()
    {
        c->ExecSQL(QStringLiteral("DELETE FROM TPRS_PRESENTAZ"));
        TfrBrSimpleTabEdit frame;
        frame.SetCaption(QStringLiteral("Presentazione candidato"));
        frame.SetCommandText(
            QStringLiteral("SELECT IPRSID, SPRSDESC, ILOCKED FROM TPRS_PRESENTAZ"));
        frame.Props().Add(QStringLiteral("sPrsDesc"), QStringLiteral("Descrizione"), sttText, 30);
        frame.Execute();
        frame.resize(520, 360);
        frame.show();
        QVERIFY(frame.Executed());
        // IPRSID is in the select but not among the properties, so the first grid column is the
        // description.
        QCOMPARE(frame.grFrame->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Descrizione"));
        for (const QString &text : {QStringLiteral("Interno"), QStringLiteral("Esterno")}) {
            QVERIFY(frame.xacInsert->Execute());
            QTest::keyClicks(frame.Editor(0), text);
            QVERIFY(frame.xacPost->Execute());
        }
        QCOMPARE(
            value(
                QStringLiteral(
                    "SELECT COUNT(*) FROM TPRS_PRESENTAZ WHERE SPRSDESC IN ('Interno', 'Esterno')"))
                .toInt(),
            2);
        // No key is typed in either insert, so a positive minimum shows that the rows were given
        // their keys on the way to the table.
        QVERIFY(value(QStringLiteral("SELECT MIN(IPRSID) FROM TPRS_PRESENTAZ")).toInt() > 0);
        frame.ShowGrid();
        EmsTest::Picture(&frame, QStringLiteral("simple-table-editor"));
    }
};

// Supplies main() with the application object that widgets need. The moc file has to be included
// after it because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_BrFrames)
#include "tst_BrFrames.moc"
