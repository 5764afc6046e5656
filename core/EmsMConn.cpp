#include "EmsMConn.h"

#include "BrSQLConnection.h"

TdmEmsConn *dmEmsConn = nullptr;

TdmEmsConn::TdmEmsConn(QObject *parent) : TdmBrConnection(parent)
{
    setObjectName(QStringLiteral("dmEmsConn"));
    xqoMain->CodAppl = QStringLiteral("EMS");
    xqoMain->DBVersion = QStringLiteral("6.95.9");
    MakeGlobal = true;
}
