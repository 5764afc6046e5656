#include "EmsTestSupport.h"

#include "BrDialogs.h"
#include "BrFirebird.h"
#include "BrGlobalVar.h"
#include "BrParamManager.h"
#include "BrSqlParams.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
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
    const QString path =
        QStringLiteral("%1/db-%2.fdb").arg(TempDir()).arg(counter.fetchAndAddRelaxed(1));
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

TRowsGuard KeepRows(TBrSQLConnection *c, const QString &table, const QString &key,
                    const QString &where, const QVariantHash &params)
{
    struct Row
    {
        QVariant key;
        QVariantHash values;
    };
    QStringList columns;
    QList<Row> rows;
    QSqlQuery q(c->Database());
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where);
    const TBrParsedSql parsed = BrParseSql(select);
    BrExecPrepared(q, parsed, select, [&](const QString &name, bool &found) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        found = false;
        return QVariant();
    });
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        columns << rec.fieldName(i);
    while (q.next()) {
        Row r;
        for (int i = 0; i < rec.count(); ++i) {
            r.values.insert(columns.at(i), q.value(i));
            if (columns.at(i).compare(key, Qt::CaseInsensitive) == 0)
                r.key = q.value(i);
        }
        rows << r;
    }
    q.finish();
    return TRowsGuard(std::function<void()>([c, table, key, where, params, columns, rows] {
        // Rows added meanwhile go.
        QStringList kept;
        QVariantHash p = params;
        for (int i = 0; i < rows.size(); ++i) {
            kept << QStringLiteral(":KEPT%1").arg(i);
            p.insert(QStringLiteral("KEPT%1").arg(i), rows.at(i).key);
        }
        c->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE (%2)%3")
                       .arg(table, where,
                            kept.isEmpty() ? QString()
                                           : QStringLiteral(" AND %1 NOT IN (%2)")
                                                 .arg(key, kept.join(QStringLiteral(", ")))),
                   p);
        // Rows changed get their values again; rows deleted come back.
        QStringList sets, names, values;
        for (int i = 0; i < columns.size(); ++i) {
            names << columns.at(i);
            values << QStringLiteral(":C%1").arg(i);
            if (columns.at(i).compare(key, Qt::CaseInsensitive) != 0)
                sets << QStringLiteral("%1 = :C%2").arg(columns.at(i)).arg(i);
        }
        for (const Row &r : rows) {
            QVariantHash v{{QStringLiteral("KEY"), r.key}};
            for (int i = 0; i < columns.size(); ++i)
                v.insert(QStringLiteral("C%1").arg(i), r.values.value(columns.at(i)));
            const bool there =
                c->SelectValue(
                     QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :KEY").arg(table, key),
                     {{QStringLiteral("KEY"), r.key}})
                    .toInt() > 0;
            if (there && !sets.isEmpty())
                c->ExecSQL(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :KEY")
                               .arg(table, sets.join(QStringLiteral(", ")), key),
                           v);
            else if (!there)
                c->ExecSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(QStringLiteral(", ")),
                                    values.join(QStringLiteral(", "))),
                           v);
        }
    }));
}

} // namespace EmsTest
