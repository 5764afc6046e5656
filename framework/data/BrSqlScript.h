#pragma once

#include <QString>
#include <QStringList>

class TBrSQLConnection;

// Runs SQL scripts in the isql dialect: "--" and "/* */" comments, SET TERM to change the
// terminator (procedure bodies), COMMIT. Data definition is committed at once (as isql's
// AUTODDL); data changes stay in one transaction until COMMIT or the end of the script.
// Other SET statements of isql (NAMES, SQL DIALECT, AUTODDL) are ignored.
class TBrSqlScript
{
public:
    struct Statement
    {
        QString Text;
        int Line = 0; // line of the statement's first character
    };

    static QList<Statement> Split(const QString &script);
    // Raises EBrError naming the script, the line and the engine's message; what the failing
    // statement's transaction had done is rolled back.
    static void Run(TBrSQLConnection *connection, const QString &script,
                    const QString &scriptName = QString());
    static void RunFile(TBrSQLConnection *connection, const QString &path);
};
