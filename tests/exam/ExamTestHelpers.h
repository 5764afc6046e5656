#pragma once

// Shared bits of the exam tests: typing into controls, reading the database.
#include "BrDBControls.h"
#include "BrSQLConnection.h"
#include "BrWait.h"
#include "EmsTestGui.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace ExamTest {

// Replaces the text of an edit as the user does (select all, then type or delete).
inline void Type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

inline int Int(TBrSQLConnection *c, const QString &sql, const QVariantHash &params = {})
{
    return c->SelectValue(sql, params).toInt();
}

// Watches the progress windows that open while it lives: what each showed when it was shown
// and what it showed when it went away.
class TWaitWatcher : public QObject
{
public:
    struct Seen
    {
        QString Title;
        int Maximum = 0;
        int Position = 0;
        QString Operation;
    };
    QList<Seen> Windows;
    // When set, a picture of each window as it goes away (<name>-<n>).
    QString PictureName;

    TWaitWatcher() { qApp->installEventFilter(this); }
    ~TWaitWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<TfmBrWait *>(o);
        if (w && e->type() == QEvent::Show)
            Windows << Seen{w->Titolo(), w->Maximum(), w->Position(), w->Operazione()};
        else if (w && e->type() == QEvent::Hide && !Windows.isEmpty()) {
            Windows.last().Position = w->Position();
            Windows.last().Maximum = w->Maximum();
            Windows.last().Operation = w->Operazione();
            if (!PictureName.isEmpty())
                EmsTest::Picture(w, PictureName + QLatin1Char('-') + QString::number(Windows.size()),
                                 false);
        }
        return false;
    }
};

} // namespace ExamTest
