// The parameter dialog (editors by type, the school-year combo, the manager's events with the
// default-processing flag) and the school-year chooser of the data windows.
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrForms.h"
#include "BrGlobalVar.h"
#include "BrParamDialog.h"
#include "BrParamManager.h"
#include "BrSQLConnection.h"
#include "EmsTestGui.h"
#include "EmsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

// Checks the parameter dialog together with its manager, and the window that chooses a school
// year. A manager describes the parameters; Execute shows them in a dialog with an editor for each
// type, and OK stores the values while Cancel leaves them alone. Signals for filling, reading and
// writing an editor let a handler take over a parameter by clearing a flag. A modal hook plays the
// user. The school years come from a table filled once with three known rows, shared by both
// windows.
class tst_BrParamDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;

    // Returns a new manager with the same five parameters, between them covering year, list, date,
    // boolean and string editors. Nothing is loaded yet: a test that wants stored values in the
    // editors calls Load itself.
    std::unique_ptr<TBrParamManager> manager()
    {
        auto m = std::make_unique<TBrParamManager>();
        m->SetConnection(c.get());
        m->AddParam(BrParamKey::SchoolYear, QStringLiteral("Anno scolastico"), bptSchoolYear);
        m->AddParam(BrParamKey::Seat, QStringLiteral("Sede di lavoro"), bptList);
        m->AddParam(QStringLiteral("EMSP_ReportDate"), QStringLiteral("Data delle stampe"), bptDate,
                    QStringLiteral("EMS"));
        m->AddParam(QStringLiteral("EMSP_DefaultTerremoto"), QStringLiteral("Colloquio su 75"),
                    bptBoolean, QStringLiteral("EMS"));
        m->AddParam(QStringLiteral("EMSP_Intestazione"), QStringLiteral("Intestazione"), bptString,
                    QStringLiteral("EMS"));
        connect(m.get(), &TBrParamManager::FillListParam, this,
                [](QObject *editor, TBrParamItem *p, bool &def) {
                    // The signal is not limited to the seat. Returning with def untouched leaves
                    // other parameters to the default processing.
                    if (p->Key != BrParamKey::Seat)
                        return;
                    auto *cb = qobject_cast<QComboBox *>(editor);
                    // The second argument is the item's data and becomes the stored value:
                    // choosing "Succursale" stores 2, not its text or index.
                    cb->addItem(QStringLiteral("Sede centrale"), 1);
                    cb->addItem(QStringLiteral("Succursale"), 2);
                    // Tells the manager that the list has been filled here, so the default
                    // processing is skipped.
                    def = false;
                });
        return m;
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::Connect(EmsTest::FreshDatabase());
        // Leaves just the three years inserted below, since the tests compare the full list and
        // its count.
        c->ExecSQL(QStringLiteral("DELETE FROM TANS_ANNISCOLAST"));
        // Ids are the year minus 1959, so 2007, 2008 and 2009 get 48, 49 and 50. Each year runs
        // from 1 September to 31 August of the next: 2008 ends on 31 August 2009.
        for (int y : {2007, 2008, 2009})
            c->ExecSQL(
                QStringLiteral("INSERT INTO TANS_ANNISCOLAST (IANSID, IANSVALORE, DANSBRENAINIZIO, "
                               "DANSBRENAFINE) VALUES (:I, :V, :D1, :D2)"),
                {{QStringLiteral("I"), y - 1959},
                 {QStringLiteral("V"), y},
                 {QStringLiteral("D1"), QDate(y, 9, 1)},
                 {QStringLiteral("D2"), QDate(y + 1, 8, 31)}});
        // Done once, before any test calls Execute on a manager and expects this dialog in the
        // hook.
        BrInstallParamDialog();
    }

    void init()
    {
        dlg = TBrScriptedDialogs::Install();
        BrSetModalHook(nullptr);
    }

    // The school year changes on 1 September and is named after the calendar year it starts in, so
    // January 2025 still belongs to 2024.
    void defaultSchoolYear_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("year");
        QTest::newRow("august") << QDate(2024, 8, 31) << 2023;
        QTest::newRow("september") << QDate(2024, 9, 1) << 2024;
        QTest::newRow("january") << QDate(2025, 1, 10) << 2024;
    }

    void defaultSchoolYear()
    {
        QFETCH(QDate, today);
        QFETCH(int, year);
        QCOMPARE(TfmBrParamDialog::DefaultSchoolYear(today), year);
    }

    // Goes through the dialog twice with two managers: the first stores a value from each type of
    // editor, the second must show what was stored and leave it unchanged on Cancel.
    void editAndStore()
    {
        auto m = manager();
        QString written;
        connect(m.get(), &TBrParamManager::WriteParam, this,
                [&](QObject *editor, TBrParamItem *p, bool &def) {
                    if (p->Key == QLatin1String("EMSP_Intestazione")) {
                        written = qobject_cast<QLineEdit *>(editor)->text();
                        // Stores a changed text, then clears the flag; otherwise the default write
                        // could replace it with the raw text from the editor.
                        m->SetStoredValue(p->Key, written.toUpper());
                        def = false;
                    }
                });
        QStringList years;
        BrSetModalHook([&](QDialog *d) {
            auto *pd = qobject_cast<TfmBrParamDialog *>(d);
            // Editor returns the widget for a key, and the cast must match the parameter type:
            // combo box, date edit, check box or line edit.
            auto *cbYear = qobject_cast<QComboBox *>(pd->Editor(BrParamKey::SchoolYear));
            for (int i = 0; i < cbYear->count(); ++i)
                years << cbYear->itemText(i);
            // Index 1 is "2008/2009", the middle one of the three years.
            cbYear->setCurrentIndex(1);
            qobject_cast<QComboBox *>(pd->Editor(BrParamKey::Seat))->setCurrentIndex(1);
            qobject_cast<QDateEdit *>(pd->Editor(QStringLiteral("EMSP_ReportDate")))
                ->setDate(QDate(2009, 6, 30));
            qobject_cast<QCheckBox *>(pd->Editor(QStringLiteral("EMSP_DefaultTerremoto")))
                ->setChecked(true);
            QTest::keyClicks(pd->Editor(QStringLiteral("EMSP_Intestazione")),
                             QStringLiteral("Liceo statale"));
            EmsTest::Picture(pd, QStringLiteral("parameter-dialog"));
            QTest::mouseClick(pd->buOk, Qt::LeftButton);
            return pd->result();
        });
        QVERIFY(m->Execute());
        QCOMPARE(years, (QStringList{"2007/2008", "2008/2009", "2009/2010"}));
        // The stored school year is the starting year, 2008, not the row id 49 that the chooser
        // window works with.
        QCOMPARE(m->StoredValue(BrParamKey::SchoolYear).toString(), QStringLiteral("2008"));
        QCOMPARE(m->StoredValue(BrParamKey::Seat).toString(), QStringLiteral("2"));
        // Dates are stored as ISO text and a checked box as "1", whatever format the editors
        // display.
        QCOMPARE(m->StoredValue(QStringLiteral("EMSP_ReportDate")).toString(),
                 QStringLiteral("2009-06-30"));
        QCOMPARE(m->StoredValue(QStringLiteral("EMSP_DefaultTerremoto")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(written, QStringLiteral("Liceo statale"));
        QCOMPARE(m->StoredValue(QStringLiteral("EMSP_Intestazione")).toString(),
                 QStringLiteral("LICEO STATALE"));

        // Shown again: the stored values are read into the editors; Cancel stores nothing.
        auto again = manager();
        // The new manager must load before Execute for the stored values to reach the editors.
        again->Load();
        QString shownYear;
        bool readCalled = false;
        connect(again.get(), &TBrParamManager::ReadParam, this,
                [&](QObject *editor, TBrParamItem *p, bool &def) {
                    if (p->Key == QLatin1String("EMSP_Intestazione")) {
                        qobject_cast<QLineEdit *>(editor)->setText(QStringLiteral("dal gestore"));
                        readCalled = true;
                        // Without this the default read could overwrite the text just set.
                        def = false;
                    }
                });
        BrSetModalHook([&](QDialog *d) {
            auto *pd = qobject_cast<TfmBrParamDialog *>(d);
            shownYear =
                qobject_cast<QComboBox *>(pd->Editor(BrParamKey::SchoolYear))->currentText();
            if (qobject_cast<QLineEdit *>(pd->Editor(QStringLiteral("EMSP_Intestazione")))
                    ->text() != QLatin1String("dal gestore"))
                return -1;
            // Changes the year before cancelling, so the final check proves that an edited value
            // is dropped and 2008 stays.
            qobject_cast<QComboBox *>(pd->Editor(BrParamKey::SchoolYear))->setCurrentIndex(2);
            QTest::mouseClick(pd->buCancel, Qt::LeftButton);
            return pd->result();
        });
        QVERIFY(!again->Execute());
        QVERIFY(readCalled);
        QCOMPARE(shownYear, QStringLiteral("2008/2009"));
        QCOMPARE(again->StoredValue(BrParamKey::SchoolYear).toString(), QStringLiteral("2008"));
    }

    void valueMissingFromTheListIsKept()
    {
        auto m = manager();
        m->SetStoredValue(BrParamKey::Seat, QStringLiteral("7")); // no longer listed
        m->Load();
        BrSetModalHook([&](QDialog *d) {
            auto *pd = qobject_cast<TfmBrParamDialog *>(d);
            // The list offers only 1 and 2, so a stored 7 selects nothing. OK must then keep the
            // old value instead of writing an empty one.
            if (qobject_cast<QComboBox *>(pd->Editor(BrParamKey::Seat))->currentIndex() != -1)
                return -1;
            QTest::mouseClick(pd->buOk, Qt::LeftButton);
            return pd->result();
        });
        QVERIFY(m->Execute());
        QCOMPARE(m->StoredValue(BrParamKey::Seat).toString(), QStringLiteral("7"));
    }

    void schoolYearChooser()
    {
        // Set before the window is built, because its combo is expected to start on this id: 49 is
        // 2008/2009.
        xgvmGlobalVar().SetValues(BrParamKey::SchoolYear, 49);
        TfmBruFAnnoScol w;
        w.setWindowTitle(QStringLiteral("Curricoli"));
        w.show();
        QCOMPARE(w.cbAnniScolastici->count(), 3);
        QCOMPARE(w.cbAnniScolastici->currentText(), QStringLiteral("2008/2009"));
        QCOMPARE(w.GetSelectedAnsId(), 49);
        QCOMPARE(w.GetSelectdAnsBrenaInizio(), QDate(2008, 9, 1));
        QCOMPARE(w.GetSelectdAnsBrenaFine(), QDate(2009, 8, 31));
        int changes = 0;
        // Connected after the window is shown, so the initial selection is not counted.
        connect(&w, &TfmBruFAnnoScol::SchoolYearChanged, this, [&] { ++changes; });
        w.cbAnniScolastici->setFocus();
        // Down moves from 2008/2009 to 2009/2010, id 50, and must signal the change once.
        QTest::keyClick(w.cbAnniScolastici, Qt::Key_Down);
        QCOMPARE(w.GetSelectedAnsId(), 50);
        QCOMPARE(changes, 1);
        EmsTest::Picture(&w, QStringLiteral("school-year-window"));
    }
};

QTEST_MAIN(tst_BrParamDialog)
#include "tst_BrParamDialog.moc"
