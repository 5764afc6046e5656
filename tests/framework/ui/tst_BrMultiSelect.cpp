// Choosing rows of a master on a snapshot before a report, and the double list.
#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDialogs.h"
#include "BrFrames.h"
#include "BrMemDataSet.h"
#include "BrMultiSelect.h"
#include "EmsTestGui.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Checks how rows of a master dataset are picked for a report, and how items move between the two
// sides of a double list. The selection tests build a dataset in memory, attach it to a
// TBrfrDBDataSet and call SelectForm; a modal hook then works the window's grid and buttons. The
// result is read back from the TBrfrDBDataSet as row positions, keys or a dataset of the chosen
// rows, while the master keeps its place. The double list is tested directly as a widget, without
// a dialog.
class tst_BrMultiSelect : public QObject
{
    Q_OBJECT

    TBrScriptedDialogs *dlg = nullptr;

    // Builds a new master for the calling test, which owns it. Five rows get keys 100 to 104 and
    // numbers RM1 to RM5, so "Istituto tecnico C", at index 2, has key 102 and number RM3. The
    // fields must be defined before CreateDataSet, and the cursor ends on the first row.
    std::unique_ptr<TBrMemDataSet> commissions()
    {
        auto ds = std::make_unique<TBrMemDataSet>();
        ds->Name = QStringLiteral("qcdCommni");
        ds->AddFieldDef(QStringLiteral("ICMMID"), ftInteger);
        ds->AddFieldDef(QStringLiteral("SCMMNUMERO"), ftString, 10);
        ds->AddFieldDef(QStringLiteral("SCMMDENOM"), ftString, 60);
        ds->CreateDataSet();
        ds->KeyFieldName = QStringLiteral("ICMMID");
        const QStringList names = {"Liceo scientifico A", "Liceo classico B", "Istituto tecnico C",
                                   "Istituto professionale D", "Liceo linguistico E"};
        for (int i = 0; i < names.size(); ++i)
            ds->AppendRecord({100 + i, QStringLiteral("RM%1").arg(i + 1), names.at(i)});
        ds->First();
        return ds;
    }

private slots:
    void init()
    {
        dlg = TBrScriptedDialogs::Install();
        BrSetModalHook(nullptr);
    }

    void rowsWithTheSameKeyAreTwoChoices()
    {
        // A class examined by two commissions: two rows, one key.
        auto ds = commissions();
        // Lands at index 5 with key 102, already used at index 2. Only the number and the name
        // tell the two rows apart.
        ds->AppendRecord(
            {102, QStringLiteral("RM9"), QStringLiteral("Istituto tecnico C (seconda)")});
        TBrfrDBDataSet fdd;
        fdd.SetDataSet(ds.get());
        fdd.ShowSelectForm = true;
        BrSetModalHook([&](QDialog *d) {
            auto *f = qobject_cast<TfmBrMultiSelect *>(d);
            f->grSelect->Model()->SetChecked(5, true); // only the second row of key 102
            QTest::mouseClick(f->buOk, Qt::LeftButton);
            return f->result();
        });
        QVERIFY(fdd.SelectForm());
        // The choice is kept by row position. By key, 102 would bring back both rows, or the wrong
        // one.
        QCOMPARE(fdd.SelectedRowIndexes(), QList<int>{5});
        QCOMPARE(fdd.SelectedRows()->RecordCount(), 1);
        QCOMPARE(fdd.SelectedRows()->FieldCount(), 3); // the position is not one of its fields
        // RM9 proves that the second row came through; the first one with this key has RM3.
        QCOMPARE(fdd.SelectedRows()->Fields(1)->AsString(), QStringLiteral("RM9"));
    }

