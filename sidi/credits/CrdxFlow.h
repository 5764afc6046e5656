#pragma once

#include <QString>
#include <QStringList>
#include <QVariantHash>

class TBrDataSet;
class TfmValxMain;

// One pupil of the credits query, by lower-case column name.
using TCrdxRow = QVariantHash;

namespace CrdxFlow {
QStringList CheckMessages(const TCrdxRow &row);
// "Sì" when the pupil meets the requirements for honours, else "No".
QString LodeFlag(const TCrdxRow &row);
// The 10-field record.
QString Record(const TCrdxRow &row);
QString NoOutcomeStatement(const QString &classFilter);
QString CreditsStatement(const QString &classFilter);
} // namespace CrdxFlow

// The credits flow of one seat: the pupils without outcome, checks, records, summary.
class TCrdxCreditsFlow
{
public:
    explicit TCrdxCreditsFlow(TfmValxMain &main) : m_main(main) {}
    bool BuildCreditsFlow(int seatId, const QString &mecc, int startYear,
                          const QString &bookingCode);
    bool WriteCreditRecords(TBrDataSet &query, const QString &mecc, int startYear, int seatId,
                            const QString &bookingCode);

private:
    TfmValxMain &m_main;
};
