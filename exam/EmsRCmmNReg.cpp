/*
 * Lists the candidates of one commission in a grid and lets their register numbers be rewritten.
 * The query joins candidates to the commission through their class-plans, and its first parameter
 * starts as null and needs the commission id. It has no insert, update or delete statement, which
 * is why the editing actions are locked and hidden; the register number is written through kOrder,
 * handed to the base class. After a rebuild the rows are read again, since the number is also the
 * first sort key.
 */
#include "EmsRCmmNReg.h"

#include "BrDialogs.h"
#include "BrSQLConnection.h"
#include "EmsUUtil.h"

#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Numbered candidates first by number; the tie-breakers order those not yet numbered.
const char *const kSelect =
    "SELECT CAN.iCanId, CAN.iCanNrReg, ANA.SANACOGNOME || ' ' || ANA.SANANOME AS sAnaNomeCogn, "
    "SEX.SSEXSDESC, CST.SCSTSDESC, VCLS.SCLSDESC, PST.SPSTLDESC "
    "FROM TCan_Candidati CAN "
    "INNER JOIN TCST_CANDSTATUS CST ON CAN.ICSTID = CST.ICSTID "
    "INNER JOIN TSit_Situazioni SIT ON CAN.ISITID = SIT.ISITID AND SIT.iSitOrdine = 1 "
    "INNER JOIN TAna_Anagrafiche ANA ON ANA.IANAID = SIT.IANAID "
    "INNER JOIN TANACAG ON TANACAG.IANAID = ANA.IANAID AND TANACAG.iCagId = 1 "
    "INNER JOIN TClsPst CLSPST ON SIT.ICLSPSTID = CLSPST.ICLSPSTID "
    "INNER JOIN TPST_PIANISTUDIO PST ON CLSPST.IPSTID = PST.IPSTID "
    "LEFT JOIN VCLS_CLASSI VCLS ON CLSPST.ICLSID = VCLS.ICLSID "
    "LEFT JOIN TCmmClsPst CMMCLSPST ON CLSPST.ICLSPSTID = CMMCLSPST.ICLSPSTID "
    "LEFT JOIN TSex_Sesso SEX ON SEX.ISEXID = ANA.ISEXID "
    "WHERE VCls.iDwgId = ::CURR_DWG AND CAN.DSTART = ::CURR_DSTART AND CAN.DEND = ::CURR_DEND "
    "AND CMMCLSPST.ICMMID = :iCmmId "
    "ORDER BY CAN.iCanNrReg, CMMCLSPST.iCmmClsPstOrdine, VCLS.iClsOrdine, CST.iCstId, "
    "ANA.sAnaCognomeNomeIdx";

// The number is stored on the candidate itself and not on a row of the commission, so a candidate
// has one register number wherever it is shown.
const char *const kOrder =
    "UPDATE TCAN_CANDIDATI CAN   SET CAN.iCanNrReg = :iCanNrReg WHERE CAN.iCanId = :iCanId";

const char *const kOrderQuestion = "Confermi l' ordinamento per la commissione selezionata ?";

struct TColumnDef
{
    const char *field;
    const char *caption;
    int width;
};

const TColumnDef kColumns[] = {
    {"iCanNrReg", "N.", 24},     {"sAnaNomeCogn", "Cognome nome", 170},
    {"SSEXSDESC", "Sesso", 34},  {"SCSTSDESC", "I/E", 29},
    {"SCLSDESC", "Classe", 183}, {"SPSTLDESC", "Piano di studio", 0},
};

} // namespace

TfrEmsCmmNReg::TfrEmsCmmNReg(QWidget *parent)
    : TfrBrOrdGrid(parent), xqcNrReg(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsCmmNReg"));
    // This frame puts nothing on a detail page, so the tabs are hidden and the grid is brought to
    // the front.
    SetTabsVisible(false);
    ShowGrid();
    // Only navigated, refreshed and reordered.
    for (TBrAction *a : {xacInsert, xacDelete, xacEdit, xacPost, xacCancel, xacTrash, xacDisable})
        LockAndHide(a);
    // The image has to be loaded before acNrReg looks it up by name below.
    LoadDefaultImages(ImageList, QStringList{QStringLiteral("ALUGENNREGISTRO")}, 1);

    xqcNrReg->Name = QStringLiteral("xqcNrReg");
    xqcNrReg->SetConnection(qqoBrGlobConn());
    xqcNrReg->SetCommandText(ExpandSqlMacros(QLatin1String(kSelect)));
    xqcNrReg->KeyFieldName = QStringLiteral("iCanId");
    // No write statements are given for this query and none are to be built: its rows come from
    // many joined tables.
    xqcNrReg->AutoBuildSQL = false;
    RefreshParamsFromCommandText(xqcNrReg);
    // A null commission id matches no row, so the list stays empty until an id is set.
    SetParamNull(xqcNrReg->Params().Items(0), ftInteger);
    xdsMain->SetDataSet(xqcNrReg);

    // The key and order fields named here are the parameters of kOrder, iCanId and iCanNrReg; a
    // change to one name has to be made in both places.
    SetQueryOrder(ExpandSqlMacros(QLatin1String(kOrder)));
    SetKeyField(QStringLiteral("iCanId"));
    SetOrderField(QStringLiteral("iCanNrReg"));

    for (const TColumnDef &c : kColumns)
        grFrame->Columns().Add(QLatin1String(c.field), QLatin1String(c.caption), c.width);
    grFrame->ColumnsChanged();

    acNrReg = alFrame->Add(QStringLiteral("acNrReg"), QStringLiteral("Ordinamento"));
    acNrReg->setToolTip(QStringLiteral("Ordinamento candidati della commissione selezionata"));
    acNrReg->setIcon(ImageList.Items(ImageList.IndexOf(QStringLiteral("ALUGENNREGISTRO"))));
    // An empty list has nothing to number, so the action is off until candidates are shown.
    acNrReg->DefaultEnabled = [this] { return Browsing() && !DataSet()->IsEmpty(); };
    acNrReg->DefaultExecute = [this] { acNrRegExecute(); };
    obSeparator4 = tbFrame->addSeparator();
    tbFrame->addAction(acNrReg);
    // This is null if the toolbar holds no tool button for the action, so code that uses obNrReg
    // has to test it first, as the next lines do.
    obNrReg = qobject_cast<QToolButton *>(tbFrame->widgetForAction(acNrReg));
    if (obNrReg) {
        obNrReg->setObjectName(QStringLiteral("obNrReg"));
        obNrReg->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }

    SetFrameCaption(QStringLiteral("Ordinamento candidati associati alla commissione"));
    RefreshFrameCaption();
    UpdateActions();
}

void TfrEmsCmmNReg::acNrRegExecute()
{
    // An answer other than Yes leaves the register numbers untouched.
    if (BrMessageDlg(QLatin1String(kOrderQuestion), mtConfirmation, mbYesNo, 0, mbHelp) != mrYes)
        return;
    RebuildOrder();
    // The select sorts by iCanNrReg first, so the rows have to be read again to show the new
    // numbers in their order.
    xqcNrReg->Refresh();
}
