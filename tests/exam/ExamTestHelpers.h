#pragma once

// Shared bits of the exam tests: typing into controls, reading the database.
#include "BrDBControls.h"
#include "BrSQLConnection.h"
#include "EmsTestGui.h"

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

} // namespace ExamTest
