#include "BrSimpleTabEdit.h"

#include "BrDBControls.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"

#include <QFormLayout>
#include <QLayoutItem>

TfrBrSimpleTabEdit::TfrBrSimpleTabEdit(QWidget *parent)
    : TfrBrDBRWGrid(parent), m_dataSet(new TBrQueryCollection(this))
{
    m_dataSet->Name = QStringLiteral("xqcSimpleTab");
    m_dataSet->AutoBuildSQL = true;
    m_dataSet->PacketRecords = 50;
    m_dataSet->Confirmations = cfDelete | cfDisable | cfTrash;
    xdsMain->SetDataSet(m_dataSet);
}

TfrBrSimpleTabEdit::~TfrBrSimpleTabEdit() = default;

void TfrBrSimpleTabEdit::SetCommandText(const QString &sql)
{
    m_commandText = sql;
    m_dataSet->Close();
    m_dataSet->SetCommandText(sql);
}

void TfrBrSimpleTabEdit::Execute()
{
    if (!m_dataSet->Connection())
        m_dataSet->SetConnection(qqoBrGlobConn());
    m_dataSet->Close();

    // Grid columns and detail editors from the column items (rebuilt on every Execute).
    grFrame->Columns().Clear();
    for (QWidget *w : std::as_const(m_editors))
        delete w;
    m_editors.clear();
    QFormLayout *form = DetailLayout();
    while (form->rowCount() > 0)
        form->removeRow(0);
    for (int i = 0; i < m_props.Count(); ++i) {
        const TBrSimpleTabProp &p = m_props.Items(i);
        int width = 0;
        QWidget *editor = nullptr;
        switch (p.Type) {
        case sttText: {
            auto *e = new TBrDBEdit(tsDetail);
            if (p.Size != INT_MAX && p.Size > 0)
                e->SetMaxLength(p.Size);
            e->setMinimumWidth(300);
            width = p.Size != INT_MAX && p.Size > 0 && p.Size < 40 ? qMax(60, p.Size * 9) : 320;
            editor = e;
            break;
        }
        case sttNumber: {
            auto *e = new TBrDBIntEdit(tsDetail);
            if (p.Size > 0 && p.Size != INT_MAX)
                e->setFixedWidth(qMax(50, p.Size));
            width = 80;
            editor = e;
            break;
        }
        case sttDate:
            editor = new TBrDBDateEdit(tsDetail);
            width = 90;
            break;
        case sttBoolean:
            editor = new TBrDBCheckBox(tsDetail);
            width = 60;
            break;
        }
        auto *control = dynamic_cast<TBrDBControl *>(editor);
        control->SetDataSource(xdsMain);
        control->SetDataField(p.Field);
        editor->setObjectName(QStringLiteral("xed%1").arg(p.Field));
        grFrame->Columns().Add(p.Field, p.Caption, width);
        AddDetailRow(p.Caption, editor);
        m_editors << editor;
    }
    grFrame->ColumnsChanged();
    InitLastFocusedVar();

    m_dataSet->Open();
    m_executed = true;
    RefreshFrameCaption();
}
