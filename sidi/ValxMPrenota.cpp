/*
 * Supplies the booking code of a seat and year from the database or, failing that, from the SIDI
 * service. GetBookingCode reads the stored code first; when it needs a new one it runs the login
 * step, which puts credentials and address on the SOAP client, makes the call, checks the reply
 * and stores it. The client exists only for that one request, so each fetch asks for the login
 * again.
 */
#include "ValxMPrenota.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "ValxUtil.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

// The name space must be set before the action, which is built from it.
TValxRioBase::TValxRioBase()
{
    URL = QUrl(TValxUtilBase::ProductionUrl());
    NameSpace = TValxUtilBase::ServiceNameSpace();
    // The registered default action: namespace, "/" and the operation.
    SoapAction = NameSpace + QStringLiteral("/getCodicePrenotazione");
    TimeoutMs = TValxUtilBase::ServiceTimeoutMs();
}

QString TValxRIOPrenota::RequestBookingCode(const QString &codiceDebole, const QString &codMigAre)
{
    return Call(
        QStringLiteral("getCodicePrenotazione"),
        {{QStringLiteral("codiceDebole"), codiceDebole}, {QStringLiteral("codMigAre"), codMigAre}});
}

TfmValxLogin::TfmValxLogin(QWidget *parent) : TfmBrDialog(parent)
{
    setObjectName(QStringLiteral("fmValxLogin"));
    SetCaption(QStringLiteral("Login a SIDI"));
    auto *grid = new QGridLayout;
    edUtente = new QLineEdit(paClient);
    edUtente->setObjectName(QStringLiteral("edUtente"));
    edPassword = new QLineEdit(paClient);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edURL = new QLineEdit(TValxUtilBase::ProductionUrl(), paClient);
    edURL->setObjectName(QStringLiteral("edURL"));
    // The user can see the address but not edit it; AskSidiLogin decides it.
    edURL->setReadOnly(true);
    edURL->setMinimumWidth(560);
    edURL->setCursorPosition(0);
    auto *hint = new QLabel(QStringLiteral("Utilizzare l'utente SIDI abilitato a "
                                           "\"Anagrafe Nazionale\""),
                            paClient);
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    grid->addWidget(new QLabel(QStringLiteral("Utente"), paClient), 0, 0);
    grid->addWidget(edUtente, 0, 1);
    grid->addWidget(hint, 0, 2, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), paClient), 1, 0);
    grid->addWidget(edPassword, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("URL"), paClient), 2, 0);
    grid->addWidget(edURL, 2, 1, 1, 2);
    ClientLayout()->addLayout(grid);
    buOk = AddButton(QStringLiteral("OK"), mrOk);
    buOk->setDefault(true);
    buCancel = AddButton(QStringLiteral("Annulla"), mrCancel);
    setFocusProxy(edUtente);
    edUtente->setFocus();
}

// The address is settled in order: the production default, then the client's own if it has one,
// and in a test environment the test address over both. Cancelling leaves the client as it was.
bool TfmValxLogin::AskSidiLogin(TBrSoapClient &client)
{
    auto *dlg = new TfmValxLogin;
    // The fields are read after Execute returns, so the dialog must not destroy itself; it is
    // deleted below.
    dlg->SetAutoDestroy(false);
    if (!client.URL.isEmpty())
        dlg->edURL->setText(client.URL.toString());
    if (TValxUtilBase::IsTestEnvironment())
        dlg->edURL->setText(TValxUtilBase::TestUrl());
    dlg->edURL->setCursorPosition(0);
    const bool ok = dlg->Execute() == mrOk;
    if (ok) {
        client.SetUserName(dlg->edUtente->text());
        client.SetPassword(dlg->edPassword->text());
        client.URL = QUrl(dlg->edURL->text());
    }
    // The password field is emptied on OK and on cancel alike, before the dialog goes.
    dlg->edPassword->clear();
    delete dlg;
    return ok;
}

TdmValxPrenota::TdmValxPrenota(TBrSQLConnection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("dmValxPrenota"));
}

