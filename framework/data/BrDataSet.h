#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

// Delphi-like datasets: fields, parameters, states, navigation, editing and the notifications
// that data sources, grids and controls follow.

enum TBrFieldType {
    ftUnknown,
    ftInteger,
    ftSmallint,
    ftLargeint,
    ftFloat,
    ftBCD,
    ftString,
    ftMemo, // text blob
    ftBlob, // binary blob
    ftDate,
    ftTime,
    ftDateTime,
    ftBoolean,
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
using TLocateOptions = int;

class TBrDataSet;

// Conversions shared by fields and parameters: null reads as 0, "" or an invalid date.
namespace BrVariant {
int ToInt(const QVariant &v);
qint64 ToLargeInt(const QVariant &v);
double ToFloat(const QVariant &v);
QString ToString(const QVariant &v);
QDate ToDate(const QVariant &v);
QDateTime ToDateTime(const QVariant &v);
bool ToBool(const QVariant &v);
bool IsNull(const QVariant &v);
// The value converted to the storage form of a field type (null stays null).
QVariant Coerce(const QVariant &v, TBrFieldType type);
} // namespace BrVariant

class TBrField
{
public:
    QString FieldName;
    TBrFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool Visible = true;
    QString DisplayLabel; // grid caption; the field name when empty
    int DisplayWidth = 0; // grid width in pixels; 0 = default

    QVariant Value() const;
    QVariant OldValue() const; // the stored value while editing
    void SetValue(const QVariant &value);
    void Clear() { SetValue(QVariant()); }
    bool IsNull() const { return BrVariant::IsNull(Value()); }

    int AsInteger() const { return BrVariant::ToInt(Value()); }
    qint64 AsLargeInt() const { return BrVariant::ToLargeInt(Value()); }
    double AsFloat() const { return BrVariant::ToFloat(Value()); }
    QString AsString() const { return BrVariant::ToString(Value()); }
    QDate AsDate() const { return BrVariant::ToDate(Value()); }
    QDateTime AsDateTime() const { return BrVariant::ToDateTime(Value()); }
    bool AsBoolean() const { return BrVariant::ToBool(Value()); }
    QByteArray AsBytes() const { return Value().toByteArray(); }

