// ems: the main program. Creates the connection, parameter and catalogue modules and the main
// window, in this order; the main window's first activation logs in and builds the catalogue.
#include "BrApplication.h"
#include "BrGuiServices.h"
#include "EmsCoreRegistry.h"
#include "EmsExamRegistry.h"
#include "EmsFExpDiscenda.h"
#include "EmsFMain.h"
#include "EmsMAtt.h"
#include "EmsMConn.h"
#include "EmsMParams.h"
#include "EmsUReports.h"
#include "EmsURptUtil.h"

#include <QTimer>

int main(int argc, char **argv)
{
    TBrApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ems"));
    QApplication::setApplicationName(QStringLiteral("ems"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orma"));
    QApplication::setApplicationVersion(QStringLiteral("6.95.9"));
    BrInstallGuiServices();
    RegisterEmsCoreForms();
    RegisterEmsExamForms();
    RegisterEmsReportLibraries();

    dmEmsConn = new TdmEmsConn(&app);
    dmEmsParams = new TdmEmsParams(&app);
    dmEmsAtt = new TdmEmsAtt(&app);
    fmEmsMain = new TfmEmsMain;
    // One career-export wizard made at start-up and kept hidden until the end.
    fmEmsExpDiscenda = new TfmEmsExpDiscenda;
    fmEmsExpDiscenda->EnsureCreated();
    EmsSetupReports(fmEmsMain, dmEmsAtt);
    fmEmsMain->setAttribute(Qt::WA_DeleteOnClose, false);
    fmEmsMain->resize(1100, 720);
    fmEmsMain->show();
    // A logout or shutdown ends the program as "Esci" does; unsaved edits are dropped.
    BrInstallTerminationHandler(fmEmsMain);
    // The first activation logs in; without a window manager to activate the window, start it.
    QTimer::singleShot(0, fmEmsMain, [] { fmEmsMain->FormActivate(); });
    const int rc = app.exec();
    delete fmEmsExpDiscenda;
    fmEmsExpDiscenda = nullptr;
    delete fmEmsMain;
    fmEmsMain = nullptr;
    return rc;
}
