#include "EmsRTcoIne.h"

#include "BrDBControls.h"
#include "BrLookupEdit.h"
#include "BrSQLConnection.h"
#include "BrSearch.h"
#include "EmsUUtil.h"

TfrEmsTcoIne::TfrEmsTcoIne(QWidget *parent)
    : TfrBrDBRWGrid(parent), xqcTcoIne(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsTabTcoIne"));
    xqcTcoIne->Name = QStringLiteral("xqcTcoIne");
    xqcTcoIne->PacketRecords = 25;
    xqcTcoIne->AutoBuildSQL = true;
    xqcTcoIne->Confirmations = cfTrash | cfDisable | cfDelete;
    xqcTcoIne->RefreshAfterPost = true; // the function's description of a changed row
    xqcTcoIne->SetConnection(qqoBrGlobConn());
    xqcTcoIne->SetCommandText(ExpandSqlMacros(QStringLiteral(
        "SELECT tco.ITCOID, tco.IINEID, ine.SINEDESC, tco.STCODESC, tco.iLocked "
        "FROM TTCO_TIPOCOMM tco INNER JOIN TINE_INTEST ine ON (ine.IINEID = tco.IINEID)")));
    grFrame->Columns().Add(QStringLiteral("sInedesc"), QStringLiteral("Funzione"), 174);
    grFrame->Columns().Add(QStringLiteral("sTcoDesc"), QStringLiteral("Tipo"), 197);
    grFrame->ColumnsChanged();

    xelFunzione = new TBrDBLookupEdit;
    xelFunzione->setObjectName(QStringLiteral("xelFunzione"));
    xelFunzione->SetDataSource(xdsMain);
    xelFunzione->SetDataField(QStringLiteral("iineid"));
    xelFunzione->KeyField = QStringLiteral("iineid");
    xelFunzione->ListField = QStringLiteral("sinedesc");
    xelFunzione->DefaultValue = 0;
    xelFunzione->SetConnection(qqoBrGlobConn());
    xelFunzione->SetListSQL(ExpandSqlMacros(
        QStringLiteral("SELECT ine.IINEID, ine.SINEDESC FROM TINE_INTEST ine WHERE ##WHERE##")));
    xelFunzione->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xelFunzioneShowSearchForm(s, f);
    };
    xedTipo = new TBrDBEdit;
    xedTipo->setObjectName(QStringLiteral("xedTipo"));
    xedTipo->SetDataSource(xdsMain);
    xedTipo->SetDataField(QStringLiteral("sTcoDesc"));
    AddDetailRow(QStringLiteral("Funzione"), xelFunzione);
    AddDetailRow(QStringLiteral("Tipo"), xedTipo);

    xdsMain->SetDataSet(xqcTcoIne);
    SetFrameCaption(QStringLiteral("Ruoli Commissario"));
    RefreshFrameCaption();
}

void TfrEmsTcoIne::xelFunzioneShowSearchForm(QObject *, TfmBrSearch *form)
{
    TBrSearchField *f = form->GetFields(1);
    if (!f)
        return;
    f->Visible = true;
    f->Indexed = true;
    f->Caption = QStringLiteral("Funzione");
    f->Width = 300;
}
