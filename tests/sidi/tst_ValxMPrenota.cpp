// The booking codes: the store in TSCOD_CODICERUET and the fetch through the SIDI login and the
// SOAP service (a real HTTP server on 127.0.0.1).
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "EmsTestHttp.h"
#include "EmsTestSupport.h"
#include "ValxMPrenota.h"
#include "ValxUtil.h"

#include <QApplication>
#include <QLineEdit>
#include <QDir>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

using EmsTest::HttpRequest;
using EmsTest::HttpServer;

namespace {
// The seat that the tests ask for. Its text is written out again in the request body check of
// fetch(), so the two must change together.
const QString kMecc = QStringLiteral("MIIS01200T");

// Wraps a code in a SOAP envelope with status 200, inside a result element. The code goes in
// unescaped, so it must hold no XML markup; blanks and line breaks pass through as they are.
QByteArray codeReply(const QByteArray &code)
{
    return HttpServer::Response(
        200, "OK",
        "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>"
        "<r><result>" +
            code + "</result></r></env:Body></env:Envelope>");
}
} // namespace

// Each test builds its own TdmValxPrenota on one shared connection and drives it through
// StoreBookingCode, StoredBookingCode and GetBookingCode. The table is emptied before each run, so
// a test seeds the rows it needs. Where a fetch is wanted, a local server plays the service, and
// either an AskLogin callback or a hook on the modal dialog plays the user.
class tst_ValxMPrenota : public QObject
{
    Q_OBJECT
private:
    // Opened once in initTestCase and lent to each TdmValxPrenota as a raw pointer, so it must
    // outlive them.
    std::unique_ptr<TBrSQLConnection> m_conn;

    // Counts the rows of kMecc alone, so rows of other seats don't disturb the totals. The extra
    // text is appended after the seat condition and has to begin with AND.
    int rows(const QString &where = QString())
    {
        return m_conn
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TSCOD_CODICERUET WHERE SSCODMECC = "
                                         ":M ") +
                              where,
                          {{QStringLiteral("M"), kMecc}})
            .toInt();
    }

