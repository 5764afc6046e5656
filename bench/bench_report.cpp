// Printing the candidate certificate (report 9050) for 600 candidates of the large generated
// school in one report run, against opening and scrolling the datasets the certificate reads for
// the same 600 candidates without the report (the ratio). The report run (every evaluation, every
// dataset and function query, the layout of the pages, the selection dialog) and the writing of
// the PDF are timed apart. Prints the figures of both and the floor: the same open-and-scroll
// once every index's statistics are computed again.
//
//     bench_report [FILE]   (FILE: a database made by "emsdb create FILE --large"; it is copied,
//                            never changed; without it one is made with the emsdb of this build)
#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrMultiSelect.h"
#include "BrReport.h"
#include "BrReportTree.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "EmsMRpt.h"
#include "EmsTestSupport.h"
#include "EmsURptUtil.h"
#include "EmsUUtil.h"
#include "tdrFLegge183.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int kCandidates = 600;
const int kRounds = 5;

// The median of the rounds: the machine's other work moves single rounds a lot.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The datasets the certificate reads, opened and scrolled as the report does for the first
// kCandidates candidates, without the report: returns the candidates scrolled.
int scrollOnly(TdmEmsRpt &m)
{
    int rows = 0;
    m.PrepareReportDataSets();
    const QList<TEmsRptQuery *> details = {m.qquANA, m.qquSRPC, m.qquCmmCan, m.qquCvt,
                                           m.qquAnaFoto};
    for (TEmsRptQuery *d : details)
        d->Open();
    m.qcdCand->Open();
    while (!m.qcdCand->Eof() && rows < kCandidates) {
        ++rows;
        for (TEmsRptQuery *d : details) {
            d->First();
            while (!d->Eof())
                d->Next();
        }
        m.qcdCand->Next();
    }
    m.CloseReportDataSets();
    return rows;
}

QString makeLargeSchool(const QString &file)
{
    const QString emsdb = QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("../core/schema/emsdb"));
    std::printf("Creating the large school with %s ...\n", qPrintable(emsdb));
    if (QProcess::execute(emsdb, {QStringLiteral("create"), file, QStringLiteral("--large"),
                                  QStringLiteral("--fast")}) != 0)
        return QString();
    return file;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBrScriptedDialogs::Install();
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("large.fdb"));
    if (argc > 1) {
        if (!QFile::copy(QString::fromLocal8Bit(argv[1]), file)) {
            std::fprintf(stderr, "cannot copy %s\n", argv[1]);
            return 1;
        }
    } else if (makeLargeSchool(file).isEmpty()) {
        std::fprintf(stderr, "emsdb failed\n");
        return 1;
    }
    auto c = EmsTest::Connect(file);
    xgvmGlobalVar().SetValues(EmsKey::AnsId, 57);
    xgvmGlobalVar().SetValues(EmsKey::DwgId, 1);
    RegisterEmsReportLibraries();
    TdmEmsRpt m;
    TBrReportRunner runner(QStringLiteral("EMS"));
    m.BindReportRunner(&runner);
    m.RefreshReportSQL();
    // The office's answers: the first 600 candidates of the list, the first legal wording.
    BrSetModalHook([](QDialog *d) {
        if (auto *f = qobject_cast<TfmBrMultiSelect *>(d)) {
            for (int i = 0; i < kCandidates && i < f->grSelect->Model()->rowCount(); ++i)
                f->grSelect->Model()->SetChecked(i, true);
            return int(mrOk);
        }
        if (auto *w = qobject_cast<TfmTdrLegge183 *>(d)) {
            w->chkcertnprod->setChecked(true);
            w->buOk->click();
            return w->ModalResult();
        }
        return int(mrOk);
    });
    const QString pdf = QDir(tmp.path()).filePath(QStringLiteral("bench_report.pdf"));

    int pages = 0, rows = 0;
    QList<double> runs, pdfs, scrolls, floors;
    for (int round = 0; round <= kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        rows = scrollOnly(m);
        const double scroll = t.nsecsElapsed() / 1e6;
        t.restart();
        auto r = runner.CreateReport(9050);
        if (!r->PrepareReport()) {
            std::fprintf(stderr, "report cancelled\n");
            return 1;
        }
        const double run = t.nsecsElapsed() / 1e6;
        t.restart();
        r->ExportToPdf(pdf);
        const double written = t.nsecsElapsed() / 1e6;
        pages = r->PageCount();
        if (round == 0)
            continue; // the warm-up round
        scrolls << scroll;
        runs << run;
        pdfs << written;
    }
    const double runMs = median(runs), pdfMs = median(pdfs), scrollMs = median(scrolls);
    const QString totCredito =
        BrParseSql(ExpandSqlMacros(TdmEmsRpt::Statement(QStringLiteral("qquTotCredito"))))
            .Positional;
    const QString plan = c->Plan(totCredito);
    // The open-and-scroll baseline again once every index's statistics are computed now: the
    // floor the ratio stands on.
    c->RecomputeIndexStatistics();
    scrollOnly(m);
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        scrollOnly(m);
        floors << t.nsecsElapsed() / 1e6;
    }
    const double floorMs = median(floors);
    std::printf("certificate 9050: %d pages, %d candidates in one report run (median of %d)\n",
                pages, rows, kRounds);
    std::printf("  report run:           %8.1f ms  (%.2f ms per page)\n", runMs, runMs / pages);
    std::printf("  writing the PDF:      %8.1f ms  (%.2f ms per page)\n", pdfMs, pdfMs / pages);
    std::printf("  open and scroll only: %8.1f ms  (%.2f ms per candidate)\n", scrollMs,
                scrollMs / rows);
    std::printf("  ratio report run / scroll: %.2f\n", runMs / scrollMs);
    std::printf("  ratio run and PDF / scroll: %.2f\n", (runMs + pdfMs) / scrollMs);
    std::printf("  floor, open and scroll with statistics right: %.1f ms; run / floor %.2f\n",
                floorMs, runMs / floorMs);
    std::printf("  plan of the credit total: %s\n", qPrintable(plan));
    std::printf("  with statistics right:    %s\n", qPrintable(c->Plan(totCredito)));
    BrSetModalHook(nullptr);
    UnRegisterEmsReportLibraries();
    return 0;
}
