// The SOAP 1.1 client against real servers on 127.0.0.1: plain HTTP and TLS.
#include "BrExceptions.h"
#include "BrSoapClient.h"
#include "EmsTestHttp.h"
#include "EmsTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using EmsTest::HttpRequest;
using EmsTest::HttpServer;

namespace {
// The closing slash matters: the client puts another one before the operation name, which gives
// the double slash expected in the soapaction check.
const QString kNs = QStringLiteral("http://example.invalid/Servizio/");

// The body is pasted in as it stands, so callers pass well-formed XML, or a broken one on purpose.
QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope "
           "xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>" +
           body + "</env:Body></env:Envelope>";
}

// The code is the text of the first element inside the response element, and that is what Call()
// returns.
QByteArray goodReply(const QByteArray &code)
{
    return HttpServer::Response(
        200, "OK",
        envelope("<ns0:getCodicePrenotazioneResponse xmlns:ns0=\"http://example.invalid/\">"
                 "<result>" +
                 code + "</result></ns0:getCodicePrenotazioneResponse>"));
}

// An empty string means that the call succeeded, so a test that looks for a message fails if no
// error came. Exceptions other than EBrError pass through to Qt Test.
QString callError(TBrSoapClient &client)
{
    try {
        client.Call(QStringLiteral("getCodicePrenotazione"),
                    {{QStringLiteral("codiceDebole"), QStringLiteral("MIIS01200T")},
                     {QStringLiteral("codMigAre"), QStringLiteral("3")}});
    } catch (const EBrError &e) {
        return e.Message();
    }
    return QString();
}

// Plain HTTP works here because the host is the loopback address; see addressesAccepted_data().
// The three-second limit keeps a hanging call from holding up the run.
TBrSoapClient clientFor(quint16 port, const QString &scheme = QStringLiteral("http"))
{
    TBrSoapClient c;
    c.URL = QUrl(QStringLiteral("%1://127.0.0.1:%2/SSANWSTRS/Servizio").arg(scheme).arg(port));
    c.NameSpace = kNs;
    c.TimeoutMs = 3000;
    return c;
}
} // namespace

