#include "BrClassRegistry.h"

#include "BrSearch.h"

#include <QHash>

namespace {
QHash<QString, TBrClassRegistry::TFactory> &registry()
{
    static QHash<QString, TBrClassRegistry::TFactory> r;
    return r;
}
} // namespace

void TBrClassRegistry::Register(const QString &className, TFactory factory)
{
    registry().insert(className.toLower(), std::move(factory));
    // The search forms create their edit windows through the registry.
    BrSetFormCreator([](const QString &name, QWidget *parent) { return Create(name, parent); });
}

void TBrClassRegistry::Unregister(const QString &className)
{
    registry().remove(className.toLower());
}

bool TBrClassRegistry::Contains(const QString &className)
{
    return registry().contains(className.toLower());
}

QWidget *TBrClassRegistry::Create(const QString &className, QWidget *parent)
{
    const auto it = registry().constFind(className.toLower());
    if (it == registry().constEnd())
        return nullptr;
    QWidget *w = (*it)(parent);
    if (w && w->objectName().isEmpty())
        w->setObjectName(className);
    return w;
}

QStringList TBrClassRegistry::Names()
{
    QStringList out = registry().keys();
    out.sort();
    return out;
}
