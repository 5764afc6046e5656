// The XML client-dataset packet: packets written by hand from the format, encodings, pending
// changes, NULL as an absent attribute, refused packets, and our writer read back.
#include "BrClientDataSet.h"
#include "BrExceptions.h"

#include <QTest>

namespace {
// The first row gives a value to each of the 14 fields and the second to only two, so the same
// fields are read both filled and absent. The text is plain ASCII, with the euro sign as a
// character reference, so it reads the same in the encodings tested here. Several tests share it:
// handMadePacket checks its values, refused_data cuts it short and writerReadBack sends it through
// the writers. Changing a field therefore affects more than one of them.
const QByteArray kCandidates =
    "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"iClsId\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"sAnaCognome\" fieldtype=\"string\" WIDTH=\"40\"/>"
    "<FIELD attrname=\"sSexSDesc\" fieldtype=\"string\" WIDTH=\"1\"/>"
    "<FIELD attrname=\"lCanLode\" fieldtype=\"i2\"/>"
    "<FIELD attrname=\"dNascita\" fieldtype=\"date\"/>"
    "<FIELD attrname=\"dColloquio\" fieldtype=\"dateTime\"/>"
    "<FIELD attrname=\"tOra\" fieldtype=\"time\"/>"
    "<FIELD attrname=\"lAttivo\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"rMedia\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"nCredito\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"10\"/>"
    "<FIELD attrname=\"bNote\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
    "<FIELD attrname=\"bFoto\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>"
    "<FIELD attrname=\"sUni\" fieldtype=\"string.uni\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"iBig\" fieldtype=\"i8\"/>"
    "</FIELDS><PARAMS LCID=\"1040\"/></METADATA><ROWDATA>"
    "<ROW iClsId=\"12\" sAnaCognome=\"D&apos;Amico &amp; C.\" sSexSDesc=\"F\" lCanLode=\"1\" "
    "dNascita=\"20050315\" dColloquio=\"20240612T08:30:00000\" tOra=\"10:15:30500\" "
    "lAttivo=\"TRUE\" rMedia=\"7.25\" nCredito=\"12.50\" bNote=\"riga 1&#13;&#10;riga 2\" "
    "bFoto=\"AP8Q\" sUni=\"&#8364;uro\" iBig=\"-5000000000\"/>"
    "<ROW sAnaCognome=\"\" lAttivo=\"FALSE\"/>"
    "</ROWDATA></DATAPACKET>\r\n";

// The name matters only to the tests that look for it in an error message, so the others can leave
// it out.
TBrClientDataSet load(const QByteArray &bytes, const QString &name = QStringLiteral("ver_cand.xml"))
{
    return TBrClientDataSet::LoadFromBytes(bytes, name);
}
} // namespace

