#include "BrConnectionModule.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString BrDefaultDatabaseName()
{
    const QString env = qEnvironmentVariable("EMS_DATABASE");
    if (!env.isEmpty())
        return env;
    QSettings settings(QStringLiteral("ems"), QStringLiteral("ems"));
    const QString set = settings.value(QStringLiteral("Database/Name")).toString();
    if (!set.isEmpty())
        return set;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("ems/demo.fdb"));
}

void BrSetDefaultDatabaseName(const QString &name)
{
    QSettings settings(QStringLiteral("ems"), QStringLiteral("ems"));
    settings.setValue(QStringLiteral("Database/Name"), name);
}

TdmBrConnection::TdmBrConnection(QObject *parent)
    : QObject(parent), xqoMain(new TBrSQLConnection(this))
{
    xqoMain->setObjectName(QStringLiteral("xqoMain"));
}

TdmBrConnection::~TdmBrConnection() = default;

bool TdmBrConnection::OpenConnection()
{
    if (xqoMain->Connected())
        return true;
    TBrLoginData data;
    data.DatabaseName =
        xqoMain->DatabaseName.isEmpty() ? BrDefaultDatabaseName() : xqoMain->DatabaseName;
    data.UserName = xqoMain->UserName;
    data.Caption = xqoMain->CodAppl.isEmpty() ? xqoMain->DBCode : xqoMain->CodAppl;
    for (int attempt = 0; attempt < MaxLoginAttempts; ++attempt) {
        if (!TBrDialogService::Instance()->Login(data))
            return false;
        xqoMain->DatabaseName = data.DatabaseName;
        try {
            xqoMain->Open(data.UserName, data.Password);
            data.Password.fill(QLatin1Char(' '));
            data.Password.clear();
            if (MakeGlobal)
                SetBrGlobConn(xqoMain);
            return true;
        } catch (const EBrVersionError &e) {
            // A version refusal is not a matter of credentials: say it and stop.
            data.Password.clear();
            BrMessageDlg(e.Message(), mtError, mbOK, 0);
            return false;
        } catch (const EBrError &e) {
            data.Password.clear();
            data.ErrorText = e.Message();
        }
    }
    BrMessageDlg(data.ErrorText, mtError, mbOK, 0);
    return false;
}
