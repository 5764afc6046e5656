#include "EmsUReports.h"

#include "BrAttivazioni.h"
#include "BrForms.h"
#include "BrReportTree.h"
#include "BrSQLConnection.h"
#include "EmsFMain.h"
#include "EmsMAtt.h"
#include "EmsMParams.h"
#include "EmsMRpt.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {
std::unique_ptr<TBrReportRunner> g_runner;
QPointer<QWidget> g_window;

const QString kCaption = QStringLiteral("Stampe");

void askSchoolYear()
{
    if (dmEmsParams)
        dmEmsParams->xpmBruParams->Execute();
    if (fmEmsMain)
        fmEmsMain->RefreshPanels();
}
} // namespace

TBrReportRunner *EmsReportRunner()
{
    return g_runner.get();
}

QWidget *EmsOpenReportWindow()
{
    if (!g_runner)
        return nullptr;
    if (g_window) {
        if (fmEmsMain)
            fmEmsMain->BringToFront(g_window);
        return g_window;
    }
    auto *w = new TfmBrChildGen;
    w->setObjectName(QStringLiteral("fmEmsStampe"));
    w->SetCaption(kCaption);
    auto *view = new TBrRptTreeView(g_runner.get(), w->paClient);
    view->setObjectName(QStringLiteral("tvStampe"));
    w->ClientLayout()->addWidget(view);
    w->resize(460, 520);
    if (dmEmsAtt)
        dmEmsAtt->xrpStampe->ReportTree = view;
    g_window = w;
    if (fmEmsMain)
        fmEmsMain->AddMDIChild(w);
    w->show();
    return w;
}

void EmsSetupReports(TfmEmsMain *main, TdmEmsAtt *catalogue)
{
    main->OnCreateReportModule = [] {
        if (!dmEmsRpt)
            new TdmEmsRpt(qApp); // sets dmEmsRpt
        dmEmsRpt->OnAskSchoolYear = askSchoolYear;
    };
    main->OnBindReportRunner = [catalogue] {
        if (!dmEmsRpt)
            return;
        g_runner =
            std::make_unique<TBrReportRunner>(catalogue->xrpStampe->CodAppl, qqoBrGlobConn());
        dmEmsRpt->BindReportRunner(g_runner.get());
        catalogue->xrpStampe->OnExecuteReport = [](TBrAttReport *item) {
            EmsOpenReportWindow();
            item->RptId = g_runner ? g_runner->GetRptId() : 0;
        };
    };
    catalogue->OnRefreshReportSQL = [] {
        if (dmEmsRpt)
            dmEmsRpt->RefreshReportSQL();
    };
}
