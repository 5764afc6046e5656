#include "EmsTestServer.h"

#include "BrExceptions.h"
#include "EmsTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef EMS_FIREBIRD_ENGINE_DIR
#define EMS_FIREBIRD_ENGINE_DIR "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif
#ifndef EMS_FIREBIRD_SERVER_BIN
#define EMS_FIREBIRD_SERVER_BIN "/usr/sbin/firebird"
#endif
#ifndef EMS_FIREBIRD_ISQL_BIN
#define EMS_FIREBIRD_ISQL_BIN "/usr/bin/isql-fb"
#endif
#ifndef EMS_FIREBIRD_SECURITY_DB
#define EMS_FIREBIRD_SECURITY_DB "/var/lib/firebird/3.0/system/security3.fdb"
#endif

namespace EmsTest {

namespace {
// A port nobody listens on now: the kernel picks it for a socket bound to port 0.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool listening(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// True when the listening socket on 127.0.0.1:port belongs to the process pid (another
// process may have taken the port between our choice and the server's start).
bool listensHere(qint64 pid, int port)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return listening(port);
    const QString local =
        QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    QString inode;
    for (const QByteArray &raw : tcp.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '));
        if (f.size() > 9 && f.at(1).toUpper() == local && f.at(3) == QLatin1String("0A"))
            inode = f.at(9);
    }
    if (inode.isEmpty())
        return false;
    const QString wanted = QStringLiteral("socket:[%1]").arg(inode);
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        char buf[64];
        const ssize_t n = ::readlink(QFile::encodeName(fd.filePath()).constData(), buf, sizeof buf);
        if (n > 0 && QByteArray(buf, int(n)) == wanted.toLatin1())
            return true;
    }
    return false;
}

QString randomPassword()
{
    static const char chars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 16; ++i)
        out += QLatin1Char(chars[QRandomGenerator::system()->bounded(int(sizeof chars) - 1)]);
    return out;
}

QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

QProcessEnvironment serverEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}
} // namespace

FirebirdServer::~FirebirdServer()
{
    Stop();
}

bool FirebirdServer::Start(QString *why)
{
    Stop();
    const QString engine =
        qEnvironmentVariable("EMS_FIREBIRD_ENGINE", QStringLiteral(EMS_FIREBIRD_ENGINE_DIR));
    const QString server = QStringLiteral(EMS_FIREBIRD_SERVER_BIN);
    const QString security = QStringLiteral(EMS_FIREBIRD_SECURITY_DB);
    if (!QFileInfo(server).isExecutable() ||
        !QFileInfo(QStringLiteral(EMS_FIREBIRD_ISQL_BIN)).isExecutable()) {
        *why = QStringLiteral("%1 or isql-fb missing: run scripts/setup").arg(server);
        return false;
    }
    QFile sec(security);
    if (!sec.open(QIODevice::ReadOnly)) {
        *why =
            QStringLiteral("cannot read %1 (the server package's security database)").arg(security);
        return false;
    }
    sec.close();

    m_root = QStringLiteral("%1/fbserver/%2-%3")
                 .arg(BinaryDir(), QCoreApplication::applicationName())
                 .arg(QCoreApplication::applicationPid());
    QDir(m_root).removeRecursively();
    for (const char *sub : {"data", "lock", "tmp"})
        QDir().mkpath(m_root + QLatin1Char('/') + QLatin1String(sub));
    for (const char *e : {"UDF", "firebird.msg", "intl", "lib", "plugins", "plugins.conf"}) {
        const QString target = engine + QLatin1Char('/') + QLatin1String(e);
        if (QFileInfo::exists(target))
            QFile::link(target, m_root + QLatin1Char('/') + QLatin1String(e));
    }
    const QString secCopy = m_root + QStringLiteral("/security3.fdb");
    if (!QFile::copy(security, secCopy)) {
        *why = QStringLiteral("cannot copy %1").arg(security);
        return false;
    }
    QFile::setPermissions(secCopy, QFile::ReadOwner | QFile::WriteOwner);

    m_password = randomPassword();
    if (!writeConfiguration(0, why) || !setSysdbaPassword(why))
        return false;
    // A port taken by someone else between the choice and the start: another port.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        if (m_port == 0) {
            *why = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        if (!writeConfiguration(m_port, why))
            return false;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(serverEnvironment(m_root));
        m_process->setWorkingDirectory(m_root);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(m_root + QStringLiteral("/server.out"));
        // The server goes with the test process, even when the test crashes.
        m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process->start(server, {});
        if (!m_process->waitForStarted(10000)) {
            *why = QStringLiteral("%1 did not start: %2").arg(server, m_process->errorString());
            m_process.reset();
            return false;
        }
        if (waitListening(why))
            return true;
        if (m_process) { // running, but the port is not its own
            m_process->kill();
            m_process->waitForFinished(5000);
            m_process.reset();
        }
    }
    return false;
}

