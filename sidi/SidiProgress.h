#pragma once

#include "BrWait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

// The progress window of a flow's record pass. Like a progress dialog with a minimum duration,
// it appears only once the pass has run for 300 ms, and is then repainted at most every 200 ms,
// so that showing the progress costs next to nothing against the work. Closed when it goes
// out of scope.
class TSidiProgress
{
public:
    TSidiProgress(QWidget *parent, const QString &title, const QString &unit, int total)
        : m_parent(parent), m_title(title), m_unit(unit), m_total(total)
    {
        m_timer.start();
    }
    ~TSidiProgress() { Close(); }
    TSidiProgress(const TSidiProgress &) = delete;
    TSidiProgress &operator=(const TSidiProgress &) = delete;

    void Step()
    {
        ++m_done;
        if (m_closed)
            return;
        if (!m_wait) {
            if (m_timer.elapsed() < 300)
                return;
            m_wait = new TfmBrWait(m_parent);
            m_wait->SetTitolo(m_title);
            m_wait->InitProgressBar(0, m_total);
            m_wait->Show();
        } else if (m_done < m_total && m_timer.elapsed() < 200) {
            return;
        }
        m_timer.restart();
        m_wait->SetOperazione(QStringLiteral("%1 %2 di %3").arg(m_unit).arg(m_done).arg(m_total));
        m_wait->StepProgressBar(m_done - m_wait->Position());
    }
    void Close()
    {
        m_closed = true;
        if (m_wait)
            m_wait->Free();
        m_wait = nullptr;
    }
    bool Shown() const { return m_wait; }

private:
    QWidget *m_parent;
    QPointer<TfmBrWait> m_wait;
    QString m_title;
    QString m_unit;
    int m_total;
    int m_done = 0;
    bool m_closed = false;
    QElapsedTimer m_timer;
};
