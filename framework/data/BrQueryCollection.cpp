/*
 * Opens a select as a dataset and turns posts and deletes into SQL statements. Opening binds the
 * dataset's parameters, runs the select, builds the fields from the result and pulls rows through
 * a forward-only cursor; at the end of the data the cursor is dropped or parked for the next open.
 * Posting and deleting both end in runStatements, which takes the statements set for that kind or,
 * with AutoBuildSQL, derives one by matching the select text with regular expressions. The open
 * and parked cursors share the kept text, and clearing that text is what stops a cursor still open
 * from being parked later.
 */
#include "BrQueryCollection.h"

#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrSqlErrors.h"
#include "BrSqlParams.h"
#include "BrSqlText.h"
#include "BrTransaction.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

// ---- TBrFieldValue

void TBrFieldValue::Add(const QString &name, const QVariant &value, int flags)
{
    Q_UNUSED(flags);
    // Names are unique without regard to case: adding "id" after "ID" replaces the value in place
    // and keeps the first spelling and position.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_values[i] = value;
            return;
        }
    }
    m_names << name;
    m_values << value;
}

bool TBrFieldValue::Contains(const QString &name) const
{
    bool found = false;
    Value(name, &found);
    return found;
}

// An entry holding a null value and a missing entry both return a null QVariant; only the found
// flag tells them apart, and runStatements relies on it so that a handler can force a null.
QVariant TBrFieldValue::Value(const QString &name, bool *found) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return m_values.at(i);
        }
    }
    if (found)
        *found = false;
    return QVariant();
}

void TBrFieldValue::Clear()
{
    m_names.clear();
    m_values.clear();
}

// ---- TBrQueryCollection

namespace {
// Maps the driver's value type to the dataset's field type. The blob subtype matters only for byte
// arrays, and a type not listed gives ftUnknown.
TBrFieldType typeOf(const QSqlField &f, int blobSubType)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        return ftInteger;
    case QMetaType::Short:
    case QMetaType::UShort:
        return ftSmallint;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::QString:
        return ftString;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QByteArray:
        // Subtype 1 is Firebird's text blob; any other subtype stays binary and is not decoded
        // when rows are fetched.
        return blobSubType == 1 ? ftMemo : ftBlob;
    default:
        return ftUnknown;
    }
}

QString kindText(TBrStatementKind kind)
{
    switch (kind) {
    case skInsert:
        return QStringLiteral("inserimento");
    case skDelete:
        return QStringLiteral("cancellazione");
    default:
        return QStringLiteral("modifica");
    }
}

