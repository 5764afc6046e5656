// SIGTERM ends the program as "Esci" does: an open dialog is cancelled, the windows' unsaved
// edits are dropped without a question, the main window closes and the end action runs.
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrForms.h"
#include "BrMDIMain.h"
#include "BrMemDataSet.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {
class TEditedChild : public TfmBrChildDB
{
public:
    explicit TEditedChild(QWidget *parent = nullptr) : TfmBrChildDB(parent)
    {
        setWindowTitle(QStringLiteral("Finestra modificata"));
        ds = new TBrMemDataSet(this);
        ds->AddFieldDef(QStringLiteral("ID"), ftInteger);
        ds->AddFieldDef(QStringLiteral("DESCR"), ftString, 40);
        ds->CreateDataSet();
        ds->AppendRecord({1, QStringLiteral("Uno")});
        connect(ds, &TBrDataSet::AfterPost, this, [this] { ++posts; });
    }
    TBrMemDataSet *ds;
    int posts = 0;
};
} // namespace

class tst_BrTermination : public QObject
{
    Q_OBJECT

private slots:
    void sigtermClosesLikeExit()
    {
        auto *dlg = TBrScriptedDialogs::Install();
        TfmBrMDIMain main;
        main.show();
        auto *child = new TEditedChild;
        QPointer<TEditedChild> alive(child);
        main.AddMDIChild(child);
        child->ds->Edit();
        child->ds->FieldByName(QStringLiteral("DESCR"))
            ->SetAsString(QStringLiteral("Mezzo scritto"));
        QVERIFY(child->GetModificato());
        int ended = 0;
        BrInstallTerminationHandler(&main, [&ended] { ++ended; });

        // A dialog is open (its own event loop) when the signal arrives.
        QDialog modal(&main);
        int result = -1;
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        QTimer::singleShot(5000, &modal, [&modal] { modal.done(99); }); // never needed
        result = modal.exec();
        QCOMPARE(result, int(QDialog::Rejected));
        QTRY_COMPARE(ended, 1);
        QVERIFY(!main.isVisible());
        QCOMPARE(main.MDIChildCount(), 0);
        QVERIFY(dlg->Messages.isEmpty()); // no question about saving
        QVERIFY(!alive || alive->posts == 0);
        if (alive) {
            QCOMPARE(alive->ds->State(), dsBrowse);
            QCOMPARE(alive->ds->FieldByName(QStringLiteral("DESCR"))->AsString(),
                     QStringLiteral("Uno"));
        }
    }
};

QTEST_MAIN(tst_BrTermination)
#include "tst_BrTermination.moc"
