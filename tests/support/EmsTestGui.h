#pragma once

// Test helpers for widgets (header only: ems_test_support does not link Qt Widgets).
#include "EmsTestSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QWidget>

namespace EmsTest {

// The controls of a window that do not fit: a visible control that lies outside its parent
// (more than a pixel), or a label, button, line edit or combo box narrower or lower than the
// least size its text needs. Controls inside a scroll area's viewport, a tool bar's overflow or a
// tab bar's scroller are left out: scrolling is how those show their content.
inline QStringList GeometryProblems(QWidget *window)
{
    QStringList problems;
    const auto describe = [](const QWidget *w) {
        QString text;
        if (const auto *l = qobject_cast<const QLabel *>(w))
            text = l->text();
        else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            text = b->text();
        return QStringLiteral("%1 %2 \"%3\"")
            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40));
    };
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        bool scrolled = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
            if ((area && area->viewport()->isAncestorOf(w)) || qobject_cast<QToolBar *>(p) ||
                qobject_cast<QTabBar *>(p)) {
                scrolled = true;
                break;
            }
        }
        // The inner parts of an edit, a combo or a spin box are theirs to place.
        const QWidget *owner = w->parentWidget();
        if (scrolled || qobject_cast<const QLineEdit *>(owner) ||
            qobject_cast<const QComboBox *>(owner) || owner->inherits("QAbstractSpinBox"))
            continue;
        QWidget *parent = w->parentWidget();
        const QRect inside = parent->rect().adjusted(-1, -1, 1, 1);
        if (!inside.contains(w->geometry()))
            problems << QStringLiteral("%1 outside its parent (%2,%3 %4x%5 in %6x%7)")
                            .arg(describe(w))
                            .arg(w->x())
                            .arg(w->y())
                            .arg(w->width())
                            .arg(w->height())
                            .arg(parent->width())
                            .arg(parent->height());
        const bool texty = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                           qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w);
        if (!texty)
            continue;
        if (const auto *l = qobject_cast<QLabel *>(w); l && (l->wordWrap() || l->text().isEmpty()))
            continue;
        const QSize need = w->minimumSizeHint();
        if (need.isValid() && (w->width() + 2 < need.width() || w->height() + 2 < need.height()))
            problems << QStringLiteral("%1 clipped (%2x%3, needs %4x%5)")
                            .arg(describe(w))
                            .arg(w->width())
                            .arg(w->height())
                            .arg(need.width())
                            .arg(need.height());
    }
    return problems;
}

// The sizes of the screens a school office works on.
inline const QList<QSize> &ScreenSizes()
{
    static const QList<QSize> sizes = {QSize(1024, 768), QSize(1400, 900)};
    return sizes;
}

// Saves a picture of a widget as <build>/ui-pictures/<name>.png and returns the path. A
// top-level window (or one checked with sizes) is also laid out at 1024x768 and 1400x900, saved
// as <name>-1024x768.png and <name>-1400x900.png and checked: a control that does not fit fails
// the running test (the test goes on), and the window gets its size back.
inline QString Picture(QWidget *w, const QString &name, bool checkSizes = true)
{
    const QString dir = BinaryDir() + QStringLiteral("/ui-pictures");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QApplication::processEvents();
    w->grab().save(path);
    if (!checkSizes)
        return path;
    const QSize before = w->size();
    // A window that is not shown is not laid out again when it is resized.
    const bool hidden = !w->isVisible();
    if (hidden)
        w->show();
    for (const QSize &screen : ScreenSizes()) {
        // A main window fills the screen; another keeps its own size within it.
        const QSize size = qobject_cast<QMainWindow *>(w) ? screen : before.boundedTo(screen);
        w->resize(size);
        QApplication::processEvents();
        const QString tag = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        QStringList problems = GeometryProblems(w);
        if (w->width() > screen.width() || w->height() > screen.height())
            problems.prepend(QStringLiteral("the window (%1x%2) is larger than the screen")
                                 .arg(w->width())
                                 .arg(w->height()));
        w->grab().save(dir + QLatin1Char('/') + name + QLatin1Char('-') + tag +
                       QStringLiteral(".png"));
        QTest::qVerify(
            problems.isEmpty(), "GeometryProblems(w).isEmpty()",
            qPrintable(
                QStringLiteral("%1 at %2: %3").arg(name, tag, problems.join(QStringLiteral("; ")))),
            __FILE__, __LINE__);
    }
    w->resize(before);
    QApplication::processEvents();
    if (hidden)
        w->hide();
    return path;
}

} // namespace EmsTest
