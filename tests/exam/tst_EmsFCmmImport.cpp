// The import of commission data packets on the demo school, with packets written here.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrClientDataSet.h"
#include "BrDialogs.h"
#include "BrWait.h"
#include "EmsExamRegistry.h"
#include "EmsFCmmImport.h"
#include "ExamTestHelpers.h"
#include "ImportTestHelpers.h"

#include <QDir>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>

using namespace ImportTest;
using FT = TBrCdsFieldType;

namespace {
// Exercises the commission import dialog with small XML packets written on the spot. A test builds
// a folder with packets(), which writes the commission, candidate and score files through
// writePacket(), and hands it to run(), which opens the dialog on that folder, queues the answers
// and clicks OK. The outcome is then read from two sides: the texts collected by the scripted
// dialogs and the candidate's data in the database. Tests that expect no change take a snapshot of
// the candidate before the import and compare it afterwards. The connection is renewed before each
// test, while the scripted dialogs are shared.
void writePacket(const QString &file, const QStringList &fields, const QList<QVariantList> &rows)
{
    TBrClientDataSet ds;
    for (const QString &f : fields) {
        TBrCdsField d;
        d.Name = f;
        // The first letter of the name decides the type: sCmmDenom becomes a string of width 100,
        // iCanId and lCanLode become integers of width 4.
        d.Type = f.startsWith(QLatin1Char('s')) ? FT::String : FT::Integer;
        d.Width = d.Type == FT::String ? 100 : 4;
        ds.AddField(d);
    }
    // Values are matched to fields by position, so each row must follow the order of the field
    // list.
    for (const QVariantList &r : rows)
        ds.AppendRow(r);
    ds.SaveToFile(file, TBrCdsFormat::Xml);
}

// The members are QVariant so that a test can leave one invalid and get a row without that value,
// such as a score with no candidate.
struct TScoreRow
{
    QVariant CanId, PrvId, Kind, Value;
};
} // namespace

class tst_EmsFCmmImport : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;
    // Counts up over the whole run and is not reset between tests, so each call of packets() gets
    // a folder of its own: cmm1, cmm2 and so on.
    int folders = 0;

    // A folder with the three packets: candidates (id, profile, honours) and score rows.
    QString packets(const QList<QVariantList> &can, const QList<TScoreRow> &vto,
                    bool withLode = true, const QStringList &skip = {})
    {
        // A file named in skip is not written; since the folder is new, it is then really absent
        // and not left over from an earlier test.
        const QString dir = EmsTest::TempDir() + QStringLiteral("/cmm%1").arg(++folders);
        QDir().mkpath(dir);
        if (!skip.contains(QStringLiteral("cmm.xml")))
            writePacket(dir + "/cmm.xml", {"sCmmNumero", "sCmmDenom"},
                        {{"MIIS01001", "Liceo Verdi"}});
        // Without the honours field the candidate rows must hold two values instead of three.
        if (!skip.contains(QStringLiteral("can.xml")))
            writePacket(dir + "/can.xml",
                        withLode ? QStringList{"iCanId", "iPrvId", "lCanLode"}
                                 : QStringList{"iCanId", "iPrvId"},
                        can);
        QList<QVariantList> rows;
        for (const TScoreRow &s : vto)
            rows << QVariantList{s.CanId, s.PrvId, s.Kind, s.Value};
        if (!skip.contains(QStringLiteral("vto.xml")))
            writePacket(dir + "/vto.xml", {"iCanId", "iPrvId", "iTvtId", "iCvtVoto"}, rows);
        return dir;
    }
    // Three scores for one candidate, of kinds 1, 5 and 7. The 0 for kind 5 is there to show that
    // a zero is imported and not taken for a missing score. The profile defaults to 1, the one the
    // candidate packets use; passing another makes the two files disagree.
    QList<TScoreRow> scoresFor(int canId, int prv = 1)
    {
        return {{canId, prv, 1, 12}, {canId, prv, 5, 0}, {canId, prv, 7, 77}};
    }

    // The dialog on the folder, OK clicked with the answers given; the dialog stays open.
    std::unique_ptr<TfmEmsCmmImport> run(const QString &dir, QList<int> answers = {mrYes, mrYes})
    {
        auto w = std::make_unique<TfmEmsCmmImport>();
        // The unique_ptr owns the dialog, so the dialog must not delete itself when it closes.
        w->SetAutoDestroy(false);
        w->EnsureCreated();
        w->show();
        w->SetSelectedPath(dir);
        // Queued before the click, because the questions are asked while the click is being
        // handled.
        dlg->Answers << answers;
        QTest::mouseClick(w->buOk, Qt::LeftButton);
        return w;
    }
    const QString question1 =
        QStringLiteral("Importazione dati commissione numero MIIS01001 Liceo Verdi");
    const QString question2 =
        QStringLiteral("La conferma dell'operazione comporta la sostituzione di "
                       "tutti i punteggi precedentemente inseriti. Confermi?");
    const QString success =
        QStringLiteral("Dati commissione numero MIIS01001 Liceo Verdi \r\ncorrettamente importati");

