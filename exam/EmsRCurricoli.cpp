#include "EmsRCurricoli.h"

#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrIcons.h"
#include "BrSQLConnection.h"
#include "BrSqlParams.h"
#include "BrTransaction.h"
#include "EmsUUtil.h"

#include <QGridLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>

int EmsExecCloneCurr(int curId, int ansId)
{
    TBrSQLConnection *conn = qqoBrGlobConn();
    if (!conn || !conn->Connected())
        throw EBrInternalError(QStringLiteral("Connessione globale non assegnata"));
    QSqlQuery q(conn->Database());
    q.setForwardOnly(true);
    BrExecPrepared(q, QStringLiteral("EXECUTE PROCEDURE PEMS_CLONECURR(:iCurId, :iAnsId)"),
                   [&](const QString &name, bool &found) -> QVariant {
                       found = true;
                       if (name.compare(QLatin1String("iCurId"), Qt::CaseInsensitive) == 0)
                           return curId;
                       if (name.compare(QLatin1String("iAnsId"), Qt::CaseInsensitive) == 0)
                           return ansId;
                       found = false;
                       return {};
                   });
    if (!q.next())
        return -1;
    const QVariant v = q.value(0);
    return v.isNull() ? -1 : v.toInt();
}

TfrEmsCurricoli::TfrEmsCurricoli(QWidget *parent)
    : TfrBrDBRWGrid(parent), xqcCurricoli(new TBrQueryCollection(this))
{
    setObjectName(QStringLiteral("frEmsCurricoli"));
    xqcCurricoli->Name = QStringLiteral("xqcCurricoli");
    xqcCurricoli->SetConnection(qqoBrGlobConn());
    xqcCurricoli->SetCommandText(ExpandSqlMacros(QStringLiteral(
        "SELECT TCur.iCurId, TCur.sCurDesc, TCur.iCurNrAnni, TCur.sCurCodMin, TCur.bCurCaratt, "
        "TCur.bCurProsStud, (SELECT SUM(TCurMat.iCurMatOre) FROM TCurMat "
        "WHERE TCurMat.iCurId = TCur.iCurId) AS iCurTotOre "
        "FROM TCur_Curricoli TCur WHERE TCur.dStart = :dStart ORDER BY TCur.sCurDesc")));
    RefreshParamsFromCommandText(xqcCurricoli);
    SetParamNull(xqcCurricoli->ParamByName(QStringLiteral("dStart")), ftDate);
    xqcCurricoli->KeyFieldName = QStringLiteral("iCurId");
    xqcCurricoli->SQLInsert.Add(ExpandSqlMacros(QStringLiteral(
        "INSERT INTO TCur_Curricoli (iCurId, sCurDesc, iCurNrAnni, sCurCodMin, bCurCaratt, "
        "bCurProsStud, dStart, dEnd) VALUES (:BRGENID, :sCurDesc, :iCurNrAnni, :sCurCodMin, "
        ":bCurCaratt, :bCurProsStud, :dStart, :dEnd)")));
    // Changes and removals by key; a curriculum's subjects go with it.
    xqcCurricoli->SQLUpdate.Add(QStringLiteral(
        "UPDATE TCur_Curricoli SET sCurDesc = :sCurDesc, iCurNrAnni = :iCurNrAnni, "
        "sCurCodMin = :sCurCodMin, bCurCaratt = :bCurCaratt, bCurProsStud = :bCurProsStud "
        "WHERE iCurId = :BRCURRID"));
    xqcCurricoli->SQLDelete.Add(
        QStringLiteral("DELETE FROM TCur_Curricoli WHERE iCurId = :BRCURRID"));
    xqcCurricoli->AutoBuildSQL = false;
    xqcCurricoli->PacketRecords = 25;
    xqcCurricoli->Confirmations = 0; // the removal asks its own question
    xdsMain->SetDataSet(xqcCurricoli);

    grFrame->Columns().Add(QStringLiteral("sCurDesc"), QStringLiteral("Descrizione"), 350);
    grFrame->Columns().Add(QStringLiteral("iCurNrAnni"), QStringLiteral("Durata in anni"), 100);
    grFrame->Columns().Add(QStringLiteral("iCurTotOre"), QStringLiteral("Totale ore"), 90);
    grFrame->ColumnsChanged();

    // Detail: description, length and code on top, the two texts below.
    auto *grid = new QGridLayout(tsDetail);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    xdesCurDesc = new TBrDBEdit(tsDetail);
    xdesCurDesc->setObjectName(QStringLiteral("xdesCurDesc"));
    xdeiCurNrAnni = new TBrDBIntEdit(tsDetail);
    xdeiCurNrAnni->setObjectName(QStringLiteral("xdeiCurNrAnni"));
    xdesCurCodMin = new TBrDBEdit(tsDetail);
    xdesCurCodMin->setObjectName(QStringLiteral("xdesCurCodMin"));
    xdesCurCodMin->SetUpperCase(true);
    xdesCurCodMin->setMaximumWidth(160);
    xdmbCurCaratt = new TBrDBMemo(tsDetail);
    xdmbCurCaratt->setObjectName(QStringLiteral("xdmbCurCaratt"));
    xdmbCurProsStud = new TBrDBMemo(tsDetail);
    xdmbCurProsStud->setObjectName(QStringLiteral("xdmbCurProsStud"));
    const struct
    {
        TBrDBControl *c;
        const char *field;
    } binds[] = {{xdesCurDesc, "sCurDesc"},
                 {xdeiCurNrAnni, "iCurNrAnni"},
                 {xdesCurCodMin, "sCurCodMin"},
                 {xdmbCurCaratt, "bCurCaratt"},
                 {xdmbCurProsStud, "bCurProsStud"}};
    for (const auto &b : binds) {
        b.c->SetDataSource(xdsMain);
        b.c->SetDataField(QLatin1String(b.field));
    }
    auto label = [this](const QString &t, QWidget *buddy) {
        auto *l = new QLabel(t, tsDetail);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Descrizione"), xdesCurDesc), 0, 0);
    grid->addWidget(xdesCurDesc, 0, 1, 1, 5);
    grid->addWidget(label(QStringLiteral("Durata in anni"), xdeiCurNrAnni), 1, 0);
    grid->addWidget(xdeiCurNrAnni, 1, 1);
    grid->addWidget(label(QStringLiteral("Cod. min."), xdesCurCodMin), 1, 2, Qt::AlignRight);
    grid->addWidget(xdesCurCodMin, 1, 3);
    grid->addWidget(
        label(QStringLiteral("Ulteriori elementi caratterizzanti il corso di studi seguito"),
              xdmbCurCaratt),
        2, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("Progressione studi"), xdmbCurProsStud), 2, 3, 1, 3);
    grid->addWidget(xdmbCurCaratt, 3, 0, 1, 3);
    grid->addWidget(xdmbCurProsStud, 3, 3, 1, 3);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(3, 1);
    InitLastFocusedVar();

    acCloneCurricolo = alFrame->Add(QStringLiteral("acCloneCurricolo"), QStringLiteral("Duplica"));
    acCloneCurricolo->setToolTip(QStringLiteral("Duplica Curricolo"));
    TBrImageList images;
    LoadDefaultImages(images, QStringList{QStringLiteral("DUPLICAZIONE")}, 0);
    acCloneCurricolo->setIcon(images.Items(0));
    acCloneCurricolo->DefaultEnabled = [this] { return Browsing() && !DataSet()->IsEmpty(); };
    acCloneCurricolo->DefaultExecute = [this] { acCloneCurricoloExecute(); };
    obSeparator3 = tbFrame->addSeparator();
    tbFrame->addAction(acCloneCurricolo);
    obCloneCurricolo = qobject_cast<QToolButton *>(tbFrame->widgetForAction(acCloneCurricolo));
    if (obCloneCurricolo) {
        obCloneCurricolo->setObjectName(QStringLiteral("obCloneCurricolo"));
        obCloneCurricolo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }

    SetFrameCaption(QStringLiteral("Curricoli"));
    RefreshFrameCaption();
    UpdateActions();
}

