#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>

// The framework's SQL connection: a QSqlDatabase on the QIBASE driver. A plain path opens the
// file with the embedded engine; "host:path" or "host/port:path" goes to a Firebird server.
// Opening runs the version checks against the version table, keyed by the application code
// (DBCode when set, else CodAppl). The password is used for the attachment only.
class TBrSQLConnection : public QObject
{
    Q_OBJECT
public:
    explicit TBrSQLConnection(QObject *parent = nullptr);
    ~TBrSQLConnection() override;

    // Settings of the connection component.
    QString DatabaseName;
    QString UserName;
    QString CodAppl;            // application code in the framework ("EMS")
    QString DBCode;             // code of the database version row, when it differs ("KA")
    QString DBVersion;          // database version the program expects
    QString ApplicationVersion; // the program's own version (CheckApplicationVersion)
    QString LoginForm;          // class name of the login window
    int UserProfile = 0;
    bool CheckAlignDBVersion = false;     // the database must be exactly at DBVersion
    bool CheckApplicationVersion = false; // the program must not be older than the database asks
    bool CheckMaintenanceStatus = false;  // refuse while the database is under maintenance

    // The code the version row is looked up with.
    QString VersionCode() const { return DBCode.isEmpty() ? CodAppl : DBCode; }

    // Attaches and runs the checks; raises EBrError (Italian message) and stays closed on any
    // refusal.
    void Open(const QString &user, const QString &password);
    void Close();
    bool Connected() const;

    QSqlDatabase Database() const;
    QString ConnectionName() const { return m_name; }

    // One explicit transaction at a time on a connection. StartTransaction is false when one is
    // already active (or cannot be started).
    bool InTransaction() const { return m_inTransaction; }
    bool StartTransaction(int transactionId = 0);
    void Commit();
    void Rollback();
    int TransactionID() const { return m_transactionId; }
    // A statement prepared once inside the active explicit transaction and reused until it ends
    // (nullptr outside one). For write statements run at once, never for open cursors.
    QSqlQuery *PreparedInTransaction(const QString &positionalSql);

    // A query on this connection. Statements that must belong to an explicit transaction are to
    // be prepared after it started.
    QSqlQuery NewQuery() const;
    // Runs one statement with named parameters (our own parser, see BrSqlParams); returns the
    // rows affected. Raises EBrDatabaseError.
    int ExecSQL(const QString &sql, const QVariantHash &params = {});
    // First column of the first row, or a null variant.
    QVariant SelectValue(const QString &sql, const QVariantHash &params = {});
    // A new key from the framework's allocator (PYSetGetId), for a table name.
    int NewId(const QString &tableName);

    // Blob sub-types of the columns of a select (-1: not a blob, 0: binary, 1: text), from the
    // engine's own description of the statement; cached by statement text.
    QList<int> BlobSubTypes(const QString &positionalSql);

    // The access plan the engine chooses for a statement ("PLAN ..."), as it would run now.
    // Raises EBrDatabaseError when the statement does not prepare.
    QString Plan(const QString &positionalSql);
    // Recomputes the selectivity of every active user index (SET STATISTICS INDEX), so that
    // the optimizer sees the data as they are now; returns the number of indexes.
    int RecomputeIndexStatistics();

signals:
    void AfterConnect();
    void AfterDisconnect();

private:
    void checkVersions();

    QString m_name;
    bool m_inTransaction = false;
    int m_transactionId = 0;
    QHash<QString, QList<int>> m_blobCache;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
};

// The main program's global connection.
TBrSQLConnection *qqoBrGlobConn();
void SetBrGlobConn(TBrSQLConnection *connection);

// Compares dotted version texts numerically ("6.95.9" < "6.95.10"): -1, 0, 1.
int BrCompareVersions(const QString &a, const QString &b);
