// The date edit outside datasets: fixed dd/MM/yyyy, dates that do not exist, the calendar.
#include "BrDateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTest>

// Feeds a TBrDateEdit by keyboard and by code and compares what Date() returns. The typing rows
// hold bare digits without separators, and an invalid QDate is the expected result where they form
// no complete, existing date. The last slot goes from SetDate() through F8 to the calendar, found
// by its object name, and back through its activated signal.
class tst_BrDateEdit : public QObject
{
    Q_OBJECT

private slots:
    void typing_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QDate>("date");
        QTest::newRow("a date") << "14062027" << QDate(2027, 6, 14);
        QTest::newRow("29 February of a leap year") << "29022028" << QDate(2028, 2, 29);
        QTest::newRow("29 February of another year") << "29022027" << QDate();
        QTest::newRow("31 April") << "31042027" << QDate();
        QTest::newRow("incomplete") << "140620" << QDate();
        QTest::newRow("nothing") << "" << QDate();
    }

    void typing()
    {
        QFETCH(QString, digits);
        QFETCH(QDate, date);
        TBrDateEdit e;
        e.show();
        QVERIFY(e.isEnabled() && !e.isReadOnly());
        e.setFocus();
        // The digits go in from the first position, wherever focus left the cursor.
        e.setCursorPosition(0);
        QTest::keyClicks(&e, digits);
        QCOMPARE(e.Date(), date);
    }

    void setDateAndCalendar()
    {
        TBrDateEdit e;
        e.show();
        e.SetDate(QDate(2027, 6, 13));
        QCOMPARE(e.text(), QStringLiteral("13/06/2027"));
        QTest::keyClick(&e, Qt::Key_F8);
        auto *cal = e.findChild<QCalendarWidget *>(QStringLiteral("BrCalendar"));
        QVERIFY(cal);
        QCOMPARE(cal->selectedDate(), QDate(2027, 6, 13));
        QCOMPARE(cal->firstDayOfWeek(), Qt::Monday);
        // Emitting the signal replaces a click on a day.
        emit cal->activated(QDate(2027, 6, 21));
        QCOMPARE(e.Date(), QDate(2027, 6, 21));
        e.SetDate(QDate());
        QVERIFY(!e.Date().isValid());
    }
};

QTEST_MAIN(tst_BrDateEdit)
#include "tst_BrDateEdit.moc"
