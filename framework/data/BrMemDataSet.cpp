#include "BrMemDataSet.h"

#include "BrExceptions.h"

#include <algorithm>

TBrMemDataSet::TBrMemDataSet(QObject *parent) : TBrDataSet(parent) {}

void TBrMemDataSet::AddFieldDef(const QString &name, TBrFieldType type, int size)
{
    m_defs.append({name, type, size});
}

void TBrMemDataSet::CreateDataSet()
{
    Close();
    m_store.clear();
    Open();
}

void TBrMemDataSet::InternalOpen()
{
    ClearFields();
    for (const Def &d : std::as_const(m_defs))
        AddField(d.Name, d.Type, d.Size);
    QVector<RowPtr> rows;
    for (const RowPtr &r : std::as_const(m_store)) {
        r->resize(int(m_defs.size()));
        rows << r;
    }
    Rows() = rows;
    SetAllFetched(true);
    rebuildView();
}

void TBrMemDataSet::AppendRecord(const QVariantList &values)
{
    auto row = std::make_shared<Row>(int(m_defs.size()));
    for (int i = 0; i < values.size() && i < m_defs.size(); ++i)
        (*row)[i] = BrVariant::Coerce(values.at(i), m_defs.at(i).Type);
    m_store << row;
    if (Active()) {
        // Keep the view in step without losing the current position.
        bool visible = true;
        if (m_filtered && m_filter)
            visible = m_filter(*row);
        if (visible && m_index.isEmpty()) {
            Rows().append(row);
            emit RowsAppended(int(Rows().size()) - 1, int(Rows().size()) - 1);
            if (Rows().size() == 1)
                SetRecNo(1);
        } else if (visible) {
            rebuildView();
            ResetRows(Rows());
        }
    }
}

void TBrMemDataSet::EmptyDataSet()
{
    m_store.clear();
    if (Active())
        ResetRows({});
}

QVariant TBrMemDataSet::Value(const Row &row, const QString &field) const
{
    const TBrField *f = FieldByName(field);
    return row.value(f->Index());
}

void TBrMemDataSet::SetFilter(TFilter filter)
{
    m_filter = std::move(filter);
    if (Active() && m_filtered) {
        rebuildView();
        ResetRows(Rows());
    }
}

void TBrMemDataSet::SetFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    CheckBrowseMode();
    m_filtered = filtered;
    if (Active()) {
        rebuildView();
        ResetRows(Rows());
    }
}

void TBrMemDataSet::SetIndexFieldNames(const QString &names)
{
    m_index = names;
    if (Active()) {
        CheckBrowseMode();
        rebuildView();
        ResetRows(Rows());
    }
}

void TBrMemDataSet::rebuildView()
{
    QVector<RowPtr> view;
    for (const RowPtr &r : std::as_const(m_store)) {
        if (m_filtered && m_filter && !m_filter(*r))
            continue;
        view << r;
    }
    if (!m_index.isEmpty()) {
        QVector<int> cols;
        for (const QString &n : m_index.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            cols << FieldByName(n.trimmed())->Index();
        std::stable_sort(view.begin(), view.end(), [&](const RowPtr &a, const RowPtr &b) {
            for (int c : cols) {
                const QVariant &x = a->at(c);
                const QVariant &y = b->at(c);
                const bool xn = BrVariant::IsNull(x), yn = BrVariant::IsNull(y);
                if (xn || yn) {
                    if (xn != yn)
                        return xn;
                    continue;
                }
                const QPartialOrdering o = QVariant::compare(x, y);
                if (o == QPartialOrdering::Less)
                    return true;
                if (o == QPartialOrdering::Greater)
                    return false;
            }
            return false;
        });
    }
    Rows() = view;
}

void TBrMemDataSet::InternalPost(bool, Row &, const Row &) {}

void TBrMemDataSet::InternalDelete(const Row &) {}

void TBrMemDataSet::InternalRowInserted(const RowPtr &row)
{
    if (!m_store.contains(row))
        m_store << row;
}

void TBrMemDataSet::InternalRowRemoved(const RowPtr &row)
{
    m_store.removeAll(row);
}