// Gives the table name in upper case when the text begins with INSERT INTO, otherwise an empty
// string, which makes the caller fall back on the table of the select.
QString insertTable(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*INSERT\\s+INTO\\s+\"?([A-Za-z0-9_$]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// Splits a column list at the commas of its code outside brackets (not in constants, quoted
// names or comments).
QStringList splitColumns(const QString &cols)
{
    return BrSqlSplitTopLevel(cols, false);
}

// What a select reveals about writing back. Columns and Names run in parallel: "NOME AS N" puts
// NOME in Columns and N in Names. Plain stays false when the text cannot be written automatically.
struct SelectShape
{
    bool Plain = false;
    QString Table;
    QStringList Columns; // real column names
    QStringList Names;   // field names (alias when given)
    bool Star = false;
};

SelectShape selectShape(const QString &text)
{
    SelectShape s;
    // Comments say nothing about what is written.
    const QString sql = BrSqlStripComments(text);
    // The lazy groups stop at the first FROM and then at the first WHERE, ORDER BY, GROUP BY or
    // end of text, so group 1 is the column list and group 2 the FROM clause.
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+(?:DISTINCT\\s+)?(.*?)\\s+FROM\\s+(.*?)"
                       "(?:\\s+WHERE\\s|\\s+ORDER\\s+BY\\s|\\s+GROUP\\s+BY\\s|\\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return s;
    // The first table of the FROM clause is the one written; in a join only the columns of its
    // alias are written back.
    const QString from = m.captured(2).trimmed();
    static const QRegularExpression fromRe(
        QStringLiteral("^\"?([A-Za-z0-9_$]+)\"?(?:\\s+(?:AS\\s+)?([A-Za-z0-9_$]+))?(\\s+.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto fm = fromRe.match(from);
    if (!fm.hasMatch())
        return s;
    QString alias = fm.captured(2);
    QString rest = fm.captured(3).trimmed();
    static const QRegularExpression joinWord(
        QStringLiteral("^(INNER|LEFT|RIGHT|FULL|JOIN|CROSS|NATURAL)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Without an alias the pattern takes the join word for one: "T INNER JOIN U" gives alias INNER
    // and rest "JOIN U". The word goes back to the front of rest and the alias is emptied, so T
    // itself becomes the expected column prefix.
    if (joinWord.match(alias).hasMatch()) {
        rest = alias + QLatin1Char(' ') + rest;
        alias.clear();
    }
    if (!rest.isEmpty() &&
        !rest.contains(QRegularExpression(QStringLiteral("\\bJOIN\\b"),
                                          QRegularExpression::CaseInsensitiveOption)))
        return s; // a comma join or something else: not written automatically
    const bool join = !rest.isEmpty();
    s.Table = fm.captured(1).toUpper();
    static const QRegularExpression colRe(
        QStringLiteral(
            "^(?:([A-Za-z0-9_$]+)\\.)?([A-Za-z0-9_$]+)(?:\\s+(?:AS\\s+)?([A-Za-z0-9_$]+))?$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &c : splitColumns(m.captured(1))) {
        // A star is expanded later from the dataset's fields. In a join it is ignored, since those
        // fields may belong to other tables.
        if (c == QLatin1String("*") || c.endsWith(QLatin1String(".*"))) {
            if (!join)
                s.Star = true;
            continue;
        }
        const auto cm = colRe.match(c);
        if (!cm.hasMatch())
            continue; // an expression: not written back
        const QString prefix = cm.captured(1);
        // In a join a column counts only when its prefix is the first table's alias, or its name
        // when it has no alias. An unprefixed column is left out because its table is unknown.
        if (join && (prefix.isEmpty() ||
                     prefix.compare(alias.isEmpty() ? s.Table : alias, Qt::CaseInsensitive) != 0))
            continue;
        s.Columns << cm.captured(2);
        s.Names << (cm.captured(3).isEmpty() ? cm.captured(2) : cm.captured(3));
    }
    s.Plain = true;
    return s;
}
} // namespace

TBrQueryCollection::TBrQueryCollection(QObject *parent) : TBrDataSet(parent)
{
    // A negative count makes InternalFetch read to the end, so by default the whole result is
    // loaded at open.
    PacketRecords = -1;
}

TBrQueryCollection::~TBrQueryCollection() = default;

void TBrQueryCollection::SetCommandText(const QString &sql)
{
    // A prepared statement is tied to its text, so a different text must release it. Setting the
    // same text again keeps it, and the parameters are parsed in both cases.
    if (sql != m_commandText)
        ReleasePrepared();
    m_commandText = sql;
    m_params.ParseSQL(sql, true);
}

QString TBrQueryCollection::tableOfSelect() const
{
    if (!UpdateTableName.isEmpty())
        return UpdateTableName.toUpper();
    return selectShape(m_commandText).Table;
}

// For "SELECT ID, NOME AS N FROM T" with no KeyFieldName, the update is "UPDATE T SET NOME = :N
// WHERE ID = :BRCURRID" and the insert "INSERT INTO T (ID, NOME) VALUES (:BRGENID, :N)".
// Parameters carry field names, so that runStatements finds them in the row, while the SQL uses
// real column names.
QString TBrQueryCollection::BuildStatement(TBrStatementKind kind) const
{
    SelectShape s = selectShape(m_commandText);
    if (!s.Plain)
        return QString();
    const QString table = UpdateTableName.isEmpty() ? s.Table : UpdateTableName;
    // The star's columns come from the fields of the dataset, so a bare "SELECT *" yields no
    // statement until fields exist. Columns already listed by name are not added twice.
    if (s.Star) {
        for (int i = 0; i < FieldCount(); ++i) {
            const QString n = Fields(i)->FieldName;
            if (!s.Names.contains(n, Qt::CaseInsensitive)) {
                s.Columns << n;
                s.Names << n;
            }
        }
    }
    if (s.Columns.isEmpty())
        return QString();
    // The key is looked up among the field names, so an aliased key must be given by its alias.
    // Without KeyFieldName the first column is the key; a key that is not in the list yields no
    // statement.
    QString keyName = KeyFieldName.isEmpty() ? s.Names.first() : KeyFieldName;
    int keyPos = -1;
    for (int i = 0; i < s.Names.size(); ++i) {
        if (s.Names.at(i).compare(keyName, Qt::CaseInsensitive) == 0)
            keyPos = i;
    }
    if (keyPos < 0)
        return QString();
    const QString keyColumn = s.Columns.at(keyPos);
    switch (kind) {
    case skDelete:
        return QStringLiteral("DELETE FROM %1 WHERE %2 = :BRCURRID").arg(table, keyColumn);
    case skUpdate: {
        QStringList sets;
        for (int i = 0; i < s.Columns.size(); ++i) {
            if (i != keyPos)
                sets << QStringLiteral("%1 = :%2").arg(s.Columns.at(i), s.Names.at(i));
        }
        // With the key as the only column there is nothing to set, and an empty result makes
        // runStatements raise its error.
        if (sets.isEmpty())
            return QString();
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :BRCURRID")
            .arg(table, sets.join(QStringLiteral(", ")), keyColumn);
    }
    case skInsert: {
        QStringList cols, vals;
        for (int i = 0; i < s.Columns.size(); ++i) {
            cols << s.Columns.at(i);
            vals << (i == keyPos ? QStringLiteral(":BRGENID") : QLatin1Char(':') + s.Names.at(i));
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
    }
    }
    return QString();
}

void TBrQueryCollection::InternalOpen()
{
    if (!m_connection || !m_connection->Connected())
        throw EBrError(QStringLiteral("%1: connessione al database non disponibile.").arg(Name));
    if (m_commandText.trimmed().isEmpty())
        throw EBrError(QStringLiteral("%1: istruzione SQL non impostata.").arg(Name));
    // Only parameters that have been bound supply a value here; the others are reported as not
    // found.
    const auto binder = [this](const QString &name, bool &found) -> QVariant {
        TBrParam *p = m_params.FindParam(name);
        if (!p || !p->Bound) {
            found = false;
            return {};
        }
        found = true;
        return p->Value;
    };
    const bool inTransaction = m_connection->InTransaction();
    // A parked statement is executed again only for the same text and outside an explicit
    // transaction. Any other open releases it first, even if the text has not changed.
    const bool reuse = KeepPrepared && m_kept && !inTransaction && m_keptText == m_commandText;
    if (!reuse)
        ReleasePrepared();
    // The text is parsed once, not at every open of a detail.
    if (m_parsedText.isNull() || m_parsedText != m_commandText) {
        m_parsed = BrParseSql(m_commandText);
        m_parsedText = m_commandText;
    }
    const TBrParsedSql parsed = reuse ? m_keptParsed : m_parsed;
    try {
        if (reuse) {
            m_cursor = std::move(m_kept);
            BrBindExec(*m_cursor, parsed, m_commandText, binder);
        } else {
            m_cursor = std::make_unique<QSqlQuery>(m_connection->Database());
            m_cursor->setForwardOnly(true);
            // Remembered from the time of opening, because dropCursor may run after the
            // transaction has ended and must still know that this cursor belonged to it.
            m_cursorInTransaction = inTransaction;
            BrExecPrepared(*m_cursor, parsed, m_commandText, binder);
            if (KeepPrepared && !inTransaction) {
                m_keptText = m_commandText;
                m_keptParsed = parsed;
            }
        }
    } catch (...) {
        // After a failure neither the cursor nor its kept text may survive, otherwise the next
        // open would try to reuse a statement that did not execute.
        m_cursor.reset();
        ReleasePrepared();
        throw;
    }
    const QSqlRecord rec = m_cursor->record();
    ClearFields();
    m_textBlobColumns.clear();
    m_binaryBlobColumns.clear();
    // Subtypes are asked of the connection only when the result has a byte array column, sparing
    // other selects that call. A column without a known subtype counts as 0, a binary blob.
    QList<int> subTypes;
    for (int i = 0; i < rec.count(); ++i) {
        if (rec.field(i).metaType().id() == QMetaType::QByteArray) {
            subTypes = m_connection->BlobSubTypes(parsed.Positional);
            break;
        }
    }
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        const int sub = i < subTypes.size() ? subTypes.at(i) : 0;
        const TBrFieldType t = typeOf(f, sub);
        // The connection speaks UTF8: the driver gives text sizes in bytes, four a character.
        int size = qMax(0, f.length());
        // A text column reported with 40 bytes becomes a field of 10 characters; a size that is
        // not a multiple of four is left as it is.
        if (t == ftString && size % 4 == 0)
            size /= 4;
        AddField(f.name(), t, size);
        if (t == ftMemo)
            m_textBlobColumns << i;
        else if (t == ftBlob)
            m_binaryBlobColumns << i;
    }
    SetAllFetched(false);
    // A cursor opened inside an explicit transaction would not survive its end: fetch it all.
    InternalFetch(m_connection->InTransaction() ? -1 : PacketRecords);
}

// Appends up to count rows, or all that remain when count is negative. Without a cursor the data
// has already been read to the end, so it only confirms that.
void TBrQueryCollection::InternalFetch(int count)
{
    if (!m_cursor) {
        SetAllFetched(true);
        return;
    }
    const int n = FieldCount();
    int got = 0;
    while (count < 0 || got < count) {
        if (!m_cursor->next()) {
            // The error is copied before dropCursor, which may destroy the query. next() returns
            // false both at the end and on failure, and only this error separates the two; rows
            // appended before a failure stay in the dataset.
            const QSqlError err = m_cursor->lastError();
            SetAllFetched(true);
            dropCursor();
            if (err.isValid())
                throw EBrDatabaseError(BrSqlErrorText(err), m_commandText);
            return;
        }
        Row row(n);
        for (int i = 0; i < n; ++i)
            row[i] = m_cursor->value(i);
        for (int c : std::as_const(m_textBlobColumns)) {
            if (!row[c].isNull() && row[c].typeId() == QMetaType::QByteArray)
                row[c] = QString::fromUtf8(row[c].toByteArray());
        }
        AppendFetchedRow(std::move(row));
        ++got;
    }
}

void TBrQueryCollection::InternalClose()
{
    dropCursor();
}

void TBrQueryCollection::dropCursor()
{
    // The cursor is parked only if it was opened outside a transaction and its text is still
    // recorded. ReleasePrepared during reading clears that text, so the cursor is then destroyed
    // here instead.
    if (m_cursor && KeepPrepared && !m_cursorInTransaction && !m_keptText.isEmpty())
        m_kept = std::move(m_cursor);
    m_cursor.reset();
}

void TBrQueryCollection::ReleasePrepared()
{
    m_kept.reset();
    m_keptText.clear();
    m_keptParsed = TBrParsedSql();
}

void TBrQueryCollection::InternalPost(bool inserting, Row &record, const Row &oldRecord)
{
    runStatements(inserting ? skInsert : skUpdate, record, oldRecord);
}

void TBrQueryCollection::InternalDelete(const Row &record)
{
    // runStatements needs a record it can modify, although it writes into it only for an insert.
    Row r = record;
    runStatements(skDelete, r, record);
}

void TBrQueryCollection::ExecStatements(TBrStatementKind kind)
{
    CheckActive();
    if (CurrentRow() < 0)
        return;
    // The current values serve as both new and old record, so :BRCURRID is the current key. The
    // row is a copy: a key drawn by an insert reaches the event handlers but not the dataset.
    Row r(FieldCount());
    for (int i = 0; i < FieldCount(); ++i)
        r[i] = CurrentValue(i);
    const Row old = r;
    runStatements(kind, r, old);
}

void TBrQueryCollection::runStatements(TBrStatementKind kind, Row &record, const Row &oldRecord)
{
    // Statements set explicitly win over AutoBuildSQL, which is consulted only when the collection
    // of this kind is empty.
    const TBrSQLCollection &coll = kind == skInsert   ? SQLInsert
                                   : kind == skDelete ? SQLDelete
                                                      : SQLUpdate;
    QStringList statements = coll.All();
    if (statements.isEmpty() && AutoBuildSQL) {
        const QString built = BuildStatement(kind);
        if (!built.isEmpty())
            statements << built;
    }
    if (statements.isEmpty())
        throw EBrError(QStringLiteral("%1: %2 non consentita (nessuna istruzione SQL prevista).")
                           .arg(Name.isEmpty() ? QStringLiteral("Archivio") : Name,
                                kindText(kind).replace(0, 1, kindText(kind).at(0).toUpper())));
    if (!m_connection || !m_connection->Connected())
        throw EBrError(QStringLiteral("%1: connessione al database non disponibile.").arg(Name));

    TBrField *key = KeyField();
    const int keyCol = key ? key->Index() : -1;
    // One key is shared by all statements of the call, so a second insert can refer to the row
    // created by the first through :BRGENID or :BRCURRID.
    QVariant genId;
    TBrTransaction tr(m_connection);
    // When a transaction is already open the statements join it and the commit is left to whoever
    // started it. Failing to start one with none open is an error.
    const bool mine = tr.StartTransaction();
    if (!mine && !m_connection->InTransaction())
        throw EBrError(QStringLiteral("%1: impossibile avviare la transazione.").arg(Name));

    for (int i = 0; i < statements.size(); ++i) {
        TBrFieldValue values;
        TBrQueryProp prop;
        prop.DataSet = this;
        prop.FieldValue = &values;
        prop.Kind = kind;
        prop.Index = i;
        prop.SQL = statements.at(i);
        bool run = true;
        emit BrBeforeExec(prop, run);
        // A handler that clears run skips this statement and its After event; the following ones
        // still run.
        if (!run)
            continue;
        // Read after the event, so a text changed by the handler is the one parsed and executed.
        const QString &sql = prop.SQL;
        const TBrParsedSql parsed = BrParseSql(sql);
        auto binder = [&](const QString &name, bool &found) -> QVariant {
            found = true;
            if (name.compare(QLatin1String("BRGENID"), Qt::CaseInsensitive) == 0) {
                // The key is drawn at the first use of :BRGENID, for the table of the statement
                // that asks for it; inserts that never name it consume no key.
                if (genId.isNull()) {
                    QString table = insertTable(sql);
                    if (table.isEmpty())
                        table = tableOfSelect();
                    genId = m_connection->NewId(table);
                }
                return genId;
            }
            if (name.compare(QLatin1String("BRCURRID"), Qt::CaseInsensitive) == 0) {
                if (kind == skInsert)
                    return !genId.isNull() ? genId
                                           : (keyCol >= 0 ? record.value(keyCol) : QVariant());
                // The old record identifies the row, so an update still finds it when the key
                // itself has been edited.
                return keyCol >= 0 ? oldRecord.value(keyCol) : QVariant();
            }
            bool have = false;
            const QVariant v = values.Value(name, &have);
            if (have)
                return v;
            if (TBrField *f = FindField(name))
                return record.value(f->Index());
            if (TBrParam *p = m_params.FindParam(name))
                return p->Value;
            found = false;
            return {};
        };
        QSqlQuery *q = m_connection->PreparedInTransaction(parsed.Positional);
        BrBindExec(*q, parsed, sql, binder);
        // Frees the result while leaving the statement prepared; the query comes from the
        // connection and is not deleted here.
        q->finish();
        prop.NewKey = genId;
        if (kind == skInsert)
            emit BrAfterInsert(prop);
        else if (kind == skDelete)
            emit BrAfterDelete(prop);
        else
            emit BrAfterUpdate(prop);
    }
    if (mine)
        tr.Commit();
    // The drawn key enters the record only after all statements have succeeded, converted to the
    // key field's type, and only where the record has no key.
    if (kind == skInsert && keyCol >= 0 && !genId.isNull() &&
        BrVariant::IsNull(record.value(keyCol)))
        record[keyCol] = BrVariant::Coerce(genId, key->DataType);
}
