#pragma once

// Shared bits of the exam tests: typing into controls, reading the database, pictures.
#include "BrDBControls.h"
#include "BrSQLConnection.h"
#include "EmsTestSupport.h"

#include <QApplication>
#include <QDir>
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

// Saves a picture of a widget as <build>/ui-pictures/<name>.png and returns the path.
inline QString Picture(QWidget *w, const QString &name)
{
    const QString dir = EmsTest::BinaryDir() + QStringLiteral("/ui-pictures");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QApplication::processEvents();
    w->grab().save(path);
    return path;
}

} // namespace ExamTest
