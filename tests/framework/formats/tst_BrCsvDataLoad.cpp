// Delimited-text loading: fields by position, line ends, encodings.
#include "BrCsvDataLoad.h"
#include "BrWin1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test sets the separator it needs, loads text or a file, and then reads the result through
// DataSet(). Columns have no names in the input, so they are called F_1, F_2 and so on by
// position.
class tst_BrCsvDataLoad : public QObject
{
    Q_OBJECT

private slots:
    void fieldsByPosition()
    {
        TCsvDataLoad l;
        l.Separator = QLatin1Char('|');
        // The lines hold 3, 2 and 4 fields and end in both CRLF and LF. The longest line decides
        // the column count, hence 4.
        l.LoadFromText(QStringLiteral("2018|A|B\r\n2018|C\n2019||D|E\n"));
        TBrMemDataSet &d = l.DataSet();
        QCOMPARE(d.RecordCount(), 3);
        QCOMPARE(d.FieldCount(), 4);
        QCOMPARE(d.Fields(0)->FieldName, QStringLiteral("F_1"));
        // LineFieldCount counts lines from 0 and SetRecNo counts records from 1, so 1 here and 2
        // below both mean "2018|C".
        QCOMPARE(l.LineFieldCount(1), 2);
        d.SetRecNo(2);
        QCOMPARE(d.FieldByName(QStringLiteral("F_2"))->AsString(), QStringLiteral("C"));
        // A field beyond the end of a short line is null.
        QVERIFY(d.FieldByName(QStringLiteral("F_3"))->IsNull());
        d.Last();
        QCOMPARE(d.FieldByName(QStringLiteral("f_4"))->AsString(), QStringLiteral("E"));
        QCOMPARE(d.FieldByName(QStringLiteral("F_2"))->AsString(), QString());
    }

    void windows1252File()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("x.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(BrWin1252::Encode(QStringLiteral("NICOLÒ|D'ANGELO|€\r\n")));
        // Closing flushes the buffered bytes, so the loader finds the whole file.
        f.close();
        TCsvDataLoad l;
        l.Separator = QLatin1Char('|');
        l.FileName = path;
        l.Load();
        QCOMPARE(l.DataSet().Fields(0)->AsString(), QStringLiteral("NICOLÒ"));
        QCOMPARE(l.DataSet().Fields(2)->AsString(), QStringLiteral("€"));
    }

    void emptyText()
    {
        TCsvDataLoad l;
        l.LoadFromText(QString());
        QCOMPARE(l.DataSet().RecordCount(), 0);
        QVERIFY(l.DataSet().Eof());
    }
};

QTEST_GUILESS_MAIN(tst_BrCsvDataLoad)
#include "tst_BrCsvDataLoad.moc"
