#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "ValxCandidFile.h"

class TBrSQLConnection;

// Fills missing SIDI pupil codes from the commissions' downloads, before the evaluation flow.
class TdmValxCheck : public QObject
{
    Q_OBJECT
public:
    explicit TdmValxCheck(TBrSQLConnection *connection, QObject *parent = nullptr);

    struct Candidate
    {
        QString SidiCode;
        QString Commission;
        int AnaId = 0;
        QString FiscalCode;
    };

    void PrepareCheck(const QString &mecc, int startYear, const QString &classFilter);
    void RepairSidiCodes();
    // For one commission; false stops the repair of the following ones.
    bool RepairCommissionCodes(const QString &commission);

    // The commissions asked in the last repair, and the codes written (tax code, code).
    QStringList Asked;
    QStringList Written;
    QVector<Candidate> Candidates;

private:
    TBrSQLConnection *m_connection;
    QString m_mecc;
    QString m_sql;
    int m_startYear = 0;
    QString m_initialDir;
};