// Each test passes bytes held in memory to load, which goes through the same LoadFromBytes as the
// binary packets, so no fixture files are needed. handMadePacket fixes how each field type is
// read, encodings how the bytes become text, and the pending-change tests which rows remain
// visible. writerReadBack depends on all of that, since it trusts the reader to judge what the two
// writers produced; when both fail, look at the reader first.
class tst_BrCdsXml : public QObject
{
    Q_OBJECT

private slots:
    void handMadePacket()
    {
        const TBrClientDataSet ds = load(kCandidates);
        QCOMPARE(ds.FieldCount(), 14);
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(ds.Fields()[1].Width, 40);
        QCOMPARE(ds.Fields()[9].Decimals, 2);
        QCOMPARE(ds.AsInteger(0, QStringLiteral("ICLSID")), 12);
        QCOMPARE(ds.AsString(0, QStringLiteral("iclsid")), QStringLiteral("12"));
        QCOMPARE(ds.AsString(0, QStringLiteral("sAnaCognome")), QStringLiteral("D'Amico & C."));
        QCOMPARE(ds.AsInteger(0, QStringLiteral("lCanLode")), 1);
        QCOMPARE(ds.AsDate(0, QStringLiteral("dNascita")), QDate(2005, 3, 15));
        // The seconds and milliseconds are written without a separator: the last five digits,
        // 00000, are 00 seconds and 000 milliseconds. In the same way 10:15:30500 below is 30
        // seconds and 500 milliseconds.
        QCOMPARE(ds.AsDateTime(0, QStringLiteral("dColloquio")),
                 QDateTime(QDate(2024, 6, 12), QTime(8, 30)));
        QCOMPARE(ds.Value(0, QStringLiteral("tOra")).toTime(), QTime(10, 15, 30, 500));
        QCOMPARE(ds.AsInteger(0, QStringLiteral("lAttivo")), 1);
        QCOMPARE(ds.Value(0, QStringLiteral("rMedia")).toDouble(), 7.25);
        QCOMPARE(ds.Value(0, QStringLiteral("nCredito")).toDouble(), 12.5);
        // The line break is written as character references in the packet, because an XML parser
        // turns a plain one inside an attribute into a space. A memo with SUBTYPE Text holds its
        // text directly.
        QCOMPARE(ds.AsString(0, QStringLiteral("bNote")), QStringLiteral("riga 1\r\nriga 2"));
        // The picture is Base64 although its field type is called bin.hex: the four characters
        // AP8Q give the three bytes 00 FF 10.
        QCOMPARE(ds.Value(0, QStringLiteral("bFoto")).toByteArray(), QByteArray("\x00\xFF\x10", 3));
        QCOMPARE(ds.AsString(0, QStringLiteral("sUni")), QStringLiteral("€uro"));
        QCOMPARE(ds.AsInteger(0, QStringLiteral("iBig")), -5000000000LL);
        // Absent attributes are NULL: "" and 0; an empty attribute is empty text.
        QVERIFY(ds.IsNull(1, QStringLiteral("iClsId")));
        QCOMPARE(ds.AsString(1, QStringLiteral("iClsId")), QString());
        QCOMPARE(ds.AsInteger(1, QStringLiteral("iClsId")), 0);
        QVERIFY(!ds.IsNull(1, QStringLiteral("sAnaCognome")));
        QVERIFY(!ds.AsDate(1, QStringLiteral("dNascita")).isValid());
        QCOMPARE(ds.AsInteger(1, QStringLiteral("lAttivo")), 0);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The body has no XML declaration, so that each row can put its own in front or none at
        // all.
        const QByteArray body = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                "<FIELD attrname=\"sComDesc\" fieldtype=\"string\" WIDTH=\"30\"/>"
                                "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW sComDesc=\"";
        const QByteArray tail = "\"/></ROWDATA></DATAPACKET>";
        // Without a declared encoding the bytes decide. EC followed by a space is not valid UTF-8,
        // so the text is read as Windows-1252, where 80 is the euro sign.
        QTest::newRow("no declaration, Windows-1252")
            << "<?xml version=\"1.0\" standalone=\"yes\"?>" + body + "Forl\xEC \x80" + tail
            << QStringLiteral("Forlì €");
        // Also undeclared, but C3 AC is valid UTF-8 and must be read as one letter, not as the two
        // that Windows-1252 would give.
        QTest::newRow("no declaration, UTF-8")
            << "<?xml version=\"1.0\" standalone=\"yes\"?>" + body + "Forl\xC3\xAC" + tail
            << QStringLiteral("Forlì");
        QTest::newRow("declared UTF-8")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body + "Forl\xC3\xAC" + tail
            << QStringLiteral("Forlì");
        QTest::newRow("declared windows-1252")
            << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body + "Forl\xEC \x80" + tail
            << QStringLiteral("Forlì €");
        // The declaration may use single quotes, so the search for the encoding cannot rely on
        // double ones.
        QTest::newRow("declared ISO-8859-1")
            << "<?xml version='1.0' encoding='ISO-8859-1'?>" + body + "Forl\xEC" + tail
            << QStringLiteral("Forlì");
        QTest::newRow("UTF-8 byte-order mark")
            << "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + body + "Forl\xC3\xAC" + tail
            << QStringLiteral("Forlì");
        // Here there is no declaration at all, and the letter arrives as a number that does not
        // depend on the encoding.
        QTest::newRow("character reference")
            << body + "Forl&#236;" + tail << QStringLiteral("Forlì");
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const TBrClientDataSet ds = load(bytes);
        QCOMPARE(ds.AsString(0, QStringLiteral("SCOMDESC")), expected);
    }

