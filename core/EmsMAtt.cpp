#include "EmsMAtt.h"

#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrMDIMain.h"
#include "BrSQLConnection.h"
#include "BrSys.h"
#include "EmsFSimpleTabEdit.h"
#include "EmsMParams.h"
#include "EmsUUtil.h"

#include <QTabBar>
#include <QTabWidget>

TdmEmsAtt *dmEmsAtt = nullptr;

QString TdmEmsAtt::PackagesDir()
{
    return xpmBrGlobMainDir().SubDir(QStringLiteral("ETC/fenova"));
}

QString TdmEmsAtt::ProgramsDir()
{
    return xpmBrGlobMainDir().SubDir(QStringLiteral("BIN"));
}

TdmEmsAtt::TdmEmsAtt(QObject *parent) : TdmBrAttivazioni(parent)
{
    setObjectName(QStringLiteral("dmEmsAtt"));
    auto before = [this](auto handler) {
        return [this, handler](TBrAttItem *item, bool &allow) { (this->*handler)(item, allow); };
    };
    auto ansMiss = before(&TdmEmsAtt::AnsMissBeforeExecute);
    auto tabs = [this](TBrAttForm *i, QWidget *f) { xafTabsInizializedForm(i, f); };
    auto commni = [this](TBrAttForm *i, QWidget *f) { xafCommniInizializedForm(i, f); };

    xpgCand = AddPage(QStringLiteral("xpgCand"), QStringLiteral("Candidati"), 10, true);
    xpgCommni = AddPage(QStringLiteral("xpgCommni"), QStringLiteral("Commissioni"), 30, true);
    xpgStampe = AddPage(QStringLiteral("xpgStampe"), QStringLiteral("Stampe"), 40, false);
    xpgDatiAlunn = AddPage(QStringLiteral("xpgDatiAlunn"), QStringLiteral("Dati alunni"), 50, true);
    xpgDatiComm =
        AddPage(QStringLiteral("xpgDatiComm"), QStringLiteral("Dati commissioni"), 60, true);
    xpgDatiConc =
        AddPage(QStringLiteral("xpgDatiConc"), QStringLiteral("Dati Conchiglia"), 70, true, false);
    xpgTabelle = AddPage(QStringLiteral("xpgTabelle"), QStringLiteral("Tabelle"), 80, true);
    xpgEES = AddPage(QStringLiteral("xpgEES"), QStringLiteral("EES"), 85, false, false);
    xpgTools = AddPage(QStringLiteral("xpgTools"), QStringLiteral("Strumenti/Utilità"), 90, false);

    xafCand = AddForm(xpgCand, QStringLiteral("xafCand"), 10, QStringLiteral("Candidati"),
                      QStringLiteral("TfmEmsCand"), 0);
    xafCand->BeforeExecute = ansMiss;
    xafSingDati =
        AddForm(xpgCand, QStringLiteral("xafSingDati"), 20,
                QStringLiteral("Sostituzione di un dato"), QStringLiteral("TfmEmsDataReplace"), 1);
    xafSingDati->ModalForm = true;
    xafOrario = AddForm(xpgCand, QStringLiteral("xafOrario"), 30, QStringLiteral("Diario colloqui"),
                        QStringLiteral("TfmEmsOrario"), 2);
    xafNrDipl = AddForm(xpgCand, QStringLiteral("xafNrDipl"), 40,
                        QStringLiteral("Assegnazione numero diploma"),
                        QStringLiteral("TfmEmsAssNrDiploma"), 19);

    xafCommni = AddForm(xpgCommni, QStringLiteral("xafCommni"), 10,
                        QStringLiteral("Commissioni: Configurazione"),
                        QStringLiteral("TfmEmsCommissioni"), 3);
    xafCommni2 =
        AddForm(xpgCommni, QStringLiteral("xafCommni2"), 20,
                QStringLiteral("Commissioni: Candidati"), QStringLiteral("TfmEmsCommissioni"), 0);
    xafCommni3 =
        AddForm(xpgCommni, QStringLiteral("xafCommni3"), 30,
                QStringLiteral("Commissioni: Commissari"), QStringLiteral("TfmEmsCommissioni"), 4);
    for (TBrAttForm *f : {xafCommni, xafCommni2, xafCommni3}) {
        f->MultipleInstance = true;
        f->BeforeExecute = ansMiss;
        f->OnInizializedForm = commni;
    }

    xrpStampe = AddReport(xpgStampe, QStringLiteral("xrpStampe"), 0, QStringLiteral("Stampe"),
                          QStringLiteral("EMS"));

    xafSelez =
        AddForm(xpgDatiAlunn, QStringLiteral("xafSelez"), 10, QStringLiteral("Selezione candidati"),
                QStringLiteral("TfmEmsWizSelCand"), 9);
    xafSelez->ModalForm = true;
    xafSelez->BeforeExecute = ansMiss;
    xafImportCreFrm = AddForm(xpgDatiAlunn, QStringLiteral("xafImportCreFrm"), 20,
                              QStringLiteral("Integrazione dati candidati"),
                              QStringLiteral("TfmEmsImportCreFrm"), 17);
    xafImportCreFrm->ModalForm = true;
    // It works on the candidates of the current year and seat.
    xafImportCreFrm->BeforeExecute = ansMiss;
    xafExpDiscenda = AddForm(xpgDatiAlunn, QStringLiteral("xafExpDiscenda"), 30,
                             QStringLiteral("Esportazione risultati in Carriera"),
                             QStringLiteral("TfmEmsExpDiscenda"), 14);
    xafExpDiscenda->ModalForm = true;

    xacExportComm = AddShell(xpgDatiComm, QStringLiteral("xacExportComm"), 10,
                             QStringLiteral("Esportazione commissione"),
                             QStringLiteral("EMSExportCmm.fnp"), 10);
    xacExportComm->Visible = false;
    xacExportComm->Enabled = false;
    xafImportComm = AddForm(xpgDatiComm, QStringLiteral("xafImportComm"), 20,
                            QStringLiteral("Importazione da Orma commissioni"),
                            QStringLiteral("TfmEmsImpFromOrmaCmm"), 11);
    xafImportComm->ModalForm = true;
    xafImportComm->Visible = false;
    xasCrdx =
        AddShell(xpgDatiComm, QStringLiteral("xasCrdx"), 30,
                 QStringLiteral("Esporta Crediti per Commissione Web"), QStringLiteral("crdx"), 10);
    xasCrdx->Enabled = false;
    xasCrdx->BeforeExecute = before(&TdmEmsAtt::xasCrdxBeforeExecute);
    xafImpFromSIDI = AddForm(xpgDatiComm, QStringLiteral("xafImpFromSIDI"), 40,
                             QStringLiteral("Importazione da SIDI Commissioni web"),
                             QStringLiteral("TfmEmsImpPuntFromSidi"), 11);
    xafImpFromSIDI->ModalForm = true;
    xafImpFromSIDI->BeforeExecute = before(&TdmEmsAtt::xafImpFromSIDIBeforeExecute);
    xasValx = AddShell(xpgDatiComm, QStringLiteral("xasValx"), 50,
                       QStringLiteral("Esporta Valutazioni per SIDI"), QStringLiteral("valx"), 10);
    xasValx->Enabled = false;
    xasValx->BeforeExecute = before(&TdmEmsAtt::xasCrdxBeforeExecute);

    axcExpConchiglia = AddShell(xpgDatiConc, QStringLiteral("axcExpConchiglia"), 10,
                                QStringLiteral("Esportazione a conchiglia"),
                                QStringLiteral("emsConchiglia.fnp"), 16);
    axcExpConchiglia->Enabled = false;
    xafImpConchiglia = AddForm(xpgDatiConc, QStringLiteral("xafImpConchiglia"), 20,
                               QStringLiteral("Importazione punteggi da conchiglia"),
                               QStringLiteral("TfmEmsConchigliaImport"), 16);
    xafImpConchiglia->ModalForm = true;

    xafTipoComm = AddForm(xpgTabelle, QStringLiteral("xafTipoComm"), 10,
                          QStringLiteral("Tipo commissario"), QStringLiteral("TfmEmsTcoIne"), 4);
    xafTipoVoti = AddForm(xpgTabelle, QStringLiteral("xafTipoVoti"), 20,
                          QStringLiteral("Tipo voti"), QStringLiteral("TfmEmsSimpleTabEdit"), 5);
    xafTipoVoti->Visible = false;
    xafPresentaz = AddForm(xpgTabelle, QStringLiteral("xafPresentaz"), 30,
                           QStringLiteral("Presentazione candidato"),
                           QStringLiteral("TfmEmsSimpleTabEdit"), 6);
    xafPosCand =
        AddForm(xpgTabelle, QStringLiteral("xafPosCand"), 40, QStringLiteral("Posizione candidato"),
                QStringLiteral("TfmEmsSimpleTabCst"), 7);
    xafPosCand->Visible = false;
    for (TBrAttForm *f : {xafTipoComm, xafTipoVoti, xafPresentaz, xafPosCand}) {
        f->BeforeExecute = ansMiss;
        f->OnInizializedForm = tabs;
    }
    axfCurricoli = AddForm(xpgTabelle, QStringLiteral("axfCurricoli"), 50,
                           QStringLiteral("Curricoli"), QStringLiteral("TfmEmsCurricoli"), 8);

    axcExpEES =
        AddShell(xpgEES, QStringLiteral("axcExpEES"), 0, QStringLiteral("Esporta dati per EES"),
                 QStringLiteral("EmsExport_EES.fnp"), 18);
    axcExpEES->Enabled = false;

    xacParam =
        AddComponent(xpgTools, QStringLiteral("xacParam"), 10, QStringLiteral("Parametri"), 12);
    xacParam->BeforeExecute = before(&TdmEmsAtt::xacParamBeforeExecute);
    xacParam->OnExecute = [this](TBrAttComponent *i) { xacParamExecute(i); };
    xacParam->AfterExecute = [this](TBrAttItem *i) { xacParamAfterExecute(i); };
    axcExpStampaDigitale =
        AddShell(xpgTools, QStringLiteral("axcExpStampaDigitale"), 30,
                 QStringLiteral("Stampa digitale"), QStringLiteral("EmsStampaDigitale.fnp"), 15);
    axcExpStampaDigitale->Enabled = false;
    xafTraduzioni = AddForm(xpgTools, QStringLiteral("xafTraduzioni"), 60,
                            QStringLiteral("Traduzioni"), QStringLiteral("TfmBrManageWords"), 20);

    // Creation: the tools page is sorted; packages and programs folders; help contexts.
    axcExpStampaDigitale->ParentPage = xpgTools;
    xpgTools->Sorted = true;
    for (TBrAttShell *s : {xacExportComm, axcExpConchiglia, axcExpStampaDigitale, axcExpEES})
        s->Directory = PackagesDir();
    for (TBrAttShell *s : {xasCrdx, xasValx})
        s->Directory = ProgramsDir();
    for (TBrAttItem *i : Items()) {
        if (auto *s = qobject_cast<TBrAttShell *>(i))
            s->WaitEndOfProcess = false;
    }
    SetupCatalogueHelpContexts();
}

