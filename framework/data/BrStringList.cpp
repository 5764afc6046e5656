#include "BrStringList.h"

#include <QRegularExpression>

void TBrStringList::Clear()
{
    m_strings.clear();
    m_objects.clear();
}

int TBrStringList::Add(const QString &text, const QVariant &object)
{
    m_strings << text;
    m_objects << object;
    return int(m_strings.size()) - 1;
}

int TBrStringList::IndexOfObject(const QVariant &object) const
{
    for (int i = 0; i < m_objects.size(); ++i) {
        if (m_objects.at(i) == object)
            return i;
    }
    return -1;
}

void TBrStringList::SetText(const QString &text)
{
    Clear();
    if (text.isEmpty())
        return;
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &l : lines)
        Add(l);
}