    void pendingChanges()
    {
        // Row 1 deleted, row 2 original of row 4, row 3 inserted.
        const QByteArray xml =
            "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
            "<FIELDS><FIELD attrname=\"iCanId\" fieldtype=\"i4\"/>"
            "<FIELD attrname=\"iPrvId\" fieldtype=\"i4\"/></FIELDS>"
            "<PARAMS CHANGE_LOG=\"1 0 2 3 0 4 4 2 8\"/></METADATA><ROWDATA>"
            "<ROW RowState=\"2\" iCanId=\"1\" iPrvId=\"1\"/>"
            "<ROW RowState=\"1\" iCanId=\"2\" iPrvId=\"1\"/>"
            "<ROW RowState=\"4\" iCanId=\"3\" iPrvId=\"1\"/>"
            "<ROW RowState=\"8\" iCanId=\"2\" iPrvId=\"5\"/>"
            "</ROWDATA></DATAPACKET>";
        // The log reads as three entries: record 1 deleted, record 3 inserted, and record 4 a new
        // version of record 2. Four stored rows therefore show as two, and the value 5 from the
        // last one appears first, in the place of its original.
        const TBrClientDataSet ds = load(xml, QStringLiteral("can.xml"));
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(ds.AsInteger(0, QStringLiteral("iCanId")), 2);
        QCOMPARE(ds.AsInteger(0, QStringLiteral("iPrvId")), 5);
        QCOMPARE(ds.AsInteger(1, QStringLiteral("iCanId")), 3);
    }

