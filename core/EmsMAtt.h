#pragma once

#include "BrAttivazioni.h"

#include <functional>

// The main program's function catalogue: its pages, its items and the handlers that refuse,
// redirect or configure what an item opens.
class TdmEmsAtt : public TdmBrAttivazioni
{
    Q_OBJECT
public:
    explicit TdmEmsAtt(QObject *parent = nullptr);
    ~TdmEmsAtt() override;

    TBrApgPage *xpgCand, *xpgCommni, *xpgStampe, *xpgDatiAlunn, *xpgDatiComm, *xpgDatiConc,
        *xpgTabelle, *xpgEES, *xpgTools;

    TBrAttForm *xafCand, *xafSingDati, *xafOrario, *xafNrDipl;
    TBrAttForm *xafCommni, *xafCommni2, *xafCommni3;
    TBrAttReport *xrpStampe;
    TBrAttForm *xafSelez, *xafImportCreFrm, *xafExpDiscenda;
    TBrAttShell *xacExportComm;
    TBrAttForm *xafImportComm;
    TBrAttShell *xasCrdx;
    TBrAttForm *xafImpFromSIDI;
    TBrAttShell *xasValx;
    TBrAttShell *axcExpConchiglia;
    TBrAttForm *xafImpConchiglia;
    TBrAttForm *xafTipoComm, *xafTipoVoti, *xafPresentaz, *xafPosCand, *axfCurricoli;
    TBrAttShell *axcExpEES;
    TBrAttComponent *xacParam;
    TBrAttShell *axcExpStampaDigitale;
    TBrAttForm *xafTraduzioni;

    // The folder of the data-exchange packages and the folder of the programs.
    static QString PackagesDir();
    static QString ProgramsDir();

    // Hook run after the parameter dialog: the report statements follow the new year and seat.
    std::function<void()> OnRefreshReportSQL;

    void AnsMissBeforeExecute(TBrAttItem *item, bool &allow);
    void xafTabsInizializedForm(TBrAttForm *item, QWidget *form);
    void xafCommniInizializedForm(TBrAttForm *item, QWidget *form);
    void xacParamBeforeExecute(TBrAttItem *item, bool &allow);
    void xacParamExecute(TBrAttComponent *item);
    void xacParamAfterExecute(TBrAttItem *item);
    void xasCrdxBeforeExecute(TBrAttItem *item, bool &allow);
    void xafImpFromSIDIBeforeExecute(TBrAttItem *item, bool &allow);

private:
    void SetupCatalogueHelpContexts();
};

extern TdmEmsAtt *dmEmsAtt;
