#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A list of texts, each with an associated value (an id): what combo boxes and list boxes
// are filled from.
class TBrStringList
{
public:
    int Count() const { return int(m_strings.size()); }
    void Clear();
    int Add(const QString &text, const QVariant &object = QVariant());
    const QString &Strings(int i) const { return m_strings.at(i); }
    QVariant Objects(int i) const { return m_objects.at(i); }
    int IndexOf(const QString &text) const { return int(m_strings.indexOf(text)); }
    int IndexOfObject(const QVariant &object) const;
    // The texts joined with line feeds; SetText splits at line ends and clears the objects.
    QString Text() const { return m_strings.join(QLatin1Char('\n')); }
    void SetText(const QString &text);
    const QStringList &StringList() const { return m_strings; }

private:
    QStringList m_strings;
    QVariantList m_objects;
};
