#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One line of a commission's candidate file: the pupil's SIDI code and tax code.
struct TValxCandidLine
{
    int Line = 0; // 1-based
    QString SidiCode;
    QString FiscalCode;
};

// Reads the candidate file of a SIDI commission download ("|"-separated; field 4 the SIDI code,
// field 6 the tax code). Raises EBrError (Italian) on a file that cannot be one.
QVector<TValxCandidLine> ValxReadCandidFile(const QByteArray &bytes);
