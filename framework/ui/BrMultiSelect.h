#pragma once

#include "BrForms.h"

#include <QPointer>

#include <functional>

class QLabel;
class TBrDBGrid;
class TBrDataSet;
class TBrDataSource;
class TBrMemDataSet;
class TfmBrMultiSelect;

// The multi-select window: the rows of a snapshot with a check mark each, "Tutti", "Nessuno",
// "Inverti"; Space checks the current row. The grid's columns and sort indexes are set by the
// caller (OnBeforeSelectForm) through grSelect.
class TfmBrMultiSelect : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmBrMultiSelect(QWidget *parent = nullptr);

    void SetDataSet(TBrDataSet *snapshot);
    TBrDBGrid *grSelect;
    QLabel *lbCount;
    QPushButton *buAll;
    QPushButton *buNone;
    QPushButton *buInvert;
    int CheckedCount() const;

protected:
    void buOkClick() override;

private:
    void updateCount();
    TBrDataSource *m_source;
};

// A report dataset over a dataset: before a report it may let the user choose rows of a master
// on a snapshot (so the dataset itself is not moved); the chosen rows are kept in SelectedRows.
class TBrfrDBDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TBrfrDBDataSet(QObject *parent = nullptr);
    ~TBrfrDBDataSet() override;

    QString Name;
    void SetDataSet(TBrDataSet *dataSet) { m_dataSet = dataSet; }
    TBrDataSet *DataSet() const { return m_dataSet; }
    QString SelectFormClass = QStringLiteral("TfmBrMultiSelect");
    bool ShowSelectForm = false;
    bool DoAfterSelect = false;
    std::function<void(TBrfrDBDataSet *sender, TfmBrMultiSelect *form)> OnBeforeSelectForm;

    // Takes the snapshot and shows the window; false when the user cancelled (the report stops).
    // Without ShowSelectForm every row is taken.
    bool SelectForm();
    // The chosen rows (all fields of the dataset), valid after SelectForm.
    TBrMemDataSet *SelectedRows() const { return m_selected; }
    // The keys of the chosen rows (KeyFieldName of the dataset).
    QVariantList SelectedKeys() const;
    // The positions of the chosen rows in the dataset, in its order.
    QList<int> SelectedRowIndexes() const { return m_selectedRows; }

private:
    TBrMemDataSet *snapshot();
    QPointer<TBrDataSet> m_dataSet;
    TBrMemDataSet *m_selected;
    QList<int> m_selectedRows;
};
