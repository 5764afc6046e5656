// The XML data packet of client datasets:
//   <DATAPACKET Version="2.0">
//     <METADATA>
//       <FIELDS><FIELD attrname="iClsId" fieldtype="i4"/> ...</FIELDS>
//       <PARAMS CHANGE_LOG="1 0 4" LCID="1040"/>
//     </METADATA>
//     <ROWDATA><ROW RowState="4" iClsId="12"/> ...</ROWDATA>
//   </DATAPACKET>
// A value is the ROW attribute named by the field's attrname; an absent attribute is NULL.
// Dates are yyyymmdd, times hh:mm:ss followed by milliseconds, date-times both joined by T.
// The text is decoded by the declared encoding; without a declaration as UTF-8 when the bytes
// are valid UTF-8, else as Windows-1252.

#include "BrClientDataSet.h"

#include "BrExceptions.h"
#include "BrWin1252.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Wraps the reason in BrCdsBadFile's wording with the file name. Because it is marked noreturn,
// callers can carry on after a failed check without returning a value.
[[noreturn]] void fail(const QString &file, const QString &reason)
{
    throw EBrError(BrCdsBadFile(file, reason));
}

// Turns the packet bytes into text before any XML parsing, trying in turn the UTF-16 byte-order
// mark, the encoding named in the XML declaration, and DecodeAuto. The stream reader is given a
// QString, so it doesn't decode by the declaration a second time.
QString decodeText(const QByteArray &bytes, const QString &file)
{
    // The mark has to be tested first: in UTF-16 each ASCII character takes two bytes, so the
    // declaration pattern below couldn't match. The decoder takes the byte order from the mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16);
        const QString s = dec(bytes);
        if (dec.hasError())
            fail(file, QStringLiteral("testo UTF-16 non valido"));
        return s;
    }
    static const QRegularExpression decl(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Latin-1 maps every byte to one character and can't fail, so the ASCII declaration is
    // readable before the real encoding is known. It has to lie within the first 300 bytes to be
    // found.
    const QString head = QString::fromLatin1(bytes.left(300));
    const QRegularExpressionMatch m = decl.match(head);
    if (!m.hasMatch())
        return BrWin1252::DecodeAuto(bytes);
    const QString enc = m.captured(1).toLower();
    if (enc == QLatin1String("windows-1252") || enc == QLatin1String("cp1252"))
        return BrWin1252::Decode(bytes);
    QStringDecoder dec(enc.toLatin1().constData());
    // A name Qt doesn't know gives an invalid decoder; the file is refused rather than read with a
    // guessed encoding.
    if (!dec.isValid())
        fail(file, QStringLiteral("codifica %1 non supportata").arg(m.captured(1)));
    const QString s = dec(bytes);
    // Bytes that don't fit the encoding show up only after decoding, so the flag is tested here,
    // before s can reach the parser.
    if (dec.hasError())
        fail(file, QStringLiteral("testo non valido per la codifica %1").arg(m.captured(1)));
    return s;
}

