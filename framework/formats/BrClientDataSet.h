#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// Client-dataset files: the compact binary packet and the XML data packet that the commission
// software leaves behind. Both are read into one model: ordered fields and the ordered current
// rows (pending changes applied: deleted and superseded versions are never seen). The format is
// told from the content, never from the file name. Every length and count is checked; a
// truncated or corrupt file raises EBrError before the caller sees any row.

enum class TBrCdsFieldType {
    Integer,  // signed, Width 1, 2, 4 or 8 bytes
    UInteger, // unsigned, Width 1, 2, 4 or 8 bytes
    Boolean,
    Float, // IEEE double (Width 8) or single (Width 4)
    Bcd,   // packed decimal; Width = precision, Decimals = scale
    Date,
    Time,
    DateTime,
    String,     // ANSI (Windows-1252); Width in characters
    WideString, // UTF-16
    Memo,       // text blob (ANSI)
    WideMemo,   // text blob (UTF-16)
    Blob,       // binary blob
    Bytes,      // fixed or varying bytes
};

struct TBrCdsField
{
    QString Name;
    TBrCdsFieldType Type = TBrCdsFieldType::String;
    int Width = 0;    // characters for strings, bytes for integers, precision for Bcd
    int Decimals = 0; // Bcd only
    QString SubType;  // "Text", "Binary", "WideText", ... for blobs
    int Attributes = 0;

    bool operator==(const TBrCdsField &o) const = default;
};

// One stored row as the file holds it, before pending changes are applied.
struct TBrCdsRawRow
{
    enum Status : quint8 {
        Unmodified = 0x00,
        Original = 0x01, // the original of a later version
        Deleted = 0x02,
        Inserted = 0x04,
        Modified = 0x08,
    };
    enum FieldStatus : quint8 { HasValue = 0, IsNull = 1, NotChanged = 2 };

    quint8 RowStatus = Unmodified;
    QVariantList Values;         // one per field; ignored where FieldStatus is not HasValue
    QVector<quint8> FieldStates; // empty: every non-null value present, null values IsNull
};

// A packet as stored: fields, rows in file order and the change log (triples of record number,
// previous version's record number or 0, status), numbers counted from 1.
struct TBrCdsPacket
{
    QVector<TBrCdsField> Fields;
    QVector<TBrCdsRawRow> Rows;
    QVector<qint32> ChangeLog;
    int Lcid = 0;
};

enum class TBrCdsFormat { Binary, Xml };

class TBrClientDataSet
{
public:
    TBrClientDataSet() = default;

    // Reads a file of either format. Raises EBrError ("File non trovato: ..." or the reason).
    static TBrClientDataSet LoadFromFile(const QString &fileName);
    // Reads bytes of either format; fileName only names the file in messages.
    static TBrClientDataSet LoadFromBytes(const QByteArray &bytes, const QString &fileName);
    static bool IsBinaryPacket(const QByteArray &bytes);
    // The current view of a stored packet: pending changes applied.
    static TBrClientDataSet FromPacket(const TBrCdsPacket &packet, const QString &fileName);

    QString FileName() const { return m_fileName; }
    const QVector<TBrCdsField> &Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    int RecordCount() const { return int(m_rows.size()); }

    // Without regard to case; the first of equal names. -1 when there is none.
    int FieldIndex(const QString &name) const;
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    // The index of a required field; raises EBrError naming the field and the file.
    int RequiredField(const QString &name) const;

    // The stored value (null QVariant for NULL), typed as the file types it.
    QVariant Value(int row, const QString &field) const;
    QVariant Value(int row, int field) const;
    bool IsNull(int row, const QString &field) const;

    // Conversions as the importers read fields. NULL gives 0, "" or an invalid date.
    qint64 AsInteger(int row, const QString &field) const;
    QString AsString(int row, const QString &field) const;
    QDate AsDate(int row, const QString &field) const;
    QDateTime AsDateTime(int row, const QString &field) const;

    // Building datasets (fixtures, tests).
    void AddField(const TBrCdsField &field) { m_fields.append(field); }
    void AppendRow(const QVariantList &values);

    // Writers, for test fixtures: the rows as unmodified rows.
    TBrCdsPacket ToPacket() const;
    QByteArray Save(TBrCdsFormat format) const;
    void SaveToFile(const QString &fileName, TBrCdsFormat format) const;

private:
    QString m_fileName;
    QVector<TBrCdsField> m_fields;
    QVector<QVariantList> m_rows;
};

// Readers and writers of the two physical formats (BrCdsBinary.cpp, BrCdsXml.cpp). Readers raise
// EBrError with the file name for a truncated, corrupt or unsupported packet.
TBrCdsPacket BrCdsReadBinary(const QByteArray &bytes, const QString &fileName);
QByteArray BrCdsWriteBinary(const TBrCdsPacket &packet);
TBrCdsPacket BrCdsReadXml(const QByteArray &bytes, const QString &fileName);
// encoding: "UTF-8" (declared) or empty (no declaration, Windows-1252 bytes).
QByteArray BrCdsWriteXml(const TBrCdsPacket &packet, const QByteArray &encoding = "UTF-8");

// The message of a refused packet.
QString BrCdsBadFile(const QString &fileName, const QString &reason);
