#pragma once

// Test helpers for widgets (header only: ems_test_support does not link Qt Widgets).
#include "EmsTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace EmsTest {

// Saves a picture of a widget as <build>/ui-pictures/<name>.png and returns the path.
inline QString Picture(QWidget *w, const QString &name)
{
    const QString dir = BinaryDir() + QStringLiteral("/ui-pictures");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QApplication::processEvents();
    w->grab().save(path);
    return path;
}

} // namespace EmsTest
