#include "BrGuiServices.h"
#include "vcFMain.h"

#include <QApplication>

// expcheck <folder>: checks, repairs and copies the files exported for the commission software.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ems"));
    QApplication::setApplicationName(QStringLiteral("expcheck"));
    BrInstallGuiServices();
    TfmMain window(QApplication::arguments().value(1));
    if (!window.FormCreate())
        return 1;
    window.show();
    return app.exec();
}