// Exactly five ASCII letters or digits: "A1b2C" passes, "A1b2" and "A1-2C" do not. The caller
// trims the reply first, since surrounding blanks would make it fail.
bool TdmValxPrenota::UsableCode(const QString &code)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{5}$"));
    return re.match(code).hasMatch();
}

// Code rows hold the id of the year while callers have its text, hence the join.
QString TdmValxPrenota::StoredBookingCode(const QString &mecc, const QString &yearText)
{
    return m_connection
        ->SelectValue(
            QStringLiteral("SELECT FIRST 1 C.SSCODPRENOTAZIONE FROM TSCOD_CODICERUET C "
                           "JOIN VANS_ANNISCOLAST A ON A.IANSID = C.IANSID "
                           "WHERE C.SSCODMECC = :SSCODMECC "
                           "AND A.SANSANNODESC = :SANSANNODESC"),
            {{QStringLiteral("SSCODMECC"), mecc}, {QStringLiteral("SANSANNODESC"), yearText}})
        .toString();
}

QString TdmValxPrenota::GetBookingCode(const QString &mecc, const QString &codMigAre,
                                       const QString &yearText, bool force)
{
    QString code = force ? QString() : StoredBookingCode(mecc, yearText);
    // Forcing leaves the code empty, so it takes the same path as a missing one. A stored value of
    // any other length than five also counts as missing.
    if (code.size() != 5) {
        TValxRIOPrenota rio;
        // Without a login function, or when the login is cancelled, the result is empty and the
        // stored code is untouched.
        if (!AskLogin || !AskLogin(rio))
            return {};
        code = rio.RequestBookingCode(mecc, codMigAre).trimmed();
        // Only a usable code replaces the stored one.
        if (!UsableCode(code))
            return {};
        // An exception while storing passes to the caller, who then does not receive the fetched
        // code.
        StoreBookingCode(mecc, code, yearText);
    }
    return code.size() == 5 ? code : QString();
}

void TdmValxPrenota::StoreBookingCode(const QString &mecc, const QString &code,
                                      const QString &yearText)
{
    const QVariant ansId = m_connection->SelectValue(
        QStringLiteral("SELECT IANSID FROM VANS_ANNISCOLAST WHERE SANSANNODESC = :SANSANNODESC"),
        {{QStringLiteral("SANSANNODESC"), yearText}});
    // An unknown year stops here, before any row is changed.
    if (ansId.isNull())
        throw EBrError(QStringLiteral("Anno scolastico %1 non trovato.").arg(yearText));
    const QVariantHash p{{QStringLiteral("SSCODMECC"), mecc},
                         {QStringLiteral("SSCODPRENOTAZIONE"), code},
                         {QStringLiteral("IANSID"), ansId}};
    // An existing row for the seat and year is updated and the work ends there. Only when no row
    // was changed do the insert and the clean-up below run.
    if (m_connection->ExecSQL(QStringLiteral("UPDATE TSCOD_CODICERUET SET SSCODPRENOTAZIONE = "
                                             ":SSCODPRENOTAZIONE WHERE SSCODMECC = :SSCODMECC "
                                             "AND IANSID = :IANSID"),
                              p) > 0)
        return;
    m_connection->ExecSQL(
        QStringLiteral("INSERT INTO TSCOD_CODICERUET (ISCODID, SSCODMECC, SSCODPRENOTAZIONE, "
                       "IANSID) SELECT L_ICNTID, :SSCODMECC, :SSCODPRENOTAZIONE, :IANSID "
                       "FROM PYSetGetId('TSCOD_CODICERUET', 0)"),
        p);
    // After an insert the seat keeps only the new year's row. With new id 7, its rows for year 6
    // and those without a year are deleted, the latter because COALESCE turns null into 0. Running
    // it after the insert means that an exception there leaves the old rows alone.
    m_connection->ExecSQL(
        QStringLiteral("DELETE FROM TSCOD_CODICERUET WHERE "
                       "COALESCE(IANSID, 0) <> :IANSID AND SSCODMECC = :SSCODMECC"),
        p);
}
