/*
 * Holds a client dataset in memory as a field list and rows of QVariant, and loads, queries and
 * saves it. LoadFromFile hands the bytes to LoadFromBytes, which picks the binary or XML reader by
 * the leading bytes; FromPacket then folds the row versions into current rows. The As methods find
 * a field by name, fetch the cell through Value and convert it by the field's declared type.
 * Saving runs the other way, through ToPacket and one of the writers. FromPacket and AppendRow
 * store exactly one value per field in each row, and Value relies on that.
 */
#include "BrClientDataSet.h"

#include "BrExceptions.h"
#include "BrWin1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace {
const QByteArray kMagic("\x96\x19\xE0\xBD", 4);
// 256 MiB; a file of exactly this size still passes. LoadFromBytes doesn't apply the limit.
constexpr qint64 kMaxFileSize = qint64(256) * 1024 * 1024;

QString typeError(const QString &field, const QString &file, const QString &text)
{
    return QStringLiteral("Il campo %1 del file %2 non contiene un numero intero: \"%3\"")
        .arg(field, file, text);
}
} // namespace

// Returns only the text and leaves the throwing to the caller. It has external linkage because the
// XML reader's fail uses it too.
QString BrCdsBadFile(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Il file %1 non è un file di dati leggibile: %2").arg(fileName, reason);
}

bool TBrClientDataSet::IsBinaryPacket(const QByteArray &bytes)
{
    return bytes.startsWith(kMagic);
}

TBrClientDataSet TBrClientDataSet::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    // isFile is false for a directory as well as for a missing path, so both get this message and
    // not an error from open.
    if (!QFileInfo(fileName).isFile())
        throw EBrError(QStringLiteral("File non trovato: %1").arg(fileName));
    if (!f.open(QIODevice::ReadOnly))
        throw EBrError(
            QStringLiteral("Impossibile leggere il file %1: %2").arg(fileName, f.errorString()));
    if (f.size() > kMaxFileSize)
        throw EBrError(BrCdsBadFile(fileName, QStringLiteral("file troppo grande")));
    return LoadFromBytes(f.readAll(), fileName);
}

// Detects the format from the content; fileName serves only for messages and as the stored name.
// The reader gets all the bytes, since i is moved only to find the first markup character.
TBrClientDataSet TBrClientDataSet::LoadFromBytes(const QByteArray &bytes, const QString &fileName)
{
    if (IsBinaryPacket(bytes))
        return FromPacket(BrCdsReadBinary(bytes, fileName), fileName);
    // An XML packet: optional byte-order mark and blanks, then markup.
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return FromPacket(BrCdsReadXml(bytes, fileName), fileName);
    // UTF-16 has returned by now: its characters take two bytes, so a test for a single '<' byte
    // after the mark would not suit it.
    while (i < bytes.size() && QChar::isSpace(uchar(bytes.at(i))))
        ++i;
    if (i < bytes.size() && bytes.at(i) == '<')
        return FromPacket(BrCdsReadXml(bytes, fileName), fileName);
    throw EBrError(BrCdsBadFile(fileName, bytes.isEmpty() ? QStringLiteral("il file è vuoto")
                                                          : QStringLiteral("formato sconosciuto")));
}

