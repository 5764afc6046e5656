#include "BrGlobalVar.h"

QVariant TBrGlobalVarManager::GetValues(const QString &key) const
{
    return m_values.value(key.toUpper());
}

void TBrGlobalVarManager::SetValues(const QString &key, const QVariant &value)
{
    m_values.insert(key.toUpper(), value);
}

bool TBrGlobalVarManager::Contains(const QString &key) const
{
    return m_values.contains(key.toUpper());
}

void TBrGlobalVarManager::Remove(const QString &key)
{
    m_values.remove(key.toUpper());
}

TBrGlobalVarManager &xgvmGlobalVar()
{
    static TBrGlobalVarManager manager;
    return manager;
}
