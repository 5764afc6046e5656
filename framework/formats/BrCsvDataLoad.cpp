#include "BrCsvDataLoad.h"

#include "BrExceptions.h"
#include "BrWin1252.h"

#include <QFile>
#include <QRegularExpression>

void TCsvDataLoad::Load()
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EBrError(QStringLiteral("Impossibile leggere il file %1").arg(FileName));
    LoadFromText(BrWin1252::DecodeAuto(f.readAll()));
}

void TCsvDataLoad::LoadFromText(const QString &text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    int width = 0;
    m_counts.clear();
    for (const QString &l : std::as_const(lines)) {
        const QStringList parts = l.split(Separator);
        rows << parts;
        m_counts << int(parts.size());
        width = qMax(width, int(parts.size()));
    }
    m_data.Close();
    m_data.ClearFieldDefs();
    for (int i = 1; i <= width; ++i)
        m_data.AddFieldDef(QStringLiteral("F_%1").arg(i), ftString);
    m_data.CreateDataSet();
    m_data.DisableControls();
    for (const QStringList &r : std::as_const(rows)) {
        QVariantList v;
        for (const QString &s : r)
            v << s;
        m_data.AppendRecord(v);
    }
    m_data.EnableControls();
    m_data.First();
}
