#pragma once

#include "BrDataSet.h"
#include "BrSqlParams.h"

#include <QSqlQuery>

#include <memory>

class TBrSQLConnection;
class TBrQueryCollection;

// Statement kinds of a post, as BrBeforeExec receives them.
enum TBrStatementKind { skUpdate = 0, skInsert = 1, skDelete = 2 };

// The field values that BrBeforeExec handlers add to a statement; they win over the row's fields.
class TBrFieldValue
{
public:
    void Add(const QString &name, const QVariant &value, int flags = 0);
    bool Contains(const QString &name) const;
    QVariant Value(const QString &name, bool *found = nullptr) const;
    int Count() const { return int(m_names.size()); }
    QString Name(int i) const { return m_names.at(i); }
    void Clear();

private:
    QStringList m_names;
    QVariantList m_values;
};

struct TBrQueryProp
{
    TBrQueryCollection *DataSet = nullptr;
    TBrFieldValue *FieldValue = nullptr;
    int Kind = skUpdate; // TBrStatementKind
    int Index = 0;       // position of the statement in its collection
    QString SQL;
    // After an insert: the key that :BRGENID gave the new row (null when none was drawn); the
    // record still holds no key while the After events run.
    QVariant NewKey;
};

// The statements of one change kind, run in order.
class TBrSQLCollection
{
public:
    void Add(const QString &sql) { m_items << sql; }
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    const QString &Items(int i) const { return m_items.at(i); }
    const QStringList &All() const { return m_items; }
    void SetText(const QStringList &items) { m_items = items; }

private:
    QStringList m_items;
};

enum TBrConfirmation { cfTrash = 0x1, cfDisable = 0x2, cfDelete = 0x4 };

// A dataset on a select statement of the connection, fetched in packets, whose posts and deletes
// run the statements of their kind in one transaction: ":BRGENID" is a new key from the key
// allocator, ":BRCURRID" the row's key, other parameters the BrBeforeExec field values, then the
// row's fields, then the dataset's own parameters, all by name without regard to case.
class TBrQueryCollection : public TBrDataSet
{
    Q_OBJECT
public:
    explicit TBrQueryCollection(QObject *parent = nullptr);
    ~TBrQueryCollection() override;

    void SetConnection(TBrSQLConnection *connection) { m_connection = connection; }
    TBrSQLConnection *Connection() const { return m_connection; }

    QString CommandText() const { return m_commandText; }
    // Sets the select and rebuilds the parameter list (values of names that stay are kept).
    void SetCommandText(const QString &sql);
    TBrParams &Params() { return m_params; }
    TBrParam *ParamByName(const QString &name) { return m_params.ParamByName(name); }

    TBrSQLCollection SQLInsert;
    TBrSQLCollection SQLUpdate;
    TBrSQLCollection SQLDelete;
    // Derives single-table statements from the select and the key field for the kinds that
    // have none.
    bool AutoBuildSQL = false;
    // The table written by AutoBuildSQL and named for :BRGENID when no INSERT names one.
    QString UpdateTableName;
    int Confirmations = 0; // TBrConfirmation flags, asked by the frames
    bool AllowCommandText = true;
    // Keeps the statement prepared between one open and the next (same text, outside explicit
    // transactions) until ReleasePrepared or a new text: for a detail reopened at every row of
    // its master. The statement then reads in one transaction of its own, opened when it was
    // prepared: release it when the work that reads it ends.
    bool KeepPrepared = false;
    void ReleasePrepared();

    // The statements AutoBuildSQL would produce, for a kind (empty when the select is not a
    // plain single-table select).
    QString BuildStatement(TBrStatementKind kind) const;
    // Runs the statements of a kind for the current record outside the editing cycle.
    void ExecStatements(TBrStatementKind kind);

signals:
    void BrBeforeExec(TBrQueryProp &prop, bool &run);
    void BrAfterInsert(TBrQueryProp &prop);
    void BrAfterUpdate(TBrQueryProp &prop);
    void BrAfterDelete(TBrQueryProp &prop);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalFetch(int count) override;
    void InternalPost(bool inserting, Row &record, const Row &oldRecord) override;
    void InternalDelete(const Row &record) override;

private:
    void runStatements(TBrStatementKind kind, Row &record, const Row &oldRecord);
    QString tableOfSelect() const;

    TBrSQLConnection *m_connection = nullptr;
    QString m_commandText;
    TBrParams m_params;
    void dropCursor();

    std::unique_ptr<QSqlQuery> m_cursor;
    bool m_cursorInTransaction = false;
    std::unique_ptr<QSqlQuery> m_kept;
    QString m_keptText;
    QString m_parsedText;
    TBrParsedSql m_parsed;
    TBrParsedSql m_keptParsed;
    QVector<int> m_textBlobColumns;
    QVector<int> m_binaryBlobColumns;
};
