#include "EmsRCommsari.h"

#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrLookupEdit.h"
#include "BrSQLConnection.h"
#include "BrSearch.h"
#include "BrTransaction.h"
#include "EmsUUtil.h"

#include <QLabel>
#include <QScopeGuard>

namespace {

// IANAID_SOST is read so that an edit writes back the substitute it found.
const char *const kSelect =
    "SELECT v.ICMMANAID, v.IANAID, v.ITCOID, v.STCODESC, v.IINEID, v.ICRLID, v.SANACOGNOME, "
    "v.SANANOME, v.SINESIGLA, v.DANANASCITA, v.SANACODFISCALE, v.ICMMANAORDINE, v.IADIID, "
    "v.SANACOGNOME || ' ' || v.SANANOME AS sananomecogn, TCMMANA.iClsId, v.IANAID_SOST "
    "FROM VCMMANA v LEFT JOIN TCMMANA ON TCMMANA.ICMMANAID = v.ICMMANAID "
    "WHERE v.ICMMID = :ICMMID ORDER BY v.ICMMANAORDINE";

// A new member goes after the last one of its commission.
const char *const kInsert =
    "INSERT INTO TCMMANA (ICMMANAID, ICMMID, ITCOID, IANAID, IANAID_SOST, ICMMANAORDINE, ICRLID, "
    "IADIID, ICLSID) VALUES (:BRGENID, :ICMMID, :ITCOID, :IANAID, NULL, "
    "(SELECT COALESCE(MAX(M.ICMMANAORDINE), 0) + 1 FROM TCMMANA M WHERE M.ICMMID = :ICMMID), "
    ":ICRLID, :IADIID, :ICLSID)";

const char *const kUpdate =
    "UPDATE TCMMANA SET ITCOID = :ITCOID, IANAID = :IANAID, IANAID_SOST = :IANAID_SOST, "
    "ICRLID = :ICRLID, IADIID = :IADIID, ICLSID = :ICLSID WHERE ICMMANAID = :BRCURRID";
const char *const kDelete = "DELETE FROM TCMMANA WHERE (ICMMANAID = :BRCURRID)";

const char *const kOrder =
    "UPDATE TCMMANA SET ICMMANAORDINE = :ICMMANAORDINE WHERE ICMMANAID = :ICMMANAID";

// The other memberships of a person, in any commission.
const char *const kPresente =
    "SELECT CMMANA.ICMMANAID, CMMANA.IANAID, CMM.ICMMID, CMM.SCMMDENOM FROM TCMMANA CMMANA "
    "INNER JOIN TCMM_COMMISSIONI CMM ON CMMANA.ICMMID = CMM.ICMMID "
    "WHERE CMMANA.IANAID = :IANAID AND CMMANA.ICMMANAID <> :ICMMANAID";

const char *const kCopyQuestion =
    "Il commissario selezionato è già presente nella commissione %1. Si vuole copiare i dati "
    "precedentemente inseriti?";
const char *const kTypeRequired =
    "Funzione e Tipo commissario obbligatori: controllare che non siano vuoti.";
const char *const kNoTransaction =
    "Impossibile avviare la transazione: l'ordine dei commissari non è stato modificato.";

// Staff of the aggregate seat still in service.
const char *const kStaffList =
    "SELECT ANA.IANAID, ANA.SANACOGNOME || ' ' || ANA.SANANOME AS sananomecogn, "
    "ANA.SANACODFISCALE, ANA.DANANASCITA, ANACAG.IANACAGID, ANAPER.IANAPERID "
    "FROM TAna_Anagrafiche ANA "
    "INNER JOIN TANACAG ANACAG ON ANACAG.IANAID = ANA.IANAID "
    "INNER JOIN TANAPER_PERSONALE ANAPER ON ANACAG.IANACAGID = ANAPER.IANACAGID "
    "WHERE ANACAG.icagid = 3 AND (ANAPER.IDCTID <> 2 OR ANAPER.IDCTID IS NULL) "
    "AND ANAPER.iDwgId = ::CURR_AGGREGATE_DWG AND ##WHERE##";
const char *const kFunctionList = "SELECT IINEID, SINEDESC FROM TINE_INTEST  WHERE ##WHERE##";
const char *const kAreaList = "SELECT IADIID, SADILDESC FROM TADI_AREEDISCIP WHERE ##WHERE##";
const char *const kClassList =
    "SELECT cls.iclsid, cls.iclsordine, cls.sclsdesc FROM VCLS_CLASSI cls "
    "WHERE cls.idwgid = ::CURR_DWG AND CLS.dStart_cls = ::CURR_DSTART "
    "AND CLS.dEnd_cls = ::CURR_DEND AND ##WHERE## ORDER BY cls.iClsOrdine";
// Templates: %1 is the function id (an integer), put in after the macros.
const char *const kTypeTemplate =
    "SELECT Tco.ITCOID, Tco.STCODESC, Ine.IINEID, Ine.SINEDESC, Tco.ILOCKED "
    "FROM TTCO_TIPOCOMM Tco INNER JOIN TINE_INTEST Ine ON Tco.iIneId = Ine.iIneId "
    "WHERE Ine.IINEID = %1 AND ##WHERE##";
// Roles valid over the whole current school year.
const char *const kRoleTemplate =
    "SELECT Crl.ICRLID, Crl.SCRLDESC, Ine.IINEID, Ine.SINEDESC, Crl.ILOCKED "
    "FROM TCRL_RUOLO Crl INNER JOIN TINE_INTEST Ine ON Crl.iIneId = Ine.iIneId "
    "WHERE Ine.IINEID = %1 AND crl.dstart <= ::CURR_DSTART "
    "AND (crl.dend IS NULL OR crl.dend >= ::CURR_DEND) AND ##WHERE##";

struct TLookupDef
{
    const char *name;
    const char *caption;
    const char *dataField;
    const char *keyField;
    const char *listField;
    const char *sql; // a template for the type and role
};

// In tab order.
const TLookupDef kLookups[] = {
    {"xelCommsario", "Commissario", "ianaid", "ANA.ianaid", "sananomecogn", kStaffList},
    {"xelFunzione", "Funzione", "IINEID", "IINEID", "SINEDESC", kFunctionList},
    {"xelTipo", "Tipo", "ITCOID", "Tco.ITCOID", "STCODESC", kTypeTemplate},
    {"xelRuoloComm", "Ruolo commissario", "ICRLID", "Crl.ICRLID", "SCRLDESC", kRoleTemplate},
    {"xelAreaDisc", "Area disciplinare", "IADIID", "IADIID", "SADILDESC", kAreaList},
    {"xleClasse", "Classe", "iclsid", "iclsid", "sClsDesc", kClassList},
};

struct TSearchDef
{
    int position; // in the list statement
    const char *caption;
    bool indexed;
};

void setSearchColumns(TfmBrSearch *form, std::initializer_list<TSearchDef> columns)
{
    for (const TSearchDef &c : columns) {
        if (TBrSearchField *f = form->GetFields(c.position)) {
            f->Caption = QLatin1String(c.caption);
            f->Visible = true;
            f->Indexed = c.indexed;
        }
    }
}

} // namespace

