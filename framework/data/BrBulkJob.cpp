#include "BrBulkJob.h"

#include "BrExceptions.h"
#include "BrTransaction.h"

TBrBulkJob::TBrBulkJob(TBrSQLConnection *connection, int transactionId)
    : m_connection(connection), m_transactionId(transactionId)
{
}

TBrBulkResult TBrBulkJob::Run(int count, const std::function<bool(int)> &item)
{
    TBrBulkResult r;
    r.Total = count;
    for (int i = 0; i < count; ++i) {
        if (Cancelled && Cancelled()) {
            r.Skipped += count - i;
            break;
        }
        TBrTransaction tr(m_connection, m_transactionId);
        if (!tr.StartTransaction()) {
            ++r.Skipped;
        } else {
            try {
                if (item(i)) {
                    tr.Commit();
                    ++r.Done;
                } else {
                    tr.Rollback();
                    ++r.Skipped;
                }
            } catch (const EBrError &e) {
                tr.Rollback();
                ++r.Skipped;
                r.Errors << e.Message();
            } catch (const std::exception &e) {
                tr.Rollback();
                ++r.Skipped;
                r.Errors << QString::fromLocal8Bit(e.what());
            }
        }
        if (OnProgress)
            OnProgress(i + 1, count);
    }
    return r;
}
