// The reader of the SIDI evaluation flow, on bytes made here.
#include "BrExceptions.h"
#include "EmsUSidiFlow.h"

#include <QTest>

namespace {
// A record of 30 fields, the year first.
QByteArray line(const QString &year, const QString &remarks = QStringLiteral("nota"),
                const QString &date = QString(), int fields = EmsSidi::kFields)
{
    // The list starts with empty texts so that fields can be set by index. That needs at least one
    // field for the year, while the note and the date are set only when a shorter record still
    // reaches their index, as the record of 12 fields requires.
    QStringList f;
    for (int i = 0; i < fields; ++i)
        f << QString();
    f[0] = year;
    if (fields > EmsSidi::Note)
        f[EmsSidi::Note] = remarks;
    if (fields > EmsSidi::DataDelibera)
        f[EmsSidi::DataDelibera] = date;
    // Bars stand between fields, so 30 fields give 29 bars and the empty ones at the end still
    // count. The CR LF is what marks the end of a record for the reader.
    return f.join(QLatin1Char('|')).toUtf8() + "\r\n";
}
} // namespace

// The tests call the reader's functions directly on bytes and texts built in memory, so no file is
// opened; the file names passed in serve the messages and the commission code.
class tst_EmsUSidiFlow : public QObject
{
    Q_OBJECT
private slots:
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("month name") << "15-jun-2021" << QDate(2021, 6, 15);
        QTest::newRow("upper case") << "31-DEC-2021" << QDate(2021, 12, 31);
        QTest::newRow("mixed case") << "1-Sep-2020" << QDate(2020, 9, 1);
        QTest::newRow("slashes") << "05/07/2022" << QDate(2022, 7, 5);
        QTest::newRow("dots") << "5.7.2022" << QDate(2022, 7, 5);
        // A two-digit year falls in this century: 22 is read as 2022.
        QTest::newRow("two-digit year") << "05/07/22" << QDate(2022, 7, 5);
        QTest::newRow("with time") << "15/06/2021 00:00:00" << QDate(2021, 6, 15);
        QTest::newRow("iso") << "2021-06-15" << QDate(2021, 6, 15);
        QTest::newRow("spaces around") << "  15-may-2021 " << QDate(2021, 5, 15);
        // Day first whatever the locale: 02/03 is the 2nd of March.
        QTest::newRow("day first") << "02/03/2021" << QDate(2021, 3, 2);
        // An invalid QDate is the expected answer for a text that cannot be read. The day is
        // checked against the month, so 31/06 does not roll over to the 1st of July.
        QTest::newRow("no 31st of June") << "31/06/2021" << QDate();
        QTest::newRow("month 13") << "01/13/2021" << QDate();
        // Month names are accepted in the three-letter form; the longer "june" gives no date
        // although it begins with "jun".
        QTest::newRow("full month name") << "15-june-2021" << QDate();
        QTest::newRow("text") << "ieri" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(EmsParseSidiDate(text), date);
    }

    void lineBreaksInsideFieldsBecomeSpaces()
    {
        // A lone LF is a break typed inside a field and a CR LF ends a record. After "f" the CR LF
        // is kept and the LF that follows it becomes a space at the start of the next record.
        const QByteArray in = "a|b\nc|d\r\ne\n\n|f\r\n\ng";
        const QByteArray out = EmsRepairSidiLineBreaks(in);
        QCOMPARE(out, QByteArray("a|b c|d\r\ne  |f\r\n g"));
        // One LF is replaced by one space, so the length must not change.
        QCOMPARE(out.size(), in.size());
        // A "~~" in the text stays as it is.
        QCOMPARE(EmsRepairSidiLineBreaks("x~~y\r\n"), QByteArray("x~~y\r\n"));
    }

    void recordsAndFields()
    {
        QByteArray bytes =
            line(QStringLiteral("2026"), QStringLiteral("prima"), QStringLiteral("15-jun-2027"));
        bytes += "\r\n"; // a blank line is passed over
        // The last record loses its CR LF here, so the reader must also accept a file that ends
        // without a line break. The spaces around the year must not prevent it from being read as
        // 2026.
        bytes += line(QStringLiteral(" 2026 "), QStringLiteral("seconda")).replace("\r\n", "");
        const QList<TEmsSidiRecord> r = EmsParseSidiFlow(bytes, QStringLiteral("X_010VALUT.TXT"));
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].Line, 1);
        QCOMPARE(r[1].Line, 3);
        QCOMPARE(r[0].Year, 2026);
        QCOMPARE(r[1].Year, 2026);
        QCOMPARE(r[0].Field(EmsSidi::Note), QStringLiteral("prima"));
        QCOMPARE(r[0].Delibera, QDate(2027, 6, 15));
        // An empty date is allowed and leaves Delibera invalid. A date that is filled in but
        // unreadable refuses the file instead, as damagedFilesAreRefused checks.
        QVERIFY(!r[1].Delibera.isValid());
        // Windows-1252 text is read as such.
        const QList<TEmsSidiRecord> w =
            EmsParseSidiFlow(line(QStringLiteral("2026"), QStringLiteral("perch\xe8"))
                                 .replace("perch\xc3\xa8", "perch\xe8"),
                             QStringLiteral("W"));
        // The text is first written as UTF-8, where the accented letter takes the bytes C3 A8,
        // then these are replaced by the single byte E8. That byte alone is not valid UTF-8, so
        // the expected letter comes out only if the reader turns to Windows-1252.
        QCOMPARE(w[0].Field(EmsSidi::Note), QString::fromUtf8("perch\xc3\xa8"));
    }

    void scoresAndFlags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("no");
        QTest::newRow("seven") << "7" << 7 << false << false;
        QTest::newRow("padded") << " 12 " << 12 << false << false;
        QTest::newRow("empty") << "" << 0 << false << false;
        // Text that is not wholly a number scores 0, the same as an empty field, so "x7" does not
        // give 7.
        QTest::newRow("text") << "x7" << 0 << false << false;
        QTest::newRow("S") << "S" << 0 << true << false;
        QTest::newRow("s padded") << " s " << 0 << true << false;
        QTest::newRow("N") << "n" << 0 << false << true;
        // Flags are the single letters S and N in either case. "SI" is neither yes nor no, and so
        // is an empty field: a false IsFlagYes does not mean no.
        QTest::newRow("SI") << "SI" << 0 << false << false;
    }
    void scoresAndFlags()
    {
        QFETCH(QString, text);
        TEmsSidiRecord r;
        // The same text goes into all the fields, so one row can be read as a score and as both
        // flags whatever the index asked for.
        for (int i = 0; i < EmsSidi::kFields; ++i)
            r.Fields << text;
        QTEST(r.Score(EmsSidi::Voto1), "score");
        QTEST(r.IsFlagYes(EmsSidi::Lode), "yes");
        QTEST(r.IsFlagNo(EmsSidi::Unanime1), "no");
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("part");
        QTest::newRow("short line") << line(QStringLiteral("2026")) + line("2026", "n", "", 12)
                                    << "(riga 2): 12 campi invece di 30";
        QTest::newRow("year") << line(QStringLiteral("duemila")) << "(riga 1): l'anno scolastico";
        QTest::newRow("date") << line(QStringLiteral("2026"), QStringLiteral("n"),
                                      QStringLiteral("15 giugno 2027"))
                              << "la data della delibera \"15 giugno 2027\"";
        // The length is given because the bytes begin with a zero; without it QByteArray would
        // stop there and hold nothing.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02|\xff", 5) << "(riga 1)";
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, part);
        try {
            EmsParseSidiFlow(bytes, QStringLiteral("ABCD_010VALUT.TXT"));
            // Reached only if the parser returns normally, which is the failure this test looks
            // for.
            QFAIL("refused file read");
        } catch (const EBrError &e) {
            // The message has to carry three things: the reason with its place, the name of the
            // file, and the statement that nothing was imported.
            QVERIFY2(e.Message().contains(part), qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QStringLiteral("ABCD_010VALUT.TXT")));
            QVERIFY(e.Message().contains(QStringLiteral("Nessun dato del file è stato importato")));
        }
    }

    void commissionCode()
    {
        // The code is the part just before the underscore: after the 10 characters of "MIIS01200T"
        // come the 9 of "MIIS01001". A name too short to hold it gives an empty text, not an
        // error.
        QCOMPARE(EmsSidiCommissionCode(QStringLiteral("MIIS01200TMIIS01001_010VALUT.TXT")),
                 QStringLiteral("MIIS01001"));
        QCOMPARE(EmsSidiCommissionCode(QStringLiteral("short")), QString());
    }
};

QTEST_GUILESS_MAIN(tst_EmsUSidiFlow)
#include "tst_EmsUSidiFlow.moc"
