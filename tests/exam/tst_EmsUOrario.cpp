// The timetable rules: the editor's mask and conversion, the order in which a class is timed,
// and the times a commission's candidates get.
#include "BrExceptions.h"
#include "EmsUOrario.h"

#include <QTest>

using namespace EmsOrario;

// Checks three groups of timetable functions with Qt Test: the edit mask and the conversion of
// typed text to a date and time, the rotation of a class around a drawn letter, and the spreading
// of candidates over exam days. Each slot ending in _data fills rows that the slot of the same
// name without the suffix fetches, once per row, so column names and types must agree between the
// two. Small helpers turn short literals into inputs and expected values. No state passes from one
// test to the next.
Q_DECLARE_METATYPE(EmsOrario::TEditResult)

namespace {
// The text must match the format exactly. A mistyped one gives an invalid QDateTime, which equals
// the QDateTime() of the rows that expect no value, without any error of its own.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "I:Rossi Mario" -> a row of position I; ids from 1 in list order.
QList<TCandRow> rowsOf(const QStringList &rows)
{
    QList<TCandRow> out;
    for (int i = 0; i < rows.size(); ++i) {
        // Every entry needs its colon, because parts.at(1) is read without a check.
        const QStringList parts = rows.at(i).split(QLatin1Char(':'));
        out.append({i + 1, parts.at(0), parts.at(1)});
    }
    return out;
}

// A braced list cannot be an operand of <<, so expected ids pass through this function to become a
// QList<int>.
QList<int> ids(std::initializer_list<int> list)
{
    return QList<int>(list);
}
} // namespace

class tst_EmsUOrario : public QObject
{
    Q_OBJECT

private slots:
    void editMask()
    {
        // In a Qt input mask 0 is an optional digit and the part after the semicolon is the blank
        // character. The conversion rows below use the same * for positions left empty.
        QCOMPARE(BuildEditMask(EditFormat), QStringLiteral("00/00 00:00;*"));
        QCOMPARE(BuildEditMask(QStringLiteral("dd/mm/yyyy hh:nn")),
                 QStringLiteral("00/00/0000 00:00;*"));
        // Mask characters of the format stay literals.
        QCOMPARE(BuildEditMask(QStringLiteral("dd#mm")), QStringLiteral("00\\#00;*"));
    }

