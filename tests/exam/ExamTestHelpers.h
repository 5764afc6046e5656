#pragma once

// Shared bits of the exam tests: typing into controls, reading the database, choosing a year,
// changing shared rows and putting them back (EmsTest::KeepRows keeps whole rows).
#include "BrDBControls.h"
#include "BrSQLConnection.h"
#include "BrWait.h"
#include "EmsFCurricoli.h"
#include "EmsTestGui.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QScopeGuard>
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

// The score of a type of the candidate; -1 when it has none.
inline int Score(TBrSQLConnection *c, int canId, int tvtId)
{
    return Int(c,
               QStringLiteral("SELECT COALESCE(MAX(iCvtVoto), -1) FROM TCvt_Voti "
                              "WHERE iCanId = :c AND iTvtId = :t"),
               {{QStringLiteral("c"), canId}, {QStringLiteral("t"), tvtId}});
}

// Chooses a school year in the curricula window as the user does.
inline void ChooseYear(TfmEmsCurricoli &w, int ansId)
{
    const int i = w.cbAnniScolastici->findData(ansId);
    QVERIFY(i >= 0);
    w.cbAnniScolastici->setCurrentIndex(i);
    emit w.cbAnniScolastici->activated(i);
}

// Runs a change now and its undo when the guard goes (also when a check fails before the end).
[[nodiscard]] inline auto Change(TBrSQLConnection *c, const QString &change, const QString &undo,
                                 const QVariantHash &params = {})
{
    c->ExecSQL(change, params);
    return qScopeGuard([c, undo, params] { c->ExecSQL(undo, params); });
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
                EmsTest::Picture(
                    w, PictureName + QLatin1Char('-') + QString::number(Windows.size()), false);
        }
        return false;
    }
};

} // namespace ExamTest
