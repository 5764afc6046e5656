// The SIDI clients' stateless routines: school code, default year, file names, flow text.
#include "BrExceptions.h"
#include "CrdxBuild.h"
#include "SidiBuild.h"
#include "ValxBuild.h"
#include "ValxUtil.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

// Checks the routines with fixed inputs and literal expected texts, mostly as data tables, so a
// changed format shows up as a failed row. No database or server is involved; the folder and
// line-writing tests do touch the disk.
class tst_ValxUtil : public QObject
{
    Q_OBJECT
private slots:
    // Must come before the first folder lookup: from here on QStandardPaths gives test locations
    // instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Ids below 1000 have 1000 added, so 12 gives 1012. Ids above 1000000 have 1000000 taken off,
    // so 1000005 gives 0005. The tested values from 1000 up to and including 1000000 are refused.
    void schoolCode_data()
    {
        QTest::addColumn<int>("seatId");
        QTest::addColumn<QString>("code"); // empty: refused
        QTest::newRow("12") << 12 << "1012";
        QTest::newRow("7") << 7 << "1007";
        QTest::newRow("999") << 999 << "1999";
        QTest::newRow("0") << 0 << "1000";
        // 1000 - 5 is 995, padded with a zero to four digits.
        QTest::newRow("-5") << -5 << "0995";
        QTest::newRow("1000") << 1000 << "";
        QTest::newRow("500000") << 500000 << "";
        QTest::newRow("1000000") << 1000000 << "";
        QTest::newRow("1000001") << 1000001 << "0001";
        QTest::newRow("1000005") << 1000005 << "0005";
        // Four digits is the least width, not a limit: 12345 is kept whole.
        QTest::newRow("1012345") << 1012345 << "12345";
    }
    void schoolCode()
    {
        QFETCH(int, seatId);
        QFETCH(QString, code);
        if (code.isEmpty()) {
            try {
                TValxUtil::FormatSchoolCode(seatId);
                QFAIL("accepted");
            } catch (const EBrError &e) {
                QCOMPARE(e.Message(), QStringLiteral("ID Scuola non valido"));
            }
        } else {
            QCOMPARE(TValxUtil::FormatSchoolCode(seatId), code);
        }
    }

