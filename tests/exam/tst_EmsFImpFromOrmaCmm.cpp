// The import from the commission edition on the demo school, with Can.cds files written here.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrClientDataSet.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrWait.h"
#include "EmsExamRegistry.h"
#include "EmsFImpFromOrmaCmm.h"
#include "EmsMAtt.h"
#include "ExamTestHelpers.h"
#include "ImportTestHelpers.h"

#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using namespace ImportTest;
using FT = TBrCdsFieldType;

namespace {
// The fields of Can.cds with their types and the values a record gets unless told otherwise.
struct TFieldDef
{
    // Null for the question flags, whose names fieldName() builds from their position, so read a
    // name through that function and not from here.
    const char *Name;
    FT Type;
    // What the record holds when its hash has no entry for the field. Several texts carry
    // surrounding blanks on purpose, so that the tests can tell that the import trims them.
    QVariant Value;
};
// The order matters: 22 named fields, then 8 and 4 unnamed flags, then the scores. fieldName()
// counts from position 22, so a new named field goes after the flags or the number there must
// change too.
QList<TFieldDef> fieldDefs()
{
    QList<TFieldDef> f = {
        {"ICANID", FT::Integer, 0},
        {"iIncAnsValore", FT::Integer, 2027},
        {"SCSTSDESC", FT::String, "I"},
        {"INTEGR_CRESCO_5", FT::Integer, 2},
        {"SCANTITTES", FT::String, "  La tesina  "},
        {"credfrmdoc", FT::Memo, "Corso \"FCE\" dell'ente"},
        {"TRACCIA1SCRITTO", FT::String, " B1 "},
        {"ULTSPECVAL", FT::Memo, " Ottimo "},
        {"ARGCOLL", FT::Memo, " Leopardi "},
        {"IMATID", FT::Integer, 0},
        {"TRACCIA3SCRITTO", FT::String, "T3"},
        {"LCANLODE", FT::Integer, 1},
        {"LCANPROVADIFF", FT::Integer, 0},
        {"LCANATTESTATO", FT::Integer, 0},
        {"SCANPRESENZA", FT::String, "P"},
        {"DATACOLLOQUIO", FT::DateTime, QDateTime(QDate(2027, 6, 20), QTime(0, 0))},
        {"TIPOMATEMATICA", FT::String, "PNI"},
        {"DCANDATADELIBCMM", FT::Date, QDate(2027, 7, 2)},
        {"SCANMESESESES", FT::String, "07"},
        {"ICAN2P1QS", FT::Integer, 3},
        {"ICAN2P2QS", FT::Integer, 5},
        {"SCANTPLIC", FT::String, "I"},
    };
    // These become LCANQ1LIC to LCANQ8LIC with the values 1, 0, 1, 0 and so on, so a flag read
    // from its neighbour's column shows up as a wrong value.
    for (int i = 1; i <= 8; ++i)
        f.append({nullptr, FT::Integer, i % 2});
    // These become LCANQ1TEC to LCANQ4TEC.
    for (int i = 1; i <= 4; ++i)
        f.append({nullptr, FT::Integer, 1});
    // The two written scores that import for the demo year, 14 and 13, differ from each other and
    // from the interview's 18 and the final 85, so a score stored under the wrong kind cannot
    // pass.
    f += QList<TFieldDef>{
        {"VOTO1SCRITTO", FT::Integer, 14},  {"lCanDelib1Prova", FT::Integer, 1},
        {"VOTO2SCRITTO", FT::Integer, 13},  {"lCanDelib2Prova", FT::Integer, 0},
        {"VOTO3SCRITTO", FT::Integer, 12},  {"lCanDelib3Prova", FT::Integer, 1},
        {"PUNTCOLLOQUIO", FT::Integer, 18}, {"lCanDelibColloquio", FT::Integer, 1},
        {"BONUS", FT::Integer, 0},          {"VOTOFINALE", FT::Integer, 85},
    };
    return f;
}
// Gives the name of the field at position i, stored or built. Position 22 gives q = 0 and
// LCANQ1LIC, 29 gives LCANQ8LIC, 30 gives q = 8 and LCANQ1TEC, and 33 gives LCANQ4TEC. An unnamed
// entry anywhere else in the list would get a wrong number.
QString fieldName(const QList<TFieldDef> &defs, int i)
{
    if (defs[i].Name)
        return QLatin1String(defs[i].Name);
    // The question flags come after the 22 named fields.
    const int q = i - 22;
    return q < 8 ? QStringLiteral("LCANQ%1LIC").arg(q + 1)
                 : QStringLiteral("LCANQ%1TEC").arg(q - 7);
}

// Writes Can.cds (compact format) into folder: one record per list item, overrides by field.
void writeCan(const QString &folder, const QList<QVariantHash> &records,
              const QStringList &without = {}, const QString &fileName = QStringLiteral("Can.cds"))
{
    const QList<TFieldDef> defs = fieldDefs();
    TBrClientDataSet ds;
    // Positions in defs of the columns really written. The rows are built from this list, so they
    // stay aligned with the columns when some are left out through without.
    QList<int> used;
    for (int i = 0; i < defs.size(); ++i) {
        if (without.contains(fieldName(defs, i)))
            continue;
        TBrCdsField f;
        f.Name = fieldName(defs, i);
        f.Type = defs[i].Type;
        // Only texts and integers get a width here; memos, dates and date-times are left at 0.
        f.Width = f.Type == FT::String ? 200 : (f.Type == FT::Integer ? 4 : 0);
        if (f.Type == FT::Memo)
            f.SubType = QStringLiteral("Text");
        ds.AddField(f);
        used << i;
    }
    for (const QVariantHash &r : records) {
        QVariantList row;
        for (int i : used) {
            // The lookup is by exact name, case included: an override under a misspelt key is
            // ignored without notice and the default is written.
            const QString name = fieldName(defs, i);
            // The test is on the key and not on the value, so an override with an empty QVariant
            // writes an empty field instead of falling back to the default.
            row << (r.contains(name) ? r.value(name) : defs[i].Value);
        }
        ds.AppendRow(row);
    }
    // The folder may not exist yet, since folder() only makes up its path.
    QDir().mkpath(folder);
    ds.SaveToFile(QDir(folder).filePath(fileName), TBrCdsFormat::Binary);
}

// The overrides for one record, to be passed to writeCan(). The identifier is inserted last, so it
// wins over an ICANID given in more.
QVariantHash can(int id, const QVariantHash &more = {})
{
    QVariantHash h = more;
    h.insert(QStringLiteral("ICANID"), id);
    return h;
}
} // namespace

