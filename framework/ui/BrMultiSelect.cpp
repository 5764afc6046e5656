#include "BrMultiSelect.h"

#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDataSet.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrMemDataSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmBrMultiSelect::TfmBrMultiSelect(QWidget *parent)
    : TfmBrOkCancDlg(parent), m_source(new TBrDataSource(this))
{
    setObjectName(QStringLiteral("fmBrMultiSelect"));
    setWindowTitle(QStringLiteral("Selezione"));
    auto *bar = new QHBoxLayout;
    buAll = new QPushButton(QStringLiteral("&Tutti"), paClient);
    buNone = new QPushButton(QStringLiteral("&Nessuno"), paClient);
    buInvert = new QPushButton(QStringLiteral("&Inverti selezione"), paClient);
    for (QPushButton *b : {buAll, buNone, buInvert}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    lbCount = new QLabel(paClient);
    bar->addWidget(lbCount);
    ClientLayout()->addLayout(bar);
    grSelect = new TBrDBGrid(paClient);
    grSelect->setObjectName(QStringLiteral("grSelect"));
    grSelect->SetDataSource(m_source);
    grSelect->Model()->SetCheckable(true);
    ClientLayout()->addWidget(grSelect, 1);
    connect(buAll, &QPushButton::clicked, this, [this] {
        grSelect->Model()->SetAllChecked(true);
        updateCount();
    });
    connect(buNone, &QPushButton::clicked, this, [this] {
        grSelect->Model()->SetAllChecked(false);
        updateCount();
    });
    connect(buInvert, &QPushButton::clicked, this, [this] {
        grSelect->Model()->InvertChecks();
        updateCount();
    });
    connect(grSelect->Model(), &QAbstractItemModel::dataChanged, this, [this] { updateCount(); });
    connect(grSelect, &TBrDBGrid::RowActivated, this, [this] {
        const int row = grSelect->currentIndex().row();
        if (row >= 0)
            grSelect->Model()->SetChecked(row, !grSelect->Model()->Checked(row));
    });
    resize(640, 480);
    updateCount();
}

void TfmBrMultiSelect::SetDataSet(TBrDataSet *snapshot)
{
    m_source->SetDataSet(snapshot);
    updateCount();
}

int TfmBrMultiSelect::CheckedCount() const
{
    return grSelect->Model()->CheckedCount();
}

void TfmBrMultiSelect::updateCount()
{
    const TBrDataSet *ds = m_source->DataSet();
    lbCount->setText(QStringLiteral("Selezionati %1 di %2")
                         .arg(CheckedCount())
                         .arg(ds && ds->Active() ? ds->RecordCount() : 0));
}

void TfmBrMultiSelect::buOkClick()
{
    if (CheckedCount() == 0) {
        BrMessageDlg(QStringLiteral("Selezionare almeno un elemento."), mtWarning, mbOK, 0);
        SetModalResult(mrNone);
    }
}

// ---------------------------------------------------------------------------------------------

TBrfrDBDataSet::TBrfrDBDataSet(QObject *parent)
    : QObject(parent), m_selected(new TBrMemDataSet(this))
{
}

TBrfrDBDataSet::~TBrfrDBDataSet() = default;

TBrMemDataSet *TBrfrDBDataSet::snapshot()
{
    auto *mem = new TBrMemDataSet(this);
    mem->Name = Name + QStringLiteral("Snapshot");
    m_dataSet->CheckBrowseMode();
    m_dataSet->FetchAll();
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        const TBrField *f = m_dataSet->Fields(i);
        mem->AddFieldDef(f->FieldName, f->DataType, f->Size);
    }
    // The row's position in the dataset, hidden: rows are chosen by it, so two rows with the same
    // key stay two choices.
    mem->AddFieldDef(QStringLiteral("BRSNAPROWNO"), ftInteger);
    mem->CreateDataSet();
    // The position is the snapshot's key: the window's ticks follow it through any sorting.
    mem->KeyFieldName = QStringLiteral("BRSNAPROWNO");
    mem->Fields(m_dataSet->FieldCount())->Visible = false;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        mem->Fields(i)->DisplayLabel = m_dataSet->Fields(i)->DisplayLabel;
        mem->Fields(i)->DisplayWidth = m_dataSet->Fields(i)->DisplayWidth;
        mem->Fields(i)->Visible = m_dataSet->Fields(i)->Visible;
    }
    for (int r = 0; r < m_dataSet->RecordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < m_dataSet->FieldCount(); ++c)
            row << m_dataSet->RowValue(r, c);
        row << r;
        mem->AppendRecord(row);
    }
    mem->First();
    return mem;
}

bool TBrfrDBDataSet::SelectForm()
{
    if (!m_dataSet || !m_dataSet->Active())
        throw EBrInternalError(QStringLiteral("%1: dataset non aperto").arg(Name));
    std::unique_ptr<TBrMemDataSet> snap(snapshot());
    QSet<int> chosen;
    const int rowNo = snap->FieldCount() - 1;
    if (ShowSelectForm) {
        auto *form = new TfmBrMultiSelect(QApplication::activeWindow());
        form->SetAutoDestroy(false);
        form->SetDataSet(snap.get());
        if (OnBeforeSelectForm)
            OnBeforeSelectForm(this, form);
        form->grSelect->ColumnsChanged();
        const int r = form->Execute();
        if (r != mrOk) {
            delete form;
            return false;
        }
        for (int i = 0; i < snap->RecordCount(); ++i) {
            if (form->grSelect->Model()->Checked(i))
                chosen.insert(snap->RowValue(i, rowNo).toInt());
        }
        delete form;
    }
    m_selected->Close();
    m_selected->ClearFieldDefs();
    for (int i = 0; i < rowNo; ++i)
        m_selected->AddFieldDef(snap->Fields(i)->FieldName, snap->Fields(i)->DataType,
                                snap->Fields(i)->Size);
    m_selected->CreateDataSet();
    m_selected->KeyFieldName = m_dataSet->KeyField() ? m_dataSet->KeyField()->FieldName : QString();
    // In the order of the dataset, whatever order the window showed.
    snap->SetIndexFieldNames(QString());
    m_selectedRows.clear();
    for (int r = 0; r < snap->RecordCount(); ++r) {
        const int position = snap->RowValue(r, rowNo).toInt();
        if (ShowSelectForm && !chosen.contains(position))
            continue;
        QVariantList row;
        for (int c = 0; c < rowNo; ++c)
            row << snap->RowValue(r, c);
        m_selected->AppendRecord(row);
        m_selectedRows << position;
    }
    m_selected->First();
    return true;
}

QVariantList TBrfrDBDataSet::SelectedKeys() const
{
    QVariantList out;
    const TBrField *key = m_selected->Active() ? m_selected->KeyField() : nullptr;
    if (!key)
        return out;
    for (int r = 0; r < m_selected->RecordCount(); ++r)
        out << m_selected->RowValue(r, key->Index());
    return out;
}
