#pragma once

#include "BrForms.h"
#include "BrSoapClient.h"

#include <QObject>

class QLineEdit;
class TBrSQLConnection;

// The SOAP client of the booking-code service: credentials on the transport, for one call.
class TValxRioBase : public TBrSoapClient
{
public:
    TValxRioBase();
};

class TValxRIOPrenota : public TValxRioBase
{
public:
    // getCodicePrenotazione (codiceDebole, codMigAre) -> the code as the service gives it.
    QString RequestBookingCode(const QString &codiceDebole, const QString &codMigAre);
};

// The SIDI login: user, password and the service address.
class TfmValxLogin : public TfmBrDialog
{
    Q_OBJECT
public:
    explicit TfmValxLogin(QWidget *parent = nullptr);
    QLineEdit *edUtente;
    QLineEdit *edPassword;
    QLineEdit *edURL;
    TBrButton *buOk;
    TBrButton *buCancel;

    // Shows the dialog for a client; on OK the client gets the credentials and the address.
    static bool AskSidiLogin(TBrSoapClient &client);
};

// The seats' booking codes: kept in TSCOD_CODICERUET, fetched from SIDI when missing.
class TdmValxPrenota : public QObject
{
    Q_OBJECT
public:
    explicit TdmValxPrenota(TBrSQLConnection *connection, QObject *parent = nullptr);

    // A usable code (five letters or digits) of the seat and year, fetched when none is stored
    // or force is set; empty when none could be obtained.
    QString GetBookingCode(const QString &mecc, const QString &codMigAre, const QString &yearText,
                           bool force);
    void StoreBookingCode(const QString &mecc, const QString &code, const QString &yearText);
    QString StoredBookingCode(const QString &mecc, const QString &yearText);
    static bool UsableCode(const QString &code);

    // The login step and the call; tests replace the login.
    std::function<bool(TBrSoapClient &client)> AskLogin = &TfmValxLogin::AskSidiLogin;

private:
    TBrSQLConnection *m_connection;
};
