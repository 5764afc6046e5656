// The client-dataset model: format told from the content, fields without regard to case,
// required fields, the importers' conversions, and the golden files our writer makes.
#include "BrClientDataSet.h"
#include "BrExceptions.h"
#include "EmsTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// EMS_SOURCE_DIR must name the root of the source tree. When it is unset the variable reads as
// empty and the path becomes "/tests/framework/...", so the golden files are not found.
QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("EMS_SOURCE_DIR") +
           QStringLiteral("/tests/framework/formats/fixtures/") + name;
}

// Width 0 and an empty sub-type are the values for fields that need neither, such as the Date and
// DateTime fields below.
TBrCdsField field(const QString &name, TBrCdsFieldType type, int width = 0,
                  const QString &subType = QString())
{
    TBrCdsField f;
    f.Name = name;
    f.Type = type;
    f.Width = width;
    f.SubType = subType;
    return f;
}

// The commission file as the golden fixtures hold it.
TBrClientDataSet commission()
{
    // The order of the AddField calls fixes the columns: the AppendRow lists below are matched by
    // position, and fieldsWithoutRegardToCase() expects sCmmDenom at index 1. A field added in the
    // middle shifts both rows and changes the golden files.
    TBrClientDataSet ds;
    ds.AddField(field(QStringLiteral("iCmmiD"), TBrCdsFieldType::Integer, 4));
    ds.AddField(field(QStringLiteral("sCmmDenom"), TBrCdsFieldType::String, 50));
    ds.AddField(field(QStringLiteral("CODMECC"), TBrCdsFieldType::String, 10));
    ds.AddField(field(QStringLiteral("dCmmData"), TBrCdsFieldType::Date));
    ds.AddField(field(QStringLiteral("DATACOLLOQUIO"), TBrCdsFieldType::DateTime));
    ds.AddField(field(QStringLiteral("lCmmAttiva"), TBrCdsFieldType::Boolean, 2));
    ds.AddField(
        field(QStringLiteral("bCmmNote"), TBrCdsFieldType::Memo, 0, QStringLiteral("Text")));
    // This row fills every field. The accented letter and the line break inside the memo are there
    // because an encoding or newline slip in either format would change them.
    ds.AppendRow({1000007, QStringLiteral("5A Liceo Città"), QStringLiteral("ABCD012345"),
                  QDate(2024, 6, 10), QDateTime(QDate(2024, 6, 12), QTime(8, 30)), true,
                  QStringLiteral("prima riga\r\nseconda riga")});
    // Only the number, the code and the Boolean have values here, so the nulls of the text, date,
    // date-time and memo fields go through both formats. The code "12" is text that can also be
    // read as a number.
    ds.AppendRow(
        {1000008, QVariant(), QStringLiteral("12"), QVariant(), QVariant(), false, QVariant()});
    return ds;
}
} // namespace

