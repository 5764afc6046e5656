#pragma once

#include "BrSQLConnection.h"

#include <QProcess>
#include <QString>

#include <memory>

// A Firebird server of the test's own: a private root folder under the build folder (its own
// firebird.conf, security database, lock and temporary folders), a free port on 127.0.0.1 and
// a SYSDBA password chosen for the run. Nothing of the system's own server is used or touched.
namespace EmsTest {

class FirebirdServer
{
public:
    FirebirdServer() = default;
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Prepares the root and starts the server; false with the reason when it cannot run here
    // (the server package missing, the package's security database unreadable).
    bool Start(QString *why);
    // Stops the server and waits for it; the root folder is removed.
    void Stop();
    bool Running() const;

    int Port() const { return m_port; }
    qint64 ProcessId() const { return m_process ? m_process->processId() : 0; }
    const QString &SysdbaPassword() const { return m_password; }
    // The folder the server may open databases in.
    QString DataDir() const { return m_root + QStringLiteral("/data"); }
    // The name a client gives for a file of the data folder: "localhost/<port>:<path>".
    QString RemoteName(const QString &fileName) const;
    // A fresh copy of a template database in the data folder; returns its remote name.
    QString FreshDatabase(bool demo = false);
    // A connection over TCP; SYSDBA with the run's password when user is empty.
    std::unique_ptr<TBrSQLConnection> Connect(const QString &remoteName, bool global = false,
                                              const QString &user = {},
                                              const QString &password = {});
    // Adds (or resets) a user of the server, through SYSDBA on the given database.
    void AddUser(TBrSQLConnection *sysdba, const QString &user, const QString &password);

private:
    bool writeConfiguration(int port, QString *why);
    bool setSysdbaPassword(QString *why);
    bool waitListening(QString *why);

    QString m_root;
    QString m_password;
    int m_port = 0;
    int m_copies = 0;
    std::unique_ptr<QProcess> m_process;
};

} // namespace EmsTest