TdmEmsAtt::~TdmEmsAtt()
{
    if (dmEmsAtt == this)
        dmEmsAtt = nullptr;
}

void TdmEmsAtt::SetupCatalogueHelpContexts()
{
    xafCand->HelpContext = 9000;
    xafSingDati->HelpContext = 9110;
    xafOrario->HelpContext = 9080;
    xafCommni->HelpContext = 9010;
    xafTipoComm->HelpContext = 9120;
    xafPresentaz->HelpContext = 9090;
    axfCurricoli->HelpContext = 9020;
    xafSelez->HelpContext = 9100;
    xafImportComm->HelpContext = 9060;
}

void TdmEmsAtt::AnsMissBeforeExecute(TBrAttItem *item, bool &allow)
{
    const bool year = EmsCurrentAnsId() != 0;
    // Every seat-scoped statement needs the seat too.
    const bool seat = EmsCurrentSeatId() != 0;
    allow = year && seat;
    if (allow) {
        QWidget *open = FindFormByCaption(QStringLiteral("Tabella: %1").arg(item->Caption));
        if (!open)
            open = FindFormByCaption(item->Caption);
        if (open) {
            allow = false;
            if (TfmBrMDIMain *main = MainWindow())
                main->BringToFront(open);
            else {
                open->show();
                open->raise();
                open->activateWindow();
            }
        }
        return;
    }
    QString missing;
    if (!year)
        missing += QStringLiteral("  Anno scolastico\r\n");
    if (!seat)
        missing += QStringLiteral("  Sede di lavoro\r\n");
    BrMessageDlg(
        QStringLiteral("I parametri non sono stati impostati correttamente:\r\n%1").arg(missing),
        mtWarning, mbOK, 0);
}