// Each test writes its own Can.cds, sends it through the real dialog with run(), and then compares
// the scripted messages and the database. The demo connection is renewed before every test and
// data row, while the scripted dialogs are shared and have to be cleared.
class tst_EmsFImpFromOrmaCmm : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    // Installed once in initTestCase() and used by all the tests, so its recorded texts and queued
    // answers outlast a single test unless they are cleared.
    TBrScriptedDialogs *dlg = nullptr;
    // Keeps counting over the whole run, because one object of this class serves every test and
    // data row.
    int folders = 0;

    // Returns a new path at each call, so no test finds the Can.cds of another. Call it once and
    // keep the result. It does not create the folder.
    QString folder() { return EmsTest::TempDir() + QStringLiteral("/orma%1").arg(++folders); }

    // OK, the folder chosen, the answers given.
    void run(const QString &dir, QList<int> answers = {mrYes})
    {
        TfmEmsImpFromOrmaCmm w;
        // The window lives on the stack, so it must not delete itself when it closes.
        w.SetAutoDestroy(false);
        w.EnsureCreated();
        w.show();
        // The answers are queued before the click, because the dialogs they answer come up while
        // the click is being handled.
        dlg->FileAnswers << dir;
        dlg->Answers << answers;
        QTest::mouseClick(w.buOk, Qt::LeftButton);
    }
    // The recovered credits of a candidate, by iSitId and not by iCanId. MAX over no rows is NULL,
    // which toInt() turns into 0, so 0 can also mean that there is no credit row.
    int credit(int sitId)
    {
        return c
            ->SelectValue(
                QStringLiteral("SELECT MAX(iCreRecup) FROM TCre_Crediti WHERE iSitId = :s"),
                {{QStringLiteral("s"), sitId}})
            .toInt();
    }

