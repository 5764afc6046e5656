// Keyboard use of frames and dialogs: insert and edit keys, Esc and Enter inside a dialog.
#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrForms.h"
#include "BrFrames.h"
#include "BrLookupEdit.h"
#include "BrQueryCollection.h"
#include "BrSearch.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "EmsTestGui.h"
#include "EmsTestSupport.h"

#include <QSqlQuery>
#include <QVBoxLayout>
#include <QTest>

// These tests depend on real keyboard focus, so each window is made active before keys are sent.
// Frames stand either in a plain window or in an OK / Cancel dialog, where a modal hook plays the
// user while Execute() runs.
class tst_BrKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;

    // The numbers are not padded, unlike a sortable code: "RIGA 1" is also the start of "RIGA 10",
    // "RIGA 11" and "RIGA 12", which the search test uses. IUKREF is left null.
    void fill(int n)
    {
        c->ExecSQL(QStringLiteral("DELETE FROM TUK_TEST"));
        for (int i = 1; i <= n; ++i)
            c->ExecSQL(QStringLiteral("INSERT INTO TUK_TEST (IUKID, SUKDESC) VALUES (:ID, :D)"),
                       {{QStringLiteral("ID"), i},
                        {QStringLiteral("D"), QStringLiteral("RIGA %1").arg(i)}});
    }

    struct Fixture
    {
        TfrBrDBRWGrid *frame = nullptr;
        TBrQueryCollection *qc = nullptr;
        TBrDBEdit *edDesc = nullptr;
    };

    // Makes the frame inside the given parent with one bound edit on the detail page. It neither
    // shows the frame nor opens the dataset: the caller adds it to a layout and calls Open(). The
    // description edit is the first detail row, so it is the one that gets the focus.
    void build(Fixture &f, QWidget *parent)
    {
        f.frame = new TfrBrDBRWGrid(parent);
        f.qc = new TBrQueryCollection(f.frame);
        f.qc->Name = QStringLiteral("xqcTest");
        f.qc->SetConnection(c.get());
        f.qc->SetCommandText(QStringLiteral("SELECT IUKID, SUKDESC FROM TUK_TEST ORDER BY IUKID"));
        f.qc->AutoBuildSQL = true;
        f.frame->xdsMain->SetDataSet(f.qc);
        f.frame->grFrame->Columns().Add(QStringLiteral("SUKDESC"), QStringLiteral("Descrizione"),
                                        200);
        f.frame->grFrame->ColumnsChanged();
        f.edDesc = new TBrDBEdit(f.frame->tsDetail);
        f.frame->AddDetailRow(QStringLiteral("Descrizione"), f.edDesc);
        f.edDesc->SetDataSource(f.frame->xdsMain);
        f.edDesc->SetDataField(QStringLiteral("SUKDESC"));
    }

    // An OK / Cancel dialog holding the test frame.
    TfmBrOkCancDlg *dialogWithFrame(Fixture &f)
    {
        auto *d = new TfmBrOkCancDlg;
        build(f, d->paClient);
        d->ClientLayout()->addWidget(f.frame);
        return d;
    }

    // Shows a dialog run by the modal hook as the active window, as the user would meet it.
    static bool showActive(QDialog *d)
    {
        d->show();
        d->activateWindow();
        return QTest::qWaitForWindowActive(d);
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::Connect(EmsTest::FreshDatabase());
        c->ExecSQL(QStringLiteral("CREATE TABLE TUK_TEST (IUKID INTEGER NOT NULL PRIMARY KEY, "
                                  "SUKDESC VARCHAR(20), IUKREF INTEGER)"));
    }

    // Runs before each test function, so the messages a test looks at are its own.
    void init() { dlg = TBrScriptedDialogs::Install(); }

    void insertKeyFocusesTheDetailAndEscCancels()
    {
        fill(2);
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        Fixture f;
        build(f, &w);
        lay->addWidget(f.frame);
        w.resize(500, 400);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.qc->Open();
        // The Insert key belongs to the grid, so the grid must have the focus before the key is
        // sent.
        f.frame->grFrame->setFocus();
        QTest::keyClick(f.frame->grFrame, Qt::Key_Insert);
        QCOMPARE(f.qc->State(), dsInsert);
        QCOMPARE(f.frame->pcMain->currentWidget(), f.frame->tsDetail);
        QCOMPARE(QApplication::focusWidget(), f.edDesc);
        QTest::keyClicks(f.edDesc, QStringLiteral("NUOVA"));
        // Esc is pressed in the edit, not in the grid: it must drop the whole new record, and the
        // table keeps its two rows.
        QTest::keyClick(f.edDesc, Qt::Key_Escape);
        QCOMPARE(f.qc->State(), dsBrowse);
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TUK_TEST")).toInt(), 2);

        // Enter on a grid row edits it, with the focus in the detail.
        f.frame->ShowGrid();
        f.frame->grFrame->setFocus();
        QTest::keyClick(f.frame->grFrame, Qt::Key_Return);
        QCOMPARE(f.qc->State(), dsEdit);
        QCOMPARE(f.frame->pcMain->currentWidget(), f.frame->tsDetail);
        QCOMPARE(QApplication::focusWidget(), f.edDesc);
        QVERIFY(dlg->Messages.isEmpty());
    }

    // Enter in a detail edit of a frame inside an OK / Cancel dialog: the edit is saved before
    // the dialog closes with OK.
    void enterInADialogSavesTheEditFirst()
    {
        fill(2);
        Fixture f;
        auto *d = dialogWithFrame(f);
        f.qc->Open();
        bool closed = false;
        // The hook stands in for the modal loop: it gets the dialog, acts as the user, and what it
        // returns is what Execute() gives back. Without it the call would wait for someone to
        // close the dialog.
        BrSetModalHook([&](QDialog *dd) {
            if (!showActive(dd))
                return int(mrNone);
            f.frame->ShowDetail();
            f.edDesc->selectAll();
            QTest::keyClicks(f.edDesc, QStringLiteral("CON INVIO"));
            QTest::keyClick(f.edDesc, Qt::Key_Return);
            // Noted inside the hook, right after the key, so that it shows the effect of Enter
            // alone.
            closed = !dd->isVisible();
            return dd->result();
        });
        const int r = d->Execute();
        // The hook refers to local variables of this function, so it is removed before the first
        // check: a failed check returns at once and would leave it behind for the next test.
        BrSetModalHook({});
        QVERIFY(closed);
        QCOMPARE(r, int(mrOk));
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT SUKDESC FROM TUK_TEST WHERE IUKID = 1"))
                     .toString(),
                 QStringLiteral("CON INVIO"));
        QVERIFY(dlg->Messages.isEmpty());
    }

    // A save refused by the validation keeps the dialog open; Esc drops the edit, a second Esc
    // closes the dialog.
    void refusedSaveKeepsTheDialogOpen()
    {
        fill(2);
        Fixture f;
        auto *d = dialogWithFrame(f);
        f.edDesc->OnValidate = [&](QObject *, bool &valid, QString &message) {
            valid = f.edDesc->text().size() >= 3;
            if (!valid)
                message = QStringLiteral("Descrizione troppo corta");
        };
        f.qc->Open();
        // States and visibility are collected at each step in the hook and compared afterwards,
        // because QtTest's check macros leave with a plain return, which does not fit a lambda
        // that returns an int.
        QList<int> states;
        QList<bool> visible;
        BrSetModalHook([&](QDialog *dd) {
            if (!showActive(dd))
                return int(mrNone);
            f.frame->ShowDetail();
            f.edDesc->selectAll();
            QTest::keyClicks(f.edDesc, QStringLiteral("X"));
            // One letter breaks the rule of three, so Enter can neither save nor close: the record
            // stays in edit and the dialog stays open.
            QTest::keyClick(f.edDesc, Qt::Key_Return);
            states << f.qc->State();
            visible << dd->isVisible();
            // The first Esc is used up by the edit and must not reach the dialog. Only the second,
            // pressed with the dataset browsing, closes it with mrCancel.
            QTest::keyClick(f.edDesc, Qt::Key_Escape);
            states << f.qc->State();
            visible << dd->isVisible();
            QTest::keyClick(f.edDesc, Qt::Key_Escape);
            visible << dd->isVisible();
            return dd->isVisible() ? int(mrNone) : dd->result();
        });
        const int r = d->Execute();
        BrSetModalHook({});
        QCOMPARE(states, (QList<int>{dsEdit, dsBrowse}));
        QCOMPARE(visible, (QList<bool>{true, true, false}));
        QCOMPARE(r, int(mrCancel));
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Descrizione troppo corta")});
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT SUKDESC FROM TUK_TEST WHERE IUKID = 1"))
                     .toString(),
                 QStringLiteral("RIGA 1"));
    }

    // Enter in the search text searches and leaves the choice to the user: the first row is not
    // taken at once; Enter on a row then chooses it.
    void enterInTheSearchTextSearchesOnly()
    {
        fill(12);
        TfmBrSearch form;
        form.SetConnection(c.get());
        // The form puts the search condition in place of ##WHERE##, so the statement must contain
        // the mark and is not valid SQL by itself.
        form.SetSQL(
            QStringLiteral("SELECT IUKID, SUKDESC FROM TUK_TEST WHERE ##WHERE## ORDER BY IUKID"));
        form.FindField(QStringLiteral("SUKDESC"))->Visible = true;
        form.FindField(QStringLiteral("SUKDESC"))->Indexed = true;
        form.Search();
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edSearch->setFocus();
        QTest::keyClicks(form.edSearch, QStringLiteral("RIGA 1"));
        QTest::keyClick(form.edSearch, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(form.ResultCount(), 4); // RIGA 1, 10, 11, 12
        QCOMPARE(QApplication::focusWidget(), form.grSearch);
        // The found rows are ordered by key, 1, 10, 11, 12, with the first one current. One step
        // down and Enter therefore choose key 10.
        QTest::keyClick(form.grSearch, Qt::Key_Down);
        QTest::keyClick(form.grSearch, Qt::Key_Return);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedKey().toInt(), 10);
    }

    // Insert and edit put the focus on the first detail control that takes typing: a read-only
    // edit is passed over, a lookup edit takes it in its text.
    void focusGoesToTheFirstControlThatTakesInput()
    {
        fill(2);
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *frame = new TfrBrDBRWGrid(&w);
        lay->addWidget(frame);
        auto *qc = new TBrQueryCollection(frame);
        qc->SetConnection(c.get());
        qc->SetCommandText(
            QStringLiteral("SELECT IUKID, SUKDESC, IUKREF FROM TUK_TEST ORDER BY IUKID"));
        qc->AutoBuildSQL = true;
        frame->xdsMain->SetDataSet(qc);
        // Three controls are added in this order: a read-only edit, a lookup edit and a plain
        // edit. The first cannot take typing, so the focus must go to the second.
        auto *edId = new TBrDBIntEdit(frame->tsDetail);
        edId->SetReadOnly(true);
        auto *elRef = new TBrDBLookupEdit(frame->tsDetail);
        auto *edDesc = new TBrDBEdit(frame->tsDetail);
        frame->AddDetailRow(QStringLiteral("Codice"), edId);
        frame->AddDetailRow(QStringLiteral("Riferimento"), elRef);
        frame->AddDetailRow(QStringLiteral("Descrizione"), edDesc);
        const QList<std::pair<TBrDBControl *, const char *>> binds = {
            {edId, "IUKID"}, {elRef, "IUKREF"}, {edDesc, "SUKDESC"}};
        for (const auto &[ctl, field] : binds) {
            ctl->SetDataSource(frame->xdsMain);
            ctl->SetDataField(QLatin1String(field));
        }
        w.resize(500, 400);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        qc->Open();
        QVERIFY(frame->xacEdit->Execute());
        // A lookup edit is made of several parts; the focus has to be on its text part, where keys
        // are typed.
        QCOMPARE(QApplication::focusWidget(), elRef->edText);
        QVERIFY(frame->xacCancel->Execute());
        frame->ShowGrid();
        // With the lookup read-only as well, the search for a control goes on to the third row.
        // This time it is tried with an insert, so both actions are covered.
        elRef->SetReadOnly(true);
        QVERIFY(frame->xacInsert->Execute());
        QCOMPARE(QApplication::focusWidget(), edDesc);
        QVERIFY(frame->xacCancel->Execute());
        QVERIFY(dlg->Messages.isEmpty());
    }

    // Tab goes through the detail rows in the order they were added, whatever the order the
    // controls were made in.
    void tabFollowsTheDetailRows()
    {
        fill(1);
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        Fixture f;
        build(f, &w);
        lay->addWidget(f.frame);
        // The last edit is made before the middle one on purpose. Qt's default tab order follows
        // creation, so Tab would go to edLast first if AddDetailRow() did not set the order by
        // rows.
        auto *edLast = new TBrDBEdit(f.frame->tsDetail);
        auto *edMiddle = new TBrDBIntEdit(f.frame->tsDetail);
        f.frame->AddDetailRow(QStringLiteral("Codice"), edMiddle);
        f.frame->AddDetailRow(QStringLiteral("Ancora"), edLast);
        edMiddle->SetDataSource(f.frame->xdsMain);
        edMiddle->SetDataField(QStringLiteral("IUKID"));
        edLast->SetDataSource(f.frame->xdsMain);
        edLast->SetDataField(QStringLiteral("SUKDESC"));
        w.resize(500, 400);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.qc->Open();
        f.frame->ShowDetail();
        // Showing the detail page already puts the focus on the first row, so the two Tab keys
        // start from a known place.
        QCOMPARE(QApplication::focusWidget(), f.edDesc);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edMiddle);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edLast);
    }
};

QTEST_MAIN(tst_BrKeyboard)
#include "tst_BrKeyboard.moc"
