#include "EmsRSimpleTabCst.h"

#include "BrDBControls.h"
#include "BrSQLConnection.h"
#include "EmsUUtil.h"

#include <QCheckBox>

TfrEmsSimpleTabCst::TfrEmsSimpleTabCst(QWidget *parent)
    : TfrBrDBRWGrid(parent), xqcCst(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsSimpleTabCstEdit"));
    CheckGlobalConnection(true);
    xqcCst->Name = QStringLiteral("xqcCst");
    xqcCst->PacketRecords = 25;
    xqcCst->AutoBuildSQL = false;
    xqcCst->Confirmations = cfTrash | cfDisable | cfDelete;
    xqcCst->SetConnection(qqoBrGlobConn());
    xqcCst->SetCommandText(ExpandSqlMacros(QStringLiteral(
        "SELECT ICSTID, SCSTSDESC, SCSTLDESC, ICSTTYPE, ILOCKED FROM TCST_CANDSTATUS")));
    xqcCst->SQLInsert.Add(ExpandSqlMacros(
        QStringLiteral("INSERT INTO TCST_CANDSTATUS (ICSTID, SCSTSDESC, ICSTTYPE, DSTART) "
                       "VALUES (:BRGENID, :SCSTSDESC, :ICSTTYPE, ::CURR_DSTART)")));
    xqcCst->SQLUpdate.Add(ExpandSqlMacros(
        QStringLiteral("UPDATE TCST_CANDSTATUS SET SCSTSDESC = :SCSTSDESC, ICSTTYPE = :ICSTTYPE "
                       "WHERE ICSTID = :BRCURRID")));
    // No statement deletes a position: the delete action stays locked.
    xacDelete->SetLocked(true);

    grFrame->Columns().Add(QStringLiteral("scstsdesc"), QStringLiteral("Posizione"), 290);
    grFrame->ColumnsChanged();

    BrDBEdit1 = new TBrDBEdit;
    BrDBEdit1->setObjectName(QStringLiteral("BrDBEdit1"));
    BrDBEdit1->SetDataSource(xdsMain);
    BrDBEdit1->SetDataField(QStringLiteral("scstldesc"));
    BrDBEdit1->SetUpperCase(true);
    // No statement writes the description: shown, not edited.
    BrDBEdit1->SetReadOnly(true);
    BrDBEdit2 = new TBrDBEdit;
    BrDBEdit2->setObjectName(QStringLiteral("BrDBEdit2"));
    BrDBEdit2->SetDataSource(xdsMain);
    BrDBEdit2->SetDataField(QStringLiteral("scstsdesc"));
    BrDBEdit2->SetUpperCase(true);
    BrDBEdit2->SetMaxLength(1);
    ckIntEst =
        new QCheckBox(QStringLiteral("Tipologia indicante un candidato interno alla scuola"));
    ckIntEst->setObjectName(QStringLiteral("ckIntEst"));
    AddDetailRow(QStringLiteral("Descrizione"), BrDBEdit1);
    AddDetailRow(QStringLiteral("Abbreviazione"), BrDBEdit2);
    AddDetailRow(QString(), ckIntEst);

    xdsMain->SetDataSet(xqcCst);
    connect(xdsMain, &TBrDataSource::DataChange, this, &TfrEmsSimpleTabCst::xdsMainDataChange);
    connect(xqcCst, &TBrQueryCollection::BrBeforeExec, this,
            &TfrEmsSimpleTabCst::xqcCstBrBeforeExec);
    m_ckClick = connect(ckIntEst, &QCheckBox::clicked, this, &TfrEmsSimpleTabCst::ckIntEstClick);
}

TfrEmsSimpleTabCst::~TfrEmsSimpleTabCst()
{
    xdsMain->SetDataSet(nullptr);
    xqcCst->Close();
    xqcCst->SetConnection(nullptr);
}

void TfrEmsSimpleTabCst::xdsMainDataChange(TBrField *field)
{
    // Only a change of row shows the stored type: editing a field of the row must not undo the
    // user's tick. A programmatic change of the box must not count as an edit.
    if (field)
        return;
    disconnect(m_ckClick);
    TBrField *type = xqcCst->Active() ? xqcCst->FindField(QStringLiteral("iCstType")) : nullptr;
    ckIntEst->setChecked(type && type->AsInteger() == 1);
    m_ckClick = connect(ckIntEst, &QCheckBox::clicked, this, &TfrEmsSimpleTabCst::ckIntEstClick);
}

void TfrEmsSimpleTabCst::ckIntEstClick()
{
    if (!xqcCst->Active() || !xdsMain->AutoEdit)
        return;
    // Starting an insert shows the new (empty) row: keep the user's tick.
    const bool wanted = ckIntEst->isChecked();
    if (xqcCst->State() == dsBrowse) {
        if (xqcCst->IsEmpty())
            xqcCst->Insert();
        else
            xqcCst->Edit();
    }
    disconnect(m_ckClick);
    ckIntEst->setChecked(wanted);
    m_ckClick = connect(ckIntEst, &QCheckBox::clicked, this, &TfrEmsSimpleTabCst::ckIntEstClick);
    UpdateActions();
}

void TfrEmsSimpleTabCst::xqcCstBrBeforeExec(TBrQueryProp &prop, bool &)
{
    if (prop.Kind < 2)
        prop.FieldValue->Add(QStringLiteral("iCstType"), ckIntEst->isChecked() ? 1 : 2, 0);
}