    // The typed text has no year; it is passed separately and appears after the month, so 12/06
    // 08:30 with 2027 is shown as 12/06/2027 08:30. Invalid input still yields this built text;
    // only an Empty result leaves it empty.
    void conversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::addColumn<TEditResult>("result");
        QTest::addColumn<QString>("built");
        QTest::addColumn<QDateTime>("value");
        const auto valid = TEditResult::Valid;
        const auto invalid = TEditResult::Invalid;
        QTest::newRow("date and time")
            << "12/06 08:30" << 2027 << valid << "12/06/2027 08:30" << at("2027-06-12 08:30:00");
        QTest::newRow("midnight") << "01/07 00:00" << 2027 << valid << "01/07/2027 00:00"
                                  << at("2027-07-01 00:00:00");
        // Day 00 decides alone: month 13 or time 99:99 would otherwise make the text invalid.
        QTest::newRow("00 clears, whatever follows")
            << "00/13 99:99" << 2027 << TEditResult::Empty << "" << QDateTime();
        QTest::newRow("00 with empty positions")
            << "00/** **:**" << 2027 << TEditResult::Empty << "" << QDateTime();
        QTest::newRow("29/02 in a non-leap year")
            << "29/02 10:00" << 2027 << invalid << "29/02/2027 10:00" << QDateTime();
        QTest::newRow("29/02 in a leap year")
            << "29/02 10:00" << 2028 << valid << "29/02/2028 10:00" << at("2028-02-29 10:00:00");
        QTest::newRow("31 April") << "31/04 09:00" << 2027 << invalid << "31/04/2027 09:00"
                                  << QDateTime();
        QTest::newRow("month 13") << "12/13 09:00" << 2027 << invalid << "12/13/2027 09:00"
                                  << QDateTime();
        QTest::newRow("hour 25") << "12/06 25:00" << 2027 << invalid << "12/06/2027 25:00"
                                 << QDateTime();
        QTest::newRow("minutes 60")
            << "12/06 08:60" << 2027 << invalid << "12/06/2027 08:60" << QDateTime();
        // A single open position is enough to refuse the text; 08:3* is not completed to 08:30.
        QTest::newRow("incomplete time")
            << "12/06 08:3*" << 2027 << invalid << "12/06/2027 08:3*" << QDateTime();
        QTest::newRow("nothing typed")
            << "**/** **:**" << 2027 << invalid << "**/**/2027 **:**" << QDateTime();
        // Here the 00 stands in the month, so it is an ordinary invalid date and the built text is
        // kept.
        QTest::newRow("day 00 of a later month is no clear")
            << "10/00 08:30" << 2027 << invalid << "10/00/2027 08:30" << QDateTime();
    }

    void conversion()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(TEditResult, result);
        QFETCH(QString, built);
        QFETCH(QDateTime, value);
        // Starts out invalid, which is also the value expected by every row whose result is not
        // Valid.
        QDateTime got;
        QString shown;
        QCOMPARE(ConvertEditText(text, year, &got, &shown), result);
        QCOMPARE(shown, built);
        QCOMPARE(got, value);
    }

    // The result is a rotation of the whole list. It starts at a row whose initial is the drawn
    // letter or, if there is none, the next letter that has one, runs to the end and wraps to the
    // rows before. Only rows sharing the first row's position can start, yet the other positions
    // keep their place in the result.
    void classSequence_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QList<int>>("expected");
        const QStringList cls = {"I:Bianchi Anna", "I:Conti Luca", "I:Ferri Sara",
                                 "I:Rossi Marco",  "E:Amato Pia",  "E:Sala Ugo"};
        QTest::newRow("the drawn letter") << cls << "C" << ids({2, 3, 4, 5, 6, 1});
        QTest::newRow("first row itself") << cls << "B" << ids({1, 2, 3, 4, 5, 6});
        QTest::newRow("next letter with a candidate") << cls << "D" << ids({3, 4, 5, 6, 1, 2});
        // Sala matches S but is in position E. The search runs past Z, starts again at A and stops
        // at Bianchi, id 1.
        QTest::newRow("after Z comes A") << cls << "S" << ids({1, 2, 3, 4, 5, 6});
        QTest::newRow("lower case letter, names in any case")
            << QStringList{"I:bianchi anna", "I:conti luca"} << "c" << ids({2, 1});
        // Other positions never start a class: Amato (E) is passed over for A.
        QTest::newRow("only the first row's position starts")
            << cls << "A" << ids({1, 2, 3, 4, 5, 6});
        QTest::newRow("the last row starts, the first follows")
            << QStringList{"I:Bianchi Anna", "I:Conti Luca", "I:Zanetti Ivo"} << "Z"
            << ids({3, 1, 2});
        // If case mattered, Conti could not start, the search would wrap to Bianchi and the result
        // would be 1, 2.
        QTest::newRow("the position compared without regard to case")
            << QStringList{"i:Bianchi Anna", "I:Conti Luca"} << "C" << ids({2, 1});
        // The starting position comes from the first row and is not fixed to I: here it is E, and
        // A moves on to V.
        QTest::newRow("one candidate") << QStringList{"E:Villa Rita"} << "A" << ids({1});
    }

    void classSequence()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, letter);
        QFETCH(QList<int>, expected);
        QCOMPARE(ClassSequence(rowsOf(rows), letter.at(0)), expected);
    }

    void classWithoutCandidatesIsRefused_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no candidates") << QStringList{};
        // A leading digit or underscore matches no letter, so a list with rows in it is refused
        // like an empty one.
        QTest::newRow("no name with a letter") << QStringList{"I:1 Rossi", "I:_Bianchi"};
    }

    void classWithoutCandidatesIsRefused()
    {
        QFETCH(QStringList, rows);
        try {
            ClassSequence(rowsOf(rows), QLatin1Char('A'));
            QFAIL("no warning");
        } catch (const EBrWarning &e) {
            QCOMPARE(e.Message(), QStringLiteral("Nessun candidato presente"));
        }
    }

    // Candidate k, counted from 0, gets the day's starting time, plus the gap times its place in
    // that day, plus k seconds. The seconds run on across days: with two a day and a gap of 45,
    // candidate 3 is second on day two, at 08:30 + 45 min + 3 s = 09:15:03. Skipped days use Qt's
    // numbers, 1 for Monday to 7 for Sunday.
    void examTimes_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("perDay");
        QTest::addColumn<QList<int>>("skipped");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        const QList<int> sunday = {7};
        // 13 June 2027 is a Sunday.
        QTest::newRow("Sunday start goes to Monday 08:30")
            << QDate(2027, 6, 13) << QTime(8, 30) << 45 << 5 << sunday << 3
            << QStringList{"2027-06-14 08:30:00", "2027-06-14 09:15:01", "2027-06-14 10:00:02"};
        QTest::newRow("five a day, then the next day")
            << QDate(2027, 6, 14) << QTime(8, 30) << 45 << 2 << sunday << 5
            << QStringList{"2027-06-14 08:30:00", "2027-06-14 09:15:01", "2027-06-15 08:30:02",
                           "2027-06-15 09:15:03", "2027-06-16 08:30:04"};
        // 17 June 2027 is a Thursday, so candidate 2 would fall on Saturday 19 and moves to Monday
        // 21.
        QTest::newRow("one per day, skipping Saturday and Sunday")
            << QDate(2027, 6, 17) << QTime(9, 0) << 45 << 1 << QList<int>{6, 7} << 4
            << QStringList{"2027-06-17 09:00:00", "2027-06-18 09:00:01", "2027-06-21 09:00:02",
                           "2027-06-22 09:00:03"};
        QTest::newRow("gap disabled: same minute, seconds apart")
            << QDate(2027, 6, 14) << QTime(8, 30) << 0 << 3 << sunday << 4
            << QStringList{"2027-06-14 08:30:00", "2027-06-14 08:30:01", "2027-06-14 08:30:02",
                           "2027-06-15 08:30:03"};
        // Candidate 2 gets 23:00 + 180 min + 2 s, which is 02:00:02 on the 15th. Counting on from
        // that date puts candidate 3 on the 16th, not the 15th.
        QTest::newRow("crossing midnight: the next day from the last time's date")
            << QDate(2027, 6, 14) << QTime(23, 0) << 90 << 3 << sunday << 4
            << QStringList{"2027-06-14 23:00:00", "2027-06-15 00:30:01", "2027-06-15 02:00:02",
                           "2027-06-16 23:00:03"};
        // 19 June is a Saturday. A time that runs past midnight stays on the skipped Sunday;
        // skipping applies when a new day is begun, here Monday 21.
        QTest::newRow("crossing midnight into a skipped day")
            << QDate(2027, 6, 19) << QTime(23, 0) << 90 << 2 << sunday << 3
            << QStringList{"2027-06-19 23:00:00", "2027-06-20 00:30:01", "2027-06-21 23:00:02"};
        QTest::newRow("no day skipped")
            << QDate(2027, 6, 13) << QTime(8, 30) << 45 << 1 << QList<int>{} << 2
            << QStringList{"2027-06-13 08:30:00", "2027-06-14 08:30:01"};
    }

    void examTimes()
    {
        QFETCH(QDate, start);
        QFETCH(QTime, time);
        QFETCH(int, gap);
        QFETCH(int, perDay);
        QFETCH(QList<int>, skipped);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        const TSchedule s{start, time, gap, perDay, TWeekdays(skipped.begin(), skipped.end())};
        QStringList got;
        for (const QDateTime &t : ExamTimes(s, count))
            got << t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(got, expected);
    }

    void moreThanSixtyCandidatesKeepIncreasing_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("perDay");
        QTest::newRow("gap disabled, ten a day") << 0 << 10;
        QTest::newRow("45 minutes, five a day") << 45 << 5;
        QTest::newRow("one a day") << 30 << 1;
    }

    void moreThanSixtyCandidatesKeepIncreasing()
    {
        QFETCH(int, gap);
        QFETCH(int, perDay);
        const TSchedule s{QDate(2027, 6, 14), QTime(8, 30), gap, perDay, TWeekdays{6, 7}};
        // With 130 candidates the added seconds pass both 60 and 120, so a count that restarted
        // each minute would show.
        const QList<QDateTime> times = ExamTimes(s, 130);
        QCOMPARE(times.size(), 130);
        for (int k = 1; k < times.size(); ++k)
            QVERIFY2(times.at(k - 1) < times.at(k), qPrintable(QString::number(k)));
        // Candidate k carries k seconds beyond its slot, also from the 61st on.
        const QDateTime slot61(times.at(60).date(),
                               QTime(8, 30).addSecs(qint64(60 % perDay) * gap * 60));
        // 60 % perDay is 0 for 10, 5 and 1, so this candidate opens a day in every row and is due
        // at 08:31:00.
        QCOMPARE(times.at(60), slot61.addSecs(60));
        // This can be asked of every time because no slot here crosses midnight: the latest is
        // 08:30 plus four gaps of 45 minutes, 11:30.
        for (const QDateTime &t : times)
            QVERIFY(t.date().dayOfWeek() < 6);
    }

    // With all seven weekdays skipped no day is left to start on, so even a single time is refused
    // with an exception. Six skipped days still leave Sunday.
    void everyDaySkippedIsRefused()
    {
        const TSchedule s{QDate(2027, 6, 14), QTime(8, 30), 45, 5, TWeekdays{1, 2, 3, 4, 5, 6, 7}};
        QVERIFY(AllDaysSkipped(s.Skipped));
        QVERIFY(!AllDaysSkipped(TWeekdays{1, 2, 3, 4, 5, 6}));
        QVERIFY_THROWS_EXCEPTION(EBrError, ExamTimes(s, 1));
    }
};

QTEST_APPLESS_MAIN(tst_EmsUOrario)
#include "tst_EmsUOrario.moc"
