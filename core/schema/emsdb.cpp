// emsdb: builds the development school database.
//   emsdb create FILE [--demo | --large] [--fast]
//   emsdb demo [--if-missing] [--large] [--file FILE]   (default: the programs' default database)
//   emsdb statistics [FILE]   recomputes the index statistics of a database that grew
#include "BrConnectionModule.h"
#include "BrExceptions.h"
#include "EmsSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

// Exit codes tell a calling script the outcome: 0 when the work is done or there was nothing to
// do, 1 when the database work raised an EBrError, 2 when the command line is wrong. Options are
// read first and the command is checked afterwards, so an unknown option is reported before an
// unknown command.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err << "uso: emsdb create FILE [--demo|--large] [--fast] | emsdb demo [--if-missing] "
               "[--large] [--file FILE] | emsdb statistics [FILE]\n";
        return 2;
    }
    // takeFirst removes the command, so the loop below meets only what follows it.
    const QString cmd = args.takeFirst();
    EmsSchema::Content content = EmsSchema::SchemaOnly;
    bool fast = false, ifMissing = false;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--demo"))
            content = EmsSchema::Demo;
        else if (a == QLatin1String("--large"))
            content = EmsSchema::Large;
        else if (a == QLatin1String("--fast"))
            fast = true;
        else if (a == QLatin1String("--if-missing"))
            ifMissing = true;
        else if (a == QLatin1String("--file") && i + 1 < args.size())
            file = args.at(++i);
        else if ((cmd == QLatin1String("create") || cmd == QLatin1String("statistics")) &&
                 file.isEmpty())
            file = a;
        else {
            err << "argomento non riconosciuto: " << a << "\n";
            return 2;
        }
    }
    if (cmd == QLatin1String("statistics")) {
        if (file.isEmpty())
            file = BrDefaultDatabaseName();
        try {
            const int n = EmsSchema::RecomputeStatistics(file);
            out << "Statistiche di " << n << " indici ricalcolate in " << file << "\n";
        } catch (const EBrError &e) {
            err << e.Message() << "\n";
            return 1;
        }
        return 0;
    }
    if (cmd == QLatin1String("demo")) {
        // A plain demo gets the Demo content; --large has already set Large and is kept, while
        // create stays at SchemaOnly.
        if (content == EmsSchema::SchemaOnly)
            content = EmsSchema::Demo;
        if (file.isEmpty())
            file = BrDefaultDatabaseName();
        // An existing file counts as success here: nothing is opened or written, so the command
        // can be repeated.
        if (ifMissing && QFileInfo::exists(file))
            return 0;
    } else if (cmd != QLatin1String("create") || file.isEmpty()) {
        err << "uso: emsdb create FILE [--demo|--large] [--fast]\n";
        return 2;
    }
    QElapsedTimer t;
    t.start();
    try {
        EmsSchema::CreateDatabase(file, content, !fast);
    } catch (const EBrError &e) {
        err << e.Message() << "\n";
        return 1;
    }
    // elapsed() counts milliseconds and the division is in floating point, so 1530 ms prints as
    // 1.53 s.
    out << "Database " << file << " creato in " << t.elapsed() / 1000.0 << " s\n";
    return 0;
}
