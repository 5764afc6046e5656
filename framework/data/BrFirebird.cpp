#include "BrFirebird.h"

#include "BrExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <ibase.h>

#ifndef EMS_FIREBIRD_ENGINE_DIR
#define EMS_FIREBIRD_ENGINE_DIR "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace BrFirebird {

namespace {
const char kConf[] = "# Written by the program: the engine runs embedded in SuperClassic mode so\n"
                     "# that several processes can work on one database file.\n"
                     "ServerMode = SuperClassic\n"
                     "Providers = Remote, Engine12, Loopback\n"
                     "UdfAccess = None\n"
                     "RemoteBindAddress = localhost\n";

QString engineDir()
{
    const QString env = qEnvironmentVariable("EMS_FIREBIRD_ENGINE");
    return env.isEmpty() ? QString::fromUtf8(EMS_FIREBIRD_ENGINE_DIR) : env;
}

QString fbMessage(const ISC_STATUS *status)
{
    QString out;
    char buf[1024];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QString::fromLocal8Bit(buf);
    }
    return out;
}

bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}
} // namespace

QString EnsureRoot()
{
    static QString root;
    if (!root.isEmpty())
        return root;

    QString dir = qEnvironmentVariable("EMS_FIREBIRD_ROOT");
    if (dir.isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        dir = base + QStringLiteral("/ems/firebird3");
    }
    QDir().mkpath(dir);
    const QString engine = engineDir();
    const char *entries[] = {"firebird.msg", "intl", "plugins", "plugins.conf",
                             "UDF",          "lib",  "include", "security3.fdb"};
    for (const char *e : entries) {
        const QString target = engine + QLatin1Char('/') + QLatin1String(e);
        const QString link = dir + QLatin1Char('/') + QLatin1String(e);
        if (!QFileInfo::exists(target))
            continue;
        const QFileInfo li(link);
        if (li.isSymLink() && li.symLinkTarget() == QFileInfo(target).absoluteFilePath())
            continue;
        QFile::remove(link);
        QFile::link(target, link); // a concurrent process may have made it already
    }
    const QString conf = dir + QStringLiteral("/firebird.conf");
    QFile existing(conf);
    if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != QByteArray(kConf)) {
        existing.close();
        QSaveFile f(conf);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(kConf);
            f.commit();
        }
    }
    qputenv("FIREBIRD", QFile::encodeName(dir));
    root = dir;
    return root;
}

bool IsEmbeddedName(const QString &databaseName)
{
    // "host:path" or "host/port:path" go to a server; a plain path (or "C:...") is a file.
    static const QRegularExpression server(
        QStringLiteral("^[A-Za-z0-9._\\-\\[\\]]{2,}(/[0-9]+)?:"));
    return !server.match(databaseName).hasMatch();
}

void CreateDatabase(const QString &databaseName, const QString &user, const QString &password,
                    bool forcedWrites)
{
    EnsureRoot();
    QString quotedName = databaseName;
    quotedName.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString u = user.isEmpty() ? QStringLiteral("SYSDBA") : user;
    u.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString sql = QStringLiteral("CREATE DATABASE '%1' USER '%2'").arg(quotedName, u);
    if (!password.isEmpty()) {
        QString p = password;
        p.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql += QStringLiteral(" PASSWORD '%1'").arg(p);
    }
    sql += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");

    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray text = sql.toUtf8();
    isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), 3, nullptr);
    if (failed(status))
        throw EBrError(QStringLiteral("Impossibile creare il database %1:\n%2")
                           .arg(databaseName, fbMessage(status)));
    isc_detach_database(status, &db);

    if (!forcedWrites) {
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        const QByteArray uname = u.toUtf8();
        dpb.append(char(isc_dpb_user_name));
        dpb.append(char(uname.size()));
        dpb.append(uname);
        if (!password.isEmpty()) {
            const QByteArray pw = password.toUtf8();
            dpb.append(char(isc_dpb_password));
            dpb.append(char(pw.size()));
            dpb.append(pw);
        }
        dpb.append(char(isc_dpb_force_write));
        dpb.append(char(1));
        dpb.append(char(0));
        const QByteArray name = QFile::encodeName(databaseName);
        db = 0;
        isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData());
        if (failed(status))
            throw EBrError(QStringLiteral("Impossibile aprire il database %1:\n%2")
                               .arg(databaseName, fbMessage(status)));
        isc_detach_database(status, &db);
    }
}

} // namespace BrFirebird
