#pragma once

#include <QObject>
#include <QString>

class TBrSQLConnection;

// The database the programs open when nothing else is said: EMS_DATABASE, else the setting
// "Database/Name" (organization "ems"), else the demo school under the user's data folder.
QString BrDefaultDatabaseName();
void BrSetDefaultDatabaseName(const QString &name);

// Base of the programs' connection data modules: holds the connection component xqoMain and
// opens it through the login of the dialog service.
class TdmBrConnection : public QObject
{
    Q_OBJECT
public:
    explicit TdmBrConnection(QObject *parent = nullptr);
    ~TdmBrConnection() override;

    TBrSQLConnection *xqoMain;
    // The connection becomes the global connection when opened (the main program's).
    bool MakeGlobal = true;
    int MaxLoginAttempts = 3;

    // Asks the credentials (login of the dialog service) and connects; a refused login is asked
    // again with the reason, a refused version check is shown and ends the attempt. True when
    // connected.
    bool OpenConnection();
};