void TEmsStoredProc::ExecProc()
{
    TBrSQLConnection *conn = qqoBrGlobConn();
    if (!conn || !conn->Connected())
        throw EBrInternalError(QStringLiteral("Connessione globale non assegnata"));
    QStringList placeholders;
    for (const QString &p : std::as_const(ParamNames))
        placeholders << QLatin1Char(':') + p;
    conn->ExecSQL(QStringLiteral("EXECUTE PROCEDURE %1(%2)")
                      .arg(StoredProcName, placeholders.join(QStringLiteral(", "))),
                  Params);
}

TfrEmsCommsari::TfrEmsCommsari(QWidget *parent)
    : TfrBrOrdGrid(parent), xqcCommsari(new TBrQueryCollection(this)),
      FQryPresente(std::make_unique<TBrQueryCollection>()),
      FSpCloneCommsari(std::make_unique<TEmsStoredProc>()),
      m_order(std::make_unique<TBrQueryCollection>())
{
    setObjectName(QStringLiteral("frEmsCommsari"));
    SetQueryOrder(m_order.get());

    FQryPresente->Name = QStringLiteral("FQryPresente");
    FQryPresente->SetConnection(qqoBrGlobConn());
    FQryPresente->SetCommandText(ExpandSqlMacros(QLatin1String(kPresente)));
    for (int i = 0; i < FQryPresente->Params().Count(); ++i)
        SetParamNull(FQryPresente->Params().Items(i), ftInteger);

    FSpCloneCommsari->StoredProcName = QStringLiteral("PEMS_CLONECOMMSARI");
    FSpCloneCommsari->ParamNames = {QStringLiteral("ICMMANAID_SOURCE"),
                                    QStringLiteral("ICMMANAID_TARGET")};

    xqcCommsari->Name = QStringLiteral("xqcCommsari");
    xqcCommsari->SetConnection(qqoBrGlobConn());
    xqcCommsari->SQLInsert.Add(ExpandSqlMacros(QLatin1String(kInsert)));
    xqcCommsari->SQLDelete.Add(ExpandSqlMacros(QLatin1String(kDelete)));
    xqcCommsari->SQLUpdate.Add(ExpandSqlMacros(QLatin1String(kUpdate)));
    xqcCommsari->SetCommandText(ExpandSqlMacros(QLatin1String(kSelect)));
    xqcCommsari->AutoBuildSQL = false;
    xqcCommsari->KeyFieldName = QStringLiteral("ICMMANAID");
    xqcCommsari->Confirmations = cfDelete;
    RefreshParamsFromCommandText(xqcCommsari);
    SetParamNull(xqcCommsari->Params().Items(0), ftInteger);
    xdsMain->SetDataSet(xqcCommsari);
    // Names, headings and texts of a written row come from the view.
    connect(xqcCommsari, &TBrDataSet::AfterPost, this,
            [this] { BrGuard([this] { xqcCommsari->Refresh(); }); });

    m_order->Name = QStringLiteral("xqoOrder");
    m_order->SetConnection(qqoBrGlobConn());
    m_order->SetCommandText(ExpandSqlMacros(QLatin1String(kOrder)));
    SetKeyField(QStringLiteral("iCmmAnaId"));
    SetOrderField(QStringLiteral("ICMMANAORDINE"));

    grFrame->Columns().Add(QStringLiteral("SINESIGLA"), QStringLiteral("Pos."), 30);
    grFrame->Columns().Add(QStringLiteral("sananomecogn"), QStringLiteral("Cognome e nome"), 312);
    grFrame->ColumnsChanged();

    TBrDBLookupEdit **targets[] = {&xelCommsario, &xelFunzione, &xelTipo,
                                   &xelRuoloComm, &xelAreaDisc, &xleClasse};
    for (int i = 0; i < 6; ++i) {
        const TLookupDef &d = kLookups[i];
        auto *l = new TBrDBLookupEdit(tsDetail);
        l->setObjectName(QLatin1String(d.name));
        l->SetDataSource(xdsMain);
        l->SetDataField(QLatin1String(d.dataField));
        l->KeyField = QLatin1String(d.keyField);
        l->ListField = QLatin1String(d.listField);
        l->SetConnection(qqoBrGlobConn());
        // The type and role statements follow the function (FilterByFunction).
        if (d.sql != kTypeTemplate && d.sql != kRoleTemplate)
            l->SetListSQL(ExpandSqlMacros(QLatin1String(d.sql)));
        AddDetailRow(QLatin1String(d.caption), l);
        *targets[i] = l;
    }
    xelTipo->setEnabled(false);
    xelRuoloComm->setEnabled(false);
    xelCommsario->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xelCommsarioShowSearchForm(s, f);
    };
    xelFunzione->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xelFunzioneShowSearchForm(s, f);
    };
    xelTipo->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) { xelTipoShowSearchForm(s, f); };
    xelRuoloComm->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xelRuoloCommShowSearchForm(s, f);
    };
    xelAreaDisc->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xelAreaDiscShowSearchForm(s, f);
    };
    xleClasse->OnShowSearchForm = [this](QObject *s, TfmBrSearch *f) {
        xleClasseShowSearchForm(s, f);
    };
    xelFunzione->OnChangeFKValue = [this](QObject *s) { xelFunzioneChangeFKValue(s); };
    xelTipo->OnValidate = [this](QObject *s, bool &v, QString &m) { xelTipoValidate(s, v, m); };
    xacCancel->OnExecute = [this](TBrAction *) { xacCancelExecute(); };

    m_ownDataChange = connect(xdsMain, &TBrDataSource::DataChange, this,
                              [this](TBrField *f) { BrGuard([&] { xdsMainDataChange(f); }); });
    m_ownAfterInsert = connect(xqcCommsari, &TBrQueryCollection::BrAfterInsert, this,
                               [this](TBrQueryProp &p) { xqcCommsariBrAfterInsert(p); });

    SetFrameCaption(QStringLiteral("Commissari associati alla commissione"));
    RefreshFrameCaption();
}

