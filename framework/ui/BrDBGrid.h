#pragma once

#include "BrDataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTableView>
#include <QVector>

#include <memory>
#include <vector>

class TBrDataSet;
class TBrDataSource;
class TBrField;

// One column of a data grid: the field it shows, its title and width in pixels.
class TBrGridColumn
{
public:
    QString FieldName;
    QString Title; // the field's caption when empty
    int Width = 0; // 0: the field's display width, else a default
    bool Visible = true;
    bool TitleBold = false;
    Qt::Alignment Alignment; // 0: numbers right, the rest left
};

class TBrGridColumns
{
public:
    TBrGridColumn *Add(const QString &fieldName, const QString &title = QString(), int width = 0);
    int Count() const { return int(m_items.size()); }
    TBrGridColumn *Items(int i) const { return m_items.at(size_t(i)).get(); }
    TBrGridColumn *Find(const QString &fieldName) const;
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TBrGridColumn>> m_items;
};

// The rows of a dataset as a table model: the rows fetched so far, further packets fetched as a
// view scrolls (canFetchMore / fetchMore), the edit buffer shown for the current row.
class TBrDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TBrDataSetModel(QObject *parent = nullptr);

    void SetDataSet(TBrDataSet *dataSet);
    TBrDataSet *DataSet() const { return m_ds; }
    // The columns shown; when empty, every visible field of the dataset.
    TBrGridColumns &Columns() { return m_columns; }
    // Call after changing the columns.
    void ColumnsChanged();
    // The dataset field shown by a model column (nullptr when the field is missing).
    TBrField *FieldOf(int column) const;
    int ColumnOfField(const QString &fieldName) const;
    QString ColumnFieldName(int column) const;
    int ColumnWidth(int column) const;
    bool ColumnBold(int column) const;

    // The text a grid shows for a value of a field.
    static QString DisplayText(const QVariant &value, const TBrField *field);

    // A check mark in the first column (multi-selection), kept by the row's key.
    void SetCheckable(bool checkable);
    bool Checkable() const { return m_checkable; }
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    void InvertChecks();
    int CheckedCount() const { return int(m_checked.size()); }
    QVariant RowKey(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void reset();
    void rebuildColumns();

    QPointer<TBrDataSet> m_ds;
    TBrGridColumns m_columns;
    QVector<QString> m_shown; // field names of the model columns
    int m_count = 0;
    bool m_checkable = false;
    QSet<QString> m_checked;
    QList<QMetaObject::Connection> m_links;
};

// Sort indexes of a grid: per column the fields for ascending and for descending order and a
// switch; a click on the column's title sorts by it (again: the other direction). Query
// collections sort in their statement (ORDER BY the column positions, so every select works),
// in-memory datasets on their stored rows.
class TBrColsIndexItem
{
public:
    QString AscFields; // "sClsDesc;sAnaCognomeNomeIdx"
    QString DescFields;
    bool Enabled = true;
};

class TBrColsIndex
{
public:
    // One item per grid column, in column order.
    TBrColsIndexItem *Add(const QString &ascFields, const QString &descFields, bool enabled);
    int Count() const { return int(m_items.size()); }
    TBrColsIndexItem *Items(int i) const
    {
        return i >= 0 && i < Count() ? m_items.at(size_t(i)).get() : nullptr;
    }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TBrColsIndexItem>> m_items;
};

// A QTableView over a data source: whole-row selection that follows the dataset's current row
// (and moves it), column titles and widths from the columns, packets fetched as it scrolls,
// sort indexes on the titles.
class TBrDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TBrDBGrid(QWidget *parent = nullptr);

    void SetDataSource(TBrDataSource *source);
    TBrDataSource *DataSource() const { return m_source; }
    TBrDataSet *DataSet() const;
    TBrDataSetModel *Model() const { return m_model; }
    TBrGridColumns &Columns() { return m_model->Columns(); }
    // Applies titles, widths and visibility after the columns changed.
    void ColumnsChanged();
    TBrColsIndex &ColsIndex() { return m_colsIndex; }
    // Sorts by the index item of a column (ascending or descending); false without an item.
    bool SortByColumn(int column, bool descending);
    int SortColumn() const { return m_sortColumn; }

signals:
    // Enter or a double click on a row.
    void RowActivated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followDataSet();
    void applyWidths();
    void spreadWidths();
    int columnNeed(int column) const;
    bool m_spreading = false;
    // The widths are spread when the grid is shown: rows read while it is hidden wait for that.
    bool m_spreadPending = false;
    bool waitsForShow() const;
    // Widths and current row left for the showing of a grid on a page in the back.
    bool m_widthsPending = false;
    bool m_followPending = false;
    bool m_userSized = false;

    QPointer<TBrDataSource> m_source;
    TBrDataSetModel *m_model;
    TBrColsIndex m_colsIndex;
    int m_sortColumn = -1;
    bool m_sortDesc = false;
    bool m_syncing = false;
    QString m_sortBaseSql;
    QString m_sortedSql;
    QMetaObject::Connection m_dsLink;
    QMetaObject::Connection m_stateLink;
};

// Replaces the ORDER BY at the end of a select (outside brackets, quotes and comments) with the
// given clause, or appends it. Exposed for tests.
QString BrReplaceOrderBy(const QString &sql, const QString &orderBy);
