// valx and crdx end to end on the demo school: year, seat, stored booking code, classes, checks,
// the flow and marker files, the ZIP and the summary.
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrMemDataSet.h"
#include "BrReport.h"
#include "BrWin1252.h"
#include "BrZip.h"
#include "CrdxBuild.h"
#include "EmsTestGui.h"
#include "FDatiNonImportati.h"
#include "SidiTestHelpers.h"
#include "ValxBuild.h"
#include "ValxFSelClassi.h"
#include "ValxMCheck.h"
#include "ValxMPrenota.h"
#include "ValxMRpt.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using SidiTest::Program;

namespace {
// Exports one seat of the demo school through the real main window, then opens the ZIP and
// compares its files with the summary data and the report. Each test calls start(), which opens a
// fresh database copy, fixes the clock and selects the seat, and then ExportSeat(). Message and
// folder answers are queued in m_dialogs beforehand, while hook() answers the modal windows and
// records what the rejected-data window listed. The tests cover a full run of both builds, a stop
// at the rejected data and a cancelled folder choice.
const QString kMecc = QStringLiteral("MIIS01200T");

QStringList zipEntries(const QString &path)
{
    TZip z;
    z.SetFilename(path);
    return z.EntryNames();
}

QByteArray zipEntry(const QString &path, const QString &name)
{
    TZip z;
    z.SetFilename(path);
    // The folder takes the archive's name, so entries of the valx and crdx archives don't
    // overwrite each other.
    const QString dir = EmsTest::TempDir() + QStringLiteral("/unz_") + QFileInfo(path).baseName();
    QDir().mkpath(dir);
    const QStringList out = z.Extract(name, dir);
    // An empty result stands for a missing entry as well as an empty one; callers that care check
    // zipEntries() first.
    return out.isEmpty() ? QByteArray() : EmsTest::ReadFile(out.first());
}
} // namespace

class tst_SidiExport : public QObject
{
    Q_OBJECT
private:
    TBrScriptedDialogs *m_dialogs = nullptr;
    int m_rejectedShown = 0;
    QStringList m_rejectedLines;
    // Returned by the rejected-data window: 1 lets the export go on, 2 stops it.
    int m_rejectedAnswer = 1;

    // Dialogs of a run: the class choice keeps its default ticks, the rejected-data window
    // answers m_rejectedAnswer.
    void hook()
    {
        // The lambda keeps a pointer to this object, which is why cleanup() removes the hook after
        // each test.
        BrSetModalHook([this](QDialog *d) {
            if (auto *c = qobject_cast<TfmValxSelClassi *>(d)) {
                c->buOk->click();
                return 1;
            }
            if (auto *w = qobject_cast<TfmDatiNonImportati *>(d)) {
                ++m_rejectedShown;
                // The lines are copied now, because the window belongs to the run and the test
                // looks at them after ExportSeat() has returned.
                m_rejectedLines = w->Lines();
                EmsTest::Picture(w, QStringLiteral("sidi_rejected_run"));
                return m_rejectedAnswer;
            }
            return 2;
        });
    }

    Program start(const TSidiBuild &build)
    {
        Program p = SidiTest::Start(build, QDate(2025, 6, 15));
        // Fixes the time stamp in the file names: 15 June 2025 at 10:30 gives 202506151030.
        p.Main->Now = QDateTime(QDate(2025, 6, 15), QTime(10, 30));
        // The code is stored for 2024/2025, the school year that contains the fixed day, so the
        // export finds it and puts AB12C in the file names.
        p.Main->dmPrenota->StoreBookingCode(kMecc, QStringLiteral("AB12C"),
                                            QStringLiteral("2024/2025"));
        // Declines the web service login, so the run depends on the stored code and not on an
        // account.
        p.Main->dmPrenota->AskLogin = [](TBrSoapClient &) { return false; };
        p.Main->lbListSedi->setCurrentRow(SidiTest::SeatRow(p.Main.get(), kMecc));
        return p;
    }

private slots:
    void initTestCase()
    {
        // Makes QStandardPaths return test locations, so files written there don't mix with the
        // user's own.
        QStandardPaths::setTestModeEnabled(true);
        m_dialogs = TBrScriptedDialogs::Install();
    }
    void init()
    {
        EmsTest::ClearDialogs(m_dialogs);
        m_dialogs->FileAnswers.clear();
        // Qt Test uses one object for all the tests, so counters and answers would otherwise carry
        // over from the previous one.
        m_rejectedShown = 0;
        m_rejectedLines.clear();
        m_rejectedAnswer = 1;
        hook();
    }
    void cleanup() { BrSetModalHook({}); }

