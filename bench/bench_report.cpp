// Printing the candidate certificate (demo report 9050) for at least 600 candidates to PDF,
// reported as the time per page and against the time the same datasets take to open and
// scroll without printing (the ratio). Run from the build folder: bench/bench_report.
#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrMultiSelect.h"
#include "BrReport.h"
#include "BrReportTree.h"
#include "BrSQLConnection.h"
#include "EmsMRpt.h"
#include "EmsTestSupport.h"
#include "EmsURptUtil.h"
#include "BrSqlParams.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

const int kPages = 600;

void setYearAndSeat(TdmEmsRpt &m, int year, int seat)
{
    xgvmGlobalVar().SetValues(EmsKey::AnsId, year);
    xgvmGlobalVar().SetValues(EmsKey::DwgId, seat);
    m.RefreshReportSQL();
}

// The datasets the certificate reads, opened and scrolled as the report does, without the
// report: returns the candidates scrolled.
int scrollOnly(TdmEmsRpt &m)
{
    int rows = 0;
    m.PrepareReportDataSets();
    for (TEmsRptQuery *d : {m.qquANA, m.qquSRPC, m.qquCmmCan, m.qquCvt, m.qquTotCredito})
        d->Open();
    m.qcdCand->Open();
    while (!m.qcdCand->Eof()) {
        ++rows;
        for (TEmsRptQuery *d : {m.qquANA, m.qquSRPC, m.qquCmmCan, m.qquCvt, m.qquTotCredito}) {
            d->First();
            while (!d->Eof())
                d->Next();
        }
        m.GetPresidentField(QStringLiteral("sCognomeNome"));
        m.qcdCand->Next();
    }
    m.CloseReportDataSets();
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("EMS_DEMO_TEMPLATE_DB"))
        qputenv("EMS_DEMO_TEMPLATE_DB", QFileInfo(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/../template/demo.fdb"))
                                            .absoluteFilePath()
                                            .toLocal8Bit());
    TBrScriptedDialogs::Install();
    auto c = EmsTest::Connect(EmsTest::FreshDatabase(true));
    RegisterEmsReportLibraries();
    TdmEmsRpt m;
    TBrReportRunner runner(QStringLiteral("EMS"));
    m.BindReportRunner(&runner);
    BrSetModalHook([](QDialog *d) {
        if (auto *f = qobject_cast<TfmBrMultiSelect *>(d))
            f->grSelect->Model()->SetAllChecked(true);
        return int(mrOk);
    });
    const QString pdf = QDir(EmsTest::TempDir()).filePath(QStringLiteral("bench_report.pdf"));

    // Every school year and seat of the demo exam, as many times as needed for the pages.
    const QList<QPair<int, int>> runs = {{57, 1}, {56, 1}, {55, 1}, {57, 2}, {56, 2}, {55, 2}};
    int pages = 0, rows = 0;
    qint64 printNs = 0, scrollNs = 0, prepareNs = 0;
    for (int i = 0; pages < kPages; ++i) {
        const auto run = runs.at(i % runs.size());
        setYearAndSeat(m, run.first, run.second);
        QElapsedTimer t;
        t.start();
        const int n = scrollOnly(m);
        scrollNs += t.nsecsElapsed();
        rows += n;
        if (n == 0)
            continue;
        t.restart();
        auto r = runner.CreateReport(9050);
        if (!r->PrepareReport()) {
            std::fprintf(stderr, "report cancelled\n");
            return 1;
        }
        prepareNs += t.nsecsElapsed();
        r->ExportToPdf(pdf);
        printNs += t.nsecsElapsed();
        pages += r->PageCount();
    }
    const double printMs = printNs / 1e6, scrollMs = scrollNs / 1e6;
    std::printf("certificate 9050: %d pages (%d candidates scrolled)\n", pages, rows);
    std::printf("  print to PDF:        %9.1f ms  (%.2f ms per page)\n", printMs, printMs / pages);
    std::printf("    of which prepare:  %9.1f ms  (evaluation and data), painting %.1f ms\n",
                prepareNs / 1e6, (printNs - prepareNs) / 1e6);
    std::printf("  open and scroll only:%9.1f ms  (%.2f ms per candidate)\n", scrollMs,
                scrollMs / rows);
    std::printf("  ratio print / scroll: %.2f\n", printMs / scrollMs);
    const QString totCredito =
        BrParseSql(ExpandSqlMacros(TdmEmsRpt::Statement(QStringLiteral("qquTotCredito"))))
            .Positional;
    const QString plan = c->Plan(totCredito);
    // The open-and-scroll baseline again once every index's statistics are computed now: the
    // floor the ratio stands on.
    c->RecomputeIndexStatistics();
    qint64 floorNs = 0;
    for (int i = 0, floorRows = 0; floorRows < rows; ++i) {
        const auto run = runs.at(i % runs.size());
        setYearAndSeat(m, run.first, run.second);
        QElapsedTimer t;
        t.start();
        floorRows += scrollOnly(m);
        floorNs += t.nsecsElapsed();
    }
    std::printf("  floor, open and scroll with statistics right: %.1f ms; print / floor %.2f\n",
                floorNs / 1e6, printMs / (floorNs / 1e6));
    std::printf("  plan of the credit total: %s\n", qPrintable(plan));
    std::printf("  with statistics right:    %s\n", qPrintable(c->Plan(totCredito)));
    UnRegisterEmsReportLibraries();
    return 0;
}
