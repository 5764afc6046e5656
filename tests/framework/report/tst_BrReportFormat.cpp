/*
 * Checks the static formatters that turn dates, numbers and variants into report text, with
 * Italian conventions: comma decimals, dot thousands, Italian month and day names. Qt Test calls
 * each _data slot first to build a table, then runs the slot of the same base name once per row.
 * The column names and types declared in a table must match the QFETCH calls that read them.
 */
#include "BrReportFormat.h"

#include <QtTest>

class tst_BrReportFormat : public QObject
{
    Q_OBJECT
private slots:
    void formatDateTime_data();
    void formatDateTime();
    void formatFloat_data();
    void formatFloat();
    void valueText_data();
    void valueText();
};

void tst_BrReportFormat::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");
    // Day, month, hour, minute and second are single digits, so padded and unpadded codes give
    // different text: dd yields 03 and d yields 3.
    const QDateTime dt(QDate(2009, 7, 3), QTime(8, 5, 9));
    QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy" << dt << "03/07/2009";
    QTest::newRow("d/m/yy") << "d/m/yy" << dt << "3/7/09";
    QTest::newRow("month names") << "d mmmm yyyy" << dt << "3 luglio 2009";
    QTest::newRow("short month") << "dd-mmm-yyyy" << dt << "03-lug-2009";
    QTest::newRow("day name") << "dddd d" << dt << "venerdì 3";
    // In a date pattern mm is the month, 07 here, but after the hours it is the minutes, so this
    // row expects 05.
    QTest::newRow("minutes after hours") << "hh:mm" << dt << "08:05";
    QTest::newRow("n for minutes") << "h.nn.ss" << dt << "8.05.09";
    QTest::newRow("quoted literal") << "'Roma, 'dd/mm/yyyy" << dt << "Roma, 03/07/2009";
    QTest::newRow("double quoted") << "\"il \"d" << dt << "il 3";
    QTest::newRow("underscores are plain") << "__________" << dt << "__________";
    QTest::newRow("ddddd short date") << "ddddd" << dt << "03/07/2009";
    // With a midnight time, c writes the date alone and leaves out 00:00.
    QTest::newRow("c") << "c" << QDateTime(QDate(2009, 7, 3), QTime(0, 0)) << "03/07/2009";
    QTest::newRow("am/pm") << "h am/pm" << QDateTime(QDate(2009, 7, 3), QTime(15, 0)) << "3 pm";
}

void tst_BrReportFormat::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(BrReportFormat::FormatDateTime(pattern, value), expected);
}

void tst_BrReportFormat::formatFloat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << "0" << 7.6 << "8";
    QTest::newRow("0.00") << "0.00" << 7.5 << "7,50";
    QTest::newRow("#.##") << "#.##" << 7.5 << "7,5";
    QTest::newRow("#.## integer") << "#.##" << 7.0 << "7";
    QTest::newRow("thousands") << "#,##0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("small thousands") << "#,##0" << 999.0 << "999";
    QTest::newRow("leading zeros") << "000" << 7.0 << "007";
    // The half goes away from zero: -2.25 becomes -2,3, where rounding to the even digit would
    // give -2,2.
    QTest::newRow("negative") << "0.0" << -2.25 << "-2,3";
    // The second section formats the negative number without its sign, so -5 becomes (5) and not
    // -(5).
    QTest::newRow("negative section") << "0;(0)" << -5.0 << "(5)";
    QTest::newRow("zero section") << "0;-0;'zero'" << 0.0 << "zero";
    QTest::newRow("literal suffix") << "0' punti'" << 85.0 << "85 punti";
    QTest::newRow("empty pattern") << "" << 2.5 << "2,5";
}

void tst_BrReportFormat::formatFloat()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(BrReportFormat::FormatFloat(pattern, value), expected);
}

void tst_BrReportFormat::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << "";
    // This variant has a type but no value. Its toInt() would give 0, so the null state has to win
    // over the type.
    QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::Int)) << "";
    QTest::newRow("int") << QVariant(42) << "42";
    QTest::newRow("double integral") << QVariant(60.0) << "60";
    QTest::newRow("double") << QVariant(7.25) << "7,25";
    QTest::newRow("date") << QVariant(QDate(2010, 6, 30)) << "30/06/2010";
    QTest::newRow("datetime midnight")
        << QVariant(QDateTime(QDate(2010, 6, 30), QTime(0, 0))) << "30/06/2010";
    QTest::newRow("datetime") << QVariant(QDateTime(QDate(2010, 6, 30), QTime(9, 30)))
                              << "30/06/2010 09:30";
    QTest::newRow("bool") << QVariant(true) << "1";
    QTest::newRow("text") << QVariant(QStringLiteral("Rossi")) << "Rossi";
}

void tst_BrReportFormat::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(BrReportFormat::ValueText(value), expected);
}

QTEST_GUILESS_MAIN(tst_BrReportFormat)
#include "tst_BrReportFormat.moc"