    void valxEndToEnd()
    {
        Program p = start(ValxBuild());
        TfmValxMain *fm = p.Main.get();
        // Must be set before ExportSeat(). The window is passed as owner, and fm is valid only as
        // long as p lives.
        fm->dmCheck = new TdmValxCheck(p.Db(), fm);
        const QString out = EmsTest::TempDir() + QStringLiteral("/valx_out");
        QDir().mkpath(out);
        // No to the pupil-code repair: the candidates without a code are rejected.
        m_dialogs->Answers << mrNo;
        m_dialogs->FileAnswers << out;
        QVERIFY(fm->ExportSeat(SidiTest::SeatRow(fm, kMecc)));
        QCOMPARE(fm->laExp->text(), QStringLiteral("ESPORTAZIONE CONCLUSA"));
        QCOMPARE(m_rejectedShown, 1);
        QVERIFY(!m_rejectedLines.isEmpty());
        for (const QString &l : m_rejectedLines)
            QVERIFY2(l.contains(QStringLiteral(": Codice alunno SIDI non trovato")), qPrintable(l));

        const QString stamp = QStringLiteral("202506151030");
        // The common part of both names: seat code, booking code AB12C, a fixed part of the valx
        // build and the stamp. The marker adds "##" in front and ".DAT" behind, the flow file adds
        // "001VALUT.TXT".
        const QString body = kMecc + QStringLiteral("AB12C10012024VALXINFO20180711") + stamp;
        QCOMPARE(QFileInfo(fm->LastZipPath).fileName(),
                 QStringLiteral("VALUTAZIONI_MIIS01200T_") + stamp + QStringLiteral(".zip"));
        QCOMPARE(QFileInfo(fm->LastZipPath).absolutePath(), QFileInfo(out).absoluteFilePath());
        QCOMPARE(zipEntries(fm->LastZipPath),
                 (QStringList{QStringLiteral("##") + body + QStringLiteral(".DAT"),
                              body + QStringLiteral("001VALUT.TXT")}));
        // The marker has no content. The entry list above has already shown that it exists, so the
        // empty result can't mean a missing entry.
        QCOMPARE(zipEntry(fm->LastZipPath, QStringLiteral("##") + body + QStringLiteral(".DAT")),
                 QByteArray());
        const QByteArray flow = zipEntry(fm->LastZipPath, body + QStringLiteral("001VALUT.TXT"));
        QVERIFY(flow.startsWith("INFO|VALX|20180711|\r\n"));
        QVERIFY(flow.endsWith("|\r\n"));
        // SkipEmptyParts drops the empty piece after the last line break. What remains is the INFO
        // line at index 0 and one line per exported candidate from index 1.
        const QStringList lines =
            BrWin1252::Decode(flow).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The files stay in the private flow folder too.
        QVERIFY(QFileInfo(fm->LastFlowPath).absolutePath().endsWith(QStringLiteral("/Flussi")));
        // The copy in the folder and the one in the archive must be the same byte for byte.
        QCOMPARE(EmsTest::ReadFile(fm->LastFlowPath), flow);
        // Every record has 40 fields and no line break; the summary counts every candidate.
        for (int i = 1; i < lines.size(); ++i) {
            // Each field is closed by its own bar, so 40 bars mean 40 fields. A line break inside
            // a field would split the record into two lines with too few bars.
            QCOMPARE(lines[i].count(QLatin1Char('|')), 40);
            QVERIFY(lines[i].startsWith(QStringLiteral("2024|MIIS01200T|")));
        }
        TdmValxRpt *rpt = fm->dmRpt;
        int total = 0, ok = 0, rejected = 0;
        QSet<int> classes;
        rpt->cdsRiepilogo->First();
        while (!rpt->cdsRiepilogo->Eof()) {
            // A class may appear only once in the summary, or its candidates would be added twice
            // to the totals below.
            QVERIFY(!classes.contains(rpt->cdsRiepilogo->FieldByName("ICLSID")->AsInteger()));
            classes << rpt->cdsRiepilogo->FieldByName("ICLSID")->AsInteger();
            total += rpt->cdsRiepilogo->FieldByName("TOTALU")->AsInteger();
            ok += rpt->cdsRiepilogo->FieldByName("TOTALUOK")->AsInteger();
            rejected += rpt->cdsRiepilogo->FieldByName("TOTALUSCARTATI")->AsInteger();
            QVERIFY(!rpt->cdsRiepilogo->FieldByName("CODCOMM")->AsString().isEmpty());
            rpt->cdsRiepilogo->Next();
        }
        // The INFO line is not a candidate: with 101 lines in the file the summary must report 100
        // exported.
        QCOMPARE(ok, lines.size() - 1);
        QVERIFY(rejected > 0);
        QCOMPARE(rejected + ok, total);
        // The detail data holds the exported candidates only, without the rejected ones.
        QCOMPARE(rpt->cdsDettaglio->StoredCount(), ok);
        QVERIFY(m_dialogs->Texts().last().startsWith(
            QStringLiteral("Esportazione conclusa correttamente. \r\nIl file: VALUTAZIONI_")));
        // The summary report: a page per class group, with the class line.
        QVERIFY(rpt->Preview());
        auto report = rpt->PrepareSummaryReport();
        QVERIFY(report->PageCount() >= 1);
        const QString text = report->PreparedPages().first().Text();
        QVERIFY2(text.contains(QStringLiteral("esportati e")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("CODICE SIDI")));
        report->RenderPage(0, 100).save(EmsTest::BinaryDir() +
                                        QStringLiteral("/ui-pictures/sidi_valx_report.png"));
        EmsTest::Picture(fm, QStringLiteral("sidi_valx_main_done"));
    }