private slots:
    void initTestCase()
    {
        dlg = TBrScriptedDialogs::Install();
        // Fills the class registry, without which the creation by name in registeredByClassName()
        // would find nothing.
        RegisterEmsExamForms();
    }

    void init()
    {
        EmsTest::ClearDialogs(dlg);
        // Destroys the old connection before the new one is opened; a plain assignment would open
        // the new one while the old one still exists.
        c.reset();
        c = EmsTest::ConnectDemo();
    }

    void cleanup()
    {
        BrSetModalHook(nullptr);
        // The wait window must be gone after every test, including those where the import stops on
        // an error.
        QVERIFY(!fmBrWait);
    }

    void registeredByClassName()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfmEmsCmmImport")));
        std::unique_ptr<QWidget> w(TBrClassRegistry::Create(QStringLiteral("TfmEmsCmmImport")));
        auto *d = qobject_cast<TfmEmsCmmImport *>(w.get());
        QVERIFY(d);
        d->EnsureCreated();
        QCOMPARE(d->windowTitle(), QStringLiteral("Import da Commissione"));
        const QString dir = packets({}, {});
        d->SetSelectedPath(dir);
        // The folder must come back exactly as it was set, since the import builds its file names
        // and messages from it.
        QCOMPARE(d->SelectedPath(), dir);
        d->show();
        EmsTest::Picture(d, QStringLiteral("TfmEmsCmmImport"));
    }

    void importsAndStaysOpen()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        // Starts the candidate from values opposite to those in the packet, so the profile and
        // honours of 1 found later can only come from the import.
        c->ExecSQL(QStringLiteral(
                       "UPDATE TCan_Candidati SET iPrvId = NULL, lCanLode = 0 WHERE iCanId = :c"),
                   {{QStringLiteral("c"), cand[0].CanId}});
        const QString dir =
            packets({{cand[0].CanId, 1, 1}, {cand[1].CanId, 1, 0}},
                    scoresFor(cand[0].CanId) + QList<TScoreRow>{{cand[1].CanId, 1, 2, 9}});
        auto w = run(dir);
        QCOMPARE(dlg->Texts(), QStringList({question1, question2, success}));
        QCOMPARE(dlg->Messages.last().Kind, mtInformation);
        QVERIFY(w->isVisible()); // further folders can be imported
        // A score of 0 is written like any other; the flag is left to the database.
        QCOMPARE(Scores(c.get(), cand[0].CanId),
                 (QMap<int, QString>{{1, "12/0"}, {5, "0/0"}, {7, "77/0"}}));
        // The whole map is compared, so scores the candidate had before must be gone: only the
        // kind 2 from the packet may remain.
        QCOMPARE(Scores(c.get(), cand[1].CanId), (QMap<int, QString>{{2, "9/0"}}));
        QCOMPARE(Column(c.get(), cand[0].CanId, "iPrvId").toInt(), 1);
        QCOMPARE(Column(c.get(), cand[0].CanId, "lCanLode").toInt(), 1);
        QCOMPARE(Column(c.get(), cand[1].CanId, "lCanLode").toInt(), 0);
    }

    void withoutTheHonoursFieldHonoursAreZero()
    {
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        // Honours are set beforehand, so the 0 found afterwards shows that the import wrote it and
        // did not merely skip the column.
        c->ExecSQL(QStringLiteral("UPDATE TCan_Candidati SET lCanLode = 1 WHERE iCanId = :c"),
                   {{QStringLiteral("c"), cand.CanId}});
        run(packets({{cand.CanId, 1}}, scoresFor(cand.CanId), false));
        QCOMPARE(dlg->LastText(), success);
        QCOMPARE(Column(c.get(), cand.CanId, "lCanLode").toInt(), 0);
    }

    void rowsLeftOutAreCounted()
    {
        // The first two candidates are left out, the third appears in no packet and the fourth is
        // imported.
        const QList<TCandidate> cand = Candidates(c.get(), 4);
        QStringList before;
        for (const TCandidate &x : cand)
            before << Snapshot(c.get(), x.CanId);
        // Another profile in the scores, no profile, no id, an unknown candidate, one imported.
        const QString dir =
            packets({{cand[0].CanId, 1, 0},
                     {cand[1].CanId, QVariant(), 0},
                     {QVariant(), 1, 0},
                     {999999, 1, 0},
                     {cand[3].CanId, 1, 0}},
                    scoresFor(cand[0].CanId, 2) + scoresFor(cand[1].CanId) + scoresFor(999999) +
                        scoresFor(cand[3].CanId) + QList<TScoreRow>{{QVariant(), 1, 1, 10}});
        run(dir);
        // The count goes by candidate rows: five in the packet, one imported, four left out. The
        // extra score row without a candidate id does not raise it.
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Dati commissione numero MIIS01001 Liceo Verdi \r\nimportati in "
                                "parte.\r\nNon importati/o 4 Candidati/o."));
        QCOMPARE(dlg->Messages.last().Kind, mtWarning);
        // Covers indexes 0 to 2, so the candidate that no packet mentions must be unchanged too.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Snapshot(c.get(), cand[i].CanId), before[i]);
        QCOMPARE(Scores(c.get(), cand[3].CanId).value(7), QStringLiteral("77/0"));
    }

    void answeringNoWritesNothing_data()
    {
        // The second column is the number of texts shown in all: a No ends the import at once,
        // with no closing message after it.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("shown");
        QTest::newRow("first question") << QList<int>{mrNo} << 1;
        QTest::newRow("second question") << QList<int>{mrYes, mrNo} << 2;
    }
    void answeringNoWritesNothing()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, shown);
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString before = Snapshot(c.get(), cand.CanId);
        run(packets({{cand.CanId, 1, 1}}, scoresFor(cand.CanId)), answers);
        QCOMPARE(dlg->Texts().size(), shown);
        QCOMPARE(Snapshot(c.get(), cand.CanId), before);
    }

    void missingPackets_data()
    {
        // The commission file is read first because the first question quotes its number and name,
        // so without it no question is asked. The absence of either other file is reported only
        // after both questions.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<int>("questions");
        QTest::newRow("cmm.xml") << "cmm.xml" << 0;
        QTest::newRow("can.xml") << "can.xml" << 2;
        QTest::newRow("vto.xml") << "vto.xml" << 2;
    }
    void missingPackets()
    {
        QFETCH(QString, missing);
        QFETCH(int, questions);
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString before = Snapshot(c.get(), cand.CanId);
        const QString dir = packets({{cand.CanId, 1, 1}}, scoresFor(cand.CanId), true, {missing});
        run(dir);
        // The error message counts as one more text: 0 + 1 = 1 without cmm.xml, 2 + 1 = 3 without
        // either of the others.
        QCOMPARE(dlg->Texts().size(), questions + 1);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("File dati commissione non trovato: ") + dir + "/" + missing);
        QCOMPARE(Snapshot(c.get(), cand.CanId), before);
    }

    void noFolderChosen()
    {
        TfmEmsCmmImport w;
        w.EnsureCreated();
        w.show();
        // With no current entry in the tree the selected path is empty, and the message gives the
        // bare file name without a folder.
        w.stvCmmImport->setCurrentIndex(QModelIndex());
        QCOMPARE(w.SelectedPath(), QString());
        QTest::mouseClick(w.buOk, Qt::LeftButton);
        QCOMPARE(dlg->Texts(),
                 QStringList({QStringLiteral("File dati commissione non trovato: cmm.xml")}));
        QVERIFY(w.isVisible());
    }

    void damagedPacketsWriteNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown kind") << "kind"
                                      << "tipo di punteggio sconosciuto: 4 (riga 4)";
        QTest::newRow("kind twice") << "twice"
                                    << "contiene due volte il punteggio di tipo 1";
        QTest::newRow("not xml") << "garbage"
                                 << "can.xml";
    }
    void damagedPacketsWriteNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        const QString before0 = Snapshot(c.get(), cand[0].CanId);
        const QString before1 = Snapshot(c.get(), cand[1].CanId);
        // Both score errors are placed in the second candidate's rows. The first candidate must
        // stay unchanged all the same, so the packets have to be checked in full before anything
        // is written.
        QList<TScoreRow> vto = scoresFor(cand[0].CanId) + scoresFor(cand[1].CanId);
        // Each candidate has three rows, so index 3 is the first row of the second candidate; the
        // message counts from 1 and calls it row 4.
        if (damage == QLatin1String("kind"))
            vto[3].Kind = 4;
        // The second candidate already has a score of kind 1, with value 12, so this row is a
        // second one of the same kind.
        if (damage == QLatin1String("twice"))
            vto << TScoreRow{cand[1].CanId, 1, 1, 3};
        const QString dir = packets({{cand[0].CanId, 1, 0}, {cand[1].CanId, 1, 0}}, vto);
        // Replaces the good file with XML that breaks off inside its header.
        if (damage == QLatin1String("garbage"))
            EmsTest::WriteFile(dir + "/can.xml", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
        run(dir);
        // Only a part of the text is compared; for the broken XML that part is just the file name.
        QVERIFY2(dlg->LastText().contains(message), qPrintable(dlg->LastText()));
        QCOMPARE(Snapshot(c.get(), cand[0].CanId), before0);
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before1);
    }

    // The failure hits the second of three candidates. The first keeps its imported scores, the
    // second returns to its earlier state and the third is not reached, which requires a separate
    // transaction for each candidate.
    void aDatabaseErrorLeavesEachCandidateWholeOrUntouched()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 3);
        const QString before1 = Snapshot(c.get(), cand[1].CanId);
        const QString before2 = Snapshot(c.get(), cand[2].CanId);
        const QString dir =
            packets({{cand[0].CanId, 1, 1}, {cand[1].CanId, 1, 1}, {cand[2].CanId, 1, 1}},
                    scoresFor(cand[0].CanId) + scoresFor(cand[1].CanId) + scoresFor(cand[2].CanId));
        {
            // The block limits the failure to this one import; the guard is destroyed before the
            // checks read the database.
            TFailingScores fail(c.get(), cand[1].CanId);
            run(dir);
        }
        QVERIFY2(dlg->LastText().startsWith(QStringLiteral("Importazione interrotta al candidato")),
                 qPrintable(dlg->LastText()));
        QVERIFY(!dlg->Texts().contains(success));
        QCOMPARE(Scores(c.get(), cand[0].CanId).value(7), QStringLiteral("77/0"));
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before1);
        QCOMPARE(Snapshot(c.get(), cand[2].CanId), before2);
    }

    void aCandidateWithoutItsTransactionIsCounted()
    {
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString before = Snapshot(c.get(), cand.CanId);
        const QString dir = packets({{cand.CanId, 1, 1}}, scoresFor(cand.CanId));
        // With a transaction already open on the connection the import cannot start its own for
        // the candidate, so it leaves the candidate out and counts it.
        QVERIFY(c->StartTransaction());
        run(dir);
        // Ends the test's own transaction before the snapshot is read for the comparison.
        c->Rollback();
        QVERIFY(dlg->LastText().endsWith(QStringLiteral("Non importati/o 1 Candidati/o.")));
        QCOMPARE(Snapshot(c.get(), cand.CanId), before);
    }
};

QTEST_MAIN(tst_EmsFCmmImport)
#include "tst_EmsFCmmImport.moc"
