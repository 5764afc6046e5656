#pragma once

class TBrSQLConnection;

// An explicit transaction on a connection, RAII: StartTransaction is true only when this object
// started one (false when another is active or none could start); the destructor rolls back
// what this object started and did not commit. The transaction id is a tag for the caller.
class TBrTransaction
{
public:
    explicit TBrTransaction(TBrSQLConnection *connection, int transactionId = 0);
    ~TBrTransaction();
    TBrTransaction(const TBrTransaction &) = delete;
    TBrTransaction &operator=(const TBrTransaction &) = delete;

    void SetTransactionID(int id) { m_id = id; }
    int TransactionID() const { return m_id; }
    bool StartTransaction();
    void Commit();
    void Rollback();
    bool Active() const { return m_started; }

private:
    TBrSQLConnection *m_connection;
    int m_id;
    bool m_started = false;
};