// Sets Type, and Width where the type name fixes it, so the caller has to fill Width from the file
// beforehand. For an unknown name it returns false with f unchanged, and the caller words the
// error.
bool typeFromName(const QString &t, const QString &subType, TBrCdsField &f)
{
    // The number is the width the type name implies; 0 means the WIDTH attribute stands. So "i2"
    // with WIDTH 10 ends with Width 2, while "string" with WIDTH 10 keeps 10.
    static const QHash<QString, QPair<TBrCdsFieldType, int>> simple = {
        {QStringLiteral("i1"), {TBrCdsFieldType::Integer, 1}},
        {QStringLiteral("i2"), {TBrCdsFieldType::Integer, 2}},
        {QStringLiteral("i4"), {TBrCdsFieldType::Integer, 4}},
        {QStringLiteral("i8"), {TBrCdsFieldType::Integer, 8}},
        {QStringLiteral("ui1"), {TBrCdsFieldType::UInteger, 1}},
        {QStringLiteral("ui2"), {TBrCdsFieldType::UInteger, 2}},
        {QStringLiteral("ui4"), {TBrCdsFieldType::UInteger, 4}},
        {QStringLiteral("ui8"), {TBrCdsFieldType::UInteger, 8}},
        {QStringLiteral("boolean"), {TBrCdsFieldType::Boolean, 2}},
        {QStringLiteral("r4"), {TBrCdsFieldType::Float, 4}},
        {QStringLiteral("r8"), {TBrCdsFieldType::Float, 8}},
        {QStringLiteral("fixed"), {TBrCdsFieldType::Bcd, 0}},
        {QStringLiteral("fixedfmt"), {TBrCdsFieldType::Bcd, 0}},
        {QStringLiteral("date"), {TBrCdsFieldType::Date, 0}},
        {QStringLiteral("time"), {TBrCdsFieldType::Time, 0}},
        {QStringLiteral("datetime"), {TBrCdsFieldType::DateTime, 0}},
        {QStringLiteral("sqldatetime"), {TBrCdsFieldType::DateTime, 0}},
        {QStringLiteral("sqldatetimeoffset"), {TBrCdsFieldType::DateTime, 0}},
        {QStringLiteral("string"), {TBrCdsFieldType::String, 0}},
        {QStringLiteral("string.uni"), {TBrCdsFieldType::WideString, 0}},
    };
    const QString key = t.toLower();
    const auto it = simple.constFind(key);
    if (it != simple.constEnd()) {
        f.Type = it->first;
        if (it->second)
            f.Width = it->second;
        return true;
    }
    // One type name covers four field types, and SUBTYPE decides between them: none gives Bytes,
    // and a value not listed here, such as Binary, gives Blob.
    if (key == QLatin1String("bin.hex")) {
        if (subType.isEmpty())
            f.Type = TBrCdsFieldType::Bytes;
        else if (subType.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0)
            f.Type = TBrCdsFieldType::WideMemo;
        else if (subType.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 ||
                 subType.compare(QLatin1String("Formatted"), Qt::CaseInsensitive) == 0)
            f.Type = TBrCdsFieldType::Memo;
        else
            f.Type = TBrCdsFieldType::Blob;
        return true;
    }
    return false;
}

// Reverse of typeFromName, but several names merge: r4 is written as r8 and fixedfmt as fixed. The
// four bin.hex types differ only by the SUBTYPE that BrCdsWriteXml adds.
QString typeName(const TBrCdsField &f)
{
    // The reader knows integer names for 1, 2, 4 and 8 only, so another width, such as 0, falls
    // back to 4 and gives "i4" or "ui4".
    const int w = f.Width == 1 || f.Width == 2 || f.Width == 8 ? f.Width : 4;
    switch (f.Type) {
    case TBrCdsFieldType::Integer:
        return QStringLiteral("i%1").arg(w);
    case TBrCdsFieldType::UInteger:
        return QStringLiteral("ui%1").arg(w);
    case TBrCdsFieldType::Boolean:
        return QStringLiteral("boolean");
    case TBrCdsFieldType::Float:
        return QStringLiteral("r8");
    case TBrCdsFieldType::Bcd:
        return QStringLiteral("fixed");
    case TBrCdsFieldType::Date:
        return QStringLiteral("date");
    case TBrCdsFieldType::Time:
        return QStringLiteral("time");
    case TBrCdsFieldType::DateTime:
        return QStringLiteral("dateTime");
    case TBrCdsFieldType::String:
        return QStringLiteral("string");
    case TBrCdsFieldType::WideString:
        return QStringLiteral("string.uni");
    default:
        return QStringLiteral("bin.hex");
    }
}