// Each test starts its own HttpServer on a free port, with a handler that turns a request into the
// raw reply, and calls it through clientFor(). The server keeps what it received in Requests, so a
// test can check both what the client reports and what it really sent. That second side matters
// most for credentials: several tests pass only if a server saw no request at all.
class tst_BrSoapClient : public QObject
{
    Q_OBJECT
private slots:
    void goodCallSendsTheOperation()
    {
        HttpServer server([](const HttpRequest &) { return goodReply("AB12C"); });
        QVERIFY(server.Listen());
        TBrSoapClient c = clientFor(server.Port());
        const QString code = c.Call(QStringLiteral("getCodicePrenotazione"),
                                    {{QStringLiteral("codiceDebole"), QStringLiteral("MIIS01200T")},
                                     {QStringLiteral("codMigAre"), QStringLiteral("3")}});
        QCOMPARE(code, QStringLiteral("AB12C"));
        QCOMPARE(server.Requests.size(), 1);
        const HttpRequest &r = server.Requests.first();
        QCOMPARE(r.Method, QByteArray("POST"));
        QCOMPARE(r.Path, QByteArray("/SSANWSTRS/Servizio"));
        // The value is in quotes, as SOAP 1.1 has it, and is made of the namespace, a slash and
        // the operation. Header names are looked up in lower case.
        QCOMPARE(r.Headers.value("soapaction"),
                 QByteArray("\"http://example.invalid/Servizio//getCodicePrenotazione\""));
        QVERIFY(r.Headers.value("content-type").startsWith("text/xml"));
        // The parameters carry no namespace prefix, unlike the operation element checked below.
        QVERIFY(r.Body.contains("<codiceDebole>MIIS01200T</codiceDebole>"));
        QVERIFY(r.Body.contains("<codMigAre>3</codMigAre>"));
        QVERIFY(r.Body.contains(":getCodicePrenotazione>"));
        QVERIFY(r.Body.contains("xmlns:NS1=\"http://example.invalid/Servizio/\""));
        // No credentials were asked, none were sent.
        QVERIFY(!r.Headers.contains("authorization"));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // Each row pairs a complete HTTP reply with a piece of the message the user should see.
        // For a fault that piece is the server's own faultstring, which must win over the bare
        // status 500.
        QTest::newRow("fault 500")
            << HttpServer::Response(
                   500, "Internal Server Error",
                   envelope("<env:Fault><faultcode>env:Server</faultcode><faultstring>Codice "
                            "meccanografico sconosciuto</faultstring></env:Fault>"))
            << QStringLiteral("Codice meccanografico sconosciuto");
        // No credentials are set in this test, yet the 401 is reported in the same words as a
        // wrong password.
        QTest::newRow("401") << HttpServer::Response(401, "Unauthorized", "",
                                                     "WWW-Authenticate: Basic realm=\"SIDI\"\r\n")
                             << QStringLiteral("utente o password non validi");
        QTest::newRow("malformed") << HttpServer::Response(200, "OK", "<env:Envelope><a>")
                                   << QStringLiteral("non leggibile");
        // This is well-formed XML, so it gets past the parser and fails on the missing envelope,
        // unlike the row above.
        QTest::newRow("not soap") << HttpServer::Response(200, "OK", "<html>ciao</html>")
                                  << QStringLiteral("manca la busta SOAP");
        QTest::newRow("http 503") << HttpServer::Response(503, "Busy", "occupato")
                                  << QStringLiteral("HTTP 503");
        // The reply is refused for having a DTD at all; the entity a is not expanded.
        QTest::newRow("doctype") << HttpServer::Response(
                                        200, "OK", "<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>")
                                 << QStringLiteral("DTD");
    }
    void failures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        // The reply is captured by value, so the handler has its own copy.
        HttpServer server([reply](const HttpRequest &) { return reply; });
        QVERIFY(server.Listen());
        TBrSoapClient c = clientFor(server.Port());
        const QString err = callError(c);
        QVERIFY2(err.contains(message), qPrintable(err));
    }

    void credentialsOnlyForTheAddressAndOnce()
    {
        // The service accepts one user; a wrong password is asked again by the server and
        // the client gives up instead of retrying.
        const QByteArray good = "Basic " + QByteArray("mario:segreto").toBase64();
        // The handler answers 401 until the right header arrives, so both clients below meet the
        // same challenge and differ only in the password.
        HttpServer server([good](const HttpRequest &r) {
            if (r.Headers.value("authorization") == good)
                return goodReply("ZX9Y8");
            return HttpServer::Response(401, "Unauthorized", "",
                                        "WWW-Authenticate: Basic realm=\"SIDI\"\r\n");
        });
        QVERIFY(server.Listen());
        TBrSoapClient ok = clientFor(server.Port());
        ok.SetUserName(QStringLiteral("mario"));
        ok.SetPassword(QStringLiteral("segreto"));
        QCOMPARE(ok.Call(QStringLiteral("getCodicePrenotazione"), {}), QStringLiteral("ZX9Y8"));
        QVERIFY(!ok.HasCredentials()); // forgotten after the call

        // The requests of the first client are dropped, so the count below belongs to the second
        // alone.
        server.Requests.clear();
        TBrSoapClient bad = clientFor(server.Port());
        bad.SetUserName(QStringLiteral("mario"));
        bad.SetPassword(QStringLiteral("sbagliata"));
        QVERIFY(callError(bad).contains(QStringLiteral("utente o password non validi")));
        // Two requests are allowed: one that draws the challenge and one with the wrong password.
        // A third would be a retry, which on a real service could help to lock the account.
        QVERIFY(server.Requests.size() <= 2);
        QVERIFY(!bad.HasCredentials());
    }

    void redirectIsNotFollowedAndGetsNoCredentials()
    {
        // This server stands where the redirect points. It would give a good reply, so a client
        // that followed would succeed and the test would notice.
        HttpServer other([](const HttpRequest &) { return goodReply("OTHER"); });
        QVERIFY(other.Listen());
        const QByteArray location =
            "Location: http://localhost:" + QByteArray::number(other.Port()) + "/rubato\r\n";
        // The redirect comes only after the client has sent its credentials. That is the case that
        // matters, because they are then in use and could be passed on to the new address.
        HttpServer server([location](const HttpRequest &r) {
            if (!r.Headers.contains("authorization"))
                return HttpServer::Response(401, "Unauthorized", "",
                                            "WWW-Authenticate: Basic realm=\"SIDI\"\r\n");
            return HttpServer::Response(302, "Found", "", location);
        });
        QVERIFY(server.Listen());
        TBrSoapClient c = clientFor(server.Port());
        c.SetUserName(QStringLiteral("mario"));
        c.SetPassword(QStringLiteral("segreto"));
        const QString err = callError(c);
        QVERIFY2(err.contains(QStringLiteral("reindirizzamento")), qPrintable(err));
        // The message alone would not prove it; the count shows that the other server was never
        // contacted.
        QCOMPARE(other.Requests.size(), 0);
    }

    void closedPortAndStalledReply()
    {
        quint16 port;
        {
            QTcpServer s;
            // Port 0 lets the system pick a free port. The inner block then destroys the socket,
            // so nothing listens on that port when the client calls.
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            port = s.serverPort();
        }
        TBrSoapClient closed = clientFor(port);
        QVERIFY(callError(closed).contains(QStringLiteral("Impossibile contattare")));

        HttpServer stalled([](const HttpRequest &) { return QByteArray(); });
        QVERIFY(stalled.Listen());
        TBrSoapClient c = clientFor(stalled.Port());
        // This replaces the 3000 ms set by clientFor(). The 5000 ms bound below leaves room for a
        // slow machine and still catches a call that ignores its time limit.
        c.TimeoutMs = 600;
        QElapsedTimer t;
        t.start();
        const QString err = callError(c);
        QVERIFY2(err.contains(QStringLiteral("non ha risposto")), qPrintable(err));
        QVERIFY(t.elapsed() < 5000);
    }

    void addressesAccepted_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://sidi.example.it/SSANWSTRS/x" << true;
        // Plain HTTP is refused for a remote host, where the password would travel unencrypted,
        // and accepted for the loopback address two rows on.
        QTest::newRow("http remote") << "http://sidi.example.it/SSANWSTRS/x" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/x" << true;
        // The loopback address does not help a scheme other than HTTP or HTTPS.
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addressesAccepted()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(TBrSoapClient::AcceptedAddress(QUrl(url)), accepted);
    }

    void untrustedCertificateIsRefused()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS library");
        const QString dir = EmsTest::TempDir() + QStringLiteral("/tls");
        QDir().mkpath(dir);
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        // The certificate is self-signed, so no authority known to the client vouches for it.
        // -nodes leaves the key without a passphrase, which lets QSslKey load it below without
        // one.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"),
                       dir + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                       dir + QStringLiteral("/cert.pem")});
        // waitForFinished() also returns false when openssl is not installed, so such a machine
        // skips the test instead of failing it.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            QSKIP("openssl could not make a test certificate");
        const QSslCertificate cert(EmsTest::ReadFile(dir + QStringLiteral("/cert.pem")));
        const QSslKey key(EmsTest::ReadFile(dir + QStringLiteral("/key.pem")), QSsl::Rsa);
        // Unreadable PEM data gives null objects. Stopping here keeps that apart from a refusal by
        // the client.
        QVERIFY(!cert.isNull() && !key.isNull());
        HttpServer server([](const HttpRequest &) { return goodReply("AB12C"); });
        QVERIFY(server.Listen(cert, key));
        TBrSoapClient c = clientFor(server.Port(), QStringLiteral("https"));
        c.SetUserName(QStringLiteral("mario"));
        c.SetPassword(QStringLiteral("segreto"));
        const QString err = callError(c);
        QVERIFY2(err.contains(QStringLiteral("certificato")), qPrintable(err));
        // The handshake fails before any HTTP request is sent, so the user name and password did
        // not leave the client.
        QCOMPARE(server.Requests.size(), 0);
    }

    void replyParser_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result");
        // The parser goes by position, not by name: the value is in "return" here and in "v" two
        // rows on.
        QTest::newRow("result") << envelope("<r><return>X1</return></r>") << true << "X1";
        // An empty element is a valid answer with an empty result, so callers must look at Ok and
        // not at the text.
        QTest::newRow("empty result") << envelope("<r><return/></r>") << true << "";
        QTest::newRow("header skipped")
            << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<e:Header><h>1</h></e:Header><e:Body><r><v>Q</v></r></e:Body>"
                          "</e:Envelope>")
            << true << "Q";
        // The element names are right but lack the SOAP namespace, so this is not taken for an
        // envelope.
        QTest::newRow("wrong namespace")
            << QByteArray("<Envelope><Body><r><v>Q</v></r></Body></Envelope>") << false << "";
        QTest::newRow("empty") << QByteArray() << false << "";
    }
    void replyParser()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, ok);
        QFETCH(QString, result);
        const TBrSoapReply r = BrParseSoapReply(xml);
        QCOMPARE(r.Ok, ok);
        // The result is compared for failed replies as well: it must be empty, so nothing
        // half-read is handed on with Ok false.
        QCOMPARE(r.Result, result);
        if (!ok)
            QVERIFY(!r.Error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_BrSoapClient)
#include "tst_BrSoapClient.moc"
