#pragma once

#include "BrSqlParams.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class TBrSQLConnection;

// The replacement of a candidate's scores that the score imports share: in a transaction of the
// candidate's own, delete all its scores, update its candidate row, insert the new scores; a
// candidate whose transaction does not start, whose update changes no row or whose own checks
// refuse it is rolled back and counted as not imported. A database error rolls the candidate
// back and ends the import.

// Score kinds (iTvtId).
namespace EmsTvt {
constexpr int Scritto1 = 1;
constexpr int Scritto2 = 2;
constexpr int Scritto3 = 3;
constexpr int Colloquio = 5;
constexpr int Bonus = 6;
constexpr int Finale = 7;
} // namespace EmsTvt

// One score of a candidate: kind, value and deliberation flag (1: decided by majority).
struct TEmsScore
{
    int Kind = 0;
    int Value = 0;
    int Delibera = 0;
};

// Named parameter values of a statement, matched without regard to case.
using TEmsParams = QList<QPair<QString, QVariant>>;

// A statement with named parameters, parsed once. Inside the connection's explicit transaction
// it runs on a statement prepared once for that transaction.
class TEmsStatement
{
public:
    explicit TEmsStatement(const QString &sql);
    const QString &Sql() const { return m_sql; }
    // Runs it; the number of rows changed. Raises EBrDatabaseError.
    int Exec(TBrSQLConnection *connection, const TEmsParams &params) const;
    // The first column of the first row, or a null variant.
    QVariant Select(TBrSQLConnection *connection, const TEmsParams &params) const;
    // The columns of the first row; empty when there is none.
    QVariantList SelectRow(TBrSQLConnection *connection, const TEmsParams &params) const;

private:
    QString m_sql;
    TBrParsedSql m_parsed;
};

// How the imports differ.
struct TEmsScoreImportOptions
{
    int TransactionId = 0;
    // Only scores above 0 are written (a score of 0 leaves its kind without a row).
    bool SkipZeroScores = true;
    // The deliberation flag is written with the score.
    bool WriteDelibera = true;
};

// What one candidate brings.
struct TEmsCandidateWrite
{
    int CanId = 0;
    // Names the candidate in the message of an error.
    QString Description;
    // Inside the transaction, before the scores are deleted; may add parameters of the update.
    // False: not imported.
    std::function<bool(TEmsParams &update)> Before;
    // The candidate's update (with its parameters); no row changed: not imported.
    const TEmsStatement *Update = nullptr;
    TEmsParams UpdateParams;
    // After the update changed the row, before the scores are inserted.
    std::function<void()> AfterUpdate;
    QList<TEmsScore> Scores;
};

enum class TEmsReplaceResult { Imported, NoTransaction, Refused, NoCandidate };

class TEmsScoreReplace
{
public:
    TEmsScoreReplace(TBrSQLConnection *connection, const TEmsScoreImportOptions &options);

    TEmsReplaceResult Run(const TEmsCandidateWrite &candidate);
    // A candidate left out before any write (not found, no data).
    void Skip() { ++m_notImported; }

    int Imported() const { return m_imported; }
    int NotImported() const { return m_notImported; }
    TBrSQLConnection *Connection() const { return m_connection; }

private:
    TBrSQLConnection *m_connection;
    TEmsScoreImportOptions m_options;
    TEmsStatement m_delete;
    TEmsStatement m_insert;
    int m_imported = 0;
    int m_notImported = 0;
};

// The statement that updates a candidate row: "UPDATE TCan_Candidati SET c1 = :c1, ... WHERE
// iCanId = :iCanId", each column bound by its own name.
QString EmsCandidateUpdateSql(const QStringList &columns);

// "Non importati/o %d Candidati/o." and the rest of the text.
QString EmsNotImportedText(int count, const QString &tail = QString());

// A file of a folder by name without regard to case (the files come from Windows); the name in
// the folder when there is none.
QString EmsFileInFolder(const QString &folder, const QString &name);

class TfmBrWait;
// The progress window of one import run, released in every case.
class TEmsWaitScope
{
public:
    explicit TEmsWaitScope(const QString &title);
    ~TEmsWaitScope();
    TEmsWaitScope(const TEmsWaitScope &) = delete;
    TEmsWaitScope &operator=(const TEmsWaitScope &) = delete;
    // Sets the bar for count steps and shows the window.
    void Start(int count);
    // Tells which item is under way ("Candidato 3 di 40"), before it is processed.
    void Operation(int index, int count);
    void Step();
    TfmBrWait *Window() const { return m_wait; }

private:
    TfmBrWait *m_wait;
};
