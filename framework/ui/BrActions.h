#pragma once

#include <QAction>
#include <QList>

#include <functional>

// An action of a frame or window: a default execution that a window may replace (OnExecute), an
// update rule for its enabled state (OnUpdate may replace it too), and Locked: a locked action is
// never enabled and never runs, whatever the rules say.
class TBrAction : public QAction
{
    Q_OBJECT
public:
    explicit TBrAction(const QString &name, const QString &caption, QObject *parent = nullptr);

    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);

    // Replaces the default execution; DefaultExecute() runs it (the "standard execution").
    std::function<void(TBrAction *)> OnExecute;
    // Replaces the default enabled rule; it sets the action's enabled state itself.
    std::function<void(TBrAction *)> OnUpdate;
    std::function<void()> DefaultExecute;
    std::function<bool()> DefaultEnabled;

    // Runs the action when it is not locked and enabled; exceptions are shown. True when it ran.
    bool Execute();
    // Recomputes the enabled state.
    void Update();

private:
    bool m_locked = false;
    bool m_running = false;
};

class TBrActionList : public QObject
{
    Q_OBJECT
public:
    explicit TBrActionList(QObject *parent = nullptr) : QObject(parent) {}
    TBrAction *Add(const QString &name, const QString &caption);
    TBrAction *Find(const QString &name) const;
    int Count() const { return int(m_items.size()); }
    TBrAction *Items(int i) const { return m_items.at(i); }
    void UpdateAll();

private:
    QList<TBrAction *> m_items;
};
