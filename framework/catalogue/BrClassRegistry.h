#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Window classes by name, so that the catalogue (and the search forms) can create them. Each
// folder registers its classes with an explicit call at program start.
class TBrClassRegistry
{
public:
    using TFactory = std::function<QWidget *(QWidget *parent)>;
    static void Register(const QString &className, TFactory factory);
    static void Unregister(const QString &className);
    static bool Contains(const QString &className);
    // A new instance, or nullptr when the class is not registered.
    static QWidget *Create(const QString &className, QWidget *parent = nullptr);
    static QStringList Names();
};

template <class T> void BrRegisterClass(const QString &className)
{
    TBrClassRegistry::Register(className,
                               [](QWidget *parent) -> QWidget * { return new T(parent); });
}
