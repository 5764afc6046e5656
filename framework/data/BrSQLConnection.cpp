/*
 * Holds one Firebird attachment, registered with Qt under a name of its own, and runs statements,
 * a single explicit transaction, key allocation and engine queries on it. Open attaches and then
 * runs checkVersions; Close drops the transaction, the prepared statements and the blob cache.
 * Statements with named parameters go through BrExecPrepared, while BlobSubTypes and Plan call the
 * ibase C interface on the driver's own handle. The statements in m_prepared live no longer than
 * the explicit transaction.
 */
#include "BrSQLConnection.h"

#include "BrExceptions.h"
#include "BrFirebird.h"
#include "BrSqlErrors.h"
#include "BrSqlParams.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <ibase.h>

#include <cstdlib>

namespace {
TBrSQLConnection *&globalConnection()
{
    static TBrSQLConnection *c = nullptr;
    return c;
}

// Qt finds connections by name across the whole process, so each object needs its own. The counter
// returns its old value, hence the + 1: the first name is brconn_1.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("brconn_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// A status vector holds an error when it starts with 1 and a non-zero code follows; 1 followed by
// 0 is success, possibly with warnings.
bool fbFailed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}
} // namespace

TBrSQLConnection *qqoBrGlobConn()
{
    return globalConnection();
}

void SetBrGlobConn(TBrSQLConnection *connection)
{
    globalConnection() = connection;
}

