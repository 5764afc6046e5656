#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Named parameters (":NAME") outside quotes and comments, found before execution so that they
// can be listed, matched without regard to case and bound at every occurrence.
struct TBrParsedSql
{
    QString Positional;      // the text with every parameter replaced by '?'
    QStringList Occurrences; // the parameter name of each '?', in text order
    QStringList Names;       // distinct names in order of first appearance (original spelling)
};

TBrParsedSql BrParseSql(const QString &sql);

// Gives the value of a parameter by name; sets found to false for a name it does not know.
using TBrParamBinder = std::function<QVariant(const QString &name, bool &found)>;

// Prepares the statement on q, binds every occurrence through the binder and executes it.
// A parameter the binder does not know raises EBrError naming it; a driver error raises
// EBrDatabaseError with the driver's text.
void BrExecPrepared(QSqlQuery &q, const QString &sql, const TBrParamBinder &binder);
void BrExecPrepared(QSqlQuery &q, const TBrParsedSql &parsed, const QString &sql,
                    const TBrParamBinder &binder);
// Binds and executes a query already prepared with parsed.Positional.
void BrBindExec(QSqlQuery &q, const TBrParsedSql &parsed, const QString &sql,
                const TBrParamBinder &binder);

// Told of every statement run by BrBindExec: its positional text and the values bound, in
// order. For measuring tools (a benchmark replays what a window ran); none by default.
using TBrExecObserver = std::function<void(const QString &positional, const QVariantList &values)>;
void BrSetExecObserver(TBrExecObserver observer);