TfrEmsCommsari::~TfrEmsCommsari() = default;

void TfrEmsCommsari::ReleaseOwnBindings()
{
    disconnect(m_ownDataChange);
    disconnect(m_ownAfterInsert);
}

void TfrEmsCommsari::xelCommsarioShowSearchForm(QObject *, TfmBrSearch *form)
{
    setSearchColumns(
        form,
        {{1, "Cognome nome", true}, {2, "Codice fiscale", true}, {3, "Data di nascita", false}});
}

void TfrEmsCommsari::xelFunzioneShowSearchForm(QObject *, TfmBrSearch *form)
{
    setSearchColumns(form, {{1, "Funzione", true}});
}

void TfrEmsCommsari::xelTipoShowSearchForm(QObject *, TfmBrSearch *form)
{
    setSearchColumns(form, {{1, "Posizione", true}});
}

void TfrEmsCommsari::xelRuoloCommShowSearchForm(QObject *, TfmBrSearch *form)
{
    setSearchColumns(form, {{1, "Ruolo commissario", true}});
}

void TfrEmsCommsari::xelAreaDiscShowSearchForm(QObject *, TfmBrSearch *form)
{
    setSearchColumns(form, {{1, "Area disciplinare", true}});
}

void TfrEmsCommsari::xleClasseShowSearchForm(QObject *, TfmBrSearch *form)
{
    setSearchColumns(form, {{1, "Ordine", true}, {2, "Classe", true}});
}

