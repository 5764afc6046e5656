#include "BrTransaction.h"

#include "BrSQLConnection.h"

TBrTransaction::TBrTransaction(TBrSQLConnection *connection, int transactionId)
    : m_connection(connection), m_id(transactionId)
{
}

TBrTransaction::~TBrTransaction()
{
    if (m_started && m_connection)
        m_connection->Rollback();
}

bool TBrTransaction::StartTransaction()
{
    if (m_started || !m_connection)
        return false;
    m_started = m_connection->StartTransaction(m_id);
    return m_started;
}

void TBrTransaction::Commit()
{
    if (!m_started)
        return;
    m_started = false;
    m_connection->Commit();
}

void TBrTransaction::Rollback()
{
    if (!m_started)
        return;
    m_started = false;
    m_connection->Rollback();
}