// The first differing part decides. Missing parts count as 0, so "6.95" equals "6.95.0"; a part
// that is not a whole number also becomes 0 through toInt.
int BrCompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const int n = qMax(pa.size(), pb.size());
    for (int i = 0; i < n; ++i) {
        const int x = i < pa.size() ? pa[i].toInt() : 0;
        const int y = i < pb.size() ? pb[i].toInt() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

TBrSQLConnection::TBrSQLConnection(QObject *parent) : QObject(parent), m_name(nextConnectionName())
{
}

// The global pointer is cleared only when it points here, so destroying a secondary connection
// leaves the main one registered.
TBrSQLConnection::~TBrSQLConnection()
{
    Close();
    if (globalConnection() == this)
        globalConnection() = nullptr;
}

void TBrSQLConnection::Open(const QString &user, const QString &password)
{
    Close();
    if (DatabaseName.trimmed().isEmpty())
        throw EBrError(QStringLiteral("Nome del database non impostato."));
    BrFirebird::EnsureRoot();
    {
        // The block ends the life of db before checkVersions can lead to Close: removeDatabase
        // expects that no copy of the connection is in use. The failure branch below empties db
        // for the same reason.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
        db.setDatabaseName(DatabaseName);
        db.setUserName(user.isEmpty() ? QStringLiteral("SYSDBA") : user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            if (BrIsLoginRefused(error))
                throw EBrError(QStringLiteral("Accesso al database %1 negato.\n%2")
                                   .arg(DatabaseName, BrSqlErrorText(error)));
            throw EBrError(QStringLiteral("Connessione al database %1 non riuscita:\n%2")
                               .arg(DatabaseName, BrSqlErrorText(error)));
        }
        db.setPassword(QString()); // not kept once attached
    }
    // Set before the checks, because checkVersions names this user in its messages. With an empty
    // user the attachment is made as SYSDBA, but UserName stays empty.
    UserName = user;
    try {
        checkVersions();
    } catch (...) {
        // A refusal must not leave the attachment open; the caller gets the original exception and
        // AfterConnect is not emitted.
        Close();
        throw;
    }
    emit AfterConnect();
}

// Refuses in a fixed order: maintenance, database too old, database too new, program too old. An
// empty VersionCode() skips every check, and a missing row counts as a database not set up for the
// application.
void TBrSQLConnection::checkVersions()
{
    const QString code = VersionCode();
    if (code.isEmpty())
        return;
    QSqlQuery q(Database());
    if (!q.prepare(QStringLiteral("SELECT sYVerDBVersion, sYVerAppVersionMin, lYVerManutenzione "
                                  "FROM TYVER_VERSIONE WHERE sYVerCodice = ?"))) {
        // A user the school gave no rights is told so, and may log in as someone else.
        if (BrIsPermissionDenied(q.lastError()))
            throw EBrError(BrSqlErrorText(q.lastError(), UserName));
        throw EBrVersionError(
            QStringLiteral(
                "Il database %1 non contiene la tabella delle versioni: non è un database del "
                "programma.")
                .arg(DatabaseName));
    }
    q.addBindValue(code);
    const bool ran = q.exec();
    if (!ran && BrIsPermissionDenied(q.lastError()))
        throw EBrError(BrSqlErrorText(q.lastError(), UserName));
    if (!ran || !q.next())
        throw EBrVersionError(
            QStringLiteral("Il database non è predisposto per l'applicazione %1.").arg(code));
    const QString dbVersion = q.value(0).toString().trimmed();
    const QString appMin = q.value(1).toString().trimmed();
    const bool maintenance = q.value(2).toInt() == 1;
    q.finish();

    if (CheckMaintenanceStatus && maintenance)
        throw EBrVersionError(
            QStringLiteral("Il database è in manutenzione: riprovare più tardi."));
    // With DBVersion "6.95.10", a database at "6.95.9" gives -1 and is refused whatever the flags;
    // one at "6.96" gives 1 and is refused only with CheckAlignDBVersion.
    if (!DBVersion.isEmpty()) {
        const int cmp = BrCompareVersions(dbVersion, DBVersion);
        if (cmp < 0)
            throw EBrVersionError(
                QStringLiteral("La versione del database (%1) è precedente a quella "
                               "richiesta dal programma (%2): aggiornare il database.")
                    .arg(dbVersion, DBVersion));
        if (cmp > 0 && CheckAlignDBVersion)
            throw EBrVersionError(
                QStringLiteral("La versione del database (%1) non è allineata a quella "
                               "richiesta dal programma (%2): aggiornare il programma.")
                    .arg(dbVersion, DBVersion));
    }
    if (CheckApplicationVersion && !appMin.isEmpty() && !ApplicationVersion.isEmpty() &&
        BrCompareVersions(ApplicationVersion, appMin) < 0)
        throw EBrVersionError(
            QStringLiteral("La versione del programma (%1) è precedente a quella "
                           "richiesta dal database (%2): aggiornare il programma.")
                .arg(ApplicationVersion, appMin));
}

// Does nothing when the name is not registered, so repeated calls are harmless and emit no second
// AfterDisconnect.
void TBrSQLConnection::Close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The statements hold on to the connection, so they go before the rollback and the close.
        // The block then releases the local handle ahead of removeDatabase.
        m_prepared.clear();
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_inTransaction)
            db.rollback();
        m_inTransaction = false;
        m_transactionId = 0;
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_blobCache.clear();
    emit AfterDisconnect();
}

bool TBrSQLConnection::Connected() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase TBrSQLConnection::Database() const
{
    return QSqlDatabase::database(m_name, false);
}

// Transactions do not nest: a second start returns false and leaves the running one and its id as
// they are.
bool TBrSQLConnection::StartTransaction(int transactionId)
{
    if (m_inTransaction || !Connected())
        return false;
    QSqlDatabase db = Database();
    if (!db.transaction())
        return false;
    m_inTransaction = true;
    m_transactionId = transactionId;
    return true;
}

// The key is the exact text, so a difference in spacing prepares a second statement. The map owns
// the query: the pointer is valid until Commit, Rollback or Close and must not be deleted by the
// caller. A failed prepare stores nothing.
QSqlQuery *TBrSQLConnection::PreparedInTransaction(const QString &positionalSql)
{
    if (!m_inTransaction)
        return nullptr;
    auto it = m_prepared.find(positionalSql);
    if (it != m_prepared.end())
        return it->second.get();
    auto q = std::make_unique<QSqlQuery>(Database());
    q->setForwardOnly(true);
    if (!q->prepare(positionalSql))
        throw EBrDatabaseError(BrSqlErrorText(q->lastError()), positionalSql);
    QSqlQuery *raw = q.get();
    m_prepared.emplace(positionalSql, std::move(q));
    return raw;
}