    // The school year turns on 1 September. Any earlier day belongs to the year that began the
    // autumn before, so 1 January 2025 still gives 2024/2025.
    void defaultYear_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("year");
        QTest::newRow("31 August") << QDate(2024, 8, 31) << "2023/2024";
        QTest::newRow("1 September") << QDate(2024, 9, 1) << "2024/2025";
        QTest::newRow("1 January") << QDate(2025, 1, 1) << "2024/2025";
        QTest::newRow("31 December") << QDate(2024, 12, 31) << "2024/2025";
    }
    void defaultYear()
    {
        QFETCH(QDate, day);
        QFETCH(QString, year);
        QCOMPARE(TValxUtil::DefaultYearText(day), year);
    }

    void fileNames_data()
    {
        QTest::addColumn<bool>("valx");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("zip");
        // The marker is ## followed by the seat, the booking code, 1005 (the school code of seat
        // 5), the year 2023, the build's own text and the stamp. The flow name drops the ## and
        // puts 001 and the table name after the stamp.
        QTest::newRow("valx") << true << "##MIIS01200TAB12C10052023VALXINFO20180711202406151030.DAT"
                              << "MIIS01200TAB12C10052023VALXINFO20180711202406151030001VALUT.TXT"
                              << "VALUTAZIONI_MIIS01200T_202406151030.zip";
        QTest::newRow("crdx")
            << false << "##MIIS01200TAB12C10052023CRDXINFO20120404202406151030.DAT"
            << "MIIS01200TAB12C10052023CRDXINFO20120404202406151030001TB_ALU_REG_CRE.TXT"
            << "CREDITI_MIIS01200T_202406151030.zip";
    }
    void fileNames()
    {
        QFETCH(bool, valx);
        QFETCH(QString, marker);
        QFETCH(QString, flow);
        QFETCH(QString, zip);
        // The 59 seconds are cut off, not rounded up: 10:30:59 gives 1030.
        const QString stamp = TValxUtil::Stamp(QDateTime(QDate(2024, 6, 15), QTime(10, 30, 59)));
        QCOMPARE(stamp, QStringLiteral("202406151030"));
        const TSidiFlowNames n =
            SidiFlowNames(valx ? ValxBuild() : CrdxBuild(), QStringLiteral("MIIS01200T"),
                          QStringLiteral("AB12C"), TValxUtil::FormatSchoolCode(5), 2023, stamp);
        QCOMPARE(n.Marker, marker);
        QCOMPARE(n.Flow, flow);
        QCOMPARE(n.Zip, zip);
    }

    // Line breaks and pipes become blanks. A CR LF pair counts as one break and gives one blank,
    // while a lone CR or LF gives one each.
    void flowText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << "Buono"
                               << "Buono";
        QTest::newRow("crlf") << "a\r\nb"
                              << "a b";
        QTest::newRow("lone lf") << "a\nb"
                                 << "a b";
        QTest::newRow("lone cr") << "a\rb"
                                 << "a b";
        QTest::newRow("pipe") << "a|b|"
                              << "a b ";
        // Four blanks: one for the CR LF pair, one for the pipe, one for the LF and one for the
        // CR. LF before CR is not a pair.
        QTest::newRow("mixed") << "\r\n|\n\r"
                               << "    ";
    }
    void flowText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TValxUtil::FlowText(in), out);
    }

    void classFilter()
    {
        QCOMPARE(TValxUtil::ClassFilter({12, 15}), QStringLiteral("12, 15"));
        QCOMPARE(TValxUtil::ClassFilter({}), QString());
        // The placeholder is matched in either case, and every occurrence is replaced.
        QCOMPARE(
            TValxUtil::ApplyClassFilter(QStringLiteral("IN (%##flt_cls##%) OR (%##FLT_CLS##%)"),
                                        QStringLiteral("1, 2")),
            QStringLiteral("IN (1, 2) OR (1, 2)"));
        // The filter goes into the SQL as text, so anything but a list in the form ClassFilter
        // writes is refused, even 1,2 without the blank. The empty text that ClassFilter gives for
        // no classes is refused too, so a caller must deal with that case first.
        for (const char *bad : {"", "1) OR (1=1", "1,2", "a"}) {
            try {
                TValxUtil::ApplyClassFilter(QStringLiteral("(%##FLT_CLS##%)"),
                                            QString::fromLatin1(bad));
                QFAIL(bad);
            } catch (const EBrError &) {
            }
        }
    }

    void flowFolderIsPrivate()
    {
        const QString dir = TValxUtil::FlowFolder();
        QVERIFY(QFileInfo(dir).isDir());
        QVERIFY(dir.endsWith(QStringLiteral("/Flussi")));
        QVERIFY(!dir.startsWith(QStringLiteral("/tmp")));
        const auto perms = QFileInfo(dir).permissions();
        QVERIFY(perms & QFileDevice::WriteOwner);
        // The mask is tested as a whole: a single read or write bit for group or others fails the
        // check.
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                           QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    }

    void writeLinesWindows1252()
    {
        // The process id keeps test programs running at the same time from sharing the file.
        const QString path =
            QDir::tempPath() +
            QStringLiteral("/ems_sidi_lines_%1.txt").arg(QCoreApplication::applicationPid());
        SidiWriteLines(path, {QStringLiteral("perché|è"), QString()});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is opened without text mode, so the CR LF pairs are seen as written. Each
        // accented letter is one byte (E9, E8), the last line is ended too, and the empty string
        // gives an empty line.
        QCOMPARE(f.readAll(), QByteArray("perch\xe9|\xe8\r\n\r\n"));
        f.remove();
    }
};

// No widgets are used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(tst_ValxUtil)
#include "tst_ValxUtil.moc"
