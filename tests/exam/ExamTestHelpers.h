#pragma once

// Shared bits of the exam tests: typing into controls, reading the database, choosing a year,
// changing shared rows and putting them back (EmsTest::KeepRows keeps whole rows).
#include "BrDBControls.h"
#include "BrSQLConnection.h"
#include "EmsFCurricoli.h"
#include "EmsTestGui.h"

#include <QComboBox>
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

} // namespace ExamTest
