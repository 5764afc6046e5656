// The compact binary packet of client datasets.
//
// Layout (all numbers little-endian):
//   header (24 bytes): magic 96 19 E0 BD, int32 version (1), int32 24, uint16 field count,
//     int32 record count, int32 3, uint16 offset of the first record;
//   field descriptors: uint8 name length, name, int16 size, uint16 type word, uint16 attributes,
//     uint16 property count, properties;
//   dataset properties: uint16 count, properties (CHANGE_LOG: uint32 triples);
//   records: uint8 row status, 2 status bits per field (first field in the low bits), then the
//     values of the fields whose bits are 0.
// A property: uint8 name length, name, int16 size, uint16 type word, value: for an array type
// (0x80) an int32 count of elements of size bytes, for a varying type (0x40) a length of size
// bytes followed by the data, otherwise size bytes.
// Type word: low 6 bits the base type, 0x40 varying (the value is preceded by its length, on
// size bytes), 0x80 array.

#include "BrClientDataSet.h"

#include "BrExceptions.h"
#include "BrWin1252.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {
const QByteArray kMagic("\x96\x19\xE0\xBD", 4);

enum BaseType : quint16 {
    dsINT = 1,
    dsUINT = 2,
    dsBOOL = 3,
    dsFLOAT = 4,
    dsBCD = 5,
    dsDATE = 6,
    dsTIME = 7,
    dsTIMESTAMP = 8,
    dsZSTRING = 9,
    dsUNICODE = 10,
    dsBYTES = 11,
    dsADT = 12,
    dsARRAY = 13,
    dsEMBEDDEDTBL = 14,
    dsREF = 15,
};
constexpr quint16 kTypeMask = 0x3F;
constexpr quint16 kVarying = 0x40;
constexpr quint16 kArray = 0x80;
constexpr qint64 kMsPerDay = 86400000;

const QDate &dayOne()
{
    static const QDate d(1, 1, 1);
    return d;
}

struct Prop
{
    QString Name;
    quint16 Type = 0;
    int Size = 0;
    QByteArray Data;           // fixed or varying value
    QVector<quint64> Elements; // array elements (integers)
};

class Reader
{
public:
    Reader(const QByteArray &bytes, const QString &file) : m_b(bytes), m_file(file) {}