    void valxStopsAtTheRejectedData()
    {
        Program p = start(ValxBuild());
        TfmValxMain *fm = p.Main.get();
        fm->dmCheck = new TdmValxCheck(p.Db(), fm);
        m_dialogs->Answers << mrNo;
        // Answer 2 interrupts the export at the rejected-data window.
        m_rejectedAnswer = 2;
        QVERIFY(!fm->ExportSeat(SidiTest::SeatRow(fm, kMecc)));
        QCOMPARE(fm->laExp->text(), QStringLiteral("ESPORTAZIONE NON CONCLUSA"));
        QCOMPARE(m_dialogs->LastText(),
                 QStringLiteral("Impossibile creare il file : operazione interrotta "
                                "dall'utente."));
        // The stop comes before any file is written, unlike a cancelled folder choice, which
        // happens when the flow and marker files already exist.
        QVERIFY(fm->LastZipPath.isEmpty() && fm->LastFlowPath.isEmpty());
    }

    void folderCancelledLeavesTheFiles()
    {
        Program p = start(CrdxBuild());
        TfmValxMain *fm = p.Main.get();
        // No folder was queued and init() emptied FileAnswers, so the folder request counts as
        // cancelled.
        QVERIFY(!fm->ExportSeat(SidiTest::SeatRow(fm, kMecc)));
        QCOMPARE(m_dialogs->LastText(),
                 QStringLiteral("Esportazione non conclusa correttamente: \r\n File non salvato. "
                                "Riefettuare l'esportazione."));
        QCOMPARE(fm->laExp->text(), QStringLiteral("ESPORTAZIONE NON CONCLUSA"));
        // Only the last step, saving the ZIP, is missing; the flow and marker files stay on disk.
        QVERIFY(QFileInfo::exists(fm->LastFlowPath));
        QVERIFY(QFileInfo::exists(fm->LastMarkerPath));
        QVERIFY(fm->LastZipPath.isEmpty());
        QVERIFY(!fm->dmRpt->Preview());
    }

