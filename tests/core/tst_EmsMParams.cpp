// The program parameters: the three handlers whose handling differs from the framework's.
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "EmsMParams.h"
#include "EmsTestSupport.h"
#include "EmsUUtil.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QTest>

// Drives TdmEmsParams through the signals of its parameter manager and checks what the handlers do
// with a combo box, the parameter item and the stored value. The handler tests emit FillListParam,
// ReadParam or WriteParam by hand with a flag set to true. A flag that comes back false means the
// handler did the work itself; one that stays true leaves the parameter to the default handling.
// The database is prepared once in initTestCase, and every test builds its own TdmEmsParams on top
// of it.
class tst_EmsMParams : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;

    // The item comes from m's own manager, so pass the same module whose signals the test then
    // emits.
    TBrParamItem *item(TdmEmsParams &m, const QString &key)
    {
        return m.xpmBruParams->FindParam(key);
    }

private slots:
    // The table is emptied first so that the list has exactly three rows. They go in as 5, 1, 2,
    // so the profile with id 1 is not the first row, and a fallback to id 1 can be told from a
    // fallback to the first entry.
    void initTestCase()
    {
        c = EmsTest::Connect(EmsTest::FreshDatabase());
        c->ExecSQL(QStringLiteral("DELETE FROM TPRV_PROFILOVOTI"));
        c->ExecSQL(QStringLiteral(
            "INSERT INTO TPRV_PROFILOVOTI (IPRVID, SPRVLDESC) VALUES (5, 'Quinto')"));
        c->ExecSQL(
            QStringLiteral("INSERT INTO TPRV_PROFILOVOTI (IPRVID, SPRVLDESC) VALUES (1, 'Primo')"));
        c->ExecSQL(QStringLiteral(
            "INSERT INTO TPRV_PROFILOVOTI (IPRVID, SPRVLDESC) VALUES (2, 'Secondo')"));
    }

    void profileList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("written");
        QTest::newRow("first row") << "5"
                                   << "Quinto"
                                   << "5";
        QTest::newRow("empty: id 1") << ""
                                     << "Primo"
                                     << "1";
        QTest::newRow("not a number: id 1") << "x"
                                            << "Primo"
                                            << "1";
        // Id 0 is a valid number without a profile: nothing is selected, and writing keeps the 0
        // instead of falling back to 1.
        QTest::newRow("gone") << "0"
                              << ""
                              << "0";
    }

    void profileList()
    {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        QFETCH(QString, written);
        TdmEmsParams m;
        TBrParamItem *p = item(m, "EMSP_DefaultVotiProfile");
        p->Value = stored;
        QComboBox combo;
        // The old entry shows that filling replaces the list: appending would give 1 + 3 = 4
        // entries, not 3.
        combo.addItem(QStringLiteral("vecchia voce"));
        bool flag = true;
        emit m.xpmBruParams->FillListParam(&combo, p, flag);
        QVERIFY(!flag);
        QCOMPARE(combo.count(), 3);
        // The previous handler left the flag false, so it must be raised again before each signal
        // or the next check would prove nothing.
        flag = true;
        emit m.xpmBruParams->ReadParam(&combo, p, flag);
        QVERIFY(!flag);
        QCOMPARE(combo.currentText(), selected);
        QCOMPARE(combo.width(), 230);
        flag = true;
        emit m.xpmBruParams->WriteParam(&combo, p, flag);
        QVERIFY(!flag);
        QCOMPARE(p->Value, written);
        // Writing has to reach both the item and the store, so both are compared.
        QCOMPARE(m.xpmBruParams->StoredValue(p->Key).toString(), written);
    }

    // The school year changes on 1 September: 31 August 2009 still belongs to 2008/2009, one day
    // later it is 2009/2010. September 2031 would be 2031/2032, which the combo does not offer, so
    // the text ends up empty.
    void septemberDefault_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("31 August") << QDate(2009, 8, 31) << "2008/2009";
        QTest::newRow("1 September") << QDate(2009, 9, 1) << "2009/2010";
        QTest::newRow("not in the list") << QDate(2031, 9, 1) << "";
    }

    void septemberDefault()
    {
        QFETCH(QDate, today);
        QFETCH(QString, proposal);
        TdmEmsParams m;
        // Today is a replaceable function; a fixed date keeps the result independent of the clock.
        m.Today = [today] { return today; };
        QComboBox combo;
        combo.addItems({QStringLiteral("2008/2009"), QStringLiteral("2009/2010")});
        // An entry is selected beforehand, so the empty proposal shows that the handler clears the
        // selection and does not just leave it alone.
        combo.setCurrentIndex(0);
        TBrParamItem *p = item(m, EmsKey::AnsId);
        // The proposal is made for an empty value only; the second half of the test shows that a
        // stored year leaves the flag true.
        p->Value.clear();
        bool flag = true;
        emit m.xpmBruParams->ReadParam(&combo, p, flag);
        QVERIFY(!flag);
        QCOMPARE(combo.currentText(), proposal);
        // A stored year is the framework's to load.
        p->Value = QStringLiteral("2008");
        flag = true;
        emit m.xpmBruParams->ReadParam(&combo, p, flag);
        QVERIFY(flag);
    }

    // Reading publishes the item's value as a global value, and writing takes it back from there.
    // No control is involved, so the signals carry a null pointer.
    void classiTerminaliPassesThrough()
    {
        TdmEmsParams m;
        TBrParamItem *p = item(m, "EMSP_ClassiTerminali");
        p->Value = QStringLiteral("5A;5B");
        bool flag = true;
        emit m.xpmBruParams->ReadParam(nullptr, p, flag);
        QVERIFY(!flag);
        QCOMPARE(xgvmGlobalVar().GetValues(QStringLiteral("EMSP_ClassiTerminali")).toString(),
                 QStringLiteral("5A;5B"));
        flag = true;
        emit m.xpmBruParams->WriteParam(nullptr, p, flag);
        QVERIFY(!flag);
        QCOMPARE(p->Value, QStringLiteral("5A;5B"));
        QCOMPARE(xgvmGlobalVar().GetValues(QStringLiteral("EMSP_ClassiTerminali")).toString(),
                 QStringLiteral("5A;5B"));
        // Writing copies the global value into the parameter and the store, not the other way.
        const QString key = QStringLiteral("EMSP_ClassiTerminali");
        // The null global covers the empty case: toString() gives an empty text, and that must
        // replace "5C" in both the item and the store.
        for (const QVariant &global : {QVariant(QStringLiteral("5C")), QVariant()}) {
            xgvmGlobalVar().SetValues(key, global);
            flag = true;
            emit m.xpmBruParams->WriteParam(nullptr, p, flag);
            QVERIFY(!flag);
            QCOMPARE(p->Value, global.toString());
            QCOMPARE(m.xpmBruParams->StoredValue(key).toString(), global.toString());
        }
    }

    // A stored id that is not a whole number is not published: the user is told and offered
    // the dialog; the dialog cannot store one either.
    void idThatIsNotANumber()
    {
        auto *dialogs = TBrScriptedDialogs::Install();
        int runs = 0;
        // Counts how often the dialog is opened and returns false, as for a user who cancels.
        TBrParamManager::SetDialogRunner([&runs](TBrParamManager &) {
            ++runs;
            return false;
        });
        // The runner refers to the local variable runs, so it must be removed before the function
        // ends. The guard does this and deletes the row even when a check returns early.
        auto restore = qScopeGuard([this] {
            TBrParamManager::SetDialogRunner(nullptr);
            c->ExecSQL(
                QStringLiteral("DELETE FROM TYPRM_PARAMETRI WHERE sYPrmChiave = 'BRUP_DwgId'"));
        });
        c->ExecSQL(QStringLiteral("DELETE FROM TYPRM_PARAMETRI WHERE sYPrmChiave = 'BRUP_DwgId'"));
        // The bad value goes in by plain SQL because SetStoredValue refuses it, as the check
        // further down shows.
        c->ExecSQL(QStringLiteral("INSERT INTO TYPRM_PARAMETRI VALUES (900, 'BR', 'BRUP_DwgId', "
                                  "'1 OR 1=1')"));
        TdmEmsParams m;
        m.xpmBruParams->SetConnection(c.get());
        // The answer is queued before Load() because Load() itself shows the message; mrYes then
        // leads to the single dialog run counted below.
        dialogs->Answers << int(mrYes);
        m.xpmBruParams->Load();
        QVERIFY(xgvmGlobalVar().GetValues(EmsKey::DwgId).isNull());
        QCOMPARE(m.xpmBruParams->InvalidParams(), QStringList{QStringLiteral("Sede di lavoro")});
        QCOMPARE(dialogs->Messages.size(), 1);
        QVERIFY2(dialogs->LastText().contains(QStringLiteral("Sede di lavoro")),
                 qPrintable(dialogs->LastText()));
        QCOMPARE(runs, 1);
        QVERIFY_THROWS_EXCEPTION(
            EBrError, m.xpmBruParams->SetStoredValue(EmsKey::DwgId, QStringLiteral("2; DROP")));
        // The refused call must leave the old text in the store.
        QCOMPARE(m.xpmBruParams->StoredValue(EmsKey::DwgId).toString(), QStringLiteral("1 OR 1=1"));
        // A valid id is published as a global value and takes the parameter off the invalid list
        // at once, without another Load().
        m.xpmBruParams->SetStoredValue(EmsKey::DwgId, QStringLiteral("2"));
        QCOMPARE(xgvmGlobalVar().GetValues(EmsKey::DwgId).toInt(), 2);
        QVERIFY(m.xpmBruParams->InvalidParams().isEmpty());
    }

    void otherParametersAreTheFrameworks()
    {
        TdmEmsParams m;
        bool flag = true;
        emit m.xpmBruParams->ReadParam(nullptr, item(m, "EMSP_ReportDateFormat"), flag);
        QVERIFY(flag);
        // The flag is not raised again here: the first signal has to leave it true, which was just
        // checked.
        emit m.xpmBruParams->WriteParam(nullptr, item(m, EmsKey::DwgId), flag);
        QVERIFY(flag);
    }
};

// The tests use widgets, so the application object made by QTEST_MAIN has to be a QApplication.
// The .moc include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_EmsMParams)
#include "tst_EmsMParams.moc"