void TfrEmsCommsari::FilterByFunction(TBrDBLookupEdit *lookup, int functionId)
{
    if (functionId == 0) {
        const TBrField *f = xelFunzione->Field();
        functionId = f && !f->IsNull() ? f->AsInteger() : 0;
    } else {
        // A function just chosen: the type or role chosen before does not belong to it.
        lookup->SetKeyValue(-1);
    }
    const bool enabled = functionId > 0;
    lookup->setEnabled(enabled);
    if (!enabled)
        return;
    const char *tpl = lookup == xelTipo ? kTypeTemplate : kRoleTemplate;
    lookup->SetListSQL(ExpandSqlMacros(QLatin1String(tpl)).arg(functionId));
    lookup->DataChange();
}

void TfrEmsCommsari::xelFunzioneChangeFKValue(QObject *)
{
    const int functionId = xelFunzione->KeyValue();
    FilterByFunction(xelTipo, functionId);
    FilterByFunction(xelRuoloComm, functionId);
}

void TfrEmsCommsari::xdsMainDataChange(TBrField *field)
{
    if (field)
        return;
    FilterByFunction(xelTipo, 0);
    FilterByFunction(xelRuoloComm, 0);
}

void TfrEmsCommsari::xacCancelExecute()
{
    xacCancel->DefaultExecute();
    xdsMainDataChange(nullptr);
}

