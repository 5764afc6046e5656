#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The framework's global values: an in-process map from key to value, keys matched without
// regard to case. A key never set reads as a null variant.
class TBrGlobalVarManager
{
public:
    QVariant GetValues(const QString &key) const;
    void SetValues(const QString &key, const QVariant &value);
    // Adds a key with a value (overwrites an existing one).
    void Add(const QString &key, const QVariant &value) { SetValues(key, value); }
    bool Contains(const QString &key) const;
    void Remove(const QString &key);
    void Clear() { m_values.clear(); }

    // Objects kept by key (for example the default parameter manager).
    void SetObject(const QString &key, void *object) { m_objects.insert(key.toUpper(), object); }
    void *GetObject(const QString &key) const { return m_objects.value(key.toUpper()); }

private:
    QHash<QString, QVariant> m_values;
    QHash<QString, void *> m_objects;
};

TBrGlobalVarManager &xgvmGlobalVar();
