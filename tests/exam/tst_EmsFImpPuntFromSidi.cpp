// The SIDI evaluations import on the demo school, with archives built here.
#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrWait.h"
#include "BrZip.h"
#include "EmsExamRegistry.h"
#include "EmsFImpPuntFromSidi.h"
#include "EmsMAtt.h"
#include "EmsUSidiFlow.h"
#include "ExamTestHelpers.h"
#include "ImportTestHelpers.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using namespace ImportTest;

namespace {
// Joined with a commission code by flowName(), which gives names such as
// "MIIS01200TMIIS01001_010VALUT.TXT". The prompts checked below show just the commission part, so
// the import has to cut this prefix off.
const QString kSchool = QStringLiteral("MIIS01200T");

// One flow record of 30 fields for a candidate; overrides by position.
QString record(const TCandidate &c, const QMap<int, QString> &set = {})
{
    // The list is filled to its full length first because the assignments by position below need
    // an existing element; positions left unset stay as empty fields between their separators.
    QStringList f;
    for (int i = 0; i < EmsSidi::kFields; ++i)
        f << QString();
    // Equals the start year that init() sets. A record with another year stops the import, so
    // tests of other rules must keep this value.
    f[EmsSidi::Anno] = QStringLiteral("2026");
    f[EmsSidi::CodFiscale] = c.TaxCode;
    f[EmsSidi::CodSidi] = c.SidiCode;
    f[EmsSidi::Presenza] = QStringLiteral("P");
    f[EmsSidi::ProvaDiff] = QStringLiteral("N");
    // Lower case here, and the leading space in Lode below, are deliberate variations: the first
    // test expects "n" to be stored as 0 and " s" as 1, so flags must be read without regard to
    // case or outer spaces.
    f[EmsSidi::Attestato] = QStringLiteral("n");
    f[EmsSidi::Voto1] = QStringLiteral("14");
    f[EmsSidi::Traccia1] = QStringLiteral("B2");
    f[EmsSidi::Voto2] = QStringLiteral("13");
    f[EmsSidi::Voto3] = QStringLiteral("12");
    f[EmsSidi::Colloquio] = QStringLiteral("18");
    f[EmsSidi::Bonus] = QStringLiteral("3");
    f[EmsSidi::Finale] = QStringLiteral("88");
    f[EmsSidi::Lode] = QStringLiteral(" s");
    f[EmsSidi::CredForm] = QStringLiteral("Corso \"FCE\" dell'ente");
    f[EmsSidi::Note] = QStringLiteral("Buona prova");
    // The unanimity flags show up in the stored scores after the slash. Unanime1 = N turns the 14
    // into "14/1", Unanime2 = S turns the 13 into "13/0", and the lower-case n of the interview
    // gives "18/1".
    f[EmsSidi::Unanime1] = QStringLiteral("N");
    f[EmsSidi::Unanime2] = QStringLiteral("S");
    f[EmsSidi::Unanime3] = QStringLiteral("N");
    f[EmsSidi::TipoLiceo] = QStringLiteral("II");
    f[EmsSidi::UnanimeColloquio] = QStringLiteral("n");
    f[EmsSidi::DataDelibera] = QStringLiteral("15-jun-2027");
    f[EmsSidi::MeseEsame] = QStringLiteral("06");
    // Overrides come last so that they replace the defaults. A key must be a valid position below
    // kFields, because the list is not extended here.
    for (auto it = set.constBegin(); it != set.constEnd(); ++it)
        f[it.key()] = it.value();
    return f.join(QLatin1Char('|'));
}

// Records end in CRLF, the last one included, so the import also has to cope with the empty piece
// after the final line end. A bare LF is therefore distinguishable as a break inside a field.
QByteArray flow(const QStringList &records)
{
    return (records.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QString flowName(const QString &commission)
{
    return kSchool + commission + QStringLiteral("_010VALUT.TXT");
}
} // namespace

// Drives the real import dialog against a demo database, with scripted answers in place of the
// user. A typical test takes candidates from the database, builds records and an archive from
// them, calls run(), then compares the messages, the log and the stored rows. The connection and
// the dialog script are shared members that init() renews or clears before each test. Records are
// processed from the last to the first, and many expectations below depend on that order.
class tst_EmsFImpPuntFromSidi : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    TBrScriptedDialogs *dlg = nullptr;
    QString tmp; // the temporary folder the import sees
    // Increased before each use, so every archive gets its own folder and a test that builds
    // several never overwrites an earlier one.
    int zips = 0;

    // An archive with the given entries (name -> content).
    QString archive(const QList<QPair<QString, QByteArray>> &entries)
    {
        const QString dir = EmsTest::TempDir() + QStringLiteral("/zip%1").arg(++zips);
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/esiti.zip");
        TZip z;
        z.SetFilename(path);
        int i = 0;
        for (const auto &e : entries) {
            // The contents go to plain files f1, f2 and so on, and the wanted name is given only
            // as the entry name. That is how an entry called "../../..." can be put into an
            // archive without writing outside this folder.
            const QString file = dir + QStringLiteral("/f%1").arg(++i);
            EmsTest::WriteFile(file, e.second);
            z.Add(file, e.first);
        }
        return path;
    }
    // Shortcut for the usual case of one flow whose name follows the expected pattern; tests about
    // entry names use the list version instead.
    QString archive(const QByteArray &bytes,
                    const QString &commission = QStringLiteral("MIIS01001"))
    {
        return archive({{flowName(commission), bytes}});
    }

    // Runs the dialog as the user does: OK, the archive chosen, the answers given.
    std::unique_ptr<TfmEmsImpPuntFromSidi> run(const QString &zip, QList<int> answers = {mrYes},
                                               bool credForm = false)
    {
        // The caller's unique_ptr owns the window, so automatic destruction is switched off;
        // otherwise closing the dialog could delete it a second time. Callers that ignore the
        // result destroy the window as soon as the statement ends.
        auto w = std::make_unique<TfmEmsImpPuntFromSidi>();
        w->SetAutoDestroy(false);
        w->EnsureCreated();
        w->show();
        w->chkimpcredform->setChecked(credForm);
        // Both queues must be filled before the click, because the import asks its questions while
        // the click is still being handled. One answer is needed for each commission found in the
        // archive, hence the single mrYes by default.
        dlg->FileAnswers << zip;
        dlg->Answers << answers;
        // The click returns only after its handler has finished, so callers can check the database
        // and the log straight away.
        QTest::mouseClick(w->buOk, Qt::LeftButton);
        return w;
    }

    QStringList log(TfmEmsImpPuntFromSidi *w)
    {
        // Element 0 is the heading "Import Candidati : " that the form starts with, so a log with
        // one processed candidate has two lines.
        return w->meLog->toPlainText().split(QLatin1Char('\n'));
    }
    QStringList leftInTemp()
    {
        // Counts files as well as folders, but only those whose name begins with the application
        // name, so unrelated entries in the folder do not make cleanup() fail.
        QStringList out;
        for (const QString &e : QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (e.startsWith(QCoreApplication::applicationName()))
                out << e;
        return out;
    }

private slots:
    void initTestCase()
    {
        // Runs once, before any dialog can appear. The form registration is what lets
        // openedByItsCatalogueItem() find the dialog by its class name.
        dlg = TBrScriptedDialogs::Install();
        RegisterEmsExamForms();
        tmp = EmsTest::TempDir() + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        // On Unix, Qt takes its temporary folder from TMPDIR. It must be set before the first
        // import so that whatever the import unpacks lands where leftInTemp() looks.
        qputenv("TMPDIR", tmp.toLocal8Bit());
    }

    void init()
    {
        // Answers can remain unused, for example when an unreadable archive ends the import before
        // its question. They must not be handed to the next test.
        EmsTest::ClearDialogs(dlg);
        dlg->FileAnswers.clear();
        // The old connection is released before the new one is made. With the assignment alone,
        // ConnectDemo() would run while the previous connection was still alive.
        c.reset();
        c = EmsTest::ConnectDemo(); // every test on a fresh copy of the demo school
        SetStartYear(c.get(), QStringLiteral("2026"));
    }

    void cleanup()
    {
        // The hook installed by openedByItsCatalogueItem() refers to local variables of that test,
        // so it must not outlive it. This also runs after a test that failed halfway.
        BrSetModalHook(nullptr);
        // Checked after each test, so the import has to remove its temporary files on the error
        // paths too, such as a damaged flow or a database error, and not just after a success.
        QVERIFY2(leftInTemp().isEmpty(), qPrintable(leftInTemp().join(QLatin1Char(' '))));
        // The progress window must be gone as well, however the import ended; creditIntegration()
        // checks that it is visible during the work.
        QVERIFY(!fmBrWait);
    }

    void openedByItsCatalogueItem()
    {
        QVERIFY(TBrClassRegistry::Contains(QStringLiteral("TfmEmsImpPuntFromSidi")));
        TdmEmsAtt att;
        QString opened;
        // The hook takes the place of the modal loop: it records which dialog was about to run and
        // returns mrCancel, so no import starts and the test does not wait for a user.
        BrSetModalHook([&](QDialog *d) {
            opened = QString::fromLatin1(d->metaObject()->className());
            auto *w = qobject_cast<TfmEmsImpPuntFromSidi *>(d);
            // The cast gives null for a different dialog. Skipping the block then lets the class
            // name comparison below report what was opened instead of crashing here.
            if (w) {
                w->resize(560, 440);
                w->show();
                w->meLog->appendPlainText(
                    QStringLiteral("CF=RSSMRA08A01F205X; Cod. SIDI=1234: OK"));
                EmsTest::Picture(w, QStringLiteral("TfmEmsImpPuntFromSidi"));
            }
            return int(mrCancel);
        });
        QVERIFY(att.xafImpFromSIDI->Execute());
        QCOMPARE(opened, QStringLiteral("TfmEmsImpPuntFromSidi"));
    }

    void formShowsTheYear()
    {
        TfmEmsImpPuntFromSidi w;
        w.EnsureCreated();
        QCOMPARE(w.windowTitle(), QStringLiteral("Importa Punteggi Valutazione da SIDI"));
        // The label shows a school year, so the start year 2026 becomes "2026/2027".
        QCOMPARE(w.laConcAnno->text(), QStringLiteral("2026/2027"));
        QCOMPARE(w.StartYear(), 2026);
        QVERIFY(!w.chkimpcredform->isChecked());
        QVERIFY(w.meLog->isReadOnly());
        QCOMPARE(w.meLog->toPlainText(), QStringLiteral("Import Candidati : "));
        // With a blank start year the form must still open, showing "N/A" and reporting 0. A
        // second dialog is created because the first one was set up with the earlier value.
        SetStartYear(c.get(), QString());
        TfmEmsImpPuntFromSidi w2;
        w2.EnsureCreated();
        QCOMPARE(w2.laConcAnno->text(), QStringLiteral("N/A"));
        QCOMPARE(w2.StartYear(), 0);
    }

    void importsFromTheLastRecordToTheFirst()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        QCOMPARE(cand.size(), 2);
        // The remarks differ between the two records, which otherwise carry the same values. This
        // is what would reveal data written to the wrong candidate.
        const QString zip =
            archive(flow({record(cand[0]), record(cand[1], {{EmsSidi::Note, "Seconda"}})}));
        QVariant txDuringImport;
        auto w = run(zip);
        // One confirmation for the commission and one closing message, in that order. The
        // comparison covers the whole list, so any further message would fail the test.
        QCOMPARE(
            dlg->Texts(),
            QStringList({QStringLiteral("IMPORTAZIONE PUNTEGGI DA COMMISSIONE: MIIS01001. \r\nLa "
                                        "conferma dell'operazione comporta la sostituzione di "
                                        "tutti i punteggi precedentemente inseriti. Confermi?"),
                         QStringLiteral("Operazione conclusa")}));
        QCOMPARE(dlg->Messages[0].Kind, mtConfirmation);
        QCOMPARE(dlg->Messages[1].Kind, mtInformation);
        // The second candidate is logged before the first, which is the visible proof of the
        // reading order.
        QCOMPARE(
            log(w.get()),
            QStringList(
                {QStringLiteral("Import Candidati : "),
                 QStringLiteral("CF=%1; Cod. SIDI=%2: OK").arg(cand[1].TaxCode, cand[1].SidiCode),
                 QStringLiteral("CF=%1; Cod. SIDI=%2: OK")
                     .arg(cand[0].TaxCode, cand[0].SidiCode)}));
        // Year 57: the two written tests, the interview, the bonus and the final score.
        QMap<int, QString> expected{{1, "14/1"}, {2, "13/0"}, {5, "18/1"}, {6, "3/0"}, {7, "88/0"}};
        // Each value is "score/flag", keyed by the kind of score. Voto3 is 12 in the record, yet
        // no key 3 is expected: for this school year the third written test gets no row.
        QCOMPARE(Scores(c.get(), cand[0].CanId), expected);
        QCOMPARE(Scores(c.get(), cand[1].CanId), expected);
        const int id = cand[0].CanId;
        QCOMPARE(Column(c.get(), id, "iPrvId").toInt(), 1);
        QCOMPARE(Column(c.get(), id, "sCanTraccia").toString(), QStringLiteral("B2"));
        QCOMPARE(Column(c.get(), id, "lCanLode").toInt(), 1);
        QCOMPARE(Column(c.get(), id, "BCANNOTE").toString(), QStringLiteral("Buona prova"));
        QCOMPARE(Column(c.get(), cand[1].CanId, "BCANNOTE").toString(), QStringLiteral("Seconda"));
        QCOMPARE(Column(c.get(), id, "SCANTRACCIA3").toString(), QString());
        QCOMPARE(Column(c.get(), id, "LCANPROVADIFF").toInt(), 0);
        QCOMPARE(Column(c.get(), id, "LCANATTESTATO").toInt(), 0);
        QCOMPARE(Column(c.get(), id, "SCANPRESENZA").toString(), QStringLiteral("P"));
        // The text "15-jun-2027" has to arrive as a real date; deliberationDates() covers the
        // other spellings.
        QCOMPARE(Column(c.get(), id, "DCANDATADELIBCMM").toDate(), QDate(2027, 6, 15));
        QCOMPARE(Column(c.get(), id, "SCANMESESESES").toString(), QStringLiteral("06"));
        QCOMPARE(Column(c.get(), id, "SCANLINGSTRA").toString(), QString());
        // These two must be null rather than 0, so that a value absent from the record cannot be
        // taken for a score of zero.
        QVERIFY(Column(c.get(), id, "ICAN2P1QS").isNull());
        QVERIFY(Column(c.get(), id, "ICAN2P2QS").isNull());
        QCOMPARE(Column(c.get(), id, "SCANTPLIC").toString(), QStringLiteral("II"));
        Q_UNUSED(txDuringImport);
    }

    // The record always holds marks for all three written tests, so the differences between the
    // rows come from the school year id alone. The kinds are listed in ascending order because
    // they are compared with the sorted keys of a map.
    void scorePlanBySchoolYearId_data()
    {
        QTest::addColumn<int>("ansId");
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("48: the third written test only") << 48 << QList<int>{3, 5, 6, 7};
        QTest::newRow("49: two written tests") << 49 << QList<int>{1, 2, 5, 6, 7};
        QTest::newRow("50: no written test") << 50 << QList<int>{5, 6, 7};
        QTest::newRow("51: no written test") << 51 << QList<int>{5, 6, 7};
        QTest::newRow("52: two written tests") << 52 << QList<int>{1, 2, 5, 6, 7};
    }
    void scorePlanBySchoolYearId()
    {
        QFETCH(int, ansId);
        QFETCH(QList<int>, kinds);
        xgvmGlobalVar().SetValues(QStringLiteral("BRUP_AnsId"), ansId);
        // A failing QCOMPARE returns from the function at once, so the changed global year is put
        // back by a guard. Otherwise the tests that follow would run with the wrong score plan.
        auto restore = qScopeGuard([] { EmsTest::SetDemoYearAndSeat(); });
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        run(archive(flow({record(cand)})));
        QCOMPARE(Scores(c.get(), cand.CanId).keys(), kinds);
    }

    // An expected empty string means that no row exists, since value() returns an empty string for
    // a missing key. The "7/1" of the last row carries the 1 from the default n in
    // UnanimeColloquio.
    void scoreFieldsGiveARowOnlyAboveZero_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("zero") << "0" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("text") << "sette" << QString();
        QTest::newRow("negative") << "-2" << QString();
        QTest::newRow("seven") << "7"
                               << "7/1";
    }
    void scoreFieldsGiveARowOnlyAboveZero()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        run(archive(flow({record(cand, {{EmsSidi::Colloquio, value}})})));
        QCOMPARE(Scores(c.get(), cand.CanId).value(5), stored);
        // The final score is still stored, so an unusable interview score costs only its own row
        // and does not reject the record.
        QCOMPARE(Scores(c.get(), cand.CanId).value(7), QStringLiteral("88/0"));
    }

    void aRecordOfAnotherYearStopsThere()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 3);
        const QString before0 = Snapshot(c.get(), cand[0].CanId);
        const QString before1 = Snapshot(c.get(), cand[1].CanId);
        // From the last line: the third is imported, the second stops the import.
        auto w = run(archive(
            flow({record(cand[0]), record(cand[1], {{EmsSidi::Anno, "2025"}}), record(cand[2])})));
        QCOMPARE(dlg->LastText(),
                 QStringLiteral(
                     "anno scolastico SIDI Commisioni web 2025 non coincide con i parametri"));
        // The third candidate keeps its data: a year mismatch ends the run but does not undo
        // candidates already written. The first is never reached, as its unchanged snapshot shows.
        QCOMPARE(Scores(c.get(), cand[2].CanId).value(7), QStringLiteral("88/0"));
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before1);
        QCOMPARE(Snapshot(c.get(), cand[0].CanId), before0);
        // The heading and the third candidate only; the record that stopped the import gets no log
        // line.
        QCOMPARE(log(w.get()).size(), 2);
        QVERIFY(!dlg->Texts().contains(QStringLiteral("Operazione conclusa")));
    }

    // Covers the two ways to find a candidate. Records 3 and 4 match by tax code although the SIDI
    // code is wrong or empty; records 1 and 2 match by neither, and they must be counted without
    // stopping the others.
    void candidatesThatDoNotMatchAreCounted()
    {
        const QList<TCandidate> all = Candidates(c.get(), 3);
        QList<TCandidate> noSidi = Candidates(c.get(), 400, QStringLiteral("2026-09-01"), false);
        noSidi.erase(std::remove_if(noSidi.begin(), noSidi.end(),
                                    [](const TCandidate &x) { return !x.SidiCode.isEmpty(); }),
                     noSidi.end());
        QVERIFY(
            !noSidi.isEmpty()); // people without a SIDI code exist: a blank code must not find them
        TCandidate unknown;
        unknown.SidiCode = QStringLiteral("999999999");
        unknown.TaxCode = QStringLiteral("XXXXXX00X00X000X");
        // The tax code stays empty and the SIDI code is just spaces. Compared carelessly, this
        // record would match people who have no SIDI code, which is why their snapshots are taken
        // below.
        TCandidate blank;
        blank.SidiCode = QStringLiteral("   ");
        TCandidate byTaxCode = all[1];
        byTaxCode.SidiCode = QStringLiteral("000000001"); // wrong SIDI code, right tax code
        TCandidate noCode = all[2];
        noCode.SidiCode.clear();
        QStringList before;
        for (const TCandidate &x : noSidi)
            before << Snapshot(c.get(), x.CanId);
        auto w =
            run(archive(flow({record(unknown), record(blank), record(byTaxCode), record(noCode)})));
        QCOMPARE(dlg->LastText(), QStringLiteral("Non importati/o 2 Candidati/o."));
        QCOMPARE(dlg->Messages.last().Kind, mtWarning);
        const QString no = QStringLiteral("Codice SIDI e/o codice fiscale non corrispondente");
        // mid(1) drops the heading. The rest is in reverse order of the flow: noCode, byTaxCode,
        // blank, unknown. The codes are printed as they came, including the three spaces.
        QCOMPARE(
            log(w.get()).mid(1),
            QStringList({QStringLiteral("CF=%1; Cod. SIDI=: OK").arg(noCode.TaxCode),
                         QStringLiteral("CF=%1; Cod. SIDI=000000001: OK").arg(byTaxCode.TaxCode),
                         QStringLiteral("CF=; Cod. SIDI=   : ") + no,
                         QStringLiteral("CF=XXXXXX00X00X000X; Cod. SIDI=999999999: ") + no}));
        QCOMPARE(Scores(c.get(), byTaxCode.CanId).value(7), QStringLiteral("88/0"));
        QCOMPARE(Scores(c.get(), noCode.CanId).value(7), QStringLiteral("88/0"));
        for (int i = 0; i < noSidi.size(); ++i)
            QCOMPARE(Snapshot(c.get(), noSidi[i].CanId), before[i]);
    }

    void onlyTheCandidateOfTheRecordsYearIsFound()
    {
        // The same person as candidate of 2025/2026 and of 2026/2027.
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        // Reads the person behind the candidate, so that a candidate of the previous year can be
        // tied to the same person.
        const int ana =
            c->SelectValue(
                 QStringLiteral("SELECT S.iAnaId FROM TSit_Situazioni S JOIN "
                                "TCan_Candidati C ON C.iSitId = S.iSitId WHERE C.iCanId = :c"),
                 {{QStringLiteral("c"), cand.CanId}})
                .toInt();
        const int older = Candidates(c.get(), 1, QStringLiteral("2025-09-01")).value(0).CanId;
        const int olderSit =
            c->SelectValue(QStringLiteral("SELECT iSitId FROM TCan_Candidati WHERE iCanId = :c"),
                           {{QStringLiteral("c"), older}})
                .toInt();
        // From here on one person has two candidates in different years. A search that ignored the
        // year could pick the older one, whose snapshot must therefore stay the same.
        c->ExecSQL(QStringLiteral("UPDATE TSit_Situazioni SET iAnaId = :a WHERE iSitId = :s"),
                   {{QStringLiteral("a"), ana}, {QStringLiteral("s"), olderSit}});
        const QString olderBefore = Snapshot(c.get(), older);
        run(archive(flow({record(cand)})));
        QCOMPARE(Scores(c.get(), cand.CanId).value(7), QStringLiteral("88/0"));
        QCOMPARE(Snapshot(c.get(), older), olderBefore);
    }

    void lineBreaksInsideRemarksAreRepaired()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        QByteArray bytes =
            flow({record(cand[0], {{EmsSidi::Note, "prima riga"}}), record(cand[1])});
        // Only a bare LF is inserted, so the first record now spans two lines and neither has 30
        // fields by itself. The import has to join them again, with a space in place of the break.
        bytes.replace("prima riga", "prima\nriga");
        run(archive(bytes));
        QCOMPARE(dlg->LastText(), QStringLiteral("Operazione conclusa"));
        QCOMPARE(Column(c.get(), cand[0].CanId, "BCANNOTE").toString(),
                 QStringLiteral("prima riga"));
        // Shows that the repair stops at the right place and does not swallow the record that
        // follows.
        QCOMPARE(Scores(c.get(), cand[1].CanId).value(7), QStringLiteral("88/0"));
    }

    void deliberationDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("month name") << "15-jun-2021" << QDate(2021, 6, 15);
        QTest::newRow("upper case") << "31-DEC-2021" << QDate(2021, 12, 31);
        // Day first: "02/07/2027" is 2 July, not 7 February.
        QTest::newRow("numbers") << "02/07/2027" << QDate(2027, 7, 2);
        QTest::newRow("blank") << "   " << QDate();
    }
    void deliberationDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        run(archive(flow({record(cand, {{EmsSidi::DataDelibera, text}})})));
        QCOMPARE(Column(c.get(), cand.CanId, "DCANDATADELIBCMM").toDate(), date);
        // Null is checked separately because toDate() also gives an invalid date for a stored text
        // it cannot read; a blank field must leave the column truly null.
        QCOMPARE(Column(c.get(), cand.CanId, "DCANDATADELIBCMM").isNull(), !date.isValid());
    }

    void damagedFlowsWriteNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << "date"
                              << "la data della delibera \"32-jun-2027\"";
        // The third character is the letter O, not a zero, so the year is not a number. This is
        // handled differently from a valid but different year, which stops the import only when
        // its record is reached.
        QTest::newRow("year") << "year"
                              << "l'anno scolastico \"2O26\" non è un numero intero";
        QTest::newRow("short") << "short"
                               << "10 campi invece di 30";
    }
    void damagedFlowsWriteNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        // The damaged record goes first in the flow and would be reached last. If records were
        // checked one at a time, the good second candidate would already be written, so both
        // snapshots staying equal proves that the flow is checked before anything is stored. The
        // short variant keeps fields 0 to 9, hence "10 campi".
        QString bad = record(cand[0]);
        if (damage == QLatin1String("date"))
            bad = record(cand[0], {{EmsSidi::DataDelibera, "32-jun-2027"}});
        else if (damage == QLatin1String("year"))
            bad = record(cand[0], {{EmsSidi::Anno, "2O26"}});
        else
            bad = bad.section(QLatin1Char('|'), 0, 9);
        const QString before0 = Snapshot(c.get(), cand[0].CanId);
        const QString before1 = Snapshot(c.get(), cand[1].CanId);
        run(archive(flow({bad, record(cand[1])})));
        QVERIFY2(dlg->LastText().contains(message), qPrintable(dlg->LastText()));
        QVERIFY(dlg->LastText().contains(QStringLiteral("Nessun dato del file è stato importato")));
        QCOMPARE(Snapshot(c.get(), cand[0].CanId), before0);
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before1);
    }

    void archivesAreReadByBaseNameWithoutRegardToCase()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        // The first flow sits in a folder and has a partly lower-case name, and the second is in
        // plain upper case. Both must be recognised, while leggimi.txt is passed over without a
        // message.
        const QString zip =
            archive({{QStringLiteral("esiti/") + kSchool + "MIIS01001_010valut.txt",
                      flow({record(cand[0])})},
                     {QStringLiteral("leggimi.txt"), QByteArray("altro")},
                     {kSchool + "MIIS01002_010VALUT.TXT", flow({record(cand[1])})}});
        // The answers are used in the order of the questions: mrNo for MIIS01001, mrYes for
        // MIIS01002.
        run(zip, {mrNo, mrYes});
        // Two flows, in the order of their names: the first refused, the second imported.
        QCOMPARE(dlg->Texts().size(), 3);
        QVERIFY(dlg->Texts()[0].contains(QStringLiteral("COMMISSIONE: MIIS01001.")));
        QVERIFY(dlg->Texts()[1].contains(QStringLiteral("COMMISSIONE: MIIS01002.")));
        // Refusing one commission does not end the run, so the closing message still appears once,
        // after the last flow.
        QCOMPARE(dlg->Texts()[2], QStringLiteral("Operazione conclusa"));
        QVERIFY(Scores(c.get(), cand[0].CanId).value(7) != QStringLiteral("88/0"));
        QCOMPARE(Scores(c.get(), cand[1].CanId).value(7), QStringLiteral("88/0"));
    }

    void hostileOrEmptyArchives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no flow")
            << "none"
            << "IMPOSSIBILE PROCEDERE!\r\r\nLo zip selezionato non contiene il file "
               "\"*_010VALUT.TXT\": provare a riscaricare\r\n gli esiti finali da SIDI.";
        QTest::newRow("climbing path") << "climb"
                                       << "percorso non ammesso";
        QTest::newRow("not a zip") << "garbage"
                                   << "Impossibile aprire l'archivio";
    }
    void hostileOrEmptyArchives()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString before = Snapshot(c.get(), cand.CanId);
        QString zip;
        if (kind == QLatin1String("none")) {
            // The content is a valid flow, so only the entry name can be the reason for refusing
            // it.
            zip = archive({{QStringLiteral("VALUTAZIONI.TXT"), flow({record(cand)})}});
        } else if (kind == QLatin1String("climb")) {
            zip =
                archive({{QStringLiteral("../../") + flowName("MIIS01001"), flow({record(cand)})}});
        } else {
            zip = EmsTest::TempDir() + QStringLiteral("/garbage.zip");
            EmsTest::WriteFile(zip, QByteArray("PK\x03\x04 non un archivio", 24));
        }
        run(zip);
        // The error is the only message: the import gives up before asking for confirmation, and
        // the queued mrYes stays unused.
        QCOMPARE(dlg->Messages.size(), 1);
        QVERIFY2(dlg->LastText().contains(message), qPrintable(dlg->LastText()));
        // An archive that can be read but holds no flow has a message of its own; the other two
        // cases share this prefix, followed by the specific reason.
        if (kind != QLatin1String("none"))
            QVERIFY(
                dlg->LastText().startsWith(QStringLiteral("Impossibile leggere gli esiti finali")));
        QCOMPARE(dlg->Messages.last().Kind, mtError);
        QCOMPARE(Snapshot(c.get(), cand.CanId), before);
    }

    void aDatabaseErrorLeavesEachCandidateWholeOrUntouched()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 3);
        QStringList before;
        for (const TCandidate &x : cand)
            before << Snapshot(c.get(), x.CanId);
        {
            // Makes the scores of the middle candidate fail, within this block only. Going
            // backwards, the third candidate is stored, the second fails and is rolled back, and
            // the first is never tried.
            TFailingScores fail(c.get(), cand[1].CanId);
            run(archive(flow({record(cand[0]), record(cand[1]), record(cand[2])})));
        }
        QVERIFY2(dlg->LastText().startsWith(
                     QStringLiteral("Importazione interrotta al candidato ") + cand[1].Description),
                 qPrintable(dlg->LastText()));
        QVERIFY(dlg->LastText().contains(QStringLiteral("punteggio rifiutato")));
        QCOMPARE(Scores(c.get(), cand[2].CanId).value(7), QStringLiteral("88/0"));
        QCOMPARE(Snapshot(c.get(), cand[1].CanId), before[1]);
        QCOMPARE(Snapshot(c.get(), cand[0].CanId), before[0]);
        // A transaction left open would make the next candidate import on this connection fail, as
        // the following test shows.
        QVERIFY(!c->InTransaction());
    }

    void aCandidateWithoutItsTransactionIsCountedNotWritten()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 2);
        const QString before = Snapshot(c.get(), cand[0].CanId);
        // Since the import needs a transaction of its own for each candidate, it can start none
        // here. Both records are then counted as not imported, rather than written inside a
        // transaction that belongs to someone else.
        QVERIFY(c->StartTransaction()); // another transaction holds the connection
        run(archive(flow({record(cand[0]), record(cand[1])})));
        c->Rollback();
        QCOMPARE(dlg->LastText(), QStringLiteral("Non importati/o 2 Candidati/o."));
        QCOMPARE(Snapshot(c.get(), cand[0].CanId), before);
    }

    // The message depends on both fields: type A, in either case, with an integration above zero.
    // With "0" there is nothing to enter by hand, so no message appears, and "tre" is ignored
    // silently.
    void creditIntegration_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("integration");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("written");
        QTest::newRow("ordinary") << ""
                                  << "4" << false << true;
        QTest::newRow("abbreviated") << "A"
                                     << "3" << true << false;
        QTest::newRow("abbreviated, lower case") << "a"
                                                 << "3" << true << false;
        QTest::newRow("abbreviated, no integration") << "A"
                                                     << "0" << false << false;
        QTest::newRow("not a number") << ""
                                      << "tre" << false << false;
    }
    void creditIntegration()
    {
        QFETCH(QString, type);
        QFETCH(QString, integration);
        QFETCH(bool, message);
        QFETCH(bool, written);
        const TCandidate cand = Candidates(c.get(), 1).value(0);
        const QString creditSql =
            QStringLiteral("SELECT MAX(iCreRecup) FROM TCre_Crediti WHERE iSitId = :s");
        // Starting from 0 means that a 4 found afterwards can only come from the import.
        c->ExecSQL(QStringLiteral("UPDATE TCre_Crediti SET iCreRecup = 0 WHERE iSitId = :s"),
                   {{QStringLiteral("s"), cand.SitId}});
        // Stays -1 if the message never appears and becomes 0 if it appears outside a transaction,
        // so the two failures can be told apart.
        int txId = -1;
        // Called while the message is on screen, in the middle of the import. This is the moment
        // to look at the progress window and the transaction, as both are gone once run() returns.
        dlg->OnMessage = [&](const TBrScriptedDialogs::Shown &s) {
            if (s.Text.startsWith(QStringLiteral("Candidato di tipo Abbreviato"))) {
                txId = c->InTransaction() ? c->TransactionID() : 0;
                QVERIFY(fmBrWait && fmBrWait->isVisible()); // the import shows its progress
                QCOMPARE(fmBrWait->Operazione(), QStringLiteral("Candidato 1 di 1"));
                QCOMPARE(fmBrWait->Maximum(), 1);
                EmsTest::Picture(fmBrWait, QStringLiteral("TfmEmsImpPuntFromSidi-progress"));
            }
        };
        // The callback refers to local variables, so it is removed on every way out, including the
        // early return of a failed check.
        auto clear = qScopeGuard([&] { dlg->OnMessage = nullptr; });
        run(archive(flow({record(
            cand, {{EmsSidi::TipoCandidato, type}, {EmsSidi::IntegrCredito, integration}})})));
        const QString abbreviated =
            QStringLiteral("Candidato di tipo Abbreviato: ") + cand.Description +
            QStringLiteral(
                "\r\nimpossibile importare l'integrazione del credito, inserirla manualmente"
                "\r\nGli altri dati del candidato saranno comunque importati.");
        QCOMPARE(dlg->Texts().contains(abbreviated), message);
        if (message)
            QCOMPARE(txId, 13634); // shown while the candidate's own transaction is open
        QCOMPARE(c->SelectValue(creditSql, {{QStringLiteral("s"), cand.SitId}}).toInt(),
                 written ? 4 : 0);
        // The other data is imported in each row, whether or not the credit integration was
        // written, as the message promises.
        QCOMPARE(Scores(c.get(), cand.CanId).value(7), QStringLiteral("88/0"));
        QCOMPARE(dlg->LastText(), QStringLiteral("Operazione conclusa"));
    }

    void formativeCreditsOnlyWhenAsked()
    {
        const QList<TCandidate> cand = Candidates(c.get(), 1);
        // A known earlier text makes it visible whether the import left the column alone or
        // replaced it.
        c->ExecSQL(
            QStringLiteral("UPDATE TCan_Candidati SET bCanCredForm = 'prima' WHERE iCanId = :c"),
            {{QStringLiteral("c"), cand[0].CanId}});
        run(archive(flow({record(cand[0])})), {mrYes}, false);
        QCOMPARE(Column(c.get(), cand[0].CanId, "bCanCredForm").toString(),
                 QStringLiteral("prima"));
        // The same record is imported again with the box ticked, so the option alone explains the
        // change. The double quotes and the apostrophe in the text must survive unaltered.
        run(archive(flow({record(cand[0])})), {mrYes}, true);
        QCOMPARE(Column(c.get(), cand[0].CanId, "bCanCredForm").toString(),
                 QStringLiteral("Corso \"FCE\" dell'ente"));
    }
};

// Supplies main() with the application object that the widgets need. The .moc file must be
// included below because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_MAIN(tst_EmsFImpPuntFromSidi)
#include "tst_EmsFImpPuntFromSidi.moc"
