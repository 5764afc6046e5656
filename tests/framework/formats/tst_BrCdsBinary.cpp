// The binary client-dataset packet: the platform's own file, packets built by hand from the
// layout, every value type, pending changes, and truncated or corrupt files refused.
#include "BrClientDataSet.h"
#include "BrExceptions.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <cstring>

namespace {
// Reads a file below EMS_SOURCE_DIR, which must be set in the environment. A missing file ends the
// whole run through qFatal, because the data functions also call this and have no result to fail.
QByteArray fixture(const QString &name)
{
    QFile f(qEnvironmentVariable("EMS_SOURCE_DIR") +
            QStringLiteral("/tests/framework/formats/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

// Little-endian byte builder for packets written by hand.
struct Bytes
{
    // Left open to the tests, because finishHeader patches bytes already written.
    QByteArray b;
    // Keeps the low eight bits, so 200 and 0xFF can be passed as they are. Each builder method
    // returns the object, so calls can be chained in the order of the layout.
    Bytes &u8(int v)
    {
        b.append(char(v));
        return *this;
    }
    Bytes &u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    // Takes 64 bits so that signed and unsigned 32-bit values both fit; masking gives the two's
    // complement bytes, so -1 becomes four FF bytes.
    Bytes &i32(qint64 v) { return u16(int(v & 0xFFFF)).u16(int((v >> 16) & 0xFFFF)); }
    Bytes &i64(quint64 v)
    {
        i32(qint64(v & 0xFFFFFFFF));
        return i32(qint64(v >> 32));
    }
    // Copies the bit pattern of the double, without converting the number.
    Bytes &f64(double d)
    {
        quint64 x;
        std::memcpy(&x, &d, 8);
        return i64(x);
    }
    Bytes &raw(const QByteArray &r)
    {
        b.append(r);
        return *this;
    }
    // The length prefix is one byte, so the text can have at most 255 bytes.
    Bytes &str(const QByteArray &s) { return u8(int(s.size())).raw(s); }
    // Column: name, size, type word, attributes, then properties given by the caller.
    Bytes &col(const QByteArray &name, int size, int type, int nProps)
    {
        // nProps must equal the number of property calls chained after this one; with a wrong
        // count the reader would take the next column's bytes for a property, or the other way
        // round.
        return str(name).u16(size).u16(type).u16(0).u16(nProps);
    }
    Bytes &widthProp(int w) { return str("WIDTH").u16(2).u16(2).u16(w); }
    Bytes &subtypeProp(const QByteArray &s)
    {
        // The stored length includes the closing zero: "Text" is written as 5 and five bytes.
        return str("SUBTYPE").u16(2).u16(0x49).u16(int(s.size() + 1)).raw(s + '\0');
    }
};

// A header for nFields / nRows; the columns follow; finish() sets the data offset.
Bytes header(int nFields, int nRows)
{
    Bytes h;
    // This fixed part is 24 bytes long. The field count is at byte 12, the row count at byte 14
    // and the header size at byte 22, where a zero holds the place until finishHeader. The tests
    // that damage a packet rely on these positions.
    h.raw(QByteArray("\x96\x19\xE0\xBD", 4)).i32(1).i32(24).u16(nFields).i32(nRows).i32(3).u16(0);
    return h;
}
void finishHeader(Bytes &h)
{
    // Call this after the last column and the table properties but before the first row, because
    // the current length is taken as the place where the rows begin. A length of 300, which is
    // 0x012C, is stored as 2C 01.
    const int size = int(h.b.size());
    h.b[22] = char(size & 0xFF);
    h.b[23] = char(size >> 8);
}

// Fields: iCanId i4, sNome string(20), lFlag bool, dData date, dOra timestamp, iPiccolo i2,
// bNote memo; rows follow.
Bytes candidatesHeader(int nRows, const QVector<qint32> &changeLog = {})
{
    Bytes h = header(7, nRows);
    // The order and sizes of these columns must agree with what row() writes. For sNome the size
    // is that of its length prefix, one byte, and the WIDTH property holds the text width.
    h.col("iCanId", 4, 1, 0);
    h.col("sNome", 1, 0x49, 1).widthProp(20);
    h.col("lFlag", 2, 3, 0);
    h.col("dData", 4, 6, 0);
    h.col("dOra", 8, 8, 0);
    h.col("iPiccolo", 2, 1, 0);
    h.col("bNote", 4, 0x4B, 1).subtypeProp("Text");
    // The table properties follow the columns, and their count is written even when it is zero.
    // The length of the log counts single numbers, not entries: three entries are written as 9.
    if (changeLog.isEmpty()) {
        h.u16(0);
    } else {
        h.u16(1).str("CHANGE_LOG").u16(4).u16(0x82).i32(changeLog.size());
        for (qint32 e : changeLog)
            h.i32(e);
    }
    finishHeader(h);
    return h;
}

// Days since 0001-01-01 plus one, as the packet stores dates.
qint32 packedDate(const QDate &d)
{
    // The first of January of year 1 is therefore stored as 1, not 0.
    return qint32(QDate(1, 1, 1).daysTo(d) + 1);
}

// One row: status, then 7 fields' status bits (2 bytes), then the given values.
void row(Bytes &b, int status, quint16 bits, qint32 id, const QByteArray &nome, bool flag,
         const QDate &date, const QDateTime &ts, qint16 small, const QByteArray &note)
{
    b.u8(status).u16(bits);
    // Each field has two bits, the first field in the lowest ones. State 0 means a value follows;
    // with 1, NULL, or 2, not changed, nothing is written, and the argument passed for that field
    // is ignored.
    const auto present = [&](int f) { return ((bits >> (2 * f)) & 3) == 0; };
    if (present(0))
        b.i32(id);
    if (present(1))
        b.str(nome);
    // A boolean takes two bytes, all ones for true, to match the size 2 of its column.
    if (present(2))
        b.u16(flag ? 0xFFFF : 0);
    if (present(3))
        b.i32(packedDate(date));
    // A timestamp is a double counting milliseconds: the packed day times 86,400,000 plus the time
    // of day, which for 8:30 is 30,600,000.
    if (present(4))
        b.f64(double(packedDate(ts.date())) * 86400000.0 + ts.time().msecsSinceStartOfDay());
    if (present(5))
        b.u16(quint16(small));
    // A memo has a length of four bytes, unlike the one byte of a string.
    if (present(6))
        b.i32(note.size()).raw(note);
}
} // namespace

// The tests read two kinds of input: the fixture country.cds, which pins the reader and writer to
// real bytes, and packets built with Bytes, which reach types and row states the fixture lacks.
// LoadFromBytes gives the rows a user would see, with pending changes applied, while
// BrCdsReadBinary gives the stored rows and the change log as they are. The refusal tests mostly
// start from the good fixture and damage one place in it.
class tst_BrCdsBinary : public QObject
{
    Q_OBJECT

private slots:
    void platformFileShowsCurrentRows()
    {
        const TBrClientDataSet ds =
            TBrClientDataSet::LoadFromBytes(fixture(QStringLiteral("country.cds")), "country.cds");
        QCOMPARE(ds.FieldCount(), 6);
        QCOMPARE(ds.Fields()[0].Name, QStringLiteral("Name"));
        QCOMPARE(ds.Fields()[0].Type, TBrCdsFieldType::String);
        QCOMPARE(ds.Fields()[0].Width, 24);
        QCOMPARE(ds.Fields()[3].Type, TBrCdsFieldType::Float);
        QCOMPARE(ds.Fields()[5].Type, TBrCdsFieldType::Memo);
        QCOMPARE(ds.Fields()[5].SubType, QStringLiteral("Text"));
        // 19 stored rows: 18 inserted, the 19th a new version of the first.
        QCOMPARE(ds.RecordCount(), 18);
        // The new version of Argentina is stored last but shown first, in the place of its
        // original. Field names are found without regard to case.
        QCOMPARE(ds.AsString(0, QStringLiteral("name")), QStringLiteral("Argentina"));
        QCOMPARE(ds.AsString(0, QStringLiteral("TEXT")),
                 QStringLiteral("This is memo line 1\r\nThis is memo line 2\r\n"
                                "This is memo line 3\r\nThis is memo line 4\r\n"));
        QCOMPARE(ds.AsString(1, QStringLiteral("Capital")), QStringLiteral("La Paz"));
        QCOMPARE(ds.AsString(17, QStringLiteral("Name")), QStringLiteral("Venezuela"));
        QCOMPARE(ds.AsString(17, QStringLiteral("Text")), QStringLiteral("This is memo 18"));
        QCOMPARE(ds.Value(2, QStringLiteral("Population")).toDouble(), 150400000.0);
        QCOMPARE(ds.AsInteger(0, QStringLiteral("Area")), 2777815);
    }

    void platformFileStoredAsIs()
    {
        const QByteArray bytes = fixture(QStringLiteral("country.cds"));
        const TBrCdsPacket p = BrCdsReadBinary(bytes, "country.cds");
        QCOMPARE(p.Rows.size(), 19);
        QCOMPARE(int(p.Rows[0].RowStatus), 0x05);  // inserted, original of a later version
        QCOMPARE(int(p.Rows[18].RowStatus), 0x0C); // inserted, modified
        // The log has three numbers for each of the 19 stored rows: record, original and status.
        // The last entry says that record 19 replaces record 1 and is modified.
        QCOMPARE(p.ChangeLog.size(), 57);
        QCOMPARE(p.ChangeLog.mid(54), (QVector<qint32>{19, 1, 8}));
        // Our writer gives back the platform's bytes exactly.
        QCOMPARE(BrCdsWriteBinary(p), bytes);
    }

    void handMadePacketEveryType()
    {
        Bytes b = candidatesHeader(2);
        // The name is split into two literals because "a" is a hexadecimal digit: written
        // together, the compiler would read \xECa as one escape. The byte EC is the accented
        // letter in Windows-1252.
        row(b, 0, 0x0000, 1000007,
            "Rossi Mar\xEC"
            "a",
            true, QDate(2024, 6, 10), QDateTime(QDate(2024, 6, 12), QTime(8, 30)), -3,
            "riga 1\r\nriga 2");
        // Second row: sNome (field 1) and dOra (field 4) NULL, bNote (6) NULL.
        row(b, 0, quint16((1 << 2) | (1 << 8) | (1 << 12)), 42, "", false, QDate(1999, 12, 31),
            QDateTime(), 7, "");
        const TBrClientDataSet ds = TBrClientDataSet::LoadFromBytes(b.b, "Can.cds");
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(ds.AsInteger(0, QStringLiteral("ICANID")), 1000007);
        QCOMPARE(ds.AsString(0, QStringLiteral("snome")), QStringLiteral("Rossi Marìa"));
        QCOMPARE(ds.AsInteger(0, QStringLiteral("lFlag")), 1);
        QCOMPARE(ds.AsDate(0, QStringLiteral("dData")), QDate(2024, 6, 10));
        QCOMPARE(ds.AsDateTime(0, QStringLiteral("dOra")),
                 QDateTime(QDate(2024, 6, 12), QTime(8, 30)));
        QCOMPARE(ds.AsInteger(0, QStringLiteral("iPiccolo")), -3);
        QCOMPARE(ds.AsString(0, QStringLiteral("bNote")), QStringLiteral("riga 1\r\nriga 2"));
        // A NULL is told from an empty value only by IsNull; AsString gives empty text for both.
        QVERIFY(ds.IsNull(1, QStringLiteral("sNome")));
        QCOMPARE(ds.AsString(1, QStringLiteral("sNome")), QString());
        QCOMPARE(ds.AsInteger(1, QStringLiteral("lFlag")), 0);
        QCOMPARE(ds.AsString(1, QStringLiteral("lFlag")), QStringLiteral("False"));
        QVERIFY(!ds.AsDateTime(1, QStringLiteral("dOra")).isValid());
        QCOMPARE(ds.AsString(1, QStringLiteral("dData")), QStringLiteral("31/12/1999"));
        QCOMPARE(ds.AsString(1, QStringLiteral("iCanId")), QStringLiteral("42"));
        QVERIFY(ds.IsNull(1, QStringLiteral("bNote")));
        // Our writer gives back the bytes made by hand.
        QCOMPARE(BrCdsWriteBinary(BrCdsReadBinary(b.b, "x")), b.b);
    }

    void pendingChanges()
    {
        // Row 1 unmodified, row 2 deleted, row 3 original of row 5 (only sNome changed, the
        // other fields "not changed"), row 4 inserted.
        Bytes b = candidatesHeader(5, {2, 0, 2, 4, 0, 4, 5, 3, 8});
        const QDateTime ts(QDate(2024, 6, 1), QTime(9, 0));
        // A log entry is record, original or 0, and status, with records numbered from 1. The
        // statuses repeat those of the rows below, so the two must be changed together; row 3 has
        // no entry of its own and is named by that of row 5.
        row(b, 0, 0, 1, "Uno", false, QDate(2024, 1, 1), ts, 1, "a");
        row(b, 2, 0, 2, "Due", false, QDate(2024, 1, 2), ts, 2, "b");
        row(b, 1, 0, 3, "Tre", true, QDate(2024, 1, 3), ts, 3, "c");
        row(b, 4, 0, 4, "Quattro", false, QDate(2024, 1, 4), ts, 4, "d");
        // 0x2AA2 gives state 2 to each field except sNome, which has 0, so the name is the only
        // value written.
        row(b, 8, quint16(0x2AA2), 0, "Tre bis", false, QDate(), QDateTime(), 0, "");
        const TBrClientDataSet ds = TBrClientDataSet::LoadFromBytes(b.b, "Can.cds");
        // Of five stored rows the deleted one disappears and the original merges with its new
        // version, leaving three. Row 5 takes the place of row 3, before the inserted one.
        QCOMPARE(ds.RecordCount(), 3);
        QCOMPARE(ds.AsString(0, QStringLiteral("sNome")), QStringLiteral("Uno"));
        QCOMPARE(ds.AsString(1, QStringLiteral("sNome")), QStringLiteral("Tre bis"));
        // The id, the flag and the note were not stored in the new version and are taken from the
        // original.
        QCOMPARE(ds.AsInteger(1, QStringLiteral("iCanId")), 3);
        QCOMPARE(ds.AsInteger(1, QStringLiteral("lFlag")), 1);
        QCOMPARE(ds.AsString(1, QStringLiteral("bNote")), QStringLiteral("c"));
        QCOMPARE(ds.AsString(2, QStringLiteral("sNome")), QStringLiteral("Quattro"));
    }

    void modifiedThenDeletedIsNotShown()
    {
        // Row 2 original of row 3, whose version was deleted after the change.
        Bytes b = candidatesHeader(3, {3, 2, 10});
        const QDateTime ts(QDate(2024, 6, 1), QTime(9, 0));
        row(b, 0, 0, 1, "Uno", false, QDate(2024, 1, 1), ts, 1, "a");
        row(b, 1, 0, 2, "Due", false, QDate(2024, 1, 2), ts, 2, "b");
        // Status 10 is 8 plus 2, modified and deleted. The original must not come back in its
        // place, so only the first row is left.
        row(b, 10, quint16(0x2AA2), 0, "Due bis", false, QDate(), QDateTime(), 0, "");
        const TBrClientDataSet ds = TBrClientDataSet::LoadFromBytes(b.b, "Can.cds");
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.AsString(0, QStringLiteral("sNome")), QStringLiteral("Uno"));
    }

    void deltaWithoutChangeLog()
    {
        // A delta packet: the original followed by its modified version, no change log.
        Bytes b = candidatesHeader(2);
        const QDateTime ts(QDate(2024, 6, 1), QTime(9, 0));
        row(b, 1, 0, 3, "Tre", true, QDate(2024, 1, 3), ts, 3, "c");
        row(b, 8, quint16(0x2AA2), 0, "Tre bis", false, QDate(), QDateTime(), 0, "");
        const TBrClientDataSet ds = TBrClientDataSet::LoadFromBytes(b.b, "Can.cds");
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.AsString(0, QStringLiteral("sNome")), QStringLiteral("Tre bis"));
        // The id is marked as not changed in the second row, so this value shows that it was
        // joined to the row just before it.
        QCOMPARE(ds.AsInteger(0, QStringLiteral("iCanId")), 3);
    }

    void otherTypes()
    {
        Bytes h = header(9, 1);
        // The integer types are told apart by size as well as by type word: i8 has the same word 1
        // as the four-byte and two-byte integers above.
        h.col("u1", 1, 2, 0)
            .col("i8", 8, 1, 0)
            .col("f", 8, 4, 0)
            .col("bcd", 34, 5, 0)
            .col("t", 4, 7, 0)
            .col("ws", 2, 0x4A, 0)
            .col("bin", 4, 0x4B, 1)
            .subtypeProp("Binary")
            .col("sts", 16, 8, 0)
            .col("fix", 5, 9, 0);
        h.u16(0);
        finishHeader(h);
        // Nine fields need 18 status bits, so three bytes follow the row status instead of two.
        h.u8(0).u16(0).u8(0);
        h.u8(200).i64(quint64(-5000000000LL)).f64(12.5);
        // From the third byte on, each byte holds two decimal digits, one in each half. The five
        // digits 12345 end in the upper half of 0x50, and two decimals with the sign give -123.45.
        QByteArray bcd(34, '\0');
        bcd[0] = 5;              // five digits
        bcd[1] = char(0x80 | 2); // negative, two decimals
        bcd[2] = 0x12;
        bcd[3] = 0x34;
        bcd[4] = 0x50; // 123.45
        h.raw(bcd);
        // A time is milliseconds since midnight: 36,930 seconds, or 36,930,000.
        h.i32((10 * 3600 + 15 * 60 + 30) * 1000);
        // The length counts bytes, not characters: two UTF-16 characters, low byte first, take
        // four.
        h.u16(4).raw(QByteArray("\x41\x00\xAC\x20", 4)); // "A€"
        h.i32(3).raw(QByteArray("\x00\xFF\x10", 3));
        // Six two-byte numbers from year to second and a four-byte count of milliseconds make the
        // 16 bytes of the column.
        h.u16(2024).u16(6).u16(12).u16(8).u16(30).u16(5).i32(250);
        // This field has no length prefix: it always takes its five bytes, and the zeros at the
        // end are not part of the text.
        h.raw(QByteArray("ABC\0\0", 5));
        const TBrClientDataSet ds = TBrClientDataSet::LoadFromBytes(h.b, "x.cds");
        // 200 and not -56 shows that the byte is read as unsigned.
        QCOMPARE(ds.Value(0, QStringLiteral("u1")).toInt(), 200);
        QCOMPARE(ds.AsInteger(0, QStringLiteral("i8")), -5000000000LL);
        QCOMPARE(ds.AsString(0, QStringLiteral("f")), QStringLiteral("12.5"));
        QCOMPARE(ds.Value(0, QStringLiteral("bcd")).toDouble(), -123.45);
        QCOMPARE(ds.Value(0, QStringLiteral("t")).toTime(), QTime(10, 15, 30));
        QCOMPARE(ds.AsString(0, QStringLiteral("ws")), QStringLiteral("A€"));
        QCOMPARE(ds.Value(0, QStringLiteral("bin")).toByteArray(), QByteArray("\x00\xFF\x10", 3));
        QCOMPARE(ds.AsDateTime(0, QStringLiteral("sts")),
                 QDateTime(QDate(2024, 6, 12), QTime(8, 30, 5, 250)));
        QCOMPARE(ds.AsString(0, QStringLiteral("fix")), QStringLiteral("ABC"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The fixed positions patched below hold only for this fixture; another file would need
        // new ones. Each reason is a fragment of the expected message, so a row fails if the
        // packet is refused by a different check.
        const QByteArray good = fixture(QStringLiteral("country.cds"));
        QTest::newRow("empty") << QByteArray() << QStringLiteral("vuoto");
        QTest::newRow("magic only") << good.left(4) << QStringLiteral("troncato");
        // Thirty bytes hold the fixed part and only the start of the column descriptions.
        QTest::newRow("header cut") << good.left(30) << QStringLiteral("troncato");
        // The reason stops before the last vowel because the ending of the Italian word changes
        // with its noun.
        QTest::newRow("change log cut") << good.left(0x150) << QStringLiteral("troncat");
        QTest::newRow("last row cut") << good.left(good.size() - 10) << QStringLiteral("troncat");
        QTest::newRow("trailing bytes") << good + "xx" << QStringLiteral("eccesso");
        QByteArray rows = good;
        // Byte 16 is the third byte of the row count, so 19 becomes 65,555.
        rows[16] = char(0x01); // far more rows than the file holds
        QTest::newRow("row count") << rows << QStringLiteral("righe annunciate");
        QByteArray offset = good;
        offset[22] = char(0x10);
        QTest::newRow("header size") << offset << QStringLiteral("intestazione");
        QByteArray memo = good;
        memo[0x6BE] = char(0xFF); // the memo's length beyond the file
        QTest::newRow("memo length") << memo << QStringLiteral("troncat");
        QByteArray log = good;
        log[0x198] = char(0x30); // a change-log entry naming record 48
        QTest::newRow("change log entry") << log << QStringLiteral("registro");
        QByteArray width = good;
        // The first column begins at byte 24; one length byte and the four letters of "Name" put
        // its size at byte 29, which is 0x1D.
        width[0x1D] = 3; // a length prefix of three bytes
        QTest::newRow("bad size") << width << QStringLiteral("dimensione");

        // With no rows in the packet, the refusal has to come from the column description alone.
        Bytes nested = header(1, 0);
        nested.col("detail", 4, 14, 0).u16(0);
        finishHeader(nested);
        QTest::newRow("nested table") << nested.b << QStringLiteral("annidata");
        Bytes array = header(1, 0);
        array.col("arr", 4, 0x81, 0).u16(0);
        finishHeader(array);
        QTest::newRow("array field") << array.b << QStringLiteral("annidata");
        Bytes state = header(1, 1);
        state.col("i", 4, 1, 0).u16(0);
        finishHeader(state);
        // The row status is 0 and the one field has both its bits set, a state outside the 0, 1
        // and 2 used elsewhere.
        state.u8(0).u8(3);
        QTest::newRow("field state 3") << state.b << QStringLiteral("stato di campo");
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        try {
            // The test passes only through the handler. The message must name the file as well as
            // the reason, so that a user can tell which one was refused.
            TBrClientDataSet::LoadFromBytes(bytes, QStringLiteral("CMM.cds"));
            QFAIL("accepted");
        } catch (const EBrError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("CMM.cds")), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
        }
    }

    void everyTruncationRefused()
    {
        const QByteArray good = fixture(QStringLiteral("country.cds"));
        // Tries each length from nothing to one byte short of the whole file. An exception of
        // another type is not caught here and would also fail the test.
        for (qsizetype n = 0; n < good.size(); ++n) {
            bool refused = false;
            try {
                BrCdsReadBinary(good.left(n), QStringLiteral("x"));
            } catch (const EBrError &) {
                refused = true;
            }
            QVERIFY2(refused, qPrintable(QString::number(n)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_BrCdsBinary)
#include "tst_BrCdsBinary.moc"