    void modifiedThenDeletedIsNotShown()
    {
        // Row 2 original of row 3, whose version was deleted after the change.
        const QByteArray xml =
            "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
            "<FIELDS><FIELD attrname=\"iCanId\" fieldtype=\"i4\"/>"
            "<FIELD attrname=\"iPrvId\" fieldtype=\"i4\"/></FIELDS>"
            "<PARAMS CHANGE_LOG=\"3 2 10\"/></METADATA><ROWDATA>"
            "<ROW iCanId=\"1\" iPrvId=\"1\"/>"
            "<ROW RowState=\"1\" iCanId=\"2\" iPrvId=\"1\"/>"
            "<ROW RowState=\"10\" iCanId=\"2\" iPrvId=\"5\"/>"
            "</ROWDATA></DATAPACKET>";
        // The first row has no RowState and counts as unmodified. State 10 is 8 plus 2, so the
        // changed version is deleted and takes its original with it.
        const TBrClientDataSet ds = load(xml, QStringLiteral("can.xml"));
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.AsInteger(0, QStringLiteral("iCanId")), 1);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The reasons are fragments of the Italian messages, chosen to show which check refused
        // the packet.
        QTest::newRow("truncated")
            << kCandidates.left(kCandidates.size() / 2) << QStringLiteral("XML non valido");
        // The rows are complete here and only the closing tags are missing. The packet must still
        // be refused, rather than loaded with the rows read so far.
        QTest::newRow("cut after rows") << kCandidates.left(kCandidates.indexOf("</ROWDATA>"))
                                        << QStringLiteral("XML non valido");
        // This is well-formed XML, so the parser accepts it and the root element has to be checked
        // separately.
        QTest::newRow("not a packet")
            << QByteArray("<html><body/></html>") << QStringLiteral("DATAPACKET");
        QTest::newRow("no metadata")
            << QByteArray("<DATAPACKET><ROWDATA/></DATAPACKET>") << QStringLiteral("METADATA");
        QTest::newRow("nested field")
            << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Vto\" "
                          "fieldtype=\"nested\"><FIELDS><FIELD attrname=\"i\" fieldtype=\"i4\"/>"
                          "</FIELDS></FIELD></FIELDS></METADATA><ROWDATA/></DATAPACKET>")
            << QStringLiteral("annidata");
        // The type i4 is an ordinary one; the FIELDS element inside the field is what makes it
        // composite. The check must therefore look at the children too, not just at the type name.
        QTest::newRow("composite field")
            << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Adr\" "
                          "fieldtype=\"i4\"><FIELDS/></FIELD></FIELDS></METADATA><ROWDATA/>"
                          "</DATAPACKET>")
            << QStringLiteral("annidata");
        QTest::newRow("unknown type")
            << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"x\" fieldtype=\"zz\"/>"
                          "</FIELDS></METADATA><ROWDATA/></DATAPACKET>")
            << QStringLiteral("non supportato");
        // The whole text must be a number: 12a is refused, not read as 12, and the message names
        // the field.
        QTest::newRow("bad integer")
            << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"i\" fieldtype=\"i4\"/>"
                          "</FIELDS></METADATA><ROWDATA><ROW i=\"12a\"/></ROWDATA></DATAPACKET>")
            << QStringLiteral("non valido per il campo i");
        // Month 13 and day 40 have the right number of digits, so the date itself is checked and
        // not only its form.
        QTest::newRow("bad date")
            << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"d\" fieldtype=\"date\"/>"
                          "</FIELDS></METADATA><ROWDATA><ROW d=\"20241340\"/></ROWDATA>"
                          "</DATAPACKET>")
            << QStringLiteral("non valido");
        // The entry names record 5 in a packet with one row.
        QTest::newRow("change log outside")
            << QByteArray(
                   "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"i\" fieldtype=\"i4\"/>"
                   "</FIELDS><PARAMS CHANGE_LOG=\"5 0 4\"/></METADATA><ROWDATA><ROW i=\"1\"/>"
                   "</ROWDATA></DATAPACKET>")
            << QStringLiteral("registro");
        // The declaration alone is enough for the refusal, even though its entity is not used
        // anywhere.
        QTest::newRow("doctype") << QByteArray(
                                        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>"
                                        "<DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>")
                                 << QStringLiteral("DTD");
        // A declared encoding is binding: the byte EC is not valid UTF-8 here, and there is no
        // return to Windows-1252 as there is for a packet without a declaration.
        QTest::newRow("bad declared encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET>\xEC</DATAPACKET>")
            << QStringLiteral("codifica UTF-8");
        // These bytes fit neither the binary nor the XML packet, so the message speaks of the
        // format.
        QTest::newRow("garbage") << QByteArray("\x01\x02\x03") << QStringLiteral("formato");
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        try {
            // The path is only a label, since the bytes are passed in and no such file is opened.
            // It has a directory to check that the message keeps the full path.
            load(bytes, QStringLiteral("/tmp/x/vto.xml"));
            QFAIL("accepted");
        } catch (const EBrError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("/tmp/x/vto.xml")),
                     qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
        }
    }

    void writerReadBack_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
        // An empty encoding asks the writer to leave the declaration out. Reading the result back
        // then depends on the detection tested in encodings, and the euro sign in the data exists
        // in Windows-1252 too.
        QTest::newRow("Windows-1252, no declaration") << QByteArray();
    }

    void writerReadBack()
    {
        QFETCH(QByteArray, encoding);
        const TBrClientDataSet in = load(kCandidates);
        TBrCdsPacket p = in.ToPacket();
        // The log entry says that record 1 is inserted and has no original. The row status on the
        // next line says the same and must agree with it. An inserted row stays visible, so the
        // row count after reading back is unchanged.
        p.ChangeLog = {1, 0, 4};
        p.Rows[0].RowStatus = TBrCdsRawRow::Inserted;
        const QByteArray bytes = BrCdsWriteXml(p, encoding);
        // The encoding is named in the output exactly when one was asked for.
        QCOMPARE(bytes.contains("encoding="), !encoding.isEmpty());
        const TBrClientDataSet out = load(bytes);
        QCOMPARE(out.Fields(), in.Fields());
        QCOMPARE(out.RecordCount(), in.RecordCount());
        // Values are compared cell by cell in their own type, so a NULL that came back as zero or
        // empty text can be noticed.
        for (int r = 0; r < in.RecordCount(); ++r) {
            for (int f = 0; f < in.FieldCount(); ++f)
                QCOMPARE(out.Value(r, f), in.Value(r, f));
        }
        // The same data through the binary packet.
        const TBrClientDataSet bin =
            TBrClientDataSet::LoadFromBytes(BrCdsWriteBinary(p), QStringLiteral("x.cds"));
        // The comparison here is by text and field name, so a value may return from the binary
        // packet in another type as long as it prints the same.
        for (int r = 0; r < in.RecordCount(); ++r) {
            for (int f = 0; f < in.FieldCount(); ++f)
                QCOMPARE(bin.AsString(r, in.Fields()[f].Name), in.AsString(r, in.Fields()[f].Name));
        }
    }
};

QTEST_GUILESS_MAIN(tst_BrCdsXml)
#include "tst_BrCdsXml.moc"