// The tests build their data with commission() and pass it through the writer and the loader, or
// ask the dataset directly. Qt Test calls the private slots in turn, and runs goldenFiles() once
// for each row of goldenFiles_data(). The temporary folder is shared by the whole class, so each
// test that writes there picks file names of its own.
class tst_BrClientDataSet : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void goldenFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        // The format travels as an int, a type Qt Test can already store in a column, and
        // goldenFiles() casts it back to TBrCdsFormat.
        QTest::newRow("binary") << QStringLiteral("cmm-golden.cds") << int(TBrCdsFormat::Binary);
        QTest::newRow("xml") << QStringLiteral("cmm-golden.xml") << int(TBrCdsFormat::Xml);
    }

    void goldenFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        const QString path = fixturePath(file);
        // Setting the variable, even to an empty value, rewrites the golden file before it is
        // read. The comparison below then sets the writer against its own output, so a changed
        // file has to be checked by eye.
        if (qEnvironmentVariableIsSet("EMS_UPDATE_GOLDEN"))
            commission().SaveToFile(path, TBrCdsFormat(format));
        // Our writer still writes the reviewed bytes ...
        QCOMPARE(commission().Save(TBrCdsFormat(format)), EmsTest::ReadFile(path));
        // ... and they read back as the importers expect.
        const TBrClientDataSet ds = TBrClientDataSet::LoadFromFile(path);
        QCOMPARE(ds.RecordCount(), 2);
        // 1000007 - 1000000 = 7, which also shows that ICMMID finds the field added as iCmmiD.
        QCOMPARE(ds.AsInteger(0, QStringLiteral("ICMMID")) - 1000000, 7);
        QCOMPARE(ds.AsString(0, QStringLiteral("scmmdenom")), QStringLiteral("5A Liceo Città"));
        QCOMPARE(ds.AsString(0, QStringLiteral("CodMecc")), QStringLiteral("ABCD012345"));
        QCOMPARE(ds.AsDate(0, QStringLiteral("dCmmData")), QDate(2024, 6, 10));
        // A date-time field can be read as a plain date: 12 June 2024 08:30 gives 12 June here,
        // and the next check finds the time still there.
        QCOMPARE(ds.AsDate(0, QStringLiteral("DATACOLLOQUIO")), QDate(2024, 6, 12));
        QCOMPARE(ds.AsDateTime(0, QStringLiteral("DATACOLLOQUIO")).time(), QTime(8, 30));
        // The importers read Booleans as integers, so true must come back as 1.
        QCOMPARE(ds.AsInteger(0, QStringLiteral("lCmmAttiva")), 1);
        QCOMPARE(ds.AsString(0, QStringLiteral("bCmmNote")),
                 QStringLiteral("prima riga\r\nseconda riga"));
        // A null text reads as an empty string without an error. QCOMPARE treats a null and an
        // empty QString as equal, so this check does not tell them apart.
        QCOMPARE(ds.AsString(1, QStringLiteral("sCmmDenom")), QString());
        QCOMPARE(ds.AsInteger(1, QStringLiteral("CODMECC")), 12);
        // A null date has to come back invalid, not as some default day that an importer would
        // store.
        QVERIFY(!ds.AsDate(1, QStringLiteral("dCmmData")).isValid());
        QVERIFY(!ds.AsDateTime(1, QStringLiteral("DATACOLLOQUIO")).isValid());
        QCOMPARE(ds.AsString(1, QStringLiteral("bCmmNote")), QString());
    }

    void formatFromContent()
    {
        // A binary packet named .xml and an XML packet named .cds are both read.
        const QString asXml = tmp.filePath(QStringLiteral("cmm.xml"));
        const QString asCds = tmp.filePath(QStringLiteral("CMM.cds"));
        commission().SaveToFile(asXml, TBrCdsFormat::Binary);
        commission().SaveToFile(asCds, TBrCdsFormat::Xml);
        // This proves that SaveToFile obeyed its format argument and not the file suffix. Without
        // it the two loads below could pass with content and suffix in agreement.
        QVERIFY(EmsTest::ReadFile(asXml).startsWith("\x96\x19\xE0\xBD"));
        QVERIFY(EmsTest::ReadFile(asCds).startsWith("<?xml"));
        QCOMPARE(TBrClientDataSet::LoadFromFile(asXml).AsString(0, QStringLiteral("CODMECC")),
                 QStringLiteral("ABCD012345"));
        QCOMPARE(TBrClientDataSet::LoadFromFile(asCds).AsString(0, QStringLiteral("CODMECC")),
                 QStringLiteral("ABCD012345"));
    }

    void fieldsWithoutRegardToCase()
    {
        const TBrClientDataSet ds = commission();
        // Indexes count from 0, so the second field added is 1; a name that is not there gives -1.
        QCOMPARE(ds.FieldIndex(QStringLiteral("SCMMDENOM")), 1);
        QCOMPARE(ds.FieldIndex(QStringLiteral("scmmdenom")), 1);
        QVERIFY(ds.HasField(QStringLiteral("lcmmattiva")));
        QVERIFY(!ds.HasField(QStringLiteral("lCanLode")));
        QCOMPARE(ds.FieldIndex(QStringLiteral("lCanLode")), -1);
    }

    void missingRequiredField()
    {
        // The second argument is no file to open: it is the name that the error message reports
        // for these bytes.
        TBrClientDataSet ds = TBrClientDataSet::LoadFromBytes(commission().Save(TBrCdsFormat::Xml),
                                                              QStringLiteral("/dati/cmm.xml"));
        try {
            ds.AsInteger(0, QStringLiteral("iPrvId"));
            QFAIL("no error");
        } catch (const EBrError &e) {
            // The message repeats the field name in the case the caller used.
            QCOMPARE(e.Message(), QStringLiteral("Campo iPrvId mancante nel file /dati/cmm.xml"));
        }
    }

    void missingFile()
    {
        const QString path = tmp.filePath(QStringLiteral("Can.cds"));
        try {
            TBrClientDataSet::LoadFromFile(path);
            QFAIL("no error");
        } catch (const EBrError &e) {
            QCOMPARE(e.Message(), QStringLiteral("File non trovato: ") + path);
        }
    }

    void textThatIsNoNumber()
    {
        TBrClientDataSet ds;
        ds.AddField(field(QStringLiteral("ICANID"), TBrCdsFieldType::String, 10));
        // "12x" must raise an error instead of giving the leading 12, while the blanks around " 7
        // " are ignored.
        ds.AppendRow({QStringLiteral("12x")});
        ds.AppendRow({QStringLiteral(" 7 ")});
        QVERIFY_THROWS_EXCEPTION(EBrError, ds.AsInteger(0, QStringLiteral("icanid")));
        QCOMPARE(ds.AsInteger(1, QStringLiteral("icanid")), 7);
    }
};

QTEST_GUILESS_MAIN(tst_BrClientDataSet)
#include "tst_BrClientDataSet.moc"