void TfrEmsCurricoli::acCloneCurricoloExecute()
{
    if (BrMessageDlg(QStringLiteral("Confermi la duplicazione ?"), mtConfirmation, mbYesNo, 0,
                     mbHelp) != mrYes)
        return;
    const int newId = CloneCurricolo();
    xqcCurricoli->Refresh();
    if (newId > 0)
        xqcCurricoli->Locate(QStringLiteral("iCurId"), newId);
}

int TfrEmsCurricoli::CloneCurricolo()
{
    if (!xqcCurricoli->Active() || xqcCurricoli->IsEmpty())
        return 0;
    const int curId = xqcCurricoli->FieldByName(QStringLiteral("iCurId"))->AsInteger();
    TBrTransaction tr(qqoBrGlobConn());
    if (!tr.StartTransaction()) {
        BrMessageDlg(QStringLiteral("Impossibile avviare la transazione: il curricolo non è stato "
                                    "duplicato."),
                     mtWarning, mbOK, 0);
        return 0;
    }
    int newId = 0;
    try {
        // -1: a copy within the curriculum's own school year.
        newId = EmsExecCloneCurr(curId, -1);
        tr.Commit();
    } catch (...) {
        tr.Rollback();
        throw;
    }
    return newId > 0 ? newId : 0;
}
