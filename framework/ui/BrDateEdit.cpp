/*
 * Edits a date as masked text and parses it on demand, so the text itself is the only state kept.
 * Date() reads it and SetDate() writes it in the same format; the F8 key and the trailing button
 * both lead to ShowCalendar(), which hands its pick back through SetDate().
 */
#include "BrDateEdit.h"

#include "BrIcons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>

namespace {
const char *const kFormat = "dd/MM/yyyy";
}

TBrDateEdit::TBrDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("00/00/0000;_"));
    setToolTip(QStringLiteral("Data (gg/mm/aaaa); F8: calendario"));
    QAction *cal = addAction(BrIcon(QStringLiteral("calendar")), QLineEdit::TrailingPosition);
    cal->setToolTip(QStringLiteral("Calendario (F8)"));
    connect(cal, &QAction::triggered, this, &TBrDateEdit::ShowCalendar);
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40;
    setMinimumWidth(width);
    setMaximumWidth(width);
}

QDate TBrDateEdit::Date() const
{
    const QDate d = QDate::fromString(text(), QLatin1String(kFormat));
    // A padded year still parses: 01/02/0024 gives the year 24, which is below 1000 and so comes
    // back as an invalid date.
    return d.isValid() && d.year() >= 1000 ? d : QDate();
}

void TBrDateEdit::SetDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(QLatin1String(kFormat)));
    else
        clear();
}

void TBrDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8 && !isReadOnly()) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TBrDateEdit::ShowCalendar()
{
    if (isReadOnly())
        return;
    auto *cal = new QCalendarWidget(this);
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setObjectName(QStringLiteral("BrCalendar"));
    cal->setLocale(QLocale(QLocale::Italian));
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setGridVisible(true);
    cal->setSelectedDate(Date().isValid() ? Date() : QDate::currentDate());
    // activated comes with Enter or a double click, so moving through the calendar leaves the text
    // unchanged until a day is confirmed.
    connect(cal, &QCalendarWidget::activated, this, [this, cal](const QDate &d) {
        SetDate(d);
        cal->close();
        setFocus();
    });
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
    cal->setFocus();
}
