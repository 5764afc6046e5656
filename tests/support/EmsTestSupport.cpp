#include "EmsTestSupport.h"

#include "BrDialogs.h"
#include "BrFirebird.h"
#include "BrGlobalVar.h"
#include "BrParamManager.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace EmsTest {

QString TempDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/emstest-XXXXXX"));
    return dir.path();
}

QString FreshDatabase(bool demo)
{
    static QAtomicInt counter;
    QString tpl = qEnvironmentVariable(demo ? "EMS_DEMO_TEMPLATE_DB" : "EMS_TEMPLATE_DB");
    if (tpl.isEmpty()) {
        const QString bin = BinaryDir();
        tpl = bin + (demo ? QStringLiteral("/template/demo.fdb")
                          : QStringLiteral("/template/schema.fdb"));
    }
    if (!QFile::exists(tpl))
        qFatal("template database %s not found: build the project first", qPrintable(tpl));
    const QString path = QStringLiteral("%1/db-%2.fdb").arg(TempDir()).arg(counter.fetchAndAddRelaxed(1));
    QFile::remove(path);
    if (!QFile::copy(tpl, path))
        qFatal("cannot copy %s", qPrintable(tpl));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

std::unique_ptr<TBrSQLConnection> Connect(const QString &path, bool global)
{
    auto c = std::make_unique<TBrSQLConnection>();
    c->DatabaseName = path;
    c->Open(QStringLiteral("SYSDBA"), QString());
    if (global)
        SetBrGlobConn(c.get());
    return c;
}

QString SourceDir()
{
    return qEnvironmentVariable("EMS_SOURCE_DIR");
}

QString BinaryDir()
{
    const QString b = qEnvironmentVariable("EMS_BINARY_DIR");
    if (!b.isEmpty())
        return b;
    // Run by hand: the build folder is the first parent that holds the templates.
    QDir d(QCoreApplication::applicationDirPath());
    do {
        if (d.exists(QStringLiteral("template")))
            return d.absolutePath();
    } while (d.cdUp());
    return QCoreApplication::applicationDirPath();
}

void SetDemoYearAndSeat()
{
    xgvmGlobalVar().SetValues(BrParamKey::SchoolYear, 57);
    xgvmGlobalVar().SetValues(BrParamKey::Seat, 1);
}

std::unique_ptr<TBrSQLConnection> ConnectDemo()
{
    auto c = Connect(FreshDatabase(true));
    SetDemoYearAndSeat();
    return c;
}

void ClearDialogs(TBrScriptedDialogs *dialogs)
{
    dialogs->Messages.clear();
    dialogs->Answers.clear();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace EmsTest