    void SetAsInteger(int v) { SetValue(v); }
    void SetAsString(const QString &v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsDate(const QDate &v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
    void SetAsDateTime(const QDateTime &v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
    void SetAsBoolean(bool v) { SetValue(v); }

    int Index() const { return m_index; }
    TBrDataSet *DataSet() const { return m_ds; }
    QString Caption() const { return DisplayLabel.isEmpty() ? FieldName : DisplayLabel; }

private:
    friend class TBrDataSet;
    TBrDataSet *m_ds = nullptr;
    int m_index = -1;
};

class TBrParam
{
public:
    QString Name;
    TBrFieldType DataType = ftUnknown;
    QVariant Value;
    bool Bound = false;

    void SetValue(const QVariant &v)
    {
        Value = v;
        Bound = true;
    }
    void SetAsInteger(int v)
    {
        DataType = ftInteger;
        SetValue(v);
    }
    void SetAsString(const QString &v)
    {
        DataType = ftString;
        SetValue(v);
    }
    void SetAsFloat(double v)
    {
        DataType = ftFloat;
        SetValue(v);
    }
    void SetAsDate(const QDate &v)
    {
        DataType = ftDate;
        SetValue(v.isValid() ? QVariant(v) : QVariant());
    }
    void SetAsDateTime(const QDateTime &v)
    {
        DataType = ftDateTime;
        SetValue(v.isValid() ? QVariant(v) : QVariant());
    }
    // A typed NULL: the type is set, the parameter is bound, the value is cleared.
    void SetNull(TBrFieldType type)
    {
        DataType = type;
        Value = QVariant();
        Bound = true;
    }
    void Clear() { Value = QVariant(); }
    bool IsNull() const { return BrVariant::IsNull(Value); }
    int AsInteger() const { return BrVariant::ToInt(Value); }
    QString AsString() const { return BrVariant::ToString(Value); }
    QDate AsDate() const { return BrVariant::ToDate(Value); }
    QDateTime AsDateTime() const { return BrVariant::ToDateTime(Value); }
};

class TBrParams
{
public:
    int Count() const { return int(m_items.size()); }
    TBrParam *Items(int i) const { return m_items.at(size_t(i)).get(); }
    TBrParam *FindParam(const QString &name) const;
    // Raises EBrError "Parametro %1 non trovato" when missing.
    TBrParam *ParamByName(const QString &name) const;
    TBrParam *CreateParam(const QString &name, TBrFieldType type = ftUnknown);
    // Rebuilds the list from the statement's parameters, in text order, without type or value.
    // keepValues keeps the values of names that stay.
    void ParseSQL(const QString &sql, bool keepValues);
    void Clear() { m_items.clear(); }
    void Assign(const TBrParams &other);
    QStringList Names() const;

private:
    std::vector<std::unique_ptr<TBrParam>> m_items;
};

class TBrDataSet : public QObject
{
    Q_OBJECT
public:
    using Row = QVector<QVariant>;
    using RowPtr = std::shared_ptr<Row>;

    explicit TBrDataSet(QObject *parent = nullptr);
    ~TBrDataSet() override;

    // The component name ("xqcCand"), used in messages and by the report engine.
    QString Name;

    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != dsInactive; }
    void Open();
    void Close();
    void SetActive(bool active) { active ? Open() : Close(); }
    // Close and Open, with the statement and parameters as they are now. A browsing dataset
    // stays browsing meanwhile, as in Refresh: its controls and grids see one new set of rows
    // (RowsReset, AfterOpen, one DataChanged) and no change of state, nor BeforeClose and
    // AfterClose. Otherwise (inactive, editing) it is Close and Open.
    void Reopen();

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const { return m_cur + 1; } // 1-based, 0 when empty
    void SetRecNo(int recNo);
    // Rows known so far (those fetched); all rows once AllFetched().
    int RecordCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    // Finds the first row whose fields (names separated by ';') equal the values (one value, or
    // a QVariantList for several fields), fetching further packets as needed.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);
    // Reopens and returns to the row with the same key (KeyFieldName), else the same position.
    virtual void Refresh();

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified edit, cancels an unmodified one.
    void CheckBrowseMode();
    bool Modified() const { return m_modified; }

    int FieldCount() const { return int(m_fields.size()); }
    TBrField *Fields(int i) const { return m_fields.at(size_t(i)).get(); }
    TBrField *FindField(const QString &name) const;
    // Raises EBrError when the field does not exist.
    TBrField *FieldByName(const QString &name) const;
    QStringList FieldNames() const;

    // Reads the rows again once a post has finished (after the events of the post), keeping the
    // current row by key: the texts of looked-up and computed columns follow the stored row.
    bool RefreshAfterPost = false;

    // The key used by Refresh, :BRCURRID and the model; the first field when empty.
    QString KeyFieldName;
    TBrField *KeyField() const;

    // Rows fetched per packet; -1 fetches all at open.
    int PacketRecords = -1;
    bool AllFetched() const { return m_allFetched; }
    bool FetchMore();
    void FetchAll();

    // Row access for models and reports (0-based rows of the fetched set).
    QVariant RowValue(int row, int column) const;
    int CurrentRow() const { return m_cur; }
    // The value of a field in the current record buffer (edit buffer while editing).
    QVariant CurrentValue(int column) const;
    void SetCurrentValue(int column, const QVariant &value);

    void DisableControls() { ++m_disableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

signals:
    void StateChanged();
    void DataChanged(TBrField *field); // field null: the whole record changed
    void BeforeScroll(bool &allow);
    void AfterScroll();
    void AfterOpen();
    void BeforeClose();
    void AfterClose();
    void BeforeEdit(bool &allow);
    void BeforeInsert(bool &allow);
    void BeforePost(bool &allow);
    void BeforeDelete(bool &allow);
    void AfterEdit();
    void AfterInsert();
    void AfterPost();
    void AfterDelete();
    void AfterCancel();
    void AfterRefresh();
    // Model notifications.
    void RowsReset();
    void RowsAppended(int first, int last);
    void RowInserted(int row);
    void RowRemoved(int row);
    void RowChanged(int row);
    void CurrentRowChanged(int row);

protected:
    // Defines the fields (AddField) and loads the first rows (AppendFetchedRow).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Appends up to count further rows (-1: all); sets the fetched-all state.
    virtual void InternalFetch(int count)
    {
        Q_UNUSED(count);
        SetAllFetched(true);
    }
    // Stores the posted record; may complete it (a new key).
    virtual void InternalPost(bool inserting, Row &record, const Row &oldRecord) = 0;
    virtual void InternalDelete(const Row &record) = 0;
    // Called after a row is removed or inserted in the visible rows (mem datasets keep a store).
    virtual void InternalRowInserted(const RowPtr &row) { Q_UNUSED(row); }
    virtual void InternalRowRemoved(const RowPtr &row) { Q_UNUSED(row); }

    TBrField *AddField(const QString &name, TBrFieldType type, int size = 0);
    void ClearFields();
    void AppendFetchedRow(Row row);
    void SetAllFetched(bool all) { m_allFetched = all; }
    void ResetRows(QVector<RowPtr> rows); // replaces the visible rows (filters)
    QVector<RowPtr> &Rows() { return m_rows; }
    void SetState(TDataSetState state);
    void NotifyScrolled();
    void CheckActive() const;
    bool EnsureRow(int index); // fetches until row index exists

private:
    friend class TBrField;
    bool allowScroll();
    void moveTo(int index, bool notify);
    void rebuildFieldIndex();
    QString upperOf(const QString &name) const;
    void clearRows(); // no rows, no current row, nothing edited
    QVariant keyOfCurrent() const;

    std::vector<std::unique_ptr<TBrField>> m_fields;
    QHash<QString, int> m_fieldIndex;        // upper-case name -> first field with it
    mutable QHash<QString, QString> m_upper; // a field name as spelt -> in upper case
    QVector<RowPtr> m_rows;
    Row m_buffer; // edit/insert buffer
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_allFetched = true;
    bool m_modified = false;
    bool m_insertedRow = false; // the row at m_cur was added by Insert/Append
    int m_disableCount = 0;
    int m_quietRows = 0; // no row notifications while a refresh rebuilds the rows
    TDataSetState m_state = dsInactive;
};

// Links a dataset to controls and grids.
class TBrDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TBrDataSource(QObject *parent = nullptr);
    TBrDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TBrDataSet *dataSet);
    bool AutoEdit = true;
    TDataSetState State() const { return m_dataSet ? m_dataSet->State() : dsInactive; }

signals:
    void DataChange(TBrField *field);
    void StateChange();
    void DataSetChanged();

private:
    TBrDataSet *m_dataSet = nullptr;
    QMetaObject::Connection m_c1, m_c2;
};
