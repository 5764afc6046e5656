#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <utility>
#include <vector>

// A SOAP 1.1 reply as read: the text of the operation's result element, or the fault.
struct TBrSoapReply
{
    bool Ok = false;
    bool Fault = false;
    QString Result; // the first element inside the body's response element
    QString FaultCode;
    QString FaultString;
    QString Error; // why the reply could not be read (Italian)
};

// Reads the XML of a SOAP 1.1 reply. Never raises; a reply that is not a SOAP envelope, or
// whose body holds neither a response nor a fault, gives Ok and Fault false with Error set.
TBrSoapReply BrParseSoapReply(const QByteArray &xml);

// The request envelope of an RPC-style call with string parameters.
QByteArray BrBuildSoapRequest(const QString &nameSpace, const QString &operation,
                              const std::vector<std::pair<QString, QString>> &params);

// A SOAP 1.1 client over HTTP(S). The address must be https, or http to the local machine (a
// test service). Certificates and host names are always verified. The user name and password
// are given for one call and answered only to an authentication request of the very host and
// port of the address; redirects are never followed. Errors raise EBrError with an Italian text.
class TBrSoapClient
{
public:
    QUrl URL;
    QString NameSpace;  // the service's namespace URI
    QString SoapAction; // empty: NameSpace + "/" + operation
    int TimeoutMs = 30000;

    void SetUserName(const QString &user) { m_user = user; }
    void SetPassword(const QString &password) { m_password = password; }
    bool HasCredentials() const { return !m_user.isEmpty() || !m_password.isEmpty(); }

    // Calls the operation and returns the text of its result. The credentials are cleared
    // afterwards, whatever the outcome.
    QString Call(const QString &operation, const std::vector<std::pair<QString, QString>> &params);

    // True for an address the client accepts.
    static bool AcceptedAddress(const QUrl &url);

private:
    QString m_user;
    QString m_password;
};