// Reduces the packet's row versions to the rows as they stand now. It links each version to the
// one it replaces, then walks every chain from its oldest row and merges the values. The statuses
// and the change log aren't kept in the dataset.
TBrClientDataSet TBrClientDataSet::FromPacket(const TBrCdsPacket &packet, const QString &fileName)
{
    TBrClientDataSet ds;
    ds.m_fileName = fileName;
    ds.m_fields = packet.Fields;
    const int nFields = int(packet.Fields.size());
    const qsizetype n = packet.Rows.size();
    for (const TBrCdsRawRow &r : packet.Rows) {
        // FieldStates may be empty, as in rows read from XML, but otherwise needs one entry per
        // field; the merge below indexes both lists without further checks.
        if (r.Values.size() != nFields ||
            (!r.FieldStates.isEmpty() && r.FieldStates.size() != nFields))
            throw EBrError(BrCdsBadFile(fileName, QStringLiteral("riga incompleta")));
    }

    // Versions: prev[i] is the row that row i replaces, next[i] the row replacing row i.
    QVector<qsizetype> prev(n, -1), next(n, -1);
    const auto link = [&](qsizetype older, qsizetype newer) {
        // A newer version has to stand later in the packet, and a row has at most one predecessor
        // and one successor. Chains therefore can't branch or form a cycle, and the merge loop is
        // sure to end.
        if (older >= newer || next[older] != -1 || prev[newer] != -1)
            throw EBrError(BrCdsBadFile(fileName, QStringLiteral("registro delle modifiche "
                                                                 "incoerente")));
        next[older] = newer;
        prev[newer] = older;
    };
    if (!packet.ChangeLog.isEmpty()) {
        if (packet.ChangeLog.size() % 3 != 0)
            throw EBrError(BrCdsBadFile(fileName, QStringLiteral("registro delle modifiche "
                                                                 "incompleto")));
        // Each group of three starts with a 1-based row number and that of the row it replaces, 0
        // for none; the third number isn't read here. "3 1 8" links index 2 to index 0, while "1 0
        // 4" links nothing.
        for (qsizetype i = 0; i < packet.ChangeLog.size(); i += 3) {
            const qint64 rec = packet.ChangeLog[i];
            const qint64 old = packet.ChangeLog[i + 1];
            if (rec < 1 || rec > n || old < 0 || old > n)
                throw EBrError(BrCdsBadFile(fileName, QStringLiteral("registro delle modifiche "
                                                                     "fuori dai dati")));
            // A group that repeats an existing link is passed over; one that names a different
            // predecessor gets to link, which throws.
            if (old != 0 && prev[rec - 1] != old - 1)
                link(old - 1, rec - 1);
        }
    } else {
        // Without a change log (a delta packet) a modified row follows the original it replaces.
        QVector<qsizetype> open;
        for (qsizetype i = 0; i < n; ++i) {
            const quint8 st = packet.Rows[i].RowStatus;
            // Modified is tested before Original, so a row with both flags first closes the
            // previous original and then becomes open itself. In the other order it would be
            // linked to itself, which link refuses.
            if ((st & TBrCdsRawRow::Modified) && !open.isEmpty())
                link(open.takeLast(), i);
            if (st & TBrCdsRawRow::Original)
                open.append(i);
        }
    }

    for (qsizetype i = 0; i < n; ++i) {
        if (prev[i] != -1)
            continue; // shown at the place of the first version
        QVariantList values(nFields);
        qsizetype v = i, last = i;
        // last trails v by one step, so after the loop it is the index of the newest version.
        for (; v != -1; last = v, v = next[v]) {
            const TBrCdsRawRow &r = packet.Rows[v];
            for (int f = 0; f < nFields; ++f) {
                // Without field states a NULL counts as an explicit IsNull, so in XML rows an
                // attribute missing from a newer version clears the older value.
                const quint8 st = r.FieldStates.isEmpty()
                                      ? quint8(r.Values[f].isNull() ? TBrCdsRawRow::IsNull
                                                                    : TBrCdsRawRow::HasValue)
                                      : r.FieldStates[f];
                if (st == TBrCdsRawRow::HasValue)
                    values[f] = r.Values[f];
                else if (st == TBrCdsRawRow::IsNull || v == i)
                    values[f] = QVariant();
            }
        }
        // Only the newest version decides whether the row is gone.
        if (packet.Rows[last].RowStatus & TBrCdsRawRow::Deleted)
            continue;
        ds.m_rows.append(values);
    }
    return ds;
}

// Ignores letter case; with duplicate names the first field wins. Gives -1 for an unknown name,
// where RequiredField throws.
int TBrClientDataSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TBrClientDataSet::RequiredField(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EBrError(QStringLiteral("Campo %1 mancante nel file %2").arg(name, m_fileName));
    return i;
}

// Indexes out of range count as a programming error, unlike a field name missing from the file,
// which RequiredField reports as EBrError.
QVariant TBrClientDataSet::Value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        throw EBrInternalError(QStringLiteral("Riga %1 o campo %2 fuori dal file %3")
                                   .arg(row)
                                   .arg(field)
                                   .arg(m_fileName));
    return m_rows[row][field];
}

QVariant TBrClientDataSet::Value(int row, const QString &field) const
{
    return Value(row, RequiredField(field));
}

// A field that doesn't exist throws here too, rather than counting as NULL.
bool TBrClientDataSet::IsNull(int row, const QString &field) const
{
    return Value(row, field).isNull();
}