    [[noreturn]] void fail(const QString &reason) const
    {
        throw EBrError(BrCdsBadFile(m_file, reason));
    }
    void need(qint64 n) const
    {
        if (n < 0 || m_pos + n > m_b.size())
            fail(QStringLiteral("file troncato (posizione %1)").arg(m_pos));
    }
    const uchar *take(qint64 n)
    {
        need(n);
        const uchar *p = reinterpret_cast<const uchar *>(m_b.constData()) + m_pos;
        m_pos += n;
        return p;
    }
    QByteArray bytes(qint64 n)
    {
        const uchar *p = take(n);
        return QByteArray(reinterpret_cast<const char *>(p), n);
    }
    quint8 u8() { return *take(1); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    qint32 i32() { return qFromLittleEndian<qint32>(take(4)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    quint64 uint(int size)
    {
        switch (size) {
        case 1:
            return u8();
        case 2:
            return u16();
        case 4:
            return u32();
        case 8:
            return qFromLittleEndian<quint64>(take(8));
        default:
            fail(QStringLiteral("dimensione di un numero non valida (%1)").arg(size));
        }
    }
    qint64 sint(int size)
    {
        const quint64 v = uint(size);
        switch (size) {
        case 1:
            return qint8(v);
        case 2:
            return qint16(v);
        case 4:
            return qint32(v);
        default:
            return qint64(v);
        }
    }
    QString name() { return BrWin1252::Decode(bytes(u8())); }
    Prop prop()
    {
        Prop p;
        p.Name = name();
        p.Size = qint16(u16());
        p.Type = u16();
        if (p.Size < 0)
            fail(QStringLiteral("proprietà %1 con dimensione negativa").arg(p.Name));
        if (p.Type & kArray) {
            const qint32 count = i32();
            if (count < 0 || qint64(count) * p.Size > remaining())
                fail(QStringLiteral("proprietà %1 troncata").arg(p.Name));
            if (p.Size == 1 || p.Size == 2 || p.Size == 4 || p.Size == 8) {
                p.Elements.reserve(count);
                for (qint32 i = 0; i < count; ++i)
                    p.Elements.append(uint(p.Size));
            } else {
                take(qint64(count) * p.Size); // elements we do not read
            }
        } else if (p.Type & kVarying) {
            if (p.Size != 1 && p.Size != 2 && p.Size != 4)
                fail(QStringLiteral("proprietà %1 con lunghezza non valida").arg(p.Name));
            p.Data = bytes(qint64(uint(p.Size)));
        } else {
            p.Data = bytes(p.Size);
        }
        return p;
    }
    qint64 pos() const { return m_pos; }
    qint64 remaining() const { return m_b.size() - m_pos; }

private:
    const QByteArray &m_b;
    QString m_file;
    qint64 m_pos = 0;
};

quint64 propUInt(const Prop &p)
{
    quint64 v = 0;
    for (int i = int(qMin<qsizetype>(p.Data.size(), 8)) - 1; i >= 0; --i)
        v = (v << 8) | uchar(p.Data.at(i));
    return v;
}

QString propText(const Prop &p)
{
    QByteArray d = p.Data;
    const qsizetype nul = d.indexOf('\0');
    if (nul >= 0)
        d.truncate(nul);
    return BrWin1252::Decode(d);
}

struct Column
{
    TBrCdsField Field;
    quint16 Base = 0;
    bool Varying = false;
    int Size = 0;
};

QString cutAtNul(const QByteArray &raw)
{
    const qsizetype nul = raw.indexOf('\0');
    return BrWin1252::Decode(nul >= 0 ? raw.left(nul) : raw);
}

QString utf16(Reader &r, const QByteArray &raw)
{
    if (raw.size() % 2)
        r.fail(QStringLiteral("testo UTF-16 di lunghezza dispari"));
    QString s(raw.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return s;
}

QVariant readBcd(Reader &r, const QByteArray &raw, const QString &field)
{
    if (raw.size() < 2)
        r.fail(QStringLiteral("valore decimale troncato nel campo %1").arg(field));
    const int precision = uchar(raw.at(0));
    const int places = uchar(raw.at(1)) & 0x3F;
    const bool negative = uchar(raw.at(1)) & 0x80;
    if (precision > 2 * (raw.size() - 2) || places > precision || precision > 64)
        r.fail(QStringLiteral("valore decimale non valido nel campo %1").arg(field));
    QString digits;
    for (int i = 0; i < precision; ++i) {
        const uchar b = uchar(raw.at(2 + i / 2));
        const int d = (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
        if (d > 9)
            r.fail(QStringLiteral("cifra decimale non valida nel campo %1").arg(field));
        digits += QChar(u'0' + d);
    }
    if (digits.isEmpty())
        return 0.0;
    if (places > 0)
        digits.insert(precision - places, QLatin1Char('.'));
    const double v = digits.toDouble();
    return negative ? -v : v;
}

QDateTime fromMsecs(Reader &r, double ms, const QString &field)
{
    if (!std::isfinite(ms) || ms < kMsPerDay || ms > 3652060.0 * kMsPerDay)
        r.fail(QStringLiteral("data e ora non valide nel campo %1").arg(field));
    qint64 total = qint64(std::llround(ms));
    const qint64 days = total / kMsPerDay;
    const int msOfDay = int(total - days * kMsPerDay);
    return QDateTime(dayOne().addDays(days - 1), QTime::fromMSecsSinceStartOfDay(msOfDay));
}

QVariant readValue(Reader &r, const Column &c)
{
    const QString &name = c.Field.Name;
    QByteArray raw;
    if (c.Varying) {
        const quint64 len = r.uint(c.Size);
        if (len > quint64(r.remaining()))
            r.fail(QStringLiteral("valore troncato nel campo %1").arg(name));
        raw = r.bytes(qint64(len));
    }
    switch (c.Field.Type) {
    case TBrCdsFieldType::Integer:
        return qlonglong(r.sint(c.Size));
    case TBrCdsFieldType::UInteger:
        return qulonglong(r.uint(c.Size));
    case TBrCdsFieldType::Boolean:
        return r.uint(c.Size) != 0;
    case TBrCdsFieldType::Float: {
        if (c.Size == 4) {
            const quint32 bits = r.u32();
            float f;
            std::memcpy(&f, &bits, 4);
            return double(f);
        }
        const quint64 bits = r.uint(8);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case TBrCdsFieldType::Bcd:
        return readBcd(r, r.bytes(c.Size), name);
    case TBrCdsFieldType::Date: {
        const qint32 days = r.i32();
        if (days <= 0)
            return QVariant();
        if (days > 3652060)
            r.fail(QStringLiteral("data non valida nel campo %1").arg(name));
        return dayOne().addDays(days - 1);
    }
    case TBrCdsFieldType::Time: {
        const qint32 ms = r.i32();
        if (ms < 0 || ms >= kMsPerDay)
            r.fail(QStringLiteral("ora non valida nel campo %1").arg(name));
        return QTime::fromMSecsSinceStartOfDay(ms);
    }
    case TBrCdsFieldType::DateTime: {
        if (c.Size == 16) {
            const int year = qint16(r.u16());
            const int month = r.u16(), day = r.u16(), hour = r.u16(), minute = r.u16(),
                      second = r.u16();
            const quint32 fraction = r.u32();
            const QDate d(year, month, day);
            const QTime t(hour, minute, second, int(fraction % 1000));
            if (year == 0 && month == 0 && day == 0)
                return QVariant();
            if (!d.isValid() || !t.isValid())
                r.fail(QStringLiteral("data e ora non valide nel campo %1").arg(name));
            return QDateTime(d, t);
        }
        const quint64 bits = r.uint(8);
        double ms;
        std::memcpy(&ms, &bits, 8);
        if (ms == 0)
            return QVariant();
        return fromMsecs(r, ms, name);
    }
    case TBrCdsFieldType::String:
        return cutAtNul(c.Varying ? raw : r.bytes(c.Size));
    case TBrCdsFieldType::WideString:
        return utf16(r, c.Varying ? raw : r.bytes(c.Size));
    case TBrCdsFieldType::Memo:
        return BrWin1252::Decode(raw);
    case TBrCdsFieldType::WideMemo:
        return utf16(r, raw);
    case TBrCdsFieldType::Blob:
    case TBrCdsFieldType::Bytes:
        return c.Varying ? raw : r.bytes(c.Size);
    }
    return QVariant();
}

Column readColumn(Reader &r)
{
    Column c;
    c.Field.Name = r.name();
    c.Size = qint16(r.u16());
    const quint16 type = r.u16();
    c.Field.Attributes = r.u16();
    const int nProps = r.u16();
    QString subType;
    int width = -1, decimals = 0;
    for (int i = 0; i < nProps; ++i) {
        const Prop p = r.prop();
        if (p.Name.compare(QLatin1String("SUBTYPE"), Qt::CaseInsensitive) == 0)
            subType = propText(p);
        else if (p.Name.compare(QLatin1String("WIDTH"), Qt::CaseInsensitive) == 0)
            width = int(qMin<quint64>(propUInt(p), 1 << 30));
        else if (p.Name.compare(QLatin1String("DECIMALS"), Qt::CaseInsensitive) == 0)
            decimals = int(qMin<quint64>(propUInt(p), 64));
    }
    const QString &n = c.Field.Name;
    c.Base = type & kTypeMask;
    c.Varying = type & kVarying;
    c.Field.SubType = subType;
    if ((type & kArray) || c.Base == dsADT || c.Base == dsARRAY || c.Base == dsEMBEDDEDTBL ||
        c.Base == dsREF)
        r.fail(QStringLiteral("il campo %1 è una tabella annidata o un campo composto, "
                              "non supportato")
                   .arg(n));
    const auto sizeIn = [&](std::initializer_list<int> sizes) {
        for (int s : sizes) {
            if (c.Size == s)
                return;
        }
        r.fail(QStringLiteral("dimensione %1 non valida per il campo %2").arg(c.Size).arg(n));
    };
    if (c.Varying && c.Base != dsZSTRING && c.Base != dsUNICODE && c.Base != dsBYTES)
        r.fail(QStringLiteral("tipo %1 non supportato per il campo %2").arg(type).arg(n));
    if (c.Varying)
        sizeIn({1, 2, 4});
    switch (c.Base) {
    case dsINT:
    case dsUINT:
        sizeIn({1, 2, 4, 8});
        c.Field.Type = c.Base == dsINT ? TBrCdsFieldType::Integer : TBrCdsFieldType::UInteger;
        c.Field.Width = c.Size;
        break;
    case dsBOOL:
        sizeIn({1, 2, 4});
        c.Field.Type = TBrCdsFieldType::Boolean;
        c.Field.Width = c.Size;
        break;
    case dsFLOAT:
        sizeIn({4, 8});
        c.Field.Type = TBrCdsFieldType::Float;
        c.Field.Width = c.Size;
        break;
    case dsBCD:
        if (c.Size < 2 || c.Size > 34)
            r.fail(QStringLiteral("dimensione %1 non valida per il campo %2").arg(c.Size).arg(n));
        c.Field.Type = TBrCdsFieldType::Bcd;
        c.Field.Width = width >= 0 ? width : 2 * (c.Size - 2);
        c.Field.Decimals = decimals;
        break;
    case dsDATE:
    case dsTIME:
        sizeIn({4});
        c.Field.Type = c.Base == dsDATE ? TBrCdsFieldType::Date : TBrCdsFieldType::Time;
        break;
    case dsTIMESTAMP:
        sizeIn({8, 16});
        c.Field.Type = TBrCdsFieldType::DateTime;
        break;
    case dsZSTRING:
        if (!c.Varying && (c.Size < 1))
            r.fail(QStringLiteral("dimensione non valida per il campo %1").arg(n));
        c.Field.Type = TBrCdsFieldType::String;
        c.Field.Width = width >= 0 ? width : c.Size;
        break;
    case dsUNICODE:
        if (!c.Varying && (c.Size < 2))
            r.fail(QStringLiteral("dimensione non valida per il campo %1").arg(n));
        c.Field.Type = TBrCdsFieldType::WideString;
        c.Field.Width = width >= 0 ? width : c.Size;
        break;
    case dsBYTES:
        if (!c.Varying && c.Size < 1)
            r.fail(QStringLiteral("dimensione non valida per il campo %1").arg(n));
        if (!c.Varying || subType.isEmpty())
            c.Field.Type = TBrCdsFieldType::Bytes;
        else if (subType.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0)
            c.Field.Type = TBrCdsFieldType::WideMemo;
        else if (subType.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 ||
                 subType.compare(QLatin1String("Formatted"), Qt::CaseInsensitive) == 0)
            c.Field.Type = TBrCdsFieldType::Memo;
        else
            c.Field.Type = TBrCdsFieldType::Blob;
        c.Field.Width = width >= 0 ? width : (c.Varying ? 0 : c.Size);
        break;
    default:
        r.fail(QStringLiteral("tipo %1 non supportato per il campo %2").arg(type).arg(n));
    }
    return c;
}

// Writing ---------------------------------------------------------------------------------------

class Writer
{
public:
    QByteArray b;
    void u8(quint8 v) { b.append(char(v)); }
    void u16(quint16 v) { uint(v, 2); }
    void i32(qint32 v) { uint(quint32(v), 4); }
    void uint(quint64 v, int size)
    {
        for (int i = 0; i < size; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    }
    void name(const QString &n)
    {
        const QByteArray e = BrWin1252::Encode(n).left(255);
        u8(quint8(e.size()));
        b.append(e);
    }
    void uintProp(const QString &n, quint16 v)
    {
        name(n);
        u16(2);
        u16(dsUINT);
        u16(v);
    }
    void textProp(const QString &n, const QString &v)
    {
        QByteArray e = BrWin1252::Encode(v);
        e.append('\0');
        name(n);
        u16(2);
        u16(dsZSTRING | kVarying);
        u16(quint16(e.size()));
        b.append(e);
    }
};

[[noreturn]] void writeFail(const QString &why)
{
    throw EBrError(QStringLiteral("Impossibile scrivere il pacchetto di dati: %1").arg(why));
}

int prefixFor(const TBrCdsField &f)
{
    switch (f.Type) {
    case TBrCdsFieldType::String:
        return f.Width > 255 ? 2 : 1;
    case TBrCdsFieldType::WideString:
    case TBrCdsFieldType::Bytes:
        return 2;
    default:
        return 4;
    }
}

void writeColumn(Writer &w, const TBrCdsField &f)
{
    w.name(f.Name);
    const auto head = [&](int size, quint16 type, int nProps) {
        w.u16(quint16(size));
        w.u16(type);
        w.u16(quint16(f.Attributes));
        w.u16(quint16(nProps));
    };
    switch (f.Type) {
    case TBrCdsFieldType::Integer:
    case TBrCdsFieldType::UInteger: {
        const int size = f.Width == 1 || f.Width == 2 || f.Width == 8 ? f.Width : 4;
        head(size, f.Type == TBrCdsFieldType::Integer ? dsINT : dsUINT, 0);
        break;
    }
    case TBrCdsFieldType::Boolean:
        head(2, dsBOOL, 0);
        break;
    case TBrCdsFieldType::Float:
        head(8, dsFLOAT, 0);
        break;
    case TBrCdsFieldType::Bcd:
        head(34, dsBCD, 2);
        w.uintProp(QStringLiteral("WIDTH"), quint16(f.Width > 0 ? f.Width : 32));
        w.uintProp(QStringLiteral("DECIMALS"), quint16(f.Decimals));
        break;
    case TBrCdsFieldType::Date:
        head(4, dsDATE, 0);
        break;
    case TBrCdsFieldType::Time:
        head(4, dsTIME, 0);
        break;
    case TBrCdsFieldType::DateTime:
        head(8, dsTIMESTAMP, 0);
        break;
    case TBrCdsFieldType::String:
        head(prefixFor(f), dsZSTRING | kVarying, 1);
        w.uintProp(QStringLiteral("WIDTH"), quint16(f.Width > 0 ? f.Width : 255));
        break;
    case TBrCdsFieldType::WideString:
        head(2, dsUNICODE | kVarying, 1);
        w.uintProp(QStringLiteral("WIDTH"), quint16(f.Width > 0 ? f.Width : 255));
        break;
    case TBrCdsFieldType::Memo:
    case TBrCdsFieldType::WideMemo:
    case TBrCdsFieldType::Blob:
        head(4, dsBYTES | kVarying, 1);
        w.textProp(QStringLiteral("SUBTYPE"),
                   !f.SubType.isEmpty()                  ? f.SubType
                   : f.Type == TBrCdsFieldType::Memo     ? QStringLiteral("Text")
                   : f.Type == TBrCdsFieldType::WideMemo ? QStringLiteral("WideText")
                                                         : QStringLiteral("Binary"));
        break;
    case TBrCdsFieldType::Bytes:
        head(2, dsBYTES | kVarying, 1);
        w.uintProp(QStringLiteral("WIDTH"), quint16(f.Width > 0 ? f.Width : 255));
        break;
    }
}

void writeVarying(Writer &w, const QByteArray &data, int prefix)
{
    if (prefix < 4 && data.size() >= (qsizetype(1) << (8 * prefix)))
        writeFail(QStringLiteral("valore troppo lungo"));
    w.uint(quint64(data.size()), prefix);
    w.b.append(data);
}

QByteArray utf16le(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

void writeValue(Writer &w, const TBrCdsField &f, const QVariant &v)
{
    switch (f.Type) {
    case TBrCdsFieldType::Integer:
    case TBrCdsFieldType::UInteger: {
        const int size = f.Width == 1 || f.Width == 2 || f.Width == 8 ? f.Width : 4;
        w.uint(quint64(v.toLongLong()), size);
        break;
    }
    case TBrCdsFieldType::Boolean:
        w.u16(v.toBool() ? 0xFFFF : 0);
        break;
    case TBrCdsFieldType::Float: {
        const double d = v.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        w.uint(bits, 8);
        break;
    }
    case TBrCdsFieldType::Bcd: {
        const double d = v.toDouble();
        QString digits = QString::number(std::fabs(d), 'f', f.Decimals).remove(QLatin1Char('.'));
        while (digits.size() > f.Decimals + 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() > 64)
            writeFail(QStringLiteral("numero decimale troppo grande"));
        QByteArray raw(34, '\0');
        raw[0] = char(digits.size());
        raw[1] = char((f.Decimals & 0x3F) | (d < 0 ? 0x80 : 0));
        for (int i = 0; i < digits.size(); ++i) {
            const int dig = digits.at(i).unicode() - '0';
            raw[2 + i / 2] = char(uchar(raw[2 + i / 2]) | (i % 2 == 0 ? dig << 4 : dig));
        }
        w.b.append(raw);
        break;
    }
    case TBrCdsFieldType::Date:
        w.i32(qint32(dayOne().daysTo(v.toDate()) + 1));
        break;
    case TBrCdsFieldType::Time:
        w.i32(v.toTime().msecsSinceStartOfDay());
        break;
    case TBrCdsFieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        const double ms =
            double(dayOne().daysTo(dt.date()) + 1) * kMsPerDay + dt.time().msecsSinceStartOfDay();
        quint64 bits;
        std::memcpy(&bits, &ms, 8);
        w.uint(bits, 8);
        break;
    }
    case TBrCdsFieldType::String:
        writeVarying(w, BrWin1252::Encode(v.toString()), prefixFor(f));
        break;
    case TBrCdsFieldType::WideString:
    case TBrCdsFieldType::WideMemo:
        writeVarying(w, utf16le(v.toString()), prefixFor(f));
        break;
    case TBrCdsFieldType::Memo:
        writeVarying(w, BrWin1252::Encode(v.toString()), 4);
        break;
    case TBrCdsFieldType::Blob:
    case TBrCdsFieldType::Bytes:
        writeVarying(w, v.toByteArray(), prefixFor(f));
        break;
    }
}
} // namespace

TBrCdsPacket BrCdsReadBinary(const QByteArray &bytes, const QString &fileName)
{
    Reader r(bytes, fileName);
    if (r.bytes(4) != kMagic)
        r.fail(QStringLiteral("firma del pacchetto binario assente"));
    r.i32(); // version
    r.i32();
    const int nFields = r.u16();
    const qint32 nRows = r.i32();
    r.i32();
    const int headerSize = r.u16();
    if (nRows < 0)
        r.fail(QStringLiteral("numero di righe negativo"));

    QVector<Column> cols;
    TBrCdsPacket packet;
    for (int i = 0; i < nFields; ++i) {
        cols.append(readColumn(r));
        packet.Fields.append(cols.last().Field);
    }
    const int nProps = r.u16();
    for (int i = 0; i < nProps; ++i) {
        const Prop p = r.prop();
        if (p.Name.compare(QLatin1String("CHANGE_LOG"), Qt::CaseInsensitive) == 0) {
            if (!(p.Type & kArray) || p.Elements.size() % 3)
                r.fail(QStringLiteral("registro delle modifiche non valido"));
            for (quint64 e : p.Elements) {
                if (e > quint64(std::numeric_limits<qint32>::max()))
                    r.fail(QStringLiteral("registro delle modifiche non valido"));
                packet.ChangeLog.append(qint32(e));
            }
        } else if (p.Name.compare(QLatin1String("LCID"), Qt::CaseInsensitive) == 0) {
            packet.Lcid = int(propUInt(p) & 0x7FFFFFFF);
        }
    }
    if ((r.pos() & 0xFFFF) != headerSize)
        r.fail(QStringLiteral("intestazione incoerente"));

    const int statusBytes = (nFields * 2 + 7) / 8;
    if (qint64(nRows) * (1 + statusBytes) > r.remaining())
        r.fail(QStringLiteral("file troncato: %1 righe annunciate").arg(nRows));
    packet.Rows.reserve(nRows);
    for (qint32 row = 0; row < nRows; ++row) {
        TBrCdsRawRow raw;
        raw.RowStatus = r.u8();
        const QByteArray bits = r.bytes(statusBytes);
        raw.Values.reserve(nFields);
        raw.FieldStates.reserve(nFields);
        for (int f = 0; f < nFields; ++f) {
            const quint8 st = (uchar(bits.at(f / 4)) >> ((f % 4) * 2)) & 3;
            if (st == 3)
                r.fail(QStringLiteral("stato di campo non valido alla riga %1").arg(row + 1));
            raw.FieldStates.append(st);
            raw.Values.append(st == TBrCdsRawRow::HasValue ? readValue(r, cols[f]) : QVariant());
        }
        packet.Rows.append(raw);
    }
    if (r.remaining() != 0)
        r.fail(QStringLiteral("dati in eccesso dopo l'ultima riga"));
    return packet;
}

QByteArray BrCdsWriteBinary(const TBrCdsPacket &packet)
{
    const int nFields = int(packet.Fields.size());
    if (nFields > 0xFFFF)
        writeFail(QStringLiteral("troppi campi"));
    Writer w;
    w.b.append(kMagic);
    w.i32(1);
    w.i32(24);
    w.u16(quint16(nFields));
    w.i32(qint32(packet.Rows.size()));
    w.i32(3);
    w.u16(0); // offset of the first record, set below
    for (const TBrCdsField &f : packet.Fields)
        writeColumn(w, f);
    int nProps = 0;
    if (!packet.ChangeLog.isEmpty())
        ++nProps;
    if (packet.Lcid)
        ++nProps;
    w.u16(quint16(nProps));
    if (!packet.ChangeLog.isEmpty()) {
        w.name(QStringLiteral("CHANGE_LOG"));
        w.u16(4);
        w.u16(dsUINT | kArray);
        w.i32(qint32(packet.ChangeLog.size()));
        for (qint32 e : packet.ChangeLog)
            w.uint(quint32(e), 4);
    }
    if (packet.Lcid) {
        w.name(QStringLiteral("LCID"));
        w.u16(4);
        w.u16(dsUINT);
        w.uint(quint32(packet.Lcid), 4);
    }
    if (w.b.size() > 0xFFFF)
        writeFail(QStringLiteral("intestazione troppo grande"));
    const quint16 header = quint16(w.b.size());
    w.b[22] = char(header & 0xFF);
    w.b[23] = char(header >> 8);

    const int statusBytes = (nFields * 2 + 7) / 8;
    for (const TBrCdsRawRow &row : packet.Rows) {
        w.u8(row.RowStatus);
        QByteArray bits(statusBytes, '\0');
        QVector<quint8> states(nFields);
        for (int f = 0; f < nFields; ++f) {
            const QVariant v = row.Values.value(f);
            states[f] = row.FieldStates.isEmpty()
                            ? quint8(v.isNull() ? TBrCdsRawRow::IsNull : TBrCdsRawRow::HasValue)
                            : row.FieldStates.value(f);
            bits[f / 4] = char(uchar(bits[f / 4]) | ((states[f] & 3) << ((f % 4) * 2)));
        }
        w.b.append(bits);
        for (int f = 0; f < nFields; ++f) {
            if (states[f] == TBrCdsRawRow::HasValue)
                writeValue(w, packet.Fields[f], row.Values.value(f));
        }
    }
    return w.b;
}
