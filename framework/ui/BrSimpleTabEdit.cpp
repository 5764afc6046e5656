#include "BrSimpleTabEdit.h"

#include "BrQueryCollection.h"
#include "BrSQLConnection.h"

TfrBrSimpleTabEdit::TfrBrSimpleTabEdit(QWidget *parent)
    : QWidget(parent), m_dataSet(new TBrQueryCollection(this))
{
    m_dataSet->Name = QStringLiteral("xqcSimpleTab");
    m_dataSet->AutoBuildSQL = true;
    m_dataSet->PacketRecords = 50;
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
    m_dataSet->Open();
    m_executed = true;
}
