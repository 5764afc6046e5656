#include "Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

namespace Zip {

QString AppendSlash(const QString &text)
{
    if (text.isEmpty() || text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('/');
}

QString GetTempFolder()
{
    QString dir = QDir::tempPath();
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QCoreApplication::applicationDirPath();
    return AppendSlash(dir);
}

QString GetTempFilename()
{
    QTemporaryFile f(GetTempFolder() + QStringLiteral("zzzXXXXXX.tmp"));
    f.setAutoRemove(false);
    if (!f.open())
        return QString();
    return f.fileName();
}

} // namespace Zip
