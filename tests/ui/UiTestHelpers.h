#pragma once

// Shared bits of the user-interface tests: pictures of the windows in the build folder.
#include "EmsTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace UiTest {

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

} // namespace UiTest