void TfrEmsCommsari::xelTipoValidate(QObject *, bool &valid, QString &message)
{
    valid = !xelTipo->Text().trimmed().isEmpty();
    if (!valid)
        message = QLatin1String(kTypeRequired);
}

void TfrEmsCommsari::xqcCommsariBrAfterInsert(TBrQueryProp &prop)
{
    TBrDataSet *ds = prop.DataSet;
    // The record gets its key once the post is over: the new key is the one just drawn.
    QVariant newId = ds->FieldByName(QStringLiteral("icmmanaid"))->Value();
    if (BrVariant::IsNull(newId))
        newId = prop.NewKey;
    auto closeAtEnd = qScopeGuard([this] { FQryPresente->Close(); });
    FQryPresente->Close();
    FQryPresente->Params().Items(0)->SetAsInteger(
        ds->FieldByName(QStringLiteral("ianaid"))->AsInteger());
    FQryPresente->Params().Items(1)->SetAsInteger(BrVariant::ToInt(newId));
    FQryPresente->Open();
    if (FQryPresente->IsEmpty())
        return;
    const QString name = FQryPresente->FieldByName(QStringLiteral("scmmdenom"))->AsString();
    const int source = FQryPresente->FieldByName(QStringLiteral("icmmanaid"))->AsInteger();
    FQryPresente->Close();
    if (BrMessageDlg(QString::fromUtf8(kCopyQuestion).arg(name), mtConfirmation, mbYesNo, 0) !=
        mrYes)
        return;
    FSpCloneCommsari->Params.insert(QStringLiteral("ICMMANAID_SOURCE"), source);
    FSpCloneCommsari->Params.insert(QStringLiteral("ICMMANAID_TARGET"), BrVariant::ToInt(newId));
    FSpCloneCommsari->ExecProc();
}

void TfrEmsCommsari::MovePosition(int direction)
{
    TBrDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    ds->CheckBrowseMode();
    ds->FetchAll();
    if ((direction == 0 && ds->RecNo() == 1) ||
        (direction == 1 && ds->RecNo() == ds->RecordCount()))
        return;
    const QVariant moved = ds->FieldByName(KeyField())->Value();
    SwapOrder(direction);
    // The list shows the new order, on the member moved.
    ds->Refresh();
    ds->Locate(KeyField(), moved);
}

void TfrEmsCommsari::SwapOrder(int direction)
{
    TBrDataSet *ds = DataSet();
    const int keyCol = ds->FieldByName(KeyField())->Index();
    const int orderCol = ds->FieldByName(OrderField())->Index();
    const int cur = ds->CurrentRow();
    const int other = direction == 0 ? cur - 1 : cur + 1;
    const QVariant curKey = ds->RowValue(cur, keyCol);
    const QVariant curOrder = ds->RowValue(cur, orderCol);
    const QVariant otherKey = ds->RowValue(other, keyCol);
    const QVariant otherOrder = ds->RowValue(other, orderCol);

    TBrSQLConnection *conn = QueryOrder()->Connection();
    TBrTransaction tr(conn);
    if (!tr.StartTransaction()) {
        BrMessageDlg(QString::fromUtf8(kNoTransaction), mtWarning, mbOK, 0);
        return;
    }
    const QString sql = QueryOrder()->CommandText();
    try {
        conn->ExecSQL(sql, {{OrderField(), otherOrder}, {KeyField(), curKey}});
        conn->ExecSQL(sql, {{OrderField(), curOrder}, {KeyField(), otherKey}});
        tr.Commit();
    } catch (...) {
        // Half a swap is never kept.
        tr.Rollback();
        throw;
    }
}
