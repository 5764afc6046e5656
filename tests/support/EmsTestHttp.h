#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of web-service clients (header only: it needs
// Qt Network). Each request is answered by the handler's raw response; an empty response
// leaves the request unanswered (a stalled service). With a key and a certificate it speaks TLS.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace EmsTest {

struct HttpRequest
{
    QByteArray Method;
    QByteArray Path;
    QHash<QByteArray, QByteArray> Headers; // lower-case names
    QByteArray Body;
};

class HttpServer
{
public:
    using Handler = std::function<QByteArray(const HttpRequest &)>;

    explicit HttpServer(Handler handler) : m_handler(std::move(handler)) {}

    // Listens on 127.0.0.1 (any free port); TLS when a certificate is given.
    bool Listen(const QSslCertificate &cert = {}, const QSslKey &key = {})
    {
        if (!cert.isNull()) {
            auto *s = new QSslServer;
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(cert);
            conf.setPrivateKey(key);
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            s->setSslConfiguration(conf);
            m_server.reset(s);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable,
                         [this] { accept(); });
        return m_server->listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return m_server->serverPort(); }
    QList<HttpRequest> Requests;

    static QByteArray Response(int status, const QByteArray &reason, const QByteArray &body,
                               const QByteArray &extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
               "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders +
               "\r\n" + body;
    }

private:
    void accept()
    {
        while (m_server->hasPendingConnections()) {
            QTcpSocket *sock = m_server->nextPendingConnection();
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(sock, &QTcpSocket::readyRead, sock, [this, sock, buffer] {
                buffer->append(sock->readAll());
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                HttpRequest req;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                req.Method = first.value(0);
                req.Path = first.value(1);
                for (int i = 1; i < lines.size(); ++i) {
                    const int colon = lines[i].indexOf(':');
                    if (colon > 0)
                        req.Headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
                }
                const int len = req.Headers.value("content-length").toInt();
                if (buffer->size() < end + 4 + len)
                    return;
                req.Body = buffer->mid(end + 4, len);
                buffer->remove(0, end + 4 + len);
                Requests << req;
                const QByteArray reply = m_handler(req);
                if (reply.isEmpty())
                    return; // stalled
                sock->write(reply);
                sock->flush();
                sock->disconnectFromHost();
            });
            QObject::connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
        }
    }

    Handler m_handler;
    std::unique_ptr<QTcpServer> m_server;
};

} // namespace EmsTest