void TBrSQLConnection::Commit()
{
    if (!m_inTransaction)
        return;
    m_prepared.clear();
    QSqlDatabase db = Database();
    const bool ok = db.commit();
    m_inTransaction = false;
    m_transactionId = 0;
    if (!ok)
        throw EBrError(QStringLiteral("Conferma della transazione non riuscita:\n%1")
                           .arg(BrSqlErrorText(db.lastError())));
}

void TBrSQLConnection::Rollback()
{
    if (!m_inTransaction)
        return;
    m_prepared.clear();
    Database().rollback();
    m_inTransaction = false;
    m_transactionId = 0;
}

QSqlQuery TBrSQLConnection::NewQuery() const
{
    return QSqlQuery(Database());
}

int TBrSQLConnection::ExecSQL(const QString &sql, const QVariantHash &params)
{
    QSqlQuery q(Database());
    BrExecPrepared(q, sql, [&](const QString &name, bool &found) -> QVariant {
        // Hash keys are case-sensitive and the parser keeps the statement's spelling, so a direct
        // lookup of :id would miss the key ID.
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                found = true;
                return it.value();
            }
        }
        found = false;
        return {};
    });
    // A row count has no meaning for these statements, so they return 0. The pattern is anchored
    // at the start, so the SET inside an UPDATE does not match.
    static const QRegularExpression ddl(
        QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|COMMENT|GRANT|REVOKE|SET)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch() ? 0 : q.numRowsAffected();
}

QVariant TBrSQLConnection::SelectValue(const QString &sql, const QVariantHash &params)
{
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    BrExecPrepared(q, sql, [&](const QString &name, bool &found) -> QVariant {
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                found = true;
                return it.value();
            }
        }
        found = false;
        return {};
    });
    if (!q.next()) {
        // An error raised while fetching (a selectable procedure's exception) is an error.
        if (q.lastError().isValid())
            throw EBrDatabaseError(BrSqlErrorText(q.lastError()), sql);
        return {};
    }
    return q.value(0);
}

// Inside an explicit transaction the allocator statement is prepared once and reused; outside one,
// each call prepares a local query.
int TBrSQLConnection::NewId(const QString &tableName)
{
    static const QString sql = QStringLiteral("SELECT L_iCntId FROM PYSetGetId(?, 0)");
    QSqlQuery local;
    QSqlQuery *q = PreparedInTransaction(sql);
    if (!q) {
        local = QSqlQuery(Database());
        local.setForwardOnly(true);
        if (!local.prepare(sql))
            throw EBrDatabaseError(BrSqlErrorText(local.lastError()), sql);
        q = &local;
    }
    q->bindValue(0, tableName.toUpper());
    if (!q->exec() || !q->next())
        throw EBrDatabaseError(
            QStringLiteral("Assegnazione di un nuovo identificativo per %1 non riuscita:\n%2")
                .arg(tableName, q->lastError().text()),
            sql);
    const int id = q->value(0).toInt();
    // Closes the cursor but keeps the statement prepared, so the next NewId in the transaction can
    // execute it again.
    q->finish();
    return id;
}

