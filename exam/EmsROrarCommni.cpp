#include "EmsROrarCommni.h"

#include "BrDialogs.h"
#include "BrIcons.h"
#include "BrSQLConnection.h"
#include "EmsFOrarConfig.h"
#include "EmsUUtil.h"

#include <QToolBar>
#include <QToolButton>

QString TfrEmsOrarCommni::CommissionsSelect()
{
    return ExpandSqlMacros(QStringLiteral(
        "SELECT TCMM.ICMMID, TCMM.SCMMDENOM, TCMM.SCMMNUMERO, TCMM.SCMMCODMECC, "
        "TCMM.DCMMINIZIOPAG, TCMM.DCMMFINEPAG, TCMM.sCmmIndirizzo, TCMM.iCmmNrClasse, "
        "TCMM.sCmmCodIst, TCMM.sCmmCodSed FROM TCMM_COMMISSIONI TCMM "
        "WHERE TCMM.DSTART = ::CURR_DSTART AND TCMM.DEND = ::CURR_DEND "
        "AND TCMM.IDWGID = ::CURR_DWG ORDER BY TCMM.SCMMNUMERO"));
}

TfrEmsOrarCommni::TfrEmsOrarCommni(QWidget *parent)
    : TfrBrDBROGrid(parent), xqcCommni(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsOrarCommni"));
    xqcCommni->Name = QStringLiteral("xqcCommni");
    xqcCommni->SetConnection(qqoBrGlobConn());
    xqcCommni->AllowCommandText = true;
    xqcCommni->PacketRecords = 25;
    xqcCommni->AutoBuildSQL = false;
    xqcCommni->KeyFieldName = QStringLiteral("ICMMID");
    xqcCommni->SetCommandText(CommissionsSelect());
    xdsMain->SetDataSet(xqcCommni);

    grFrame->Columns().Add(QStringLiteral("SCMMNUMERO"), QStringLiteral("Numero romano"), 96);
    grFrame->Columns().Add(QStringLiteral("SCMMDENOM"), QStringLiteral("Denominazione"), 258);
    grFrame->Columns().Add(QStringLiteral("SCMMCODMECC"), QStringLiteral("Cod. meccanografico"),
                           106);
    grFrame->ColumnsChanged();

    LoadDefaultImages(ImageList, QStringList{QStringLiteral("KCBORARI")}, 0);
    for (int i = 0; i < ilLast.Count(); ++i)
        ImageList.Add(ilLast.Name(i), ilLast.Items(i));

    acAutoFill =
        alFrame->Add(QStringLiteral("acAutoFill"), QStringLiteral("Riempimento automatico"));
    acAutoFill->setToolTip(QStringLiteral("Riempimento automatico"));
    acAutoFill->setIcon(ImageList.Items(ImageList.IndexOf(QStringLiteral("KCBORARI"))));
    acAutoFill->DefaultEnabled = [this] { return Browsing(); };
    acAutoFill->DefaultExecute = [this] { acAutoFillExecute(); };
    obSeparator3 = tbFrame->addSeparator();
    tbFrame->addAction(acAutoFill);
    obAutoFill = qobject_cast<QToolButton *>(tbFrame->widgetForAction(acAutoFill));
    if (obAutoFill) {
        obAutoFill->setObjectName(QStringLiteral("obAutoFill"));
        obAutoFill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }

    SetTabsVisible(false);
    ShowGrid();
    SetFrameCaption(QStringLiteral("Classi/Commissioni"));
    UpdateActions();
}

void TfrEmsOrarCommni::acAutoFillExecute()
{
    // The wizard frees itself when its modal run ends.
    auto *wizard = new TfmEmsOrarConfig(nullptr);
    if (wizard->Execute() == mrOk)
        xqcCommni->Refresh();
}