bool FirebirdServer::writeConfiguration(int port, QString *why)
{
    const QString secCopy = m_root + QStringLiteral("/security3.fdb");
    const QByteArray conf =
        QStringLiteral("# The test's own server: nothing here is shared with the system's server.\n"
                       "RemoteServicePort = %1\n"
                       "RemoteBindAddress = 127.0.0.1\n"
                       "ServerMode = Super\n"
                       "SecurityDatabase = %2\n"
                       "DatabaseAccess = Restrict %3\n"
                       "TempDirectories = %4\n"
                       "UdfAccess = None\n")
            .arg(port)
            .arg(secCopy, DataDir(), m_root + QStringLiteral("/tmp"))
            .toUtf8();
    const QByteArray aliases =
        QStringLiteral("security.db = %1\n{\n    RemoteAccess = false\n}\n").arg(secCopy).toUtf8();
    if (!writeFile(m_root + QStringLiteral("/firebird.conf"), conf) ||
        !writeFile(m_root + QStringLiteral("/databases.conf"), aliases)) {
        *why = QStringLiteral("cannot write the configuration in %1").arg(m_root);
        return false;
    }
    return true;
}

bool FirebirdServer::setSysdbaPassword(QString *why)
{
    // The embedded engine on the security copy, before the server runs; the password goes
    // through the standard input, never the command line.
    QProcess isql;
    isql.setProcessEnvironment(serverEnvironment(m_root));
    isql.setWorkingDirectory(m_root);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral(EMS_FIREBIRD_ISQL_BIN),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                m_root + QStringLiteral("/security3.fdb")});
    if (!isql.waitForStarted(10000)) {
        *why = QStringLiteral("isql-fb did not start");
        return false;
    }
    isql.write(QStringLiteral("create or alter user SYSDBA password %1 using plugin Srp;\n"
                              "commit;\nquit;\n")
                   .arg(quoted(m_password))
                   .toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0) {
        QString out = QString::fromLocal8Bit(isql.readAll());
        out.replace(m_password, QStringLiteral("***"));
        *why = QStringLiteral("setting the SYSDBA password failed: %1").arg(out);
        return false;
    }
    const QString out = QString::fromLocal8Bit(isql.readAll());
    if (out.contains(QLatin1String("Statement failed")) ||
        out.contains(QLatin1String("SQLSTATE"))) {
        *why = QStringLiteral("setting the SYSDBA password failed: %1")
                   .arg(QString(out).replace(m_password, QStringLiteral("***")));
        return false;
    }
    return true;
}

bool FirebirdServer::waitListening(QString *why)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (m_process->state() != QProcess::Running) {
            QFile log(m_root + QStringLiteral("/firebird.log"));
            log.open(QIODevice::ReadOnly);
            *why = QStringLiteral("the server stopped at once: %1")
                       .arg(QString::fromLocal8Bit(log.readAll().right(2000)));
            m_process.reset();
            return false;
        }
        if (listensHere(m_process->processId(), m_port))
            return true;
        QThread::msleep(50);
    }
    *why = QStringLiteral("the server does not listen on port %1").arg(m_port);
    return false;
}

void FirebirdServer::Stop()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(15000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }
    if (!m_root.isEmpty() && qEnvironmentVariableIsEmpty("EMS_KEEP_SERVER_ROOT"))
        QDir(m_root).removeRecursively();
    m_root.clear();
    m_password.fill(QLatin1Char(' '));
    m_password.clear();
}

bool FirebirdServer::Running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString FirebirdServer::RemoteName(const QString &fileName) const
{
    return QStringLiteral("localhost/%1:%2/%3").arg(m_port).arg(DataDir(), fileName);
}

QString FirebirdServer::FreshDatabase(bool demo)
{
    const QString local = EmsTest::FreshDatabase(demo);
    const QString name = QStringLiteral("db-%1.fdb").arg(m_copies++);
    const QString path = DataDir() + QLatin1Char('/') + name;
    QFile::remove(path);
    if (!QFile::copy(local, path))
        qFatal("cannot copy %s to the server's folder", qPrintable(local));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(local);
    return RemoteName(name);
}

std::unique_ptr<TBrSQLConnection> FirebirdServer::Connect(const QString &remoteName, bool global,
                                                          const QString &user,
                                                          const QString &password)
{
    auto c = std::make_unique<TBrSQLConnection>();
    c->DatabaseName = remoteName;
    if (user.isEmpty())
        c->Open(QStringLiteral("SYSDBA"), m_password);
    else
        c->Open(user, password);
    if (global)
        SetBrGlobConn(c.get());
    return c;
}

void FirebirdServer::AddUser(TBrSQLConnection *sysdba, const QString &user, const QString &password)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    if (!name.match(user).hasMatch())
        throw EBrError(QStringLiteral("Nome utente non valido: %1").arg(user));
    sysdba->ExecSQL(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD %2 USING PLUGIN Srp")
                        .arg(user, quoted(password)));
}

} // namespace EmsTest
