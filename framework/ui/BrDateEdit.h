#pragma once

#include <QDate>
#include <QLineEdit>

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
