#include "BrGuiServices.h"
#include "UMain.h"

#include <QApplication>

// foldsave <folder>: stores a commission's data files under a folder named after it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ems"));
    QApplication::setApplicationName(QStringLiteral("foldsave"));
    BrInstallGuiServices();
    TfMain window(QApplication::arguments().value(1));
    if (!window.FormShow())
        return 1;
    window.show();
    return app.exec();
}
