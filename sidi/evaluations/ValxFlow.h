#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantHash>

class TBrDataSet;
class TfmValxMain;

// One candidate of the evaluation query, by lower-case column name.
using TValxRow = QVariantHash;

namespace ValxFlow {
// The flow's first line.
QString HeaderLine();
// The messages of the checks the candidate fails, in check order.
QStringList CheckMessages(const TValxRow &row);
// The total written in the record.
int Total(const TValxRow &row);
// The 40-field record.
QString Record(const TValxRow &row, int startYear, const QString &mecc);
// The evaluation statement with the class filter in place.
QString Statement(const QString &classFilter);
// Reads the current row of the evaluation query.
TValxRow ReadRow(const TBrDataSet &query);
} // namespace ValxFlow

// The evaluation flow of one seat: repair of the pupil codes, checks, records, summary.
class TValxEvaluationFlow
{
public:
    explicit TValxEvaluationFlow(TfmValxMain &main) : m_main(main) {}
    bool BuildEvaluationFlow(int seatId, const QString &mecc, int startYear,
                             const QString &bookingCode);
    bool WriteEvaluationRecords(TBrDataSet &query, const QString &mecc, int startYear, int seatId,
                                const QString &bookingCode);

private:
    TfmValxMain &m_main;
};
