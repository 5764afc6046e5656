#include "EmsRCurMaterie.h"

#include "BrDBControls.h"
#include "BrLookupEdit.h"
#include "BrSQLConnection.h"
#include "BrSearch.h"
#include "EmsUUtil.h"

#include <QDialog>
#include <QLabel>

TfrEmsCurMaterie::TfrEmsCurMaterie(QWidget *parent)
    : TfrBrOrdGrid(parent), xqcCurMat(new TBrQueryCollection(this)),
      xqcOrder(new TBrQueryCollection)
{
    setObjectName(QStringLiteral("frEmsCurMaterie"));
    // The order statement is the frame's own (not a child: freed by the destructor).
    SetQueryOrder(xqcOrder);

    xqcCurMat->Name = QStringLiteral("xqcCurMat");
    xqcCurMat->SetConnection(qqoBrGlobConn());
    xqcCurMat->SetCommandText(ExpandSqlMacros(QStringLiteral(
        "SELECT TCurMat.iCurMatId, TCurMat.iCurMatOrdine, TCurMat.iMatId, "
        "TCurMat.iCurMatAnniCorso, "
        "TCurMat.iCurMatOre, TCurMat.lCurMatBaseInd, "
        "(SELECT P.sMatLDescBI FROM PEms_CurrDescMatBI(TMat.sMatLDesc, TCurMat.lCurMatBaseInd) P) "
        "AS sMatLDesc "
        "FROM TCurMat "
        "LEFT JOIN TMat_Materie TMat ON TMat.iMatId = TCurMat.iMatId "
        "WHERE TCurMat.iCurId = :iCurId "
        "ORDER BY TCurMat.iCurMatOrdine")));
    RefreshParamsFromCommandText(xqcCurMat);
    SetParamNull(xqcCurMat->Params().Items(0), ftInteger);
    xqcCurMat->KeyFieldName = QStringLiteral("iCurMatId");
    xqcCurMat->SQLInsert.Add(ExpandSqlMacros(QStringLiteral(
        "INSERT INTO TCurMat (iCurMatId, iCurId, iMatId, iCurMatOrdine, iCurMatAnniCorso, "
        "iCurMatOre, lCurMatBaseInd) VALUES (:BRGENID, :iCurId, :iMatId, :iCurMatOrdine, "
        ":iCurMatAnniCorso, :iCurMatOre, :lCurMatBaseInd)")));
    // Changes and removals of a subject row, by its key.
    xqcCurMat->SQLUpdate.Add(QStringLiteral(
        "UPDATE TCurMat SET iMatId = :iMatId, iCurMatAnniCorso = :iCurMatAnniCorso, "
        "iCurMatOre = :iCurMatOre, lCurMatBaseInd = :lCurMatBaseInd WHERE iCurMatId = :BRCURRID"));
    xqcCurMat->SQLDelete.Add(QStringLiteral("DELETE FROM TCurMat WHERE iCurMatId = :BRCURRID"));
    xqcCurMat->AutoBuildSQL = false;
    xqcCurMat->PacketRecords = -1;
    xqcCurMat->Confirmations = cfDelete;
    xdsMain->SetDataSet(xqcCurMat);

    xqcOrder->Name = QStringLiteral("xqcOrder");
    xqcOrder->SetConnection(qqoBrGlobConn());
    xqcOrder->SetCommandText(QStringLiteral(
        "UPDATE TCurMat SET iCurMatOrdine = :iCurMatOrdine WHERE iCurMatId = :iCurMatId"));
    SetKeyField(QStringLiteral("iCurMatId"));
    SetOrderField(QStringLiteral("iCurMatOrdine"));

    SetFrameCaption(QStringLiteral("Materie"));
    RefreshFrameCaption();

    grFrame->Columns().Add(QStringLiteral("iCurMatOrdine"), QStringLiteral("Ordine"), 50);
    grFrame->Columns().Add(QStringLiteral("sMatLDesc"), QStringLiteral("Materie"), 300);
    grFrame->Columns().Add(QStringLiteral("iCurMatAnniCorso"), QStringLiteral("Anni di corso"), 90);
    grFrame->Columns().Add(QStringLiteral("iCurMatOre"), QStringLiteral("Ore"), 60);
    grFrame->ColumnsChanged();

    xdliMatId = new TBrDBLookupEdit(tsDetail);
    xdliMatId->setObjectName(QStringLiteral("xdliMatId"));
    xdliMatId->SetDataSource(xdsMain);
    xdliMatId->SetDataField(QStringLiteral("iMatId"));
    xdliMatId->KeyField = QStringLiteral("iMatId");
    xdliMatId->ListField = QStringLiteral("sMatLDesc");
    xdliMatId->SetConnection(qqoBrGlobConn());
    xdliMatId->SetListSQL(ExpandSqlMacros(QStringLiteral(
        "SELECT TMat.iMatId, TMat.sMatLDesc FROM TMat_Materie TMat WHERE (##WHERE## AND "
        "TMat.dDelete IS NULL AND ((TMAT.IMATID >= 1000000) OR (TMAT.IMATID IN (1,2))) )")));
    xdliMatId->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xdliMatIdShowSearchForm(s, f);
    };
    xdclCurMatBaseInd = new TBrDBCheckBox(QStringLiteral("Indirizzo"), tsDetail);
    xdclCurMatBaseInd->setObjectName(QStringLiteral("xdclCurMatBaseInd"));
    xdclCurMatBaseInd->SetDataSource(xdsMain);
    xdclCurMatBaseInd->SetDataField(QStringLiteral("lCurMatBaseInd"));
    xdeiCurMatAnniCorso = new TBrDBIntEdit(tsDetail);
    xdeiCurMatAnniCorso->setObjectName(QStringLiteral("xdeiCurMatAnniCorso"));
    xdeiCurMatAnniCorso->SetDataSource(xdsMain);
    xdeiCurMatAnniCorso->SetDataField(QStringLiteral("iCurMatAnniCorso"));
    xdeiCurMatOre = new TBrDBIntEdit(tsDetail);
    xdeiCurMatOre->setObjectName(QStringLiteral("xdeiCurMatOre"));
    xdeiCurMatOre->SetDataSource(xdsMain);
    xdeiCurMatOre->SetDataField(QStringLiteral("iCurMatOre"));
    AddDetailRow(QStringLiteral("Materia"), xdliMatId);
    AddDetailRow(QStringLiteral("Ordinamento"), xdclCurMatBaseInd);
    AddDetailRow(QStringLiteral("Anni di corso"), xdeiCurMatAnniCorso);
    AddDetailRow(QStringLiteral("Ore complessive"), xdeiCurMatOre);
}

TfrEmsCurMaterie::~TfrEmsCurMaterie()
{
    delete xqcOrder;
}

void TfrEmsCurMaterie::SetCurriculum(int curId)
{
    // Closed and opened again on the new id; a list being browsed stays so meanwhile.
    const bool browsing = xqcCurMat->State() == dsBrowse;
    if (!browsing)
        xqcCurMat->Close();
    if (curId < 0)
        SetParamNull(xqcCurMat->Params().Items(0), ftInteger);
    else
        xqcCurMat->Params().Items(0)->SetAsInteger(curId);
    if (browsing)
        xqcCurMat->Reopen();
    else
        xqcCurMat->Open();
}

void TfrEmsCurMaterie::xdliMatIdShowSearchForm(QObject *, TfmBrSearch *form)
{
    if (TBrSearchField *f = form->GetFields(0)) {
        f->Visible = false;
        f->Indexed = false;
    }
    if (TBrSearchField *f = form->GetFields(1)) {
        f->Caption = QStringLiteral("Descrizione");
        f->Visible = true;
        f->Indexed = true;
        f->Width = qMax(100, form->grSearch->width() - 50);
    }
}
