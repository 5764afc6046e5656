#pragma once

#include <QDate>
#include <QLineEdit>

#include <functional>

class QKeyEvent;

// A date edit that belongs to no dataset: dd/MM/yyyy with a four-digit year whatever the
// machine's locale, F8 (or the button) opens a calendar. The text may hold a date that does
// not exist: Date() is then invalid, and the caller decides what to say.
class TBrDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TBrDateEdit(QWidget *parent = nullptr);

    // The date typed; invalid when the text is incomplete or names no date.
    QDate Date() const;
    void SetDate(const QDate &date);
    void ShowCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The calendar of a date edit (F8 or its button), shown under the edit: Monday first, Italian
// names, on the given date (today when invalid); a chosen day goes to chosen and the calendar
// closes, giving the focus back to the edit.
void BrShowDateCalendar(QWidget *edit, const QDate &date,
                        const std::function<void(const QDate &)> &chosen);
