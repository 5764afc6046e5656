#include "BrSys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {
QString &mainDirOverride()
{
    static QString dir;
    return dir;
}

QString withSlash(QString s)
{
    if (!s.endsWith(QLatin1Char('/')))
        s += QLatin1Char('/');
    return s;
}
} // namespace

QString TBrMainDir::GetMainDir() const
{
    if (!mainDirOverride().isEmpty())
        return withSlash(mainDirOverride());
    const QString env = qEnvironmentVariable("EMS_MAIN_DIR");
    if (!env.isEmpty())
        return withSlash(QDir::cleanPath(env));
    QSettings settings;
    const QString set = settings.value(QStringLiteral("General/MainDir")).toString();
    if (!set.isEmpty())
        return withSlash(QDir::cleanPath(set));
    QDir app(QCoreApplication::applicationDirPath());
    app.cdUp();
    return withSlash(app.absolutePath());
}

QString TBrMainDir::SubDir(const QString &relative) const
{
    QString dir = GetMainDir();
    const QStringList parts =
        relative.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString found = BrFindFileNoCase(dir, part);
        dir = withSlash(found.isEmpty() ? dir + part : found);
    }
    return dir;
}

void TBrMainDir::SetOverride(const QString &dir)
{
    mainDirOverride() = dir;
}

TBrMainDir &xpmBrGlobMainDir()
{
    static TBrMainDir dir;
    return dir;
}

QString GetTempFilename(const QString &prefix, const QString &suffix)
{
    QTemporaryFile f(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX") +
                     suffix);
    f.setAutoRemove(false);
    if (!f.open())
        return QString();
    return f.fileName();
}

QString LongDir(const QString &dir)
{
    const QFileInfo fi(dir);
    if (!fi.exists())
        return dir;
    return withSlash(fi.canonicalFilePath());
}

QString BrTempPath()
{
    return withSlash(QDir::tempPath());
}

QString BrFindFileNoCase(const QString &dir, const QString &name)
{
    QDir d(dir);
    if (d.exists(name))
        return d.filePath(name);
    const QStringList entries = d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(e);
    }
    return QString();
}

bool BrStartDetached(const QString &program, const QStringList &arguments,
                     const QString &workingDir, QString *error)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    qint64 pid = 0;
    const bool ok = p.startDetached(&pid);
    if (!ok && error)
        *error = p.errorString();
    return ok;
}

bool BrOpenDocument(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}