    void crdxEndToEnd()
    {
        Program p = start(CrdxBuild());
        TfmValxMain *fm = p.Main.get();
        // One pupil of a final-year class without an outcome is listed and left out.
        const QVariant sit = p.Db()->SelectValue(QStringLiteral(
            "SELECT FIRST 1 sit.iSitId FROM TSit_Situazioni sit JOIN TClsPst cp ON cp.iClsPstId "
            "= sit.iClsPstId JOIN VCLS_CLASSI vc ON vc.iClsId = cp.iClsId JOIN VSed_Sedi sed ON "
            "sed.IDWGSEDID = vc.IDWGSEDID WHERE sit.dStart = '2024-09-01' AND vc.IACSANNOCORSO "
            "= 5 AND sed.SSEDMECCOD = 'MIIS01200T' ORDER BY sit.iSitId"));
        // Clearing the final outcome makes this pupil the one to be left out. The database is a
        // fresh copy made by start(), so the change doesn't reach other tests. ORDER BY in the
        // query above makes it the same pupil on every run.
        p.Db()->ExecSQL(QStringLiteral("UPDATE TSit_Situazioni SET iPosFinId = NULL WHERE "
                                       "iSitId = :S"),
                        {{QStringLiteral("S"), sit}});
        const QString out = EmsTest::TempDir() + QStringLiteral("/crdx_out");
        QDir().mkpath(out);
        m_dialogs->FileAnswers << out;
        QVERIFY(fm->ExportSeat(SidiTest::SeatRow(fm, kMecc)));
        // Looked up among all the texts, because other messages follow before the export ends.
        QVERIFY(m_dialogs->Texts().contains(QStringLiteral(
            "Non saranno elaborati i seguenti alunni per mancanza di esito finale :")));
        QVERIFY(m_rejectedShown >= 1);
        const QString stamp = QStringLiteral("202506151030");
        const QString body = kMecc + QStringLiteral("AB12C10012024CRDXINFO20120404") + stamp;
        QCOMPARE(QFileInfo(fm->LastZipPath).fileName(),
                 QStringLiteral("CREDITI_MIIS01200T_") + stamp + QStringLiteral(".zip"));
        QCOMPARE(zipEntries(fm->LastZipPath),
                 (QStringList{QStringLiteral("##") + body + QStringLiteral(".DAT"),
                              body + QStringLiteral("001TB_ALU_REG_CRE.TXT")}));
        const QByteArray flow =
            zipEntry(fm->LastZipPath, body + QStringLiteral("001TB_ALU_REG_CRE.TXT"));
        const QStringList lines =
            BrWin1252::Decode(flow).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // The crdx flow has no INFO line, so records start at index 0 and the exported total below
        // equals the number of lines, with nothing subtracted.
        QVERIFY(!lines.first().startsWith(QStringLiteral("INFO")));
        for (const QString &l : lines)
            QCOMPARE(l.count(QLatin1Char('|')), 10);
        int ok = 0;
        TdmValxRpt *rpt = fm->dmRpt;
        for (rpt->cdsRiepilogo->First(); !rpt->cdsRiepilogo->Eof(); rpt->cdsRiepilogo->Next())
            ok += rpt->cdsRiepilogo->FieldByName("TOTALUOK")->AsInteger();
        // Adds up the exported pupils of all summary rows; the pupil without an outcome must be in
        // neither number.
        QCOMPARE(ok, lines.size());
        auto report = rpt->PrepareSummaryReport();
        QVERIFY(report->PreparedPages().first().Text().contains(QStringLiteral("Codice SIDI")));
        report->RenderPage(0, 100).save(EmsTest::BinaryDir() +
                                        QStringLiteral("/ui-pictures/sidi_crdx_report.png"));
    }
};

QTEST_MAIN(tst_SidiExport)
#include "tst_SidiExport.moc"
