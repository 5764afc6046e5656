#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ems"));
    QApplication::setApplicationName(QStringLiteral("foldsave"));
    return 0;
}
