/*
 * Prepares the connection without opening it: login form, database code and expected version are
 * set, and the version and maintenance checks switched on.
 */
#include "ValxMConn.h"

#include "BrSQLConnection.h"

TdmValxConn::TdmValxConn(const QString &classPrefix, QObject *parent) : TdmBrConnection(parent)
{
    setObjectName(QStringLiteral("dm%1Conn").arg(classPrefix));
    MakeGlobal = false;
    xqoMain->LoginForm = QStringLiteral("TfmBrLogin");
    xqoMain->UserProfile = 0;
    xqoMain->DBCode = QStringLiteral("KA");
    xqoMain->DBVersion = QStringLiteral("5.76.0");
    xqoMain->CheckAlignDBVersion = true;
    xqoMain->CheckApplicationVersion = true;
    xqoMain->CheckMaintenanceStatus = true;
}