// Prepares the statement without executing it and reads the column descriptions, in a transaction
// of its own so that the explicit one is not touched. Without a usable handle the list is empty.
QList<int> TBrSQLConnection::BlobSubTypes(const QString &positionalSql)
{
    auto cached = m_blobCache.constFind(positionalSql);
    if (cached != m_blobCache.constEnd())
        return *cached;

    QList<int> result;
    const QVariant h = Database().driver()->handle();
    // The cast below reads the variant's raw memory, so the type is checked first; the handle may
    // be reported as a plain unsigned int.
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "isc_db_handle") != 0 && h.metaType().id() != QMetaType::UInt))
        return result;
    isc_db_handle db = *static_cast<const isc_db_handle *>(h.data());
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    if (isc_start_transaction(st, &tr, 1, &db, 0, nullptr), fbFailed(st))
        return result;
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &db, &stmt);
    if (!fbFailed(st)) {
        // There is room for 20 columns at first, and sqld tells how many the statement has. With
        // 25, the area is allocated again for 25 and filled by isc_dsql_describe.
        int n = 20;
        XSQLDA *out = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
        out->version = SQLDA_VERSION1;
        out->sqln = short(n);
        const QByteArray text = positionalSql.toUtf8();
        isc_dsql_prepare(st, &tr, &stmt, 0, text.constData(), 3, out);
        if (!fbFailed(st) && out->sqld > out->sqln) {
            n = out->sqld;
            std::free(out);
            out = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
            out->version = SQLDA_VERSION1;
            out->sqln = short(n);
            isc_dsql_describe(st, &stmt, 1, out);
        }
        if (!fbFailed(st)) {
            for (int i = 0; i < out->sqld; ++i) {
                const XSQLVAR &v = out->sqlvar[i];
                // The lowest bit of sqltype marks a nullable column and is masked off before
                // comparing. A column that is not a blob still adds -1, so list positions match
                // column positions.
                result << (((v.sqltype & ~1) == SQL_BLOB) ? (v.sqlsubtype == 1 ? 1 : 0) : -1);
            }
        }
        std::free(out);
        isc_dsql_free_statement(st, &stmt, DSQL_drop);
    }
    isc_commit_transaction(st, &tr);
    m_blobCache.insert(positionalSql, result);
    return result;
}

QString TBrSQLConnection::Plan(const QString &positionalSql)
{
    const QVariant h = Connected() ? Database().driver()->handle() : QVariant();
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "isc_db_handle") != 0 && h.metaType().id() != QMetaType::UInt))
        throw EBrError(QStringLiteral("Connessione al database non disponibile."));
    isc_db_handle db = *static_cast<const isc_db_handle *>(h.data());
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    if (isc_start_transaction(st, &tr, 1, &db, 0, nullptr), fbFailed(st))
        throw EBrDatabaseError(QStringLiteral("Transazione non avviata"), positionalSql);
    isc_stmt_handle stmt = 0;
    QString plan, error;
    isc_dsql_allocate_statement(st, &db, &stmt);
    if (!fbFailed(st)) {
        const QByteArray text = positionalSql.toUtf8();
        isc_dsql_prepare(st, &tr, &stmt, 0, text.constData(), 3, nullptr);
        if (fbFailed(st)) {
            // The text is collected now because the calls that free the statement and end the
            // transaction overwrite st. It is thrown after them, so that both handles are released
            // first.
            char buf[512];
            const ISC_STATUS *p = st;
            while (fb_interpret(buf, sizeof buf, &p) > 0)
                error += QString::fromUtf8(buf) + QLatin1Char(' ');
        } else {
            const char items[] = {isc_info_sql_get_plan};
            QByteArray out(64 * 1024, '\0');
            isc_dsql_sql_info(st, &stmt, sizeof items, items, short(out.size() - 1), out.data());
            // The reply is an item byte, a two-byte length with the low byte first, then the text.
            // Length bytes 44 and 1 mean 44 + 256 = 300 bytes of plan.
            if (!fbFailed(st) && out.at(0) == isc_info_sql_get_plan) {
                const int len = isc_vax_integer(out.constData() + 1, 2);
                plan = QString::fromUtf8(out.constData() + 3, len).trimmed();
            }
        }
        isc_dsql_free_statement(st, &stmt, DSQL_drop);
    }
    isc_commit_transaction(st, &tr);
    if (!error.isEmpty())
        throw EBrDatabaseError(error.trimmed(), positionalSql);
    return plan;
}

int TBrSQLConnection::RecomputeIndexStatistics()
{
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                               "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 ORDER BY 1")))
        throw EBrDatabaseError(q.lastError().text(), q.lastQuery());
    // Names are read to the end and the cursor closed before the first SET STATISTICS. An index
    // that fails raises from ExecSQL and the remaining ones are not recomputed.
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    q.finish();
    for (const QString &name : std::as_const(names)) {
        // The name comes from the catalogue; quoted as an identifier all the same.
        QString quoted = name;
        // A quote inside a name is doubled: A"B is written as "A""B".
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        ExecSQL(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(quoted));
    }
    return int(names.size());
}