private slots:
    void initTestCase() { m_conn = EmsTest::Connect(EmsTest::FreshDatabase(true), false); }
    // Qt Test runs this before every test function and before every data row, so no row of
    // fetch_data sees a code left by the one before.
    void init() { m_conn->ExecSQL(QStringLiteral("DELETE FROM TSCOD_CODICERUET")); }

    void storeKeepsTheYearAndReplacesOthers()
    {
        TdmValxPrenota dm(m_conn.get());
        // A row of another seat and a row of this seat without a year.
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TSCOD_CODICERUET VALUES (900001, "
                                       "'MITD01251C', 'ZZZZZ', 55)"));
        m_conn->ExecSQL(QStringLiteral("INSERT INTO TSCOD_CODICERUET VALUES (900002, :M, "
                                       "'OLD01', NULL)"),
                        {{QStringLiteral("M"), kMecc}});
        // The seat already has its row without a year here. A count of 1 after the store, with
        // AAAA1 read back, shows that the old row does not survive beside the new one.
        dm.StoreBookingCode(kMecc, QStringLiteral("AAAA1"), QStringLiteral("2024/2025"));
        QCOMPARE(rows(), 1);
        QCOMPARE(dm.StoredBookingCode(kMecc, QStringLiteral("2024/2025")), QStringLiteral("AAAA1"));
        // Same year: the row is updated in place.
        const int id = m_conn
                           ->SelectValue(QStringLiteral("SELECT ISCODID FROM TSCOD_CODICERUET "
                                                        "WHERE SSCODMECC = :M"),
                                         {{QStringLiteral("M"), kMecc}})
                           .toInt();
        // Comparing ISCODID before and after tells an update from a delete followed by an insert,
        // which would also leave one row.
        dm.StoreBookingCode(kMecc, QStringLiteral("BBBB2"), QStringLiteral("2024/2025"));
        QCOMPARE(rows(), 1);
        QCOMPARE(m_conn
                     ->SelectValue(QStringLiteral("SELECT ISCODID FROM TSCOD_CODICERUET "
                                                  "WHERE SSCODMECC = :M"),
                                   {{QStringLiteral("M"), kMecc}})
                     .toInt(),
                 id);
        // A new year replaces the seat's other years, never another seat's rows.
        dm.StoreBookingCode(kMecc, QStringLiteral("CCCC3"), QStringLiteral("2025/2026"));
        QCOMPARE(rows(), 1);
        QCOMPARE(dm.StoredBookingCode(kMecc, QStringLiteral("2025/2026")), QStringLiteral("CCCC3"));
        QCOMPARE(dm.StoredBookingCode(kMecc, QStringLiteral("2024/2025")), QString());
        // The other seat's row was seeded with 55 in its last column and is found under 2024/2025,
        // still unchanged after three stores for kMecc.
        QCOMPARE(dm.StoredBookingCode(QStringLiteral("MITD01251C"), QStringLiteral("2024/2025")),
                 QStringLiteral("ZZZZZ"));
    }

    void storedCodeNeedsNoLogin()
    {
        TdmValxPrenota dm(m_conn.get());
        dm.StoreBookingCode(kMecc, QStringLiteral("AB12C"), QStringLiteral("2024/2025"));
        int asked = 0;
        // Returning false is what a cancelled login gives. The counter shows whether the login was
        // reached at all.
        dm.AskLogin = [&](TBrSoapClient &) {
            ++asked;
            return false;
        };
        QCOMPARE(dm.GetBookingCode(kMecc, QStringLiteral("3"), QStringLiteral("2024/2025"), false),
                 QStringLiteral("AB12C"));
        QCOMPARE(asked, 0);
        // Forced: the login is asked; cancelling it keeps the stored code.
        QCOMPARE(dm.GetBookingCode(kMecc, QStringLiteral("3"), QStringLiteral("2024/2025"), true),
                 QString());
        // The count covers both calls: the unforced one added nothing, the forced one added one.
        QCOMPARE(asked, 1);
        QCOMPARE(dm.StoredBookingCode(kMecc, QStringLiteral("2024/2025")), QStringLiteral("AB12C"));
    }

    // Each row gives the state before the call, what the service answers, what the caller gets and
    // what the table holds afterwards. A refused answer gives an empty result and leaves the
    // stored code alone.
    void fetch_data()
    {
        QTest::addColumn<QString>("stored"); // empty: none
        QTest::addColumn<bool>("force");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("none stored") << "" << false << QByteArray("NEW01") << "NEW01"
                                     << "NEW01";
        // A stored code that is not five characters long counts as missing, so the service is
        // called even without force. Lengths 4 and 6 check both sides of the limit.
        QTest::newRow("4 chars stored") << "ABCD" << false << QByteArray("NEW01") << "NEW01"
                                        << "NEW01";
        QTest::newRow("6 chars stored") << "ABCDEF" << false << QByteArray("NEW01") << "NEW01"
                                        << "NEW01";
        QTest::newRow("forced") << "OLD01" << true << QByteArray("NEW01") << "NEW01"
                                << "NEW01";
        QTest::newRow("served 4") << "OLD01" << true << QByteArray("NEW0") << ""
                                  << "OLD01";
        QTest::newRow("served 6") << "OLD01" << true << QByteArray("NEW012") << ""
                                  << "OLD01";
        QTest::newRow("served empty") << "OLD01" << true << QByteArray("") << ""
                                      << "OLD01";
        // Five characters long, yet refused: the length alone does not make a code valid.
        QTest::newRow("served blanks") << "" << false << QByteArray("A B C") << ""
                                       << "";
        // Blanks around the code are trimmed before the length is judged, so these seven
        // characters become the five of NEW01.
        QTest::newRow("served padded") << "" << false << QByteArray(" NEW01\n") << "NEW01"
                                       << "NEW01";
    }
    void fetch()
    {
        QFETCH(QString, stored);
        QFETCH(bool, force);
        QFETCH(QByteArray, served);
        QFETCH(QString, result);
        QFETCH(QString, storedAfter);
        HttpServer server([served](const HttpRequest &) { return codeReply(served); });
        QVERIFY(server.Listen());
        TdmValxPrenota dm(m_conn.get());
        // An empty value means that the seat gets no row at all, not a row with an empty code.
        if (!stored.isEmpty())
            dm.StoreBookingCode(kMecc, stored, QStringLiteral("2024/2025"));
        // Takes the place of the login dialog: it points the client at the local server, fills in
        // the credentials and returns true to let the call go on.
        dm.AskLogin = [&](TBrSoapClient &c) {
            c.URL = QUrl(QStringLiteral("http://127.0.0.1:%1/SSANWSTRS/x").arg(server.Port()));
            c.SetUserName(QStringLiteral("utente"));
            c.SetPassword(QStringLiteral("pw"));
            return true;
        };
        QCOMPARE(dm.GetBookingCode(kMecc, QStringLiteral("3"), QStringLiteral("2024/2025"), force),
                 result);
        // One request in every row, so an answer that is refused is not asked for again.
        QCOMPARE(server.Requests.size(), 1);
        QVERIFY(server.Requests.first().Body.contains("<codiceDebole>MIIS01200T</codiceDebole>"));
        // For a seat without a row the result is an empty string; QString compares null and empty
        // as equal, so both forms pass.
        QCOMPARE(dm.StoredBookingCode(kMecc, QStringLiteral("2024/2025")), storedAfter);
    }

    // A SOAP fault sent with status 500 must reach the caller as EBrError, and the forced call
    // must leave the old code in place.
    void failingCallStoresNothing()
    {
        HttpServer server([](const HttpRequest &) {
            return HttpServer::Response(500, "Error",
                                        "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/"
                                        "soap/envelope/\"><env:Body><env:Fault><faultcode>x"
                                        "</faultcode><faultstring>Servizio non disponibile"
                                        "</faultstring></env:Fault></env:Body></env:Envelope>");
        });
        QVERIFY(server.Listen());
        TdmValxPrenota dm(m_conn.get());
        dm.StoreBookingCode(kMecc, QStringLiteral("OLD01"), QStringLiteral("2024/2025"));
        dm.AskLogin = [&](TBrSoapClient &c) {
            c.URL = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(server.Port()));
            return true;
        };
        try {
            dm.GetBookingCode(kMecc, QStringLiteral("3"), QStringLiteral("2024/2025"), true);
            // Reached when the call returns normally; QFAIL then ends the test as failed.
            QFAIL("no error");
        } catch (const EBrError &e) {
            // The text exists only in the server's fault, so finding it shows that the error came
            // from the reply and not from a failed connection.
            QVERIFY(e.Message().contains(QStringLiteral("Servizio non disponibile")));
        }
        QCOMPARE(dm.StoredBookingCode(kMecc, QStringLiteral("2024/2025")), QStringLiteral("OLD01"));
    }

    void developerFolderUsesTheTestService()
    {
        HttpServer server([](const HttpRequest &) { return codeReply("TST01"); });
        QVERIFY(server.Listen());
        QSettings settings(QStringLiteral("ems"), QStringLiteral("sidi"));
        const QString dev = EmsTest::TempDir() + QStringLiteral("/sviluppo");
        // The directory has to exist, not just be named in the settings, for the test environment
        // to be on.
        QDir().mkpath(dev);
        settings.setValue(QStringLiteral("Sidi/DeveloperFolder"), dev);
        settings.setValue(QStringLiteral("Sidi/TestUrl"),
                          QStringLiteral("http://127.0.0.1:%1/SSANWSTRS/test").arg(server.Port()));
        settings.sync();
        // Runs on every way out, including a failed check that returns early. Otherwise the
        // settings and the hook would reach later tests, and the next one expects the production
        // address.
        const auto restore = qScopeGuard([] {
            QSettings s(QStringLiteral("ems"), QStringLiteral("sidi"));
            s.remove(QStringLiteral("Sidi"));
            BrSetModalHook({});
        });
        QVERIFY(TValxUtilBase::IsTestEnvironment());
        QString shown;
        // Called with the modal dialog in place of a user. It answers 1 after OK and 2 for a
        // dialog of another type.
        BrSetModalHook([&](QDialog *d) {
            auto *dlg = qobject_cast<TfmValxLogin *>(d);
            if (!dlg)
                return 2;
            shown = dlg->edURL->text();
            dlg->edUtente->setText(QStringLiteral("mario"));
            dlg->edPassword->setText(QStringLiteral("segreto"));
            dlg->buOk->click();
            return 1;
        });
        // AskLogin is left unset here, so the request goes through the real login dialog and its
        // address field.
        TdmValxPrenota dm(m_conn.get());
        QCOMPARE(dm.GetBookingCode(kMecc, QStringLiteral("3"), QStringLiteral("2024/2025"), true),
                 QStringLiteral("TST01"));
        QCOMPARE(shown, QStringLiteral("http://127.0.0.1:%1/SSANWSTRS/test").arg(server.Port()));
        QCOMPARE(server.Requests.size(), 1);
        // The dialog showed the configured address; the path received by the server shows that the
        // call was also sent there.
        QCOMPARE(server.Requests.first().Path, QByteArray("/SSANWSTRS/test"));
        // Without the folder the production address is shown again.
        QDir(dev).removeRecursively();
        // The setting still names the folder at this point, so the answer follows the directory on
        // disk and is worked out anew on each call.
        QVERIFY(!TValxUtilBase::IsTestEnvironment());
    }

    void loginDialogGivesTheCredentialsToTheClient()
    {
        BrSetModalHook([](QDialog *d) {
            auto *dlg = qobject_cast<TfmValxLogin *>(d);
            if (!dlg)
                return 2;
            // QVERIFY and QCOMPARE leave by a plain return, which does not compile in a lambda
            // that returns int. The inner void lambda takes that return, so after a failed check
            // the dialog is still filled in and closed.
            [&] {
                QVERIFY(dlg->edURL->isReadOnly());
                QCOMPARE(dlg->edPassword->echoMode(), QLineEdit::Password);
                QVERIFY(dlg->edURL->text().startsWith(QStringLiteral("https://")));
                QVERIFY(dlg->edURL->text().endsWith(
                    QStringLiteral("/SSANWSTRS/EstraiCodicePrenotazioneWSTrsSoapHttpPort")));
            }();
            dlg->edUtente->setText(QStringLiteral("mario"));
            dlg->edPassword->setText(QStringLiteral("segreto"));
            dlg->buOk->click();
            return 1;
        });
        const auto unhook = qScopeGuard([] { BrSetModalHook({}); });
        TBrSoapClient c;
        QVERIFY(TfmValxLogin::AskSidiLogin(c));
        QVERIFY(c.HasCredentials());
        QCOMPARE(c.URL.scheme(), QStringLiteral("https"));

        // Replaces the first hook; the guard above clears whichever one is set at the end.
        BrSetModalHook([](QDialog *d) {
            if (auto *dlg = qobject_cast<TfmValxLogin *>(d))
                dlg->buCancel->click();
            return 2;
        });
        // A fresh client, so credentials from the accepted login can't hide a cancelled dialog
        // that sets some.
        TBrSoapClient none;
        QVERIFY(!TfmValxLogin::AskSidiLogin(none));
        QVERIFY(!none.HasCredentials());
    }
};

// Starts a QApplication, which the login dialog's widgets need.
QTEST_MAIN(tst_ValxMPrenota)
#include "tst_ValxMPrenota.moc"