private slots:
    void initTestCase()
    {
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsExamForms();
    }

    void init()
    {
        EmsTest::ClearDialogs(dlg);
        dlg->FileAnswers.clear();
        // Released first, because a plain assignment would open the new connection while the old
        // one still exists.
        c.reset();
        c = EmsTest::ConnectDemo();
        // Starting in 2026, the school year ends in 2027, which is the iIncAnsValore that
        // fieldDefs() gives to each record. Without this the import would stop at the first
        // record.
        SetStartYear(c.get(), QStringLiteral("2026"));
    }

    // Runs after a failed test as well. The hook has to go, since the one set by
    // openedByItsCatalogueItem() refers to a local variable of that test. The wait window must be
    // gone too, however the import ended.
    void cleanup()
    {
        BrSetModalHook(nullptr);
        QVERIFY(!fmBrWait);
    }

    void openedByItsCatalogueItem()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfmEmsImpFromOrmaCmm")));
        TdmEmsAtt att;
        // The item is hidden in the catalogue; shown, it opens the dialog by its class name.
        QVERIFY(!att.xafImportComm->Visible);
        QCOMPARE(att.xafImportComm->ClasseForm, QStringLiteral("TfmEmsImpFromOrmaCmm"));
        att.xafImportComm->Visible = true;
        QString opened;
        // Stands in for the modal loop: it notes the class of the dialog, takes its picture and
        // answers Cancel, so nothing is imported.
        BrSetModalHook([&](QDialog *d) {
            opened = QString::fromLatin1(d->metaObject()->className());
            d->show();
            EmsTest::Picture(d, QStringLiteral("TfmEmsImpFromOrmaCmm"));
            return int(mrCancel);
        });
        QVERIFY(att.xafImportComm->Execute());
        QCOMPARE(opened, QStringLiteral("TfmEmsImpFromOrmaCmm"));
    }

    // The expected year is the stored start plus one, so 2026 gives 2027. A text that is no number
    // counts as 0 and gives 1, while an empty value gives 0. Neither can match the year of a real
    // record.
    void formShowsTheYear_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("expected");
        QTest::newRow("2026") << "2026"
                              << "2026/2027" << 2027;
        QTest::newRow("none") << QString() << "N/A" << 0;
        QTest::newRow("not a number") << "abc"
                                      << "N/A" << 1;
    }
    void formShowsTheYear()
    {
        QFETCH(QString, stored);
        SetStartYear(c.get(), stored);
        TfmEmsImpFromOrmaCmm w;
        w.EnsureCreated();
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Importa Punteggi Valutazione da Orma commisisoni"));
        QTEST(w.laConcAnno->text(), "label");
        QTEST(w.ExpectedYear(), "expected");
    }

    void importsScoresAndExamData()
    {
        // Two candidates, so that both sides of the optional values are covered in one import: the
        // first has no subject but a deliberation date, the second has a subject but no date.
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        // Only a subject with a language will do, because the import is expected to copy that
        // language to the candidate.
        const int mat =
            c->SelectValue(QStringLiteral("SELECT FIRST 1 iMatId FROM TMAT_MATERIE WHERE "
                                          "SMATLINGUASTRA > '' ORDER BY iMatId"))
                .toInt();
        const QString lang =
            c->SelectValue(
                 QStringLiteral("SELECT SMATLINGUASTRA FROM TMAT_MATERIE WHERE iMatId = :m"),
                 {{QStringLiteral("m"), mat}})
                .toString();
        QVERIFY(mat > 0);
        const QString dir = folder();
        writeCan(dir, {can(cand[0].CanId),
                       can(cand[1].CanId, {{"IMATID", mat}, {"DCANDATADELIBCMM", QVariant()}})});
        run(dir);
        // The whole list is compared, so the question must come first, the outcome last, and no
        // other message may appear between them.
        QCOMPARE(dlg->Texts(),
                 QStringList({QStringLiteral(
                                  "La conferma dell'operazione comporta la sostituzione di tutti "
                                  "i punteggi precedentemente inseriti. Confermi?"),
                              QStringLiteral("Operazione conclusa")}));
        // Year 57: no third written test even with a value; the bonus of 0 gives no row.
        const QMap<int, QString> expected{{1, "14/1"}, {2, "13/0"}, {5, "18/1"}, {7, "85/0"}};
        // Keys are the kinds of score, values are the score and its deliberation flag: 14 with
        // lCanDelib1Prova 1 reads "14/1". The final score has no such flag in the file and reads
        // 0. Comparing the whole map also catches rows of kinds that should not be there.
        QCOMPARE(Scores(c.get(), cand[0].CanId), expected);
        QCOMPARE(Scores(c.get(), cand[1].CanId), expected);
        const int id = cand[0].CanId;
        QCOMPARE(Column(c.get(), id, "iPrvId").toInt(), 1);
        // The file has " B1 " with blanks. From here on several columns bear another name than
        // their field: TRACCIA1SCRITTO goes to sCanTraccia, ULTSPECVAL to BCANNOTE, ARGCOLL to
        // BCANARGCOLL, TRACCIA3SCRITTO to SCANTRACCIA3 and TIPOMATEMATICA to SCANPROVAMAT.
        QCOMPARE(Column(c.get(), id, "sCanTraccia").toString(), QStringLiteral("B1"));
        QCOMPARE(Column(c.get(), id, "lCanLode").toInt(), 1);
        QCOMPARE(Column(c.get(), id, "BCANNOTE").toString(), QStringLiteral("Ottimo"));
        QCOMPARE(Column(c.get(), id, "BCANARGCOLL").toString(), QStringLiteral("Leopardi"));
        QCOMPARE(Column(c.get(), id, "SCANTRACCIA3").toString(), QStringLiteral("T3"));
        QCOMPARE(Column(c.get(), id, "SCANPRESENZA").toString(), QStringLiteral("P"));
        QCOMPARE(Column(c.get(), id, "SCANPROVAMAT").toString(), QStringLiteral("PNI"));
        QCOMPARE(Column(c.get(), id, "DCANDATADELIBCMM").toDate(), QDate(2027, 7, 2));
        // An empty date in the file has to arrive as NULL and not as some zero date.
        QVERIFY(Column(c.get(), cand[1].CanId, "DCANDATADELIBCMM").isNull());
        QCOMPARE(Column(c.get(), id, "SCANMESESESES").toString(), QStringLiteral("07"));
        QCOMPARE(Column(c.get(), id, "ICAN2P1QS").toInt(), 3);
        QCOMPARE(Column(c.get(), id, "ICAN2P2QS").toInt(), 5);
        QCOMPARE(Column(c.get(), id, "LCANQ1LIC").toInt(), 1);
        QCOMPARE(Column(c.get(), id, "LCANQ2LIC").toInt(), 0);
        QCOMPARE(Column(c.get(), id, "LCANQ4TEC").toInt(), 1);
        QCOMPARE(Column(c.get(), id, "ICSTID").toInt(), 1);
        // No subject: NULL and no language; a subject brings its language.
        QVERIFY(Column(c.get(), id, "IMATID").isNull());
        QCOMPARE(Column(c.get(), id, "SCANLINGSTRA").toString(), QString());
        QCOMPARE(Column(c.get(), cand[1].CanId, "IMATID").toInt(), mat);
        QCOMPARE(Column(c.get(), cand[1].CanId, "SCANLINGSTRA").toString(), lang);
    }

    // Kind 3 is the third written test. The file holds its score of 12 in every row, so only the
    // year id decides whether it is stored: 48 still takes it, 49 is the first that does not.
    void theThirdWrittenTestOnlyBelow49_data()
    {
        QTest::addColumn<int>("ansId");
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("48") << 48 << QList<int>{1, 2, 3, 5, 7};
        QTest::newRow("49") << 49 << QList<int>{1, 2, 5, 7};
        QTest::newRow("50") << 50 << QList<int>{1, 2, 5, 7};
    }
    void theThirdWrittenTestOnlyBelow49()
    {
        QFETCH(int, ansId);
        xgvmGlobalVar().SetValues(QStringLiteral("BRUP_AnsId"), ansId);
        // The year id is global and would leak into the tests that follow. The guard puts it back
        // even when a failed check leaves the function early.
        auto restore = qScopeGuard([] { EmsTest::SetDemoYearAndSeat(); });
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString dir = folder();
        writeCan(dir, {can(cand.CanId)});
        run(dir);
        // The keys of a QMap come in ascending order, so they can be compared with a plain list.
        QTEST(Scores(c.get(), cand.CanId).keys(), "kinds");
    }

    // Only a capital E makes a candidate external. For such a candidate the credits, the thesis
    // title and the training credits are taken from the file, for others the stored ones stay. An
    // empty integration counts as 0 credits.
    void externalCandidates_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QVariant>("integration");
        QTest::addColumn<bool>("external");
        QTest::newRow("E") << "E" << QVariant(4) << true;
        QTest::newRow("E, no integration") << "E" << QVariant() << true;
        QTest::newRow("lower-case e") << "e" << QVariant(4) << false;
    }
    void externalCandidates()
    {
        QFETCH(QString, position);
        QFETCH(QVariant, integration);
        QFETCH(bool, external);
        // The lower-case position must exist in the table. Otherwise the candidate would be
        // refused for an unknown position and the row would not show how a known "e" is treated.
        if (!c->SelectValue(
                  QStringLiteral("SELECT COUNT(*) FROM TCST_CANDSTATUS WHERE sCstSDesc = 'e'"))
                 .toInt())
            c->ExecSQL(QStringLiteral(
                "INSERT INTO TCST_CANDSTATUS VALUES (1000001, 'e', 'prova', 2, 0, NULL)"));
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        // The 9 here and the 'prima' below differ from everything in the file, so a value left
        // alone can be told from one that was written.
        c->ExecSQL(QStringLiteral("UPDATE TCre_Crediti SET iCreRecup = 9 WHERE iSitId = :s"),
                   {{QStringLiteral("s"), cand.SitId}});
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET SCANTITTES = 'prima', bCanCredForm = "
                                  "'prima' WHERE iCanId = :c"),
                   {{QStringLiteral("c"), cand.CanId}});
        const bool hasCredits =
            c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TCre_Crediti WHERE iSitId = :s"),
                           {{QStringLiteral("s"), cand.SitId}})
                .toInt() > 0;
        // Without a credit row the update above would change nothing and credit() would return 0,
        // so the comparison with 9 would say nothing about the import.
        QVERIFY(hasCredits);
        const QString dir = folder();
        writeCan(dir,
                 {can(cand.CanId, {{"SCSTSDESC", position}, {"INTEGR_CRESCO_5", integration}})});
        run(dir);
        QCOMPARE(dlg->LastText(), QStringLiteral("Operazione conclusa"));
        // With "E" and 4 the credits become 4, with "E" and an empty integration they become 0,
        // and with "e" they stay 9.
        QCOMPARE(credit(cand.SitId), external ? integration.toInt() : 9);
        QCOMPARE(Column(c.get(), cand.CanId, "SCANTITTES").toString(),
                 external ? QStringLiteral("La tesina") : QStringLiteral("prima"));
        // The text holds double quotes and an apostrophe, and both must reach the database
        // unchanged.
        QCOMPARE(Column(c.get(), cand.CanId, "bCanCredForm").toString(),
                 external ? QStringLiteral("Corso \"FCE\" dell'ente") : QStringLiteral("prima"));
    }

    void unknownCandidatesAndPositionsAreCountedAndRolledBack()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 3);
        const QString before1 = Snapshot(c.get(), cand[1].CanId);
        const QString dir = folder();
        // Two of the four records are refused: the second for its position X, the third because no
        // candidate has the id 999999. The good record after them shows that a refusal does not
        // end the import.
        writeCan(dir, {can(cand[0].CanId), can(cand[1].CanId, {{"SCSTSDESC", "X"}}),
                       can(999999, {{"SCSTSDESC", "E"}}), can(cand[2].CanId)});
        run(dir);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Non importati/o 2 Candidati/o. Identificativi non "
                                "corrispondenti tra Orma segreteria e Orma commissioni"));
        QCOMPARE(dlg->Messages.last().Kind, mtWarning);
        // An unknown position keeps the stored one and everything else.
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before1);
        // The final score, kind 7, is enough to show that a candidate was imported.
        QCOMPARE(Scores(c.get(), cand[0].CanId).value(7), QStringLiteral("85/0"));
        QCOMPARE(Scores(c.get(), cand[2].CanId).value(7), QStringLiteral("85/0"));
    }

    // Candidates are saved one at a time: the first stays imported, the second has the wrong year
    // and ends the run, and the third is not touched although its own year is right.
    void aRecordOfAnotherYearStopsThere()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 3);
        const QString before1 = Snapshot(c.get(), cand[1].CanId);
        const QString before2 = Snapshot(c.get(), cand[2].CanId);
        const QString dir = folder();
        writeCan(dir, {can(cand[0].CanId), can(cand[1].CanId, {{"iIncAnsValore", 2026}}),
                       can(cand[2].CanId)});
        run(dir);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("L'anno scolastico 2026 dei dati di Orma commissioni non "
                                "coincide con i parametri di Orma segreteria"));
        QCOMPARE(Scores(c.get(), cand[0].CanId).value(7), QStringLiteral("85/0"));
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before1);
        QCOMPARE(Snapshot(c.get(), cand[2].CanId), before2);
    }

    void withoutASchoolYearTheFirstRecordStops()
    {
        // With no start year the expected year is 0, so the 2027 of the record cannot match. The
        // message names the year found in the file.
        SetStartYear(c.get(), QString());
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString dir = folder();
        writeCan(dir, {can(cand.CanId)});
        run(dir);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("L'anno scolastico 2027 dei dati di Orma commissioni non "
                                "coincide con i parametri di Orma segreteria"));
    }

    // The interview day replaces the stored exam date only when the day differs. With 10 June 8:30
    // stored, an interview on 10 June keeps 8:30, one on 12 June gives 12 June at midnight, and no
    // interview changes nothing.
    void examDate_data()
    {
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QDateTime>("interview");
        QTest::addColumn<QDateTime>("result");
        const QDateTime s(QDate(2027, 6, 10), QTime(8, 30));
        const QDateTime same(QDate(2027, 6, 10), QTime(0, 0));
        const QDateTime other(QDate(2027, 6, 12), QTime(0, 0));
        // The zero of Delphi's date type, which stands for no date.
        const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("same day keeps the time") << s << same << s;
        QTest::newRow("another day") << s << other << other;
        QTest::newRow("no interview") << s << QDateTime() << s;
        QTest::newRow("nothing stored") << QDateTime() << other << other;
        QTest::newRow("zero stored") << zero << other << other;
        QTest::newRow("neither") << QDateTime() << QDateTime() << QDateTime();
    }
    void examDate()
    {
        QFETCH(QDateTime, stored);
        QFETCH(QDateTime, interview);
        QFETCH(QDateTime, result);
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        // An invalid date is passed as an empty QVariant, so that the column starts out NULL. The
        // interview below is handled in the same way.
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET dCanDataEsami = :d WHERE iCanId = :c"),
                   {{QStringLiteral("d"), stored.isValid() ? QVariant(stored) : QVariant()},
                    {QStringLiteral("c"), cand.CanId}});
        const QString dir = folder();
        writeCan(dir, {can(cand.CanId, {{"DATACOLLOQUIO", interview.isValid() ? QVariant(interview)
                                                                              : QVariant()}})});
        run(dir);
        const QVariant got = Column(c.get(), cand.CanId, "dCanDataEsami");
        // Whether there is a date at all is compared first; the value is read only when one is
        // expected.
        QCOMPARE(got.isNull(), !result.isValid());
        if (result.isValid())
            QCOMPARE(got.toDateTime(), result);
    }

    void missingAndEmptyFiles()
    {
        const QString dir = folder();
        QDir().mkpath(dir);
        // The only message is the missing file, so the file is looked for before the user is asked
        // to confirm.
        run(dir);
        QCOMPARE(dlg->Texts(),
                 QStringList({QStringLiteral("File non trovato: ") + dir + "/Can.cds"}));
        EmsTest::ClearDialogs(dlg);
        // Written by Windows in capitals: found all the same; empty: nothing to do.
        writeCan(dir, {}, {}, QStringLiteral("CAN.CDS"));
        run(dir);
        // The question and the outcome: a file without records is still confirmed and ends
        // normally.
        QCOMPARE(dlg->Texts().size(), 2);
        QCOMPARE(dlg->LastText(), QStringLiteral("Operazione conclusa"));
        EmsTest::ClearDialogs(dlg);
        // No: nothing more.
        run(dir, {mrNo});
        QCOMPARE(dlg->Texts().size(), 1);
    }

    // The first column picks the branch in the test that spoils the file, the second is a piece of
    // the message that must appear.
    void damagedFilesWriteNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing field") << "field"
                                       << "Campo VOTOFINALE mancante nel file";
        QTest::newRow("not a number") << "number"
                                      << "Il campo VOTO1SCRITTO del file";
        QTest::newRow("too large") << "large"
                                   << "fuori dai limiti";
        QTest::newRow("corrupt") << "corrupt"
                                 << "Can.cds";
    }
    void damagedFilesWriteNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        // Both candidates must stay as they were, even where only the second record is bad. The
        // file is therefore checked whole before the first write, unlike a wrong year or a
        // database error, which leave the earlier candidates imported.
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        const QString before0 = Snapshot(c.get(), cand[0].CanId);
        const QString before1 = Snapshot(c.get(), cand[1].CanId);
        const QString dir = folder();
        if (damage == QLatin1String("field")) {
            writeCan(dir, {can(cand[0].CanId), can(cand[1].CanId)}, {QStringLiteral("VOTOFINALE")});
        } else {
            writeCan(dir, {can(cand[0].CanId), can(cand[1].CanId)});
            if (damage != QLatin1String("corrupt")) {
                // The second text is a proper number, but it exceeds 2147483647, the largest
                // 32-bit integer.
                const QVariant text = damage == QLatin1String("number") ? QVariant("tredici")
                                                                        : QVariant("99999999999");
                // A text where a number belongs.
                TBrClientDataSet ds = TBrClientDataSet::LoadFromFile(dir + "/Can.cds");
                // The data set is rebuilt rather than edited, because the column must change from
                // integer to text before it can hold such a value.
                TBrClientDataSet out;
                for (TBrCdsField f : ds.Fields()) {
                    if (f.Name == QLatin1String("VOTO1SCRITTO")) {
                        f.Type = FT::String;
                        f.Width = 20;
                    }
                    out.AddField(f);
                }
                for (int r = 0; r < ds.RecordCount(); ++r) {
                    QVariantList row;
                    // Only the second record, r == 1, gets the bad text; the first keeps its 14.
                    for (int i = 0; i < ds.FieldCount(); ++i)
                        row << (ds.Fields()[i].Name == QLatin1String("VOTO1SCRITTO") && r == 1
                                    ? text
                                    : ds.Value(r, i));
                    out.AppendRow(row);
                }
                out.SaveToFile(dir + "/Can.cds", TBrCdsFormat::Binary);
            } else {
                QByteArray bytes = EmsTest::ReadFile(dir + "/Can.cds");
                // Cutting off the last 30 bytes leaves a file that begins properly and breaks off
                // before its end.
                bytes.truncate(bytes.size() - 30);
                EmsTest::WriteFile(dir + "/Can.cds", bytes);
            }
        }
        run(dir);
        QVERIFY2(dlg->LastText().contains(message), qPrintable(dlg->LastText()));
        QCOMPARE(Snapshot(c.get(), cand[0].CanId), before0);
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before1);
    }

    void aDatabaseErrorLeavesEachCandidateWholeOrUntouched()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 3);
        const QString before1 = Snapshot(c.get(), cand[1].CanId);
        const QString before2 = Snapshot(c.get(), cand[2].CanId);
        const QString dir = folder();
        // The candidate that fails is external, so the import has more than scores to undo for it.
        writeCan(dir, {can(cand[0].CanId), can(cand[1].CanId, {{"SCSTSDESC", "E"}}),
                       can(cand[2].CanId)});
        {
            // Lives only in this block, so the checks below run after it is gone.
            TFailingScores fail(c.get(), cand[1].CanId);
            run(dir);
        }
        QVERIFY2(
            dlg->LastText().startsWith(QStringLiteral("Importazione interrotta al candidato con "
                                                      "identificativo %1")
                                           .arg(cand[1].CanId)),
            qPrintable(dlg->LastText()));
        QCOMPARE(Scores(c.get(), cand[0].CanId).value(7), QStringLiteral("85/0"));
        // The external candidate's credit and thesis went back with its scores.
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before1);
        QCOMPARE(Snapshot(c.get(), cand[2].CanId), before2);
        // The failed candidate's transaction must be closed, or the next work on this connection
        // would fall into it.
        QVERIFY(!c->InTransaction());
    }

    void aCandidateWithoutItsTransactionIsCounted()
    {
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString before = Snapshot(c.get(), cand.CanId);
        const QString dir = folder();
        writeCan(dir, {can(cand.CanId)});
        // With a transaction already open on the connection, the import cannot start its own for
        // the candidate. It must then count the candidate as not imported and not write inside a
        // transaction it does not control.
        QVERIFY(c->StartTransaction());
        run(dir);
        // Ends the transaction opened by the test, before the state is compared.
        c->Rollback();
        QVERIFY(dlg->LastText().startsWith(QStringLiteral("Non importati/o 1 Candidati/o.")));
        QCOMPARE(Snapshot(c.get(), cand.CanId), before);
    }
};

QTEST_MAIN(tst_EmsFImpFromOrmaCmm)
#include "tst_EmsFImpFromOrmaCmm.moc"