    void chooseRowsOnASnapshot()
    {
        auto ds = commissions();
        // Moves the master off its first row, so that a cursor shifted by the selection would show
        // in the RecNo check further down.
        ds->SetRecNo(3);
        TBrfrDBDataSet fdd;
        fdd.Name = QStringLiteral("xfddCommni");
        fdd.SetDataSet(ds.get());
        fdd.ShowSelectForm = true;
        int before = 0;
        // Called before the window is worked by the hook, with the grid ready to take its columns.
        // Their order matters later: SCMMNUMERO becomes column 0 and SCMMDENOM column 1.
        fdd.OnBeforeSelectForm = [&](TBrfrDBDataSet *sender, TfmBrMultiSelect *form) {
            QCOMPARE(sender, &fdd);
            ++before;
            form->grSelect->Columns().Add(QStringLiteral("SCMMNUMERO"), QStringLiteral("Numero"),
                                          80);
            form->grSelect->Columns().Add(QStringLiteral("SCMMDENOM"),
                                          QStringLiteral("Denominazione"), 300);
            // Empties the list first, so that it holds just the two entries added next.
            form->grSelect->ColsIndex().Clear();
            form->grSelect->ColsIndex().Add(QStringLiteral("SCMMNUMERO"),
                                            QStringLiteral("SCMMNUMERO"), true);
            form->grSelect->ColsIndex().Add(QStringLiteral("SCMMDENOM"),
                                            QStringLiteral("SCMMDENOM"), true);
        };
        BrSetModalHook([&](QDialog *d) {
            auto *f = qobject_cast<TfmBrMultiSelect *>(d);
            // OK with nothing chosen: a warning, the window stays.
            QTest::mouseClick(f->buOk, Qt::LeftButton);
            // QCOMPARE cannot be used in a lambda that returns int. The values -1 and -2 are
            // neither Accepted nor Rejected and tell which step went wrong.
            if (!f->isVisible())
                return -1;
            // Sorted by name, then the first two rows checked with Space.
            f->grSelect->SortByColumn(1, false);
            f->grSelect->setFocus();
            f->grSelect->selectRow(0);
            // Space checks the current row and Down moves to the next, so the keyboard path is
            // tested along with the check marks.
            QTest::keyClick(f->grSelect, Qt::Key_Space);
            QTest::keyClick(f->grSelect, Qt::Key_Down);
            QTest::keyClick(f->grSelect, Qt::Key_Space);
            if (f->CheckedCount() != 2)
                return -2;
            EmsTest::Picture(f, QStringLiteral("multi-select"));
            QTest::mouseClick(f->buOk, Qt::LeftButton);
            return f->result();
        });
        QVERIFY(fdd.SelectForm());
        QCOMPARE(before, 1);
        // Exactly one warning is expected, from the first OK; the second OK, with two rows
        // checked, adds none.
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Selezionare almeno un elemento.")});
        // "Istituto professionale D" (103) and "Istituto tecnico C" (102), in the dataset's order.
        QCOMPARE(fdd.SelectedKeys(), (QVariantList{102, 103}));
        QCOMPARE(fdd.SelectedRows()->RecordCount(), 2);
        QCOMPARE(ds->RecNo(), 3); // the master did not move

        // Inverted, all, none; then cancelled: the report stops.
        BrSetModalHook([&](QDialog *d) {
            auto *f = qobject_cast<TfmBrMultiSelect *>(d);
            f->buAll->click();
            if (f->CheckedCount() != 5)
                return -1;
            f->buNone->click();
            // One row checked out of five, then inverted, must give four checked with row 0 clear.
            f->grSelect->Model()->SetChecked(0, true);
            f->buInvert->click();
            if (f->CheckedCount() != 4 || f->grSelect->Model()->Checked(0))
                return -2;
            QTest::mouseClick(f->buCancel, Qt::LeftButton);
            return f->result();
        });
        QVERIFY(!fdd.SelectForm());

        // Without the window every row is taken.
        fdd.ShowSelectForm = false;
        // The hook that cancels is still installed, so a true result also shows that no window was
        // opened.
        QVERIFY(fdd.SelectForm());
        QCOMPARE(fdd.SelectedRows()->RecordCount(), 5);
    }

    // The boolean names the side throughout: false is the left or source list, true the right or
    // target list. Items are moved, not copied, so the two counts always add up to five here.
    void doubleList()
    {
        TfrBrDoubleListView f;
        f.SetSourceTitle(QStringLiteral("Classi disponibili"));
        f.SetTargetTitle(QStringLiteral("Classi selezionate"));
        f.SetColumns({QStringLiteral("Classe")});
        // Gives the items the data values 11 to 15, from "5A Liceo scientifico" to "5E Liceo
        // scientifico".
        for (int i = 1; i <= 5; ++i)
            f.AddItem(false, {QStringLiteral("5%1 Liceo scientifico").arg(QChar('A' + i - 1))},
                      10 + i);
        f.resize(560, 300);
        f.show();
        QCOMPARE(f.GetLeftListCount(), 5);
        QCOMPARE(f.GetRightListCount(), 0);
        f.lvLeft->topLevelItem(1)->setSelected(true);
        f.lvLeft->topLevelItem(3)->setSelected(true);
        QCOMPARE(f.GetLeftListSelected(), 2);
        f.MoveSelected(true);
        QCOMPARE(f.GetLeftListCount(), 3);
        // Indexes 1 and 3 on the left carry 12 and 14, and the moved items keep their data and
        // relative order.
        QCOMPARE(f.ItemsData(true), (QVariantList{12, 14}));
        // Moved items stay selected in the list they arrive in.
        QCOMPARE(f.GetRightListSelected(), 2);
        EmsTest::Picture(&f, QStringLiteral("double-list"));
        f.MoveAll(true);
        QCOMPARE(f.GetRightListCount(), 5);
        f.MoveAll(false);
        QCOMPARE(f.GetLeftListCount(), 5);
        QCOMPARE(f.lbLeft->text(), QStringLiteral("Classi disponibili"));
    }
};

QTEST_MAIN(tst_BrMultiSelect)
#include "tst_BrMultiSelect.moc"
