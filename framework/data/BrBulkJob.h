#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TBrSQLConnection;

// A bulk job: one transaction per item. An item that returns false, raises, or whose
// transaction cannot start is rolled back and counted as not processed; the count is reported
// at the end, never "success" when something was skipped.
struct TBrBulkResult
{
    int Total = 0;
    int Done = 0;
    int Skipped = 0;
    QStringList Errors; // one line per item that raised
    bool AllDone() const { return Skipped == 0; }
};

class TBrBulkJob
{
public:
    explicit TBrBulkJob(TBrSQLConnection *connection, int transactionId = 0);
    std::function<void(int done, int total)> OnProgress;
    // Stops before the next item when it returns true (the remaining items count as skipped).
    std::function<bool()> Cancelled;
    TBrBulkResult Run(int count, const std::function<bool(int index)> &item);

private:
    TBrSQLConnection *m_connection;
    int m_transactionId;
};
