#pragma once

#include "BrMemDataSet.h"

#include <QString>

// Loads a delimited text file into an in-memory dataset: no title row, fields named F_1, F_2,
// ... by position (text), as many as the longest line has; lines end with CR LF, LF or CR;
// UTF-8 when valid, else Windows-1252.
class TCsvDataLoad
{
public:
    QChar Separator = QLatin1Char(';');
    QString FileName;
    // Raises EBrError when the file cannot be read.
    void Load();
    void LoadFromText(const QString &text);
    TBrMemDataSet &DataSet() { return m_data; }
    int RecordCount() const { return int(m_counts.size()); }
    // The number of fields the line of a record had.
    int LineFieldCount(int record) const { return m_counts.value(record); }

private:
    TBrMemDataSet m_data;
    QList<int> m_counts;
};
