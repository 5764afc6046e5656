#include "BrActions.h"

#include "BrApplication.h"

TBrAction::TBrAction(const QString &name, const QString &caption, QObject *parent)
    : QAction(caption, parent)
{
    setObjectName(name);
    setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

void TBrAction::SetLocked(bool locked)
{
    m_locked = locked;
    Update();
}

bool TBrAction::Execute()
{
    Update();
    if (m_locked || !isEnabled() || m_running)
        return false;
    m_running = true;
    const bool ok = BrGuard([this] {
        if (OnExecute)
            OnExecute(this);
        else if (DefaultExecute)
            DefaultExecute();
    });
    m_running = false;
    return ok;
}

void TBrAction::Update()
{
    if (m_locked) {
        setEnabled(false);
        return;
    }
    if (OnUpdate) {
        OnUpdate(this);
        return;
    }
    setEnabled(DefaultEnabled ? DefaultEnabled() : true);
}

TBrAction *TBrActionList::Add(const QString &name, const QString &caption)
{
    auto *a = new TBrAction(name, caption, this);
    m_items << a;
    return a;
}

TBrAction *TBrActionList::Find(const QString &name) const
{
    for (TBrAction *a : m_items) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

void TBrActionList::UpdateAll()
{
    for (TBrAction *a : std::as_const(m_items))
        a->Update();
}
