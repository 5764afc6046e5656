#include "BrSoapClient.h"

#include "BrExceptions.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSslError>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString kEnvNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
constexpr qint64 kMaxReply = 1024 * 1024;

// Reads the text of the current element, nested elements included; false on an XML error.
QString elementText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

bool isLocalHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress a;
    return a.setAddress(host) && a.isLoopback();
}
} // namespace

TBrSoapReply BrParseSoapReply(const QByteArray &bytes)
{
    TBrSoapReply r;
    QXmlStreamReader xml(bytes);
    int depth = 0;
    bool inEnvelope = false, inBody = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            r.Error = QStringLiteral("Risposta del servizio non valida (DTD non ammessa).");
            return r;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            if (xml.namespaceUri() != kEnvNs || xml.name() != QLatin1String("Envelope"))
                break;
            inEnvelope = true;
        } else if (depth == 2 && inEnvelope) {
            if (xml.namespaceUri() == kEnvNs && xml.name() == QLatin1String("Body"))
                inBody = true;
            else {
                xml.skipCurrentElement();
                --depth;
            }
        } else if (depth == 3 && inBody) {
            if (xml.namespaceUri() == kEnvNs && xml.name() == QLatin1String("Fault")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("faultcode"))
                        r.FaultCode = elementText(xml).trimmed();
                    else if (xml.name() == QLatin1String("faultstring"))
                        r.FaultString = elementText(xml).trimmed();
                    else
                        xml.skipCurrentElement();
                }
                if (xml.hasError())
                    break;
                r.Fault = true;
                return r;
            }
            // The response element: its first child holds the result.
            if (xml.readNextStartElement()) {
                r.Result = elementText(xml);
                if (xml.hasError())
                    break;
            }
            if (xml.hasError())
                break;
            r.Ok = true;
            return r;
        }
    }
    if (xml.hasError())
        r.Error = QStringLiteral("Risposta del servizio non leggibile: %1 (riga %2).")
                      .arg(xml.errorString())
                      .arg(xml.lineNumber());
    else
        r.Error = QStringLiteral("Risposta del servizio non valida: manca la busta SOAP.");
    return r;
}

QByteArray BrBuildSoapRequest(const QString &nameSpace, const QString &operation,
                              const std::vector<std::pair<QString, QString>> &params)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kEnvNs, QStringLiteral("SOAP-ENV"));
    w.writeNamespace(nameSpace, QStringLiteral("NS1"));
    w.writeStartElement(kEnvNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvNs, QStringLiteral("Body"));
    w.writeStartElement(nameSpace, operation);
    for (const auto &[name, value] : params)
        w.writeTextElement(name, value);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool TBrSoapClient::AcceptedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLocalHost(url.host()));
}

QString TBrSoapClient::Call(const QString &operation,
                            const std::vector<std::pair<QString, QString>> &params)
{
    const auto forget = qScopeGuard([this] {
        m_user.fill(QLatin1Char(' '));
        m_password.fill(QLatin1Char(' '));
        m_user.clear();
        m_password.clear();
    });
    if (!AcceptedAddress(URL))
        throw EBrError(QStringLiteral("Indirizzo del servizio non valido: \"%1\". È ammesso "
                                      "solo un indirizzo https.")
                           .arg(URL.toDisplayString(QUrl::RemoveUserInfo)));

    QNetworkAccessManager nam;
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    nam.setAutoDeleteReplies(false);
    QNetworkRequest req(URL.adjusted(QUrl::RemoveUserInfo));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=UTF-8"));
    const QString action =
        SoapAction.isEmpty() ? NameSpace + QLatin1Char('/') + operation : SoapAction;
    req.setRawHeader("SOAPAction", '"' + action.toUtf8() + '"');
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    req.setTransferTimeout(TimeoutMs);

    const QString host = URL.host();
    const int port = URL.port(URL.scheme().toLower() == QLatin1String("https") ? 443 : 80);
    int asked = 0;
    bool refused = false;
    QObject::connect(&nam, &QNetworkAccessManager::authenticationRequired,
                     [&](QNetworkReply *reply, QAuthenticator *auth) {
                         const QUrl u = reply->url();
                         const int p =
                             u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80);
                         // Credentials go only to the address shown, and only once.
                         if (u.host().compare(host, Qt::CaseInsensitive) != 0 || p != port ||
                             u.scheme() != URL.scheme()) {
                             refused = true;
                             return;
                         }
                         if (++asked > 1) {
                             refused = true;
                             return;
                         }
                         auth->setUser(m_user);
                         auth->setPassword(m_password);
                     });

    QList<QSslError> sslErrors;
    std::unique_ptr<QNetworkReply> reply(
        nam.post(req, BrBuildSoapRequest(NameSpace, operation, params)));
    QObject::connect(reply.get(), &QNetworkReply::sslErrors,
                     [&](const QList<QSslError> &errors) { sslErrors = errors; });
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, [&](qint64 received, qint64) {
        if (received > kMaxReply) {
            tooLarge = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto err = reply->error();
    if (!sslErrors.isEmpty()) {
        QStringList texts;
        for (const QSslError &e : sslErrors)
            texts << e.errorString();
        throw EBrError(QStringLiteral("Connessione al servizio SIDI rifiutata: il certificato "
                                      "del server non è valido o non corrisponde all'indirizzo "
                                      "(%1).")
                           .arg(texts.join(QStringLiteral("; "))));
    }
    if (tooLarge)
        throw EBrError(QStringLiteral("Risposta del servizio SIDI troppo grande."));
    if (status >= 300 && status < 400)
        throw EBrError(QStringLiteral("Il servizio SIDI ha risposto con un reindirizzamento "
                                      "(HTTP %1), non seguito.")
                           .arg(status));
    if (status == 401 || status == 407 || refused ||
        err == QNetworkReply::AuthenticationRequiredError)
        throw EBrError(QStringLiteral("Accesso a SIDI rifiutato: utente o password non validi."));
    if (err == QNetworkReply::OperationCanceledError || err == QNetworkReply::TimeoutError)
        throw EBrError(QStringLiteral("Il servizio SIDI non ha risposto entro %1 secondi.")
                           .arg(TimeoutMs / 1000.0));
    const QByteArray body = reply->readAll();
    if (status == 0 && err != QNetworkReply::NoError)
        throw EBrError(QStringLiteral("Impossibile contattare il servizio SIDI: %1")
                           .arg(reply->errorString()));
    const TBrSoapReply parsed = BrParseSoapReply(body);
    if (parsed.Fault)
        throw EBrError(
            QStringLiteral("Il servizio SIDI ha restituito un errore: %1")
                .arg(parsed.FaultString.isEmpty() ? parsed.FaultCode : parsed.FaultString));
    if (status != 200)
        throw EBrError(
            QStringLiteral("Il servizio SIDI ha risposto con l'errore HTTP %1.").arg(status));
    if (!parsed.Ok)
        throw EBrError(parsed.Error);
    return parsed.Result;
}