void TdmEmsAtt::xafTabsInizializedForm(TBrAttForm *item, QWidget *form)
{
    auto *tab = qobject_cast<TfmEmsSimpleTabEdit *>(form);
    if (!tab)
        return;
    QString caption;
    if (item == xafPresentaz)
        SetupSimpleTable(tab->frEmsSimpleTab, 0, caption);
    else if (item == xafTipoVoti)
        SetupSimpleTable(tab->frEmsSimpleTab, 3, caption);
    tab->SetCaption(QStringLiteral("Tabella: %1").arg(caption));
}

void TdmEmsAtt::xafCommniInizializedForm(TBrAttForm *item, QWidget *form)
{
    form->setWindowTitle(item->Caption);
    // The commissions window shows one of the pages of its own page control, without tabs (its
    // frames carry page controls of their own, which stay as they are).
    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    if (!pages)
        return;
    pages->tabBar()->hide();
    const QString wanted = item == xafCommni2   ? QStringLiteral("Ordinamento")
                           : item == xafCommni3 ? QStringLiteral("C&ommissari")
                                                : QStringLiteral("&Classi");
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i) == wanted)
            pages->setCurrentIndex(i);
    }
}

void TdmEmsAtt::xacParamBeforeExecute(TBrAttItem *, bool &allow)
{
    TfmBrMDIMain *main = MainWindow();
    allow = !main || main->MDIChildCount() == 0;
    if (!allow)
        BrMessageDlg(
            QStringLiteral("Bisogna chiudere tutte le finestre attive per modificare i parametri"),
            mtWarning, mbOK, 0);
}

void TdmEmsAtt::xacParamExecute(TBrAttComponent *)
{
    if (dmEmsParams)
        dmEmsParams->xpmBruParams->Execute();
    if (TfmBrMDIMain *main = MainWindow())
        main->RefreshPanels();
}

void TdmEmsAtt::xacParamAfterExecute(TBrAttItem *)
{
    if (OnRefreshReportSQL)
        OnRefreshReportSQL();
}

void TdmEmsAtt::xasCrdxBeforeExecute(TBrAttItem *item, bool &)
{
    // Three settings of the connection that are not secret: database, user, application code.
    auto *shell = qobject_cast<TBrAttShell *>(item);
    TBrSQLConnection *c = qqoBrGlobConn();
    if (!shell)
        return;
    const QString db = c ? c->DatabaseName : QString();
    const QString user = c ? c->UserName : QString();
    const QString appl = c ? c->CodAppl : QString();
    shell->Param = QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(db, user, appl);
}

void TdmEmsAtt::xafImpFromSIDIBeforeExecute(TBrAttItem *, bool &allow)
{
    allow = true;
}