// NULL and blank text both give 0, so a caller that has to tell them from a real 0 needs IsNull.
qint64 TBrClientDataSet::AsInteger(int row, const QString &field) const
{
    const int f = RequiredField(field);
    const QVariant v = Value(row, f);
    if (v.isNull())
        return 0;
    switch (m_fields[f].Type) {
    case TBrCdsFieldType::Integer:
    case TBrCdsFieldType::UInteger:
        return v.toLongLong();
    case TBrCdsFieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case TBrCdsFieldType::Float:
    case TBrCdsFieldType::Bcd: {
        const double d = v.toDouble();
        // The bound lies just under the qint64 maximum of about 9.22e18, so qRound64 can't
        // overflow. NaN and infinity need their own test, since no comparison with NaN is true.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw EBrError(typeError(m_fields[f].Name, m_fileName, QString::number(d)));
        return qRound64(d);
    }
    default: {
        // Text fields holding digits are accepted, so " 12 " gives 12; a date arrives here as
        // dd/MM/yyyy and throws.
        const QString text = AsString(row, field).trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok)
            throw EBrError(typeError(m_fields[f].Name, m_fileName, text));
        return value;
    }
    }
}

// Gives text for display, day first and in a different form from the XML one. NULL gives an empty
// string.
QString TBrClientDataSet::AsString(int row, const QString &field) const
{
    const int f = RequiredField(field);
    const QVariant v = Value(row, f);
    if (v.isNull())
        return QString();
    switch (m_fields[f].Type) {
    case TBrCdsFieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TBrCdsFieldType::Float:
    case TBrCdsFieldType::Bcd:
        return QString::number(v.toDouble(), 'g', 15);
    case TBrCdsFieldType::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TBrCdsFieldType::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case TBrCdsFieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of midnight is taken as no time and left out.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case TBrCdsFieldType::Blob:
    case TBrCdsFieldType::Bytes:
        return BrWin1252::Decode(v.toByteArray());
    default:
        return v.toString();
    }
}

QDate TBrClientDataSet::AsDate(int row, const QString &field) const
{
    return AsDateTime(row, field).date();
}

// NULL and blank text give an invalid QDateTime; text that fits none of the formats throws.
QDateTime TBrClientDataSet::AsDateTime(int row, const QString &field) const
{
    const int f = RequiredField(field);
    const QVariant v = Value(row, f);
    if (v.isNull())
        return QDateTime();
    switch (m_fields[f].Type) {
    case TBrCdsFieldType::Date:
        return QDateTime(v.toDate(), QTime(0, 0));
    case TBrCdsFieldType::DateTime:
        return v.toDateTime();
    case TBrCdsFieldType::Time:
        // A bare time is put on 30 December 1899, the zero day of Delphi's TDateTime.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default: {
        const QString text = AsString(row, field).trimmed();
        if (text.isEmpty())
            return QDateTime();
        for (const QString &fmt :
             {QStringLiteral("dd/MM/yyyy hh:mm:ss"), QStringLiteral("dd/MM/yyyy hh:mm"),
              QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-ddThh:mm:ss"),
              QStringLiteral("yyyy-MM-dd")}) {
            // fromString has to match the whole text, so "31/12/2020 10:30" fails the first format
            // and fits the second. Formats without a time give midnight.
            const QDateTime dt = QDateTime::fromString(text, fmt);
            if (dt.isValid())
                return dt;
        }
        throw EBrError(QStringLiteral("Il campo %1 del file %2 non contiene una data: \"%3\"")
                           .arg(m_fields[f].Name, m_fileName, text));
    }
    }
}

// Values go by position in field order. With three fields, two values get a NULL added, and of
// four the last is dropped.
void TBrClientDataSet::AppendRow(const QVariantList &values)
{
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row.append(QVariant());
    row.resize(m_fields.size());
    m_rows.append(row);
}

// Each row goes out as a single current version: no change log, status or field states are set.
TBrCdsPacket TBrClientDataSet::ToPacket() const
{
    TBrCdsPacket p;
    p.Fields = m_fields;
    for (const QVariantList &r : m_rows) {
        TBrCdsRawRow raw;
        raw.Values = r;
        p.Rows.append(raw);
    }
    return p;
}

QByteArray TBrClientDataSet::Save(TBrCdsFormat format) const
{
    return format == TBrCdsFormat::Binary ? BrCdsWriteBinary(ToPacket())
                                          : BrCdsWriteXml(ToPacket());
}

void TBrClientDataSet::SaveToFile(const QString &fileName, TBrCdsFormat format) const
{
    // Built before the file is opened, so an exception from a writer leaves the disk untouched.
    const QByteArray bytes = Save(format);
    QSaveFile f(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit. If open or
    // write fails, commit isn't reached and the old file stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EBrError(
            QStringLiteral("Impossibile scrivere il file %1: %2").arg(fileName, f.errorString()));
}
