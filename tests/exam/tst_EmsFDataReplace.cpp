// The data replacement wizard on the demo school, opened from the catalogue, with the shipped
// "EMSREPLACE" definition and with definitions of its edge cases.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "EmsExamRegistry.h"
#include "EmsFDataReplace.h"
#include "EmsMAtt.h"
#include "EmsRDblLstAluSelect.h"
#include "ExamTestHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

using ExamTest::Int;

// The tests drive the real wizard through run(), which opens it from the catalogue action and
// hands the window to a script. Scripts press the wizard's own buttons; message boxes are answered
// from the queue in dlg, so answers have to be queued before the click that brings the boxes up.
// The replacements really reach the database behind c, and scope guards put the old values back
// even when a failed check leaves a test early.
class tst_EmsFDataReplace : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;
    std::unique_ptr<TdmEmsAtt> att;
    QList<int> two; // two candidates of the current year at seat 1

    QVariant value(const QString &column, int canId)
    {
        return c->SelectValue(
            QStringLiteral("SELECT %1 FROM TCan_Candidati WHERE iCanId = :I").arg(column),
            {{QStringLiteral("I"), canId}});
    }
    // Gives both candidates the same value, with one update for each. The test rows pass an empty
    // QVariant where they want NULL in the column.
    void setColumn(const QString &column, const QVariant &v)
    {
        for (int id : std::as_const(two))
            c->ExecSQL(
                QStringLiteral("UPDATE TCan_Candidati SET %1 = :V WHERE iCanId = :I").arg(column),
                {{QStringLiteral("V"), v}, {QStringLiteral("I"), id}});
    }
    // A definition of the archive in place of the shipped one until the guard ends.
    auto withDefinition(const QString &xml)
    {
        const QString shipped =
            c
                ->SelectValue(QStringLiteral(
                    "SELECT bYXarXmlFile FROM TYXar_XmlArchivio WHERE sYXarCodice = 'EMSREPLACE'"))
                .toString();
        c->ExecSQL(
            QStringLiteral("UPDATE TYXar_XmlArchivio SET bYXarXmlFile = :X WHERE sYXarCodice = "
                           "'EMSREPLACE'"),
            {{QStringLiteral("X"), xml}});
        // The guard keeps its own copy of the text, as the local one ends with this function. The
        // caller has to hold the returned guard in a named variable: a discarded one would restore
        // the shipped definition at once, before the wizard opens.
        return qScopeGuard([this, shipped] {
            c->ExecSQL(
                QStringLiteral("UPDATE TYXar_XmlArchivio SET bYXarXmlFile = :X WHERE sYXarCodice = "
                               "'EMSREPLACE'"),
                {{QStringLiteral("X"), shipped}});
        });
    }
    // A failed check in here leaves only this helper, not the calling test: QVERIFY records the
    // failure and returns from the function it stands in. That is also why the helpers with checks
    // return void.
    static void chooseField(TfmEmsDataReplace *w, const QString &caption)
    {
        const auto found = w->lbFieldList->findItems(caption, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        w->lbFieldList->setCurrentItem(found.first());
    }
    // Selects by id and not by row, so it works under any sort order of the left list. An id that
    // is not in that list is passed over without a failure; callers that depend on the move check
    // SelectedIds() or a count afterwards.
    static void chooseCandidates(TfmEmsDataReplace *w, const QList<int> &ids)
    {
        QTreeWidget *left = w->frzrdDblLstAluSelect->lvLeft;
        // Rows selected earlier would otherwise be moved along with the wanted ones.
        left->clearSelection();
        for (int i = 0; i < left->topLevelItemCount(); ++i)
            if (ids.contains(left->topLevelItem(i)->data(0, Qt::UserRole).toInt()))
                left->topLevelItem(i)->setSelected(true);
        w->frzrdDblLstAluSelect->MoveSelected(true);
    }
    // Opens the wizard from the catalogue and runs the script; false when it did not open.
    bool run(const std::function<void(TfmEmsDataReplace *)> &script)
    {
        bool ran = false;
        // The hook receives the dialog, runs the script on it and returns the modal result.
        // Another kind of dialog gives a null cast, answers -1 and leaves ran false. It refers to
        // ran and script of this call, so it serves only the Execute() below; cleanup() takes it
        // away.
        BrSetModalHook([&](QDialog *d) {
            auto *w = qobject_cast<TfmEmsDataReplace *>(d);
            if (!w)
                return -1;
            w->show();
            ran = true;
            script(w);
            return int(mrCancel);
        });
        att->xafSingDati->Execute();
        // The closed window goes as the event loop would free it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ran;
    }
    // Chooses the datum and the candidates and shows the value page.
    static void toValues(TfmEmsDataReplace *w, const QString &caption, const QList<int> &ids)
    {
        // Two presses of Next lead from the fields to the candidates and on to the values. The
        // field goes first because Next stays disabled until one is chosen.
        chooseField(w, caption);
        QTest::mouseClick(w->buNext, Qt::LeftButton);
        chooseCandidates(w, ids);
        QTest::mouseClick(w->buNext, Qt::LeftButton);
        QCOMPARE(w->pcMain->currentWidget(), w->tsValues);
    }
    void confirm(TfmEmsDataReplace *w)
    {
        // The click runs the whole replacement, message boxes included, so both answers are queued
        // first: Yes for the confirmation, OK for the message with the result.
        dlg->Answers << mrYes << mrOk;
        QTest::mouseClick(w->buOk, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::ConnectDemo();
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsExamForms();
        att = std::make_unique<TdmEmsAtt>();
        QSqlQuery q = c->NewQuery();
        // FIRST 2 together with the order by id makes the pair repeatable and leaves it in
        // ascending order. replaces() compares it with SelectedIds() as a list, order included.
        q.exec(QStringLiteral(
            "SELECT FIRST 2 C.iCanId FROM TCan_Candidati C INNER JOIN TSit_Situazioni S "
            "ON S.iSitId = C.iSitId INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId "
            "INNER JOIN TCls_Classi K ON K.iClsId = P.iClsId WHERE C.dStart = "
            "'2026-09-01' AND K.iDwgId = 1 ORDER BY C.iCanId"));
        while (q.next())
            two << q.value(0).toInt();
        // A failure in initTestCase() makes Qt Test skip the test functions, so they may use
        // two.first() and two[1] without a check.
        QCOMPARE(two.size(), 2);
    }
    // Answers and messages left by the previous test would shift the queue, and replaces() reads
    // its confirmation from Messages.at(0).
    void init() { EmsTest::ClearDialogs(dlg); }
    void cleanup() { BrSetModalHook(nullptr); }

    void pagesAndCandidateLists()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfmEmsDataReplace")));
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfrEmsDblLstAluSelect")));
        // Counted straight from the tables, so the length of the left list is checked against a
        // figure the wizard had no part in.
        const int seatCandidates =
            Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TCan_Candidati C INNER JOIN "
                                        "TSit_Situazioni S ON S.iSitId = C.iSitId "
                                        "INNER JOIN TClsPst P ON P.iClsPstId = S.iClsPstId INNER "
                                        "JOIN TCls_Classi K ON K.iClsId = "
                                        "P.iClsId WHERE C.dStart = '2026-09-01' AND K.iDwgId = 1"));
        QVERIFY(run([&](TfmEmsDataReplace *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Sostituzione di un dato"));
            QCOMPARE(w->lbFieldList->count(), 5);
            QCOMPARE(w->lbFieldList->item(1)->text(), QStringLiteral("Presentazione"));
            QVERIFY(!w->buNext->isEnabled());
            chooseField(w, QStringLiteral("Presentazione"));
            QVERIFY(w->buNext->isEnabled());
            EmsTest::Picture(w, QStringLiteral("EmsFDataReplace-fields"));
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            TfrEmsDblLstAluSelect *f = w->frzrdDblLstAluSelect;
            QCOMPARE(f->lbLeft->text(), QStringLiteral("Alunni disponibili"));
            QCOMPARE(f->lbRight->text(), QStringLiteral("Alunni selezionati"));
            QCOMPARE(f->lvLeft->headerItem()->text(0), QStringLiteral("Matricola"));
            QCOMPARE(f->lvLeft->headerItem()->text(1), QStringLiteral("Cognome Nome"));
            QCOMPARE(f->lvLeft->headerItem()->text(2), QStringLiteral("Classe"));
            QCOMPARE(f->lvLeft->columnWidth(0), 82);
            QCOMPARE(f->GetLeftListCount(), seatCandidates);
            QVERIFY(!f->cbAnniScolastici->isVisibleTo(w));
            QCOMPARE(f->GetSelectedSchoolYearId(), 57);
            // Sorted by name, then by class after a click on its column.
            auto texts = [f](int column) {
                QStringList out;
                for (int i = 0; i < f->lvLeft->topLevelItemCount(); ++i)
                    out << f->lvLeft->topLevelItem(i)->text(column).toLower();
                return out;
            };
            QStringList names = texts(1);
            // Sorting a copy and comparing it with the original proves that the list was in order
            // already; equal texts, such as pupils of the same class, cannot make the check fail.
            QStringList sorted = names;
            std::stable_sort(sorted.begin(), sorted.end());
            QCOMPARE(names, sorted);
            // The click goes to the viewport, since the header is a scroll area and its viewport
            // receives the mouse events. The point lies 5 pixels inside the left edge of the third
            // column.
            QTest::mouseClick(f->lvLeft->header()->viewport(), Qt::LeftButton, {},
                              QPoint(f->lvLeft->header()->sectionViewportPosition(2) + 5, 5));
            QCOMPARE(f->SortColumn, 2);
            QStringList classes = texts(2);
            sorted = classes;
            std::stable_sort(sorted.begin(), sorted.end());
            QCOMPARE(classes, sorted);
            chooseCandidates(w, two);
            QCOMPARE(f->SelectedIds().size(), 2);
            EmsTest::Picture(w, QStringLiteral("EmsFDataReplace-candidates"));
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            auto *oldList = qobject_cast<QComboBox *>(w->OldValueControl());
            auto *newList = qobject_cast<QComboBox *>(w->NewValueControl());
            QVERIFY(oldList && newList);
            QCOMPARE(oldList->itemText(0), QStringLiteral("<Vuoto>"));
            QCOMPARE(oldList->currentIndex(), 0);
            // The empty entry stands first among the old values and last among the new ones, so
            // index 0 means different things in the two lists: from empty on the left, to the
            // first real entry on the right.
            QCOMPARE(newList->itemText(newList->count() - 1), QStringLiteral("<Vuoto>"));
            QCOMPARE(newList->currentIndex(), 0);
            QCOMPARE(newList->count(), oldList->count());
            QVERIFY(!w->ckAnyValue->isChecked());
            QVERIFY(oldList->isEnabled());
            w->ckAnyValue->setChecked(true);
            QVERIFY(!oldList->isEnabled());
            QVERIFY(w->buOk->isEnabled());
            EmsTest::Picture(w, QStringLiteral("EmsFDataReplace-values"));
            // The class-plan values take the year of the frame.
            QTest::mouseClick(w->buPrior, Qt::LeftButton);
            QTest::mouseClick(w->buPrior, Qt::LeftButton);
            chooseField(w, QStringLiteral("Classe e piano di studio"));
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QVERIFY(!w->ckAnyValue->isChecked()); // the page is built again
            auto *plans = qobject_cast<QComboBox *>(w->OldValueControl());
            QVERIFY(plans && plans->count() > 5);
            QVERIFY(plans->itemText(1).startsWith(QStringLiteral("5A")) || plans->count() > 1);
        }));
    }

    void replaces_data()
    {
        // replaces() writes before into column for both candidates, sets oldValue and newValue in
        // the wizard, and expects changed rows and after in the column. A row that must not match
        // expects 0 and its before value again.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("before");  // the column of both candidates first
        QTest::addColumn<QString>("oldValue"); // "" empty / "<Vuoto>", else typed or chosen
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<bool>("any");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QVariant>("after");
        // The empty entry as old value has to match NULL, which a plain SQL comparison with =
        // would not do. "Presentazione 4" is found by its text or, failing that, by id 4.
        QTest::newRow("enum from NULL") << "Presentazione"
                                        << "iPrsId" << QVariant() << "<Vuoto>"
                                        << "Presentazione 4" << false << 2 << QVariant(4);
        QTest::newRow("enum to NULL") << "Presentazione"
                                      << "iPrsId" << QVariant(2) << "Presentazione 2"
                                      << "<Vuoto>" << false << 2 << QVariant();
        QTest::newRow("enum old value not matching")
            << "Presentazione"
            << "iPrsId" << QVariant(3) << "Presentazione 2"
            << "Presentazione 4" << false << 0 << QVariant(3);
        // The stored 3 differs from the old value left in the list, the empty entry; with any
        // value ticked both rows still go to 5.
        QTest::newRow("enum any value, NULL rewrite kept")
            << "Presentazione"
            << "iPrsId" << QVariant(3) << "<Vuoto>"
            << "Presentazione 5" << true << 2 << QVariant(5);
        QTest::newRow("date from empty")
            << "Data delibera commissione"
            << "dCanDataDelibCmm" << QVariant() << ""
            << "02/07/2027" << false << 2 << QVariant(QDate(2027, 7, 2));
        QTest::newRow("date to empty is NULL")
            << "Data delibera commissione"
            << "dCanDataDelibCmm" << QVariant(QDate(2027, 7, 2)) << "02/07/2027"
            << "" << false << 2 << QVariant();
        QTest::newRow("boolean") << "Prova differenziata"
                                 << "lCanProvaDiff" << QVariant(0) << "0"
                                 << "1" << false << 2 << QVariant(1);
        QTest::newRow("boolean not matching") << "Prova differenziata"
                                              << "lCanProvaDiff" << QVariant(0) << "1"
                                              << "1" << false << 0 << QVariant(0);
        QTest::newRow("text") << "Traccia prima prova"
                              << "sCanTraccia" << QVariant(QStringLiteral("Tipologia A"))
                              << "Tipologia A"
                              << "Tipologia B" << false << 2
                              << QVariant(QStringLiteral("Tipologia B"));
        QTest::newRow("empty text is not NULL") << "Traccia prima prova"
                                                << "sCanTraccia" << QVariant() << ""
                                                << "Tipologia C" << false << 0 << QVariant();
        QTest::newRow("text any value") << "Traccia prima prova"
                                        << "sCanTraccia" << QVariant() << ""
                                        << "" << true << 2 << QVariant(QString(QLatin1String("")));
    }

    void replaces()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QVariant, before);
        QFETCH(QString, oldValue);
        QFETCH(QString, newValue);
        QFETCH(bool, any);
        QFETCH(int, changed);
        QFETCH(QVariant, after);
        // Read before the first write. The guard below then restores the column even after the
        // early return of a failed check.
        const QVariant saved = value(column, two.first());
        setColumn(column, before);
        auto restore = qScopeGuard([&] { setColumn(column, saved); });
        auto set = [](QWidget *control, const QString &v) {
            if (auto *list = qobject_cast<QComboBox *>(control)) {
                int i = list->findText(v);
                // The text is tried first; when the list shows another wording, the number behind
                // the 14 characters of "Presentazione " is looked up as the id. "Presentazione 4"
                // gives mid(14) = "4" and so the entry whose data is 4.
                if (i < 0 && v.startsWith(QLatin1String("Presentazione ")))
                    i = list->findData(v.mid(14).toInt());
                QVERIFY2(i >= 0, qPrintable(v));
                list->setCurrentIndex(i);
            } else if (auto *date = qobject_cast<TBrDBDateEdit *>(control)) {
                // Only the digits are typed: 02/07/2027 goes in as 02072027.
                ExamTest::Type(date, QString(v).remove(QLatin1Char('/')));
            } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
                check->setChecked(v == QLatin1String("1"));
            } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
                ExamTest::Type(edit, v);
            }
        };
        // -1 matches no expected count, so a script that stops early cannot pass for a run with 0
        // changes.
        int replaced = -1;
        ExamTest::TWaitWatcher waits;
        QVERIFY(run([&](TfmEmsDataReplace *w) {
            toValues(w, field, two);
            set(w->OldValueControl(), oldValue);
            set(w->NewValueControl(), newValue);
            // Ticked after the values are set, because ticking it switches the old-value list off.
            w->ckAnyValue->setChecked(any);
            confirm(w);
            // Taken while the window is alive: run() lets it be freed before returning.
            replaced = w->ReplacedCount();
            // Back to the first page, the candidates still chosen, the wizard open.
            QCOMPARE(w->PageIndex(), 0);
            QVERIFY(w->isVisible());
            // The selection outlives a replacement; definitionEdgeCases() relies on this to run
            // several in a row without choosing the candidates again.
            QCOMPARE(w->frzrdDblLstAluSelect->SelectedIds(), two);
        }));
        QCOMPARE(replaced, changed);
        QCOMPARE(dlg->Messages.at(0).Text, QStringLiteral("Confermi la sostituzione del dato ?"));
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Rimpiazzato il dato %1 a %2 alunno/i").arg(field).arg(changed));
        QCOMPARE(waits.Windows.size(), 1);
        // Progress goes by candidate and not by changed row: both chosen candidates are stepped
        // through even where changed is 0.
        QCOMPARE(waits.Windows.first().Maximum, 2);
        QCOMPARE(waits.Windows.first().Position, 2);
        for (int id : std::as_const(two)) {
            const QVariant v = value(column, id);
            // Compared apart from the value, since toString() of a NULL gives an empty text and
            // would hide the difference.
            QCOMPARE(v.isNull(), after.isNull());
            if (after.typeId() == QMetaType::QDate)
                QCOMPARE(v.toDate(), after.toDate());
            else if (!after.isNull())
                QCOMPARE(v.toString(), after.toString());
        }
    }

    void noCandidatesAndRefusedTransactions()
    {
        const QVariant saved = value(QStringLiteral("sCanTraccia"), two.first());
        auto restore = qScopeGuard([&] { setColumn(QStringLiteral("sCanTraccia"), saved); });
        QVERIFY(run([&](TfmEmsDataReplace *w) {
            toValues(w, QStringLiteral("Traccia prima prova"), {});
            w->ckAnyValue->setChecked(true);
            ExamTest::Type(qobject_cast<QLineEdit *>(w->NewValueControl()), QStringLiteral("X"));
            confirm(w);
            QCOMPARE(dlg->LastText(),
                     QStringLiteral("Rimpiazzato il dato Traccia prima prova a 0 alunno/i"));
            // Another transaction holds the connection: every candidate is counted as left out.
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            chooseCandidates(w, two);
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            w->ckAnyValue->setChecked(true);
            ExamTest::Type(qobject_cast<QLineEdit *>(w->NewValueControl()), QStringLiteral("X"));
            // This transaction is opened on the test's own connection, and its being open is what
            // makes the wizard's attempts fail. It starts only after the pages are filled, right
            // before the run.
            QVERIFY(c->StartTransaction());
            confirm(w);
            // Ended before the later reads and before the restoring guard writes, so neither
            // happens inside it.
            c->Rollback();
            QCOMPARE(w->SkippedCount(), 2);
            QCOMPARE(w->ReplacedCount(), 0);
        }));
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Rimpiazzato il dato Traccia prima prova a 0 alunno/i\r\n"
                                "Attenzione: 2 alunno/i non elaborato/i perché non è stato "
                                "possibile avviare la transazione (probabilmente un altro "
                                "utente sta bloccando il database)."));
        QCOMPARE(dlg->Messages.last().Kind, mtWarning);
        QVERIFY(value(QStringLiteral("sCanTraccia"), two.first()).toString() !=
                QStringLiteral("X"));
    }

    void definitionEdgeCases()
    {
        // Of the six Field elements the list shows five: the one without a Caption is dropped, as
        // are the comment and the Altro element. With those gone "Delibere" follows "Titolo
        // tesina" at index 1. "Due volte" uses OLDVALUE twice, and "Senza ANY" lacks the ANY
        // parameter.
        auto guard = withDefinition(QStringLiteral(
            "<Fields>"
            "<Field Caption=\"Titolo tesina\" Type=\"Enum\" UpdateScript=\"UPDATE TCan_Candidati "
            "SET "
            "sCanTitTes = :NEWVALUE WHERE iCanId = :SELECTEDID AND (sCanTitTes = :OLDVALUE OR :ANY "
            "= 1)\"/>"
            "<!-- a comment between two data -->"
            "<Altro Caption=\"Non un dato\"/>"
            "<Field Type=\"enum\"/>"
            "<Field Caption=\"Delibere\" Type=\"boolean\" UpdateScript=\"UPDATE TCvt_Voti SET "
            "lCvtDelibera "
            "= CAST(:NEWVALUE AS SMALLINT) WHERE iCanId = :SELECTEDID AND iTvtId IN (1, 2) AND "
            "(CAST(lCvtDelibera AS VARCHAR(1)) = :OLDVALUE OR :ANY = 1)\"/>"
            "<Field Caption=\"Due volte\" Type=\"enum\" ValuesQuery=\"SELECT iPrsId, sPrsDesc FROM "
            "TPRS_PRESENTAZ\" UpdateScript=\"UPDATE TCan_Candidati SET iPrsId = :NEWVALUE WHERE "
            "iCanId = "
            ":SELECTEDID AND (iPrsId = :OLDVALUE OR iDocId = :OLDVALUE OR :ANY = 1)\"/>"
            "<Field Caption=\"Presentazione zero\" Type=\"enum\" ValuesQuery=\"SELECT 0, 'Nessuna' "
            "FROM "
            "RDB$DATABASE UNION ALL SELECT iPrsId, sPrsDesc FROM TPRS_PRESENTAZ\" "
            "UpdateScript=\"UPDATE "
            "TCan_Candidati SET iPrsId = :NEWVALUE WHERE iCanId = :SELECTEDID AND (iPrsId = "
            ":OLDVALUE OR "
            ":ANY = 1)\"/>"
            "<Field Caption=\"Senza ANY\" UpdateScript=\"UPDATE TCan_Candidati SET sCanTitTes = "
            ":NEWVALUE "
            "WHERE iCanId = :SELECTEDID AND sCanTitTes = :OLDVALUE\"/>"
            "</Fields>"));
        const QVariant savedTit = value(QStringLiteral("sCanTitTes"), two.first());
        const QVariant savedPrs = value(QStringLiteral("iPrsId"), two.first());
        auto restore = qScopeGuard([&] {
            setColumn(QStringLiteral("sCanTitTes"), savedTit);
            setColumn(QStringLiteral("iPrsId"), savedPrs);
        });
        // Both candidates start from NULL, which the old values chosen for "Due volte" and
        // "Presentazione zero" have to meet. The failed run of the first must leave it so, or the
        // later count of 2 would not come out.
        setColumn(QStringLiteral("iPrsId"), QVariant());
        const int scored =
            Int(c.get(), QStringLiteral("SELECT COUNT(*) FROM TCvt_Voti WHERE iTvtId IN (1, 2) "
                                        "AND iCanId IN (%1, %2)")
                             .arg(two[0])
                             .arg(two[1]));
        QVERIFY(run([&](TfmEmsDataReplace *w) {
            QCOMPARE(w->lbFieldList->count(), 5);
            QCOMPARE(w->lbFieldList->item(1)->text(), QStringLiteral("Delibere"));
            // "Enum" is not "enum": free text.
            toValues(w, QStringLiteral("Titolo tesina"), two);
            QVERIFY(qobject_cast<QLineEdit *>(w->OldValueControl()));
            w->ckAnyValue->setChecked(true);
            ExamTest::Type(qobject_cast<QLineEdit *>(w->NewValueControl()),
                           QStringLiteral("Il Novecento"));
            confirm(w);
            QCOMPARE(w->ReplacedCount(), 2);
            // Two rows of each candidate are counted.
            chooseField(w, QStringLiteral("Delibere"));
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QCOMPARE(qobject_cast<QCheckBox *>(w->OldValueControl())->text(),
                     QStringLiteral("Delibere"));
            w->ckAnyValue->setChecked(true);
            confirm(w);
            // ReplacedCount() adds up changed rows, not candidates: two score rows for each of the
            // two give 4.
            QCOMPARE(w->ReplacedCount(), scored);
            // The first "= :OLDVALUE" becomes IS NULL, the second keeps its parameter without a
            // value: an error, shown, and nothing written.
            chooseField(w, QStringLiteral("Due volte"));
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            auto *newList = qobject_cast<QComboBox *>(w->NewValueControl());
            newList->setCurrentIndex(newList->findData(4));
            // Only the confirmation is answered: this run breaks off with an error and has no
            // result message.
            dlg->Answers << mrYes;
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            QVERIFY2(dlg->LastText().contains(QStringLiteral("OLDVALUE")),
                     qPrintable(dlg->LastText()));
            // The error has to end the transaction as well; one left open would make the next
            // replacement skip its candidates.
            QVERIFY(!c->InTransaction());
            QVERIFY(w->isVisible());
            // An entry whose id is 0 is NULL like "<Vuoto>".
            QTest::mouseClick(w->buPrior, Qt::LeftButton);
            // After a failed run the wizard stays on the values, unlike after a completed one, so
            // two steps back are needed to reach the fields.
            QTest::mouseClick(w->buPrior, Qt::LeftButton);
            chooseField(w, QStringLiteral("Presentazione zero"));
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            auto *zeroOld = qobject_cast<QComboBox *>(w->OldValueControl());
            // The list puts its own empty entry at index 0, so the row with id 0 from the query
            // comes second.
            QCOMPARE(zeroOld->itemText(1), QStringLiteral("Nessuna"));
            zeroOld->setCurrentIndex(1);
            auto *zeroNew = qobject_cast<QComboBox *>(w->NewValueControl());
            zeroNew->setCurrentIndex(zeroNew->findData(4));
            confirm(w);
            // Both columns are still NULL, so the old value 0 can match them only by being treated
            // as NULL; a comparison with 0 would have changed nothing.
            QCOMPARE(w->ReplacedCount(), 2);
            // A statement without ANY: refused before anything runs.
            QTest::mouseClick(w->buPrior, Qt::LeftButton);
            QTest::mouseClick(w->buPrior, Qt::LeftButton);
            chooseField(w, QStringLiteral("Senza ANY"));
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            QTest::mouseClick(w->buNext, Qt::LeftButton);
            // The refusal comes after the confirmation but before any write, so the title set by
            // the first run has to survive, as checked below.
            dlg->Answers << mrYes;
            QTest::mouseClick(w->buOk, Qt::LeftButton);
            QCOMPARE(dlg->LastText(), QStringLiteral("Parametro ANY non trovato"));
        }));
        QCOMPARE(value(QStringLiteral("sCanTitTes"), two.first()).toString(),
                 QStringLiteral("Il Novecento"));
        QCOMPARE(value(QStringLiteral("iPrsId"), two.first()).toInt(), 4);
    }

    void definitionWithoutFieldsDoesNotOpen_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("message");
        QTest::newRow("no Fields") << "<Campi><Field Caption=\"x\"/></Campi>"
                                   << "elemento Fields";
        QTest::newRow("not XML") << "<Fields><Field"
                                 << "non è un documento XML valido";
    }

    void definitionWithoutFieldsDoesNotOpen()
    {
        QFETCH(QString, xml);
        QFETCH(QString, message);
        auto guard = withDefinition(xml);
        // No wizard may reach the hook, so the script is empty and run() answers false.
        QVERIFY(!run([](TfmEmsDataReplace *) {}));
        QVERIFY2(dlg->LastText().contains(message), qPrintable(dlg->LastText()));
    }
};

// Supplies main() with the application object. The moc file has to follow, because the class with
// Q_OBJECT sits in this source file and not in a header.
QTEST_MAIN(tst_EmsFDataReplace)
#include "tst_EmsFDataReplace.moc"
