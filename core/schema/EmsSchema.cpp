#include "EmsSchema.h"

#include "BrExceptions.h"
#include "BrFirebird.h"
#include "BrSQLConnection.h"
#include "BrSqlScript.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace EmsSchema {

QStringList Scripts(const QString &group)
{
    QStringList out;
    QDirIterator it(QStringLiteral(":/schema/") + group, {QStringLiteral("*.sql")}, QDir::Files);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

int OtherAttachments(const QString &path, const QString &user, const QString &password)
{
    if (!QFileInfo(path).isFile())
        return 0;
    TBrSQLConnection c;
    c.DatabaseName = path;
    try {
        c.Open(user, password);
    } catch (const EBrError &) {
        return 0; // not a database we can open
    }
    const QVariant n = c.SelectValue(QStringLiteral(
        "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "AND MON$SYSTEM_FLAG = 0"));
    c.Close();
    return n.toInt();
}

void CreateDatabase(const QString &path, Content content, bool forcedWrites, const QString &user,
                    const QString &password)
{
    // A program writing into a file that was deleted under it would lose its work.
    if (OtherAttachments(path, user, password) > 0)
        throw EBrError(QStringLiteral("Il database %1 è in uso da un programma aperto: "
                                      "chiuderlo e riprovare. Il file non è stato sostituito.")
                           .arg(path));
    const QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    const QString building = fi.absolutePath() + QStringLiteral("/.building-") + fi.fileName();
    QFile::remove(building);
    BrFirebird::CreateDatabase(building, user, password, forcedWrites);
    {
        TBrSQLConnection c;
        c.DatabaseName = building;
        c.Open(user, password);
        QStringList scripts = Scripts(QStringLiteral("sql"));
        if (content == Demo || content == Large)
            scripts += Scripts(QStringLiteral("demo"));
        if (content == Large)
            scripts += Scripts(QStringLiteral("large"));
        // The generators of the demo serve the large school too: removed at the very end.
        if (content == Demo || content == Large)
            scripts += Scripts(QStringLiteral("end"));
        for (const QString &s : std::as_const(scripts))
            TBrSqlScript::RunFile(&c, s);
        // The indexes were created before the data: their selectivity is computed now.
        c.RecomputeIndexStatistics();
        c.Close();
    }
    QFile::remove(path);
    if (!QFile::rename(building, path))
        throw EBrError(QStringLiteral("Impossibile creare %1").arg(path));
}

int RecomputeStatistics(const QString &path, const QString &user, const QString &password)
{
    TBrSQLConnection c;
    c.DatabaseName = path;
    c.Open(user, password);
    const int n = c.RecomputeIndexStatistics();
    c.Close();
    return n;
}

} // namespace EmsSchema
