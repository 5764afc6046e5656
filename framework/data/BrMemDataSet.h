#pragma once

#include "BrDataSet.h"

#include <functional>

// An in-memory dataset with the same interface: fields defined in code, rows appended or read
// from files, a filter and a sort order over the stored rows.
class TBrMemDataSet : public TBrDataSet
{
    Q_OBJECT
public:
    explicit TBrMemDataSet(QObject *parent = nullptr);

    // Field definitions; CreateDataSet opens the empty dataset with them.
    void AddFieldDef(const QString &name, TBrFieldType type, int size = 0);
    void ClearFieldDefs() { m_defs.clear(); }
    void CreateDataSet();
    // Appends a whole row (values in field order) without the editing cycle.
    void AppendRecord(const QVariantList &values);
    void EmptyDataSet();

    // Only the rows for which the filter is true are visible while Filtered is on. The filter
    // reads the row under test with Value(row, field).
    using TFilter = std::function<bool(const Row &row)>;
    QVariant Value(const Row &row, const QString &field) const;
    void SetFilter(TFilter filter);
    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }
    // Sorts the visible rows by fields separated by ';' (empty: insertion order).
    void SetIndexFieldNames(const QString &names);
    int StoredCount() const { return int(m_store.size()); }

protected:
    void InternalOpen() override;
    void InternalPost(bool inserting, Row &record, const Row &oldRecord) override;
    void InternalDelete(const Row &record) override;
    void InternalRowInserted(const RowPtr &row) override;
    void InternalRowRemoved(const RowPtr &row) override;

private:
    void rebuildView();
    struct Def
    {
        QString Name;
        TBrFieldType Type;
        int Size;
    };
    QVector<Def> m_defs;
    QVector<RowPtr> m_store;
    TFilter m_filter;
    bool m_filtered = false;
    QString m_index;
};