// Returns an invalid QTime both for text of another shape and for values out of range such as
// 25:00; parseValue tests for it. Missing seconds or milliseconds count as 0.
QTime parseTime(const QString &s)
{
    // hh:mm:ss, then milliseconds (three digits, with or without a point)
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:[.,]?(\\d{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return QTime();
    QString ms = m.captured(4);
    // The digits are a decimal fraction of a second, so zeros are added on the right: "10:20:30.5"
    // gives 500 ms, not 5, while "10:20:30045" gives 45 ms.
    while (!ms.isEmpty() && ms.size() < 3)
        ms += QLatin1Char('0');
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                 ms.isEmpty() ? 0 : ms.toInt());
}

// Tries the compact form first and the dashed one second, so 20240131 and 2024-01-31 give the same
// date. If neither fits, the result is an invalid QDate.
QDate parseDate(const QString &s)
{
    QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Converts one ROW attribute to the value type of its field; formatValue is the counterpart. It is
// called only for attributes that are present, so empty text in a numeric, boolean or date field
// is an error, not a NULL. The row number is 1-based and serves the error message.
QVariant parseValue(const TBrCdsField &f, const QString &text, const QString &file, int row)
{
    bool ok = true;
    QVariant v;
    switch (f.Type) {
    case TBrCdsFieldType::Integer:
        v = text.trimmed().toLongLong(&ok);
        break;
    case TBrCdsFieldType::UInteger:
        v = text.trimmed().toULongLong(&ok);
        break;
    case TBrCdsFieldType::Boolean: {
        const QString t = text.trimmed().toUpper();
        // Other spellings would silently become false in the next assignment, so ok has to rule
        // them out.
        ok = t == QLatin1String("TRUE") || t == QLatin1String("FALSE") || t == QLatin1String("1") ||
             t == QLatin1String("0");
        v = t == QLatin1String("TRUE") || t == QLatin1String("1");
        break;
    }
    case TBrCdsFieldType::Float:
    case TBrCdsFieldType::Bcd:
        v = text.trimmed().toDouble(&ok);
        break;
    case TBrCdsFieldType::Date: {
        const QDate d = parseDate(text.trimmed());
        ok = d.isValid();
        v = d;
        break;
    }
    case TBrCdsFieldType::Time: {
        const QTime t = parseTime(text.trimmed());
        ok = t.isValid();
        v = t;
        break;
    }
    case TBrCdsFieldType::DateTime: {
        const QString t = text.trimmed();
        // Without a T the whole text is a date at midnight. 20240131T08:15:00250 splits into the
        // date and 08:15:00250, that is 08:15 and 250 ms.
        const qsizetype sep = t.indexOf(QLatin1Char('T'));
        const QDate d = parseDate(sep < 0 ? t : t.left(sep));
        const QTime tm = sep < 0 ? QTime(0, 0) : parseTime(t.mid(sep + 1));
        ok = d.isValid() && tm.isValid();
        v = QDateTime(d, tm);
        break;
    }
    case TBrCdsFieldType::Blob:
    case TBrCdsFieldType::Bytes: {
        // The text is Base64 in spite of the type name bin.hex. The strict option makes a stray
        // character fail the value, where the default would skip it and yield other bytes.
        const auto r = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        ok = bool(r);
        v = r.decoded;
        break;
    }
    // Strings and memos keep their text untrimmed, since leading and trailing blanks may be data.
    default:
        v = text;
        break;
    }
    if (!ok)
        fail(file, QStringLiteral("valore \"%1\" non valido per il campo %2 alla riga %3")
                       .arg(text.left(40), f.Name)
                       .arg(row));
    return v;
}

// Writes the forms that parseValue reads back. NULL values don't get here, because BrCdsWriteXml
// leaves their attribute out.
QString formatValue(const TBrCdsField &f, const QVariant &v)
{
    switch (f.Type) {
    case TBrCdsFieldType::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TBrCdsFieldType::Float:
        // Fifteen significant digits hide binary noise: 0.1 is written as 0.1, where seventeen
        // would give 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 15);
    case TBrCdsFieldType::Bcd:
        // Fixed notation with the field's own number of decimals: 12.5 with Decimals 2 becomes
        // 12.50, and further digits are rounded away.
        return QString::number(v.toDouble(), 'f', f.Decimals);
    case TBrCdsFieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    case TBrCdsFieldType::Time:
        // Milliseconds follow the seconds without a point: 08:05:09 plus 7 ms becomes 08:05:09007.
        // parseTime can split this again because it takes exactly two digits for the seconds.
        return v.toTime().toString(QStringLiteral("hh:mm:sszzz"));
    case TBrCdsFieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyyMMddThh:mm:sszzz"));
    case TBrCdsFieldType::Blob:
    case TBrCdsFieldType::Bytes:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return v.toString();
    }
}

// Finds an attribute by name in any letter case. An absent one gives an empty string, which toInt
// turns into 0, so numeric callers get 0 as their default.
QString attr(const QXmlStreamAttributes &a, const char *name)
{
    for (const QXmlStreamAttribute &x : a) {
        if (x.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return x.value().toString();
    }
    return QString();
}

} // namespace

// Reads the packet in one pass as a state machine: where tells which element the loop is in, and
// depthSkip counts the open elements being passed over. Rows, statuses and the change log are
// returned as found; TBrClientDataSet::FromPacket resolves the versions.
TBrCdsPacket BrCdsReadXml(const QByteArray &bytes, const QString &fileName)
{
    const QString text = decodeText(bytes, fileName);
    QXmlStreamReader x(text);
    TBrCdsPacket packet;
    // Runs index for index with packet.Fields. It is kept apart because a field's Name may come
    // from fieldname, while the rows use attrname.
    QStringList attrNames;
    enum { Start, InPacket, InMeta, InFields, InRowData, Done } where = Start;
    bool sawMeta = false;
    int depthSkip = 0;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType tok = x.readNext();
        // Refusing the DTD means a file can't define entities of its own that expand into huge
        // text.
        if (tok == QXmlStreamReader::DTD || tok == QXmlStreamReader::EntityReference)
            fail(fileName, QStringLiteral("dichiarazioni DTD non ammesse"));
        if (tok == QXmlStreamReader::EndElement) {
            // Skipped elements are counted down before their names are looked at; otherwise the
            // end tag of a skipped element named like a known one could change the state.
            if (depthSkip > 0) {
                --depthSkip;
                continue;
            }
            const QStringView n = x.name();
            // Each known end tag leads back one level, and only from the matching state. The end
            // tag of a FIELD doesn't arrive here, because the InFields case consumes it.
            if (where == InFields && n == QLatin1String("FIELDS"))
                where = InMeta;
            else if (where == InMeta && n == QLatin1String("METADATA"))
                where = InPacket;
            else if (where == InRowData && n == QLatin1String("ROWDATA"))
                where = InPacket;
            else if (where == InPacket && n == QLatin1String("DATAPACKET"))
                where = Done;
            continue;
        }
        if (tok != QXmlStreamReader::StartElement)
            continue;
        if (depthSkip > 0) {
            // An unknown element with one child takes the counter through 1, 2, 1, 0; the loop
            // then goes on in the state it had before.
            ++depthSkip;
            continue;
        }
        const QStringView n = x.name();
        const QXmlStreamAttributes a = x.attributes();
        switch (where) {
        case Start:
            if (n != QLatin1String("DATAPACKET"))
                fail(fileName, QStringLiteral("elemento DATAPACKET assente"));
            where = InPacket;
            break;
        case InPacket:
            if (n == QLatin1String("METADATA")) {
                where = InMeta;
                sawMeta = true;
            } else if (n == QLatin1String("ROWDATA")) {
                // Row attributes are matched against the collected fields, so these have to be
                // known first.
                if (!sawMeta)
                    fail(fileName, QStringLiteral("ROWDATA prima di METADATA"));
                where = InRowData;
            } else {
                depthSkip = 1;
            }
            break;
        case InMeta:
            if (n == QLatin1String("FIELDS")) {
                where = InFields;
            } else if (n == QLatin1String("PARAMS")) {
                // simplified turns line breaks and runs of blanks into single blanks, so split
                // yields no empty parts, which toInt would reject. FromPacket checks that the
                // numbers form groups of three.
                const QString log = attr(a, "CHANGE_LOG").simplified();
                if (!log.isEmpty()) {
                    for (const QString &part : log.split(QLatin1Char(' '))) {
                        bool ok = false;
                        const int v = part.toInt(&ok);
                        if (!ok || v < 0)
                            fail(fileName, QStringLiteral("registro delle modifiche non valido"));
                        packet.ChangeLog.append(v);
                    }
                }
                packet.Lcid = attr(a, "LCID").toInt();
                // PARAMS opens no state of its own, so the counter has to absorb its end tag.
                depthSkip = 1;
            } else {
                depthSkip = 1;
            }
            break;
        case InFields: {
            if (n != QLatin1String("FIELD"))
                fail(fileName, QStringLiteral("elemento %1 inatteso tra i campi").arg(n));
            TBrCdsField f;
            const QString attrName = attr(a, "attrname");
            const QString fieldName = attr(a, "fieldname");
            // The rest of the program sees fieldname when there is one, while attrname stays the
            // key for looking up values in a ROW.
            f.Name = fieldName.isEmpty() ? attrName : fieldName;
            if (attrName.isEmpty())
                fail(fileName, QStringLiteral("campo senza nome"));
            const QString type = attr(a, "fieldtype");
            f.SubType = attr(a, "SUBTYPE");
            // Width and SubType have to be set before typeFromName, which reads the subtype and
            // overrides the width of fixed-size types.
            f.Width = attr(a, "WIDTH").toInt();
            // formatValue hands Decimals to QString::number, so a negative or huge figure from the
            // file is brought into 0 to 64.
            f.Decimals = qBound(0, attr(a, "DECIMALS").toInt(), 64);
            // Tested ahead of typeFromName so that nested tables get their own message instead of
            // the general one for unsupported types.
            if (type.compare(QLatin1String("nested"), Qt::CaseInsensitive) == 0)
                fail(fileName, QStringLiteral("il campo %1 è una tabella annidata, "
                                              "non supportata")
                                   .arg(f.Name));
            if (!typeFromName(type, f.SubType, f))
                fail(
                    fileName,
                    QStringLiteral("tipo \"%1\" non supportato per il campo %2").arg(type, f.Name));
            // 0x4 marks a required field, which BrCdsWriteXml writes back, and 0x2 a read-only
            // one.
            if (attr(a, "required").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                f.Attributes |= 0x4;
            if (attr(a, "readonly").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                f.Attributes |= 0x2;
            // A FIELD holding FIELDS of its own describes a nested table or a composite field.
            while (!x.atEnd()) {
                // Reads up to the FIELD's own end tag, so the outer loop doesn't see it. Malformed
                // XML ends this loop through atEnd and is reported after the main loop.
                const auto t = x.readNext();
                if (t == QXmlStreamReader::StartElement)
                    fail(fileName, QStringLiteral("il campo %1 è una tabella annidata o un campo "
                                                  "composto, non supportato")
                                       .arg(f.Name));
                if (t == QXmlStreamReader::EndElement)
                    break;
            }
            packet.Fields.append(f);
            attrNames.append(attrName);
            break;
        }
        case InRowData: {
            if (n != QLatin1String("ROW"))
                fail(fileName, QStringLiteral("elemento %1 inatteso tra le righe").arg(n));
            TBrCdsRawRow row;
            const QString state = attr(a, "RowState");
            if (!state.isEmpty()) {
                bool ok = false;
                const int st = state.toInt(&ok);
                // RowStatus is one byte, and the cast would cut a larger number: 260 would turn
                // into 4.
                if (!ok || st < 0 || st > 0xFF)
                    fail(fileName, QStringLiteral("stato di riga non valido"));
                row.RowStatus = quint8(st);
            }
            const int rowNo = int(packet.Rows.size()) + 1;
            // Looping over the fields, not the attributes, gives Values one entry per field in
            // field order, as FromPacket demands. Names are compared exactly here, unlike in attr,
            // and an attribute without a field is ignored.
            for (qsizetype i = 0; i < packet.Fields.size(); ++i) {
                bool found = false;
                for (const QXmlStreamAttribute &xa : a) {
                    if (xa.name() == attrNames[i]) {
                        row.Values.append(
                            parseValue(packet.Fields[i], xa.value().toString(), fileName, rowNo));
                        found = true;
                        break;
                    }
                }
                if (!found)
                    row.Values.append(QVariant());
            }
            packet.Rows.append(row);
            // Absorbs the end tag of ROW along with any elements inside it.
            depthSkip = 1;
            break;
        }
        case Done:
            fail(fileName, QStringLiteral("contenuto dopo DATAPACKET"));
        }
    }
    // Has to come before the state test: broken XML also leaves the loop early, and the parser's
    // message with its line says more than "incomplete".
    if (x.hasError())
        fail(fileName, QStringLiteral("XML non valido alla riga %1: %2")
                           .arg(x.lineNumber())
                           .arg(x.errorString()));
    // ROWDATA may be absent, which gives a packet without rows, but METADATA may not.
    if (where != Done || !sawMeta)
        fail(fileName, QStringLiteral("pacchetto XML incompleto"));
    return packet;
}

// Builds the elements as text and puts the XML declaration in front by hand, since it has to agree
// with the byte encoding chosen at the end.
QByteArray BrCdsWriteXml(const TBrCdsPacket &packet, const QByteArray &encoding)
{
    QString body;
    QXmlStreamWriter w(&body);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const TBrCdsField &f : packet.Fields) {
        // The writer keeps an empty element's tag open until the next element, so the attributes
        // that follow still belong to this FIELD. PARAMS and ROW work the same way.
        w.writeEmptyElement(QStringLiteral("FIELD"));
        // Name is also the attribute name in each ROW below; if the two differed, the values would
        // read back as NULL.
        w.writeAttribute(QStringLiteral("attrname"), f.Name);
        w.writeAttribute(QStringLiteral("fieldtype"), typeName(f));
        switch (f.Type) {
        case TBrCdsFieldType::String:
        case TBrCdsFieldType::WideString:
        case TBrCdsFieldType::Bytes:
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.Width > 0 ? f.Width : 255));
            break;
        case TBrCdsFieldType::Bcd:
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.Decimals));
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.Width > 0 ? f.Width : 32));
            break;
        case TBrCdsFieldType::Memo:
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Text"));
            break;
        case TBrCdsFieldType::WideMemo:
            w.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("WideText"));
            break;
        case TBrCdsFieldType::Blob:
            // A Blob needs some subtype, because bin.hex without SUBTYPE reads back as Bytes.
            w.writeAttribute(QStringLiteral("SUBTYPE"),
                             f.SubType.isEmpty() ? QStringLiteral("Binary") : f.SubType);
            break;
        default:
            break;
        }
        if (f.Attributes & 0x4)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
    }
    w.writeEndElement(); // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    if (!packet.ChangeLog.isEmpty()) {
        QStringList parts;
        for (qint32 e : packet.ChangeLog)
            parts.append(QString::number(e));
        w.writeAttribute(QStringLiteral("CHANGE_LOG"), parts.join(QLatin1Char(' ')));
    }
    if (packet.Lcid)
        w.writeAttribute(QStringLiteral("LCID"), QString::number(packet.Lcid));
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const TBrCdsRawRow &row : packet.Rows) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        if (row.RowStatus)
            w.writeAttribute(QStringLiteral("RowState"), QString::number(row.RowStatus));
        for (qsizetype i = 0; i < packet.Fields.size(); ++i) {
            // Past the end, value gives an invalid QVariant, so the missing fields of a short row
            // are treated as NULL.
            const QVariant v = row.Values.value(i);
            if (!v.isNull())
                w.writeAttribute(packet.Fields[i].Name, formatValue(packet.Fields[i], v));
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    if (encoding.isEmpty())
        return "<?xml version=\"1.0\" standalone=\"yes\"?>" + BrWin1252::Encode(body);
    // The encoding is chosen by the calling code and not by a file, hence the internal error.
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) != 0)
        throw EBrInternalError(
            QStringLiteral("Codifica non prevista: %1").arg(QString::fromLatin1(encoding)));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + body.toUtf8();
}
