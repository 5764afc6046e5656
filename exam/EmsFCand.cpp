/*
 * Runs the candidate window: a list of candidates together with the subjects of the chosen
 * curriculum and the scores of the current candidate. FormCreate gives the frame's controls their
 * fields, statements and handlers, and FormShow opens the list. A change of record then reaches
 * reloadDetails, which loads subjects and scores for it. The scores are a dataset of their own, so
 * PostPendingScores writes them before the candidate is left, posted or closed. The order of
 * kLookups is shared by FormCreate and TabShowSearchForm.
 */
#include "EmsFCand.h"

#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrGlobalVar.h"
#include "BrLookupEdit.h"
#include "BrSQLConnection.h"
#include "BrSearch.h"
#include "EmsFSimpleTabDlg.h"
#include "EmsRCandList.h"
#include "EmsRCurMaterie.h"
#include "EmsRPunteggi.h"
#include "EmsUUtil.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// One row per lookup control, matched by position and not by name: FormCreate and
// TabShowSearchForm each list the controls in this same order. Row 1, iPrsId, therefore belongs to
// xelPres. A new row needs its control at the same place in both arrays and a higher bound in both
// loops.
struct TLookupDef
{
    // Serves twice, as the field of the candidate record and as the key of the lookup statement,
    // so both must carry the same name.
    const char *field;
    const char *listField;
    const char *sql;
    const char *caption;
    int width;
    // Passed on to SetupSimpleTable as the table kind. The -1 has to be filtered out first, since
    // as a quint8 it would become 255.
    int simpleTab; // -1: none
};

// Lookups: data and key field, list field, statement, search column, simple table.
const TLookupDef kLookups[] = {
    {"iCurId", "sCurDesc",
     "SELECT TCur.iCurId, TCur.sCurDesc, TCur.bCurCaratt FROM TCur_Curricoli TCur WHERE ##WHERE## "
     "AND TCur.dStart = ::CURR_DSTART AND TCur.dEnd = ::CURR_DEND",
     "Curricolo", 400, -1},
    {"iPrsId", "sPrsDesc",
     "SELECT PRS.iPrsId, PRS.sPrsDesc, PRS.iLocked FROM TPRS_PRESENTAZ PRS WHERE ##WHERE##",
     "Presentazione", 400, 0},
    {"iMatId", "sMatLDesc",
     "SELECT TMat.iMatId, TMat.sMatLDesc, TMat.sMatCodMin, TMat.iLocked FROM TMat_Materie TMat "
     "WHERE ((TMat.iMatId >= 1000000) OR (TMat.iMatId IN (1, 2))) AND TMat.dDelete IS NULL AND "
     "(##WHERE##)",
     "Materia", 400, -1},
    {"iCstId", "sCstLDesc",
     "SELECT CST.iCstId, CST.sCstSDesc, CST.sCstLDesc, CST.iCstType, CST.iLocked FROM "
     "TCST_CANDSTATUS CST "
     "WHERE ##WHERE##",
     "Posizione", 200, -1},
    {"iDocId", "sDocDesc",
     "SELECT DOC.iDocId, DOC.sDocDesc, DOC.iLocked FROM TDOC_DOCUMENTI DOC WHERE ##WHERE##",
     "Documento", 400, 1},
    {"iShaId", "sShaDesc",
     "SELECT SHA.iShaId, SHA.sShaDesc, SHA.iLocked FROM TSha_SitHandicap SHA WHERE ##WHERE##",
     "Descrizione", 400, 5},
};

} // namespace

TfmEmsCand::TfmEmsCand(QWidget *parent) : TfmBrChildDB(parent)
{
    setObjectName(QStringLiteral("fmEmsCand"));
    SetCaption(QStringLiteral("Anagrafica Candidato"));
    HelpContext = 3000;
    OpenMaximized = true;
    frEmsCandListCand = new TfrEmsCandList(paClient);
    frEmsCandListCand->setObjectName(QStringLiteral("frEmsCandListCand"));
    frEmsCandListCand->setToolTip(QStringLiteral("Dati candidato"));
    ClientLayout()->addWidget(frEmsCandListCand);
    resize(1100, 760);
}

QString TfmEmsCand::CandidatesSelect()
{
    return ExpandSqlMacros(QStringLiteral(
        "SELECT CAN.iCanId, CAN.iPrsId, CAN.iSitId, CAN.iMatId, CAN.iCstId, CAN.iPrvId, "
        "CAN.sCanGiudizio, CAN.dCanDataEsami, CAN.sCanTraccia, CAN.bCanNote, CAN.bCanCredForm, "
        "CAN.iCurId, CAN.iDocId, CAN.sCanNrDoc, CAN.sCanNrDiploma, CAN.iShaId, CAN.lCanDatiPers, "
        "CAN.bCanGiudizAmm, CAN.iCanNrReg AS iSitPosReg, CAN.sCanPresenza, CAN.lCanProvaDiff, "
        "CAN.lCanAttestato, CAN.sCanTraccia3, CAN.lCanVoti, CAN.lCanVoti4, CAN.lCanVoti3, "
        "CAN.sCanTitTes, CAN.sCanProvaMat, CAN.sCanLingStra, CAN.bCanArgColl, CAN.bSitEspAltLav, "
        "CAN.dCanDataDelibCmm, CAN.SCANMESESESES, CAN.iCan2P1QS, CAN.iCan2P2QS, CAN.sCanTpLic, "
        "CAN.lCanQ1Lic, CAN.lCanQ2Lic, CAN.lCanQ3Lic, CAN.lCanQ4Lic, CAN.lCanQ5Lic, CAN.lCanQ6Lic, "
        "CAN.lCanQ7Lic, CAN.lCanQ8Lic, CAN.lCanQ1Tec, CAN.lCanQ2Tec, CAN.lCanQ3Tec, CAN.lCanQ4Tec, "
        "ANA.sAnaCodFiscale, ANA.sAnaCognome || ' ' || ANA.sAnaNome AS sAnaNomeCogn, ANA.iAnaId, "
        "ANA.dAnaNascita, ANA.sAnaCognomeNomeIdx, ANA.sAnaCodAluSidi, "
        "CLSPST.iClsPstId, CLSPST.iPstId, CLSPST.iClsId, VCLS.sClsDesc, VCLS.sClsSDesc, "
        "PST.sPstLDesc, PST.sPstSDesc, PST.iIndId, IND.sIndLDesc, IND.sIndSDesc, "
        "DPL.sDplSDesc, DPL.sDplLDesc, CST.iCstId, CST.sCstSDesc, CMM.sCmmDenom, TCur.bCurCaratt, "
        "TANACAG.sAnaCagCode, "
        "(SELECT FIRST 1 CAST(CASE WHEN STA.iStaId = 1 AND STA.sStaCee = 'CEE' THEN 'I' "
        "WHEN STA.iStaId <> 1 AND STA.sStaCee = 'CEE' THEN 'E' ELSE 'N' END AS VARCHAR(1)) "
        "FROM TAnaCitt AC INNER JOIN TSta_Stati STA ON STA.iStaId = AC.iStaId "
        "WHERE AC.iAnaId = ANA.iAnaId) AS Citt "
        "FROM TCan_Candidati CAN "
        "LEFT JOIN TCST_CANDSTATUS CST ON CAN.ICSTID = CST.ICSTID "
        "INNER JOIN TSit_Situazioni SIT ON CAN.ISITID = SIT.ISITID "
        "INNER JOIN TAna_Anagrafiche ANA ON ANA.IANAID = SIT.IANAID "
        "INNER JOIN TANACAG ON TANACAG.iAnaId = SIT.IANAID AND TANACAG.iCagId = 1 "
        "INNER JOIN TClsPst CLSPST ON SIT.ICLSPSTID = CLSPST.ICLSPSTID "
        "INNER JOIN TPST_PIANISTUDIO PST ON CLSPST.IPSTID = PST.IPSTID "
        "LEFT JOIN VCLS_CLASSI VCLS ON CLSPST.ICLSID = VCLS.ICLSID "
        "LEFT JOIN TIND_INDIRIZZO IND ON PST.IINDID = IND.IINDID "
        "LEFT JOIN TDPL_DIPLOMI DPL ON IND.IDPLID = DPL.IDPLID "
        "LEFT JOIN TCmmClsPst CMMCLSPST ON CLSPST.ICLSPSTID = CMMCLSPST.ICLSPSTID "
        "LEFT JOIN TCMM_COMMISSIONI CMM ON CMM.ICMMID = CMMCLSPST.ICMMID "
        "LEFT JOIN TCur_Curricoli TCur ON TCur.iCurId = CAN.iCurId "
        "WHERE VCLS.iDwgId = ::CURR_DWG AND CAN.DSTART = ::CURR_DSTART AND CAN.DEND = ::CURR_DEND "
        "ORDER BY ANA.sAnaCognomeNomeIdx"));
}

// Returns two statements whose order matters: the second reads lCanProvaDiff as the first has just
// stored it, and sets the score of type 7 to 0 when that flag is 0 or null. The first writes
// columns of TCan_Candidati alone; the joined columns and iSitPosReg are not among them, so they
// are shown but not saved.
QStringList TfmEmsCand::CandidatesUpdates()
{
    QStringList cols = {QStringLiteral("iPrsId"),        QStringLiteral("iMatId"),
                        QStringLiteral("iCstId"),        QStringLiteral("sCanGiudizio"),
                        QStringLiteral("sCanTraccia"),   QStringLiteral("iPrvId"),
                        QStringLiteral("bCanNote"),      QStringLiteral("bCanCredForm"),
                        QStringLiteral("bCanGiudizAmm"), QStringLiteral("iCurId"),
                        QStringLiteral("iDocId"),        QStringLiteral("sCanNrDoc"),
                        QStringLiteral("sCanNrDiploma"), QStringLiteral("iShaId"),
                        QStringLiteral("lCanDatiPers"),  QStringLiteral("sCanPresenza"),
                        QStringLiteral("sCanTraccia3"),  QStringLiteral("lCanProvaDiff"),
                        QStringLiteral("lCanAttestato"), QStringLiteral("lCanVoti"),
                        QStringLiteral("lCanVoti4"),     QStringLiteral("lCanVoti3"),
                        QStringLiteral("sCanTitTes"),    QStringLiteral("sCanProvaMat"),
                        QStringLiteral("sCanLingStra"),  QStringLiteral("bCanArgColl"),
                        QStringLiteral("bSitEspAltLav"), QStringLiteral("dCanDataDelibCmm"),
                        QStringLiteral("SCANMESESESES"), QStringLiteral("iCan2P1QS"),
                        QStringLiteral("iCan2P2QS"),     QStringLiteral("sCanTpLic")};
    for (int i = 1; i <= 8; ++i)
        cols << QStringLiteral("lCanQ%1Lic").arg(i);
    for (int i = 1; i <= 4; ++i)
        cols << QStringLiteral("lCanQ%1Tec").arg(i);
    QStringList sets;
    // arg() fills both places at once, giving for example iPrsId = :iPrsId, so a parameter bears
    // the name of its field.
    for (const QString &c : std::as_const(cols))
        sets << QStringLiteral("%1 = :%1").arg(c);
    return {ExpandSqlMacros(QStringLiteral("UPDATE TCan_Candidati SET %1 WHERE iCanId = :BRCURRID")
                                .arg(sets.join(QStringLiteral(", ")))),
            ExpandSqlMacros(QStringLiteral(
                "UPDATE TCvt_Voti SET iCvtVoto = 0 WHERE iTvtId = 7 AND iCanId = :BRCURRID AND "
                "EXISTS (SELECT 1 FROM TCan_Candidati C WHERE C.iCanId = :BRCURRID AND "
                "COALESCE(C.lCanProvaDiff, 0) = 0)"))};
}

// Prepares everything before FormShow opens the query. The order counts: the connection is checked
// before it is handed to the datasets, and DataChange is connected while the list is still closed,
// so the first record can already load its details.
void TfmEmsCand::FormCreate()
{
    TfmBrChildDB::FormCreate();
    CheckGlobalConnection(true);
    TfrEmsCandList *f = frEmsCandListCand;
    // Candidates are neither inserted nor deleted here.
    f->LockAndHide(f->xacInsert);
    f->LockAndHide(f->xacDelete);
    f->LockAndHide(f->xacTrash);
    f->LockAndHide(f->xacDisable);

    TBrQueryCollection *q = f->xqcCand;
    q->AutoBuildSQL = false;
    q->SetConnection(qqoBrGlobConn());
    q->KeyFieldName = QStringLiteral("iCanId");
    q->RefreshAfterPost = true; // "Pos" and the other looked-up texts of a changed candidate
    q->SetCommandText(CandidatesSelect());
    q->SQLInsert.Clear();
    q->SQLDelete.Clear();
    q->SQLUpdate.Clear();
    for (const QString &s : CandidatesUpdates())
        q->SQLUpdate.Add(s);

    // Controls of different types share the base TBrDBControl, so one loop binds them. Each name
    // must be a column or alias of CandidatesSelect; bCurCaratt and sCmmDenom, for example, come
    // from joined tables.
    const struct
    {
        TBrDBControl *c;
        const char *field;
    } binds[] = {{f->xedMatricola, "sAnaCagCode"},   {f->xedNomeCogn, "sAnaNomeCogn"},
                 {f->xdaDNascita, "dAnaNascita"},    {f->xedCodFiscale, "sAnaCodFiscale"},
                 {f->xedNrRegistro, "iSitPosReg"},   {f->xedClassi, "sClsDesc"},
                 {f->xedPst, "sPstLDesc"},           {f->xedDipl, "sDplLDesc"},
                 {f->xedCommne, "sCmmDenom"},        {f->xedTraccia, "sCanTraccia"},
                 {f->xedPresenza, "sCanPresenza"},   {f->xceProvaDiff, "lCanProvaDiff"},
                 {f->xceAttestato, "lCanAttestato"}, {f->xedTraccia3, "sCanTraccia3"},
                 {f->xelprova2tipo, "sCanProvaMat"}, {f->xed2p1q, "iCan2P1QS"},
                 {f->xdeMeseEsame, "SCANMESESESES"}, {f->xceVoti, "lCanVoti"},
                 {f->xceVoti4anno, "lCanVoti4"},     {f->xceVoti3anno, "lCanVoti3"},
                 {f->xmeCurCaratt, "bCurCaratt"},    {f->xmeEspAltScu, "bSitEspAltLav"},
                 {f->xedNrDoc, "sCanNrDoc"},         {f->xedNrDip, "sCanNrDiploma"},
                 {f->xceDatiPers, "lCanDatiPers"},   {f->xmeCredForm, "bCanCredForm"},
                 {f->xmeNote, "bCanNote"},           {f->xmeGiudizAmm, "bCanGiudizAmm"},
                 {f->xmeArgColl, "bCanArgColl"},     {f->xedTitTes, "sCanTitTes"},
                 {f->xedCittadinanza, "Citt"},       {f->xel2lingstra, "sCanLingStra"},
                 {f->xed2p2q, "iCan2P2QS"},          {f->xdtDelcmm, "dCanDataDelibCmm"}};
    for (const auto &b : binds)
        b.c->SetDataField(QLatin1String(b.field));

    TBrDBLookupEdit *lookups[] = {f->xelCur, f->xelPres, f->xelMat,
                                  f->xelPos, f->xelDoc,  f->xelSha};
    for (int i = 0; i < 6; ++i) {
        TBrDBLookupEdit *l = lookups[i];
        const TLookupDef &d = kLookups[i];
        l->SetDataField(QLatin1String(d.field));
        l->ListField = QLatin1String(d.listField);
        l->KeyField = QLatin1String(d.field);
        l->SetConnection(qqoBrGlobConn());
        l->SetListSQL(ExpandSqlMacros(QLatin1String(d.sql)));
        l->OnShowSearchForm = [this](QObject *s, TfmBrSearch *form) { TabShowSearchForm(s, form); };
    }
    // Of the six lookups only the curriculum has dependents here: the subject list and the
    // bCurCaratt text.
    f->xelCur->OnChangeFKValue = [this](QObject *s) { frEmsCandListCandxelCurChangeFKValue(s); };

    TBrDBGrid *g = f->grFrame;
    g->Columns().Clear();
    g->Columns().Add(QStringLiteral("sCstSDesc"), QStringLiteral("Pos"), 34);
    g->Columns().Add(QStringLiteral("sAnaNomeCogn"), QStringLiteral("Cognome e Nome"), 198);
    g->Columns().Add(QStringLiteral("sClsDesc"), QStringLiteral("Classe"), 199);
    g->Columns().Add(QStringLiteral("sPstLDesc"), QStringLiteral("Piano di studio"), 174);
    g->Columns().Add(QStringLiteral("sCmmDenom"), QStringLiteral("Commissione"));
    g->Columns().Add(QStringLiteral("sAnaCodAluSidi"), QStringLiteral("Codice SIDI"), 150);
    g->ColumnsChanged();
    g->ColsIndex().Clear();
    // The entries follow the first five columns; the sixth, "Codice SIDI", has none. Names are
    // ordered by sAnaCognomeNomeIdx, as in the ORDER BY of the statement, and not by the joined
    // text on show.
    for (const char *fields : {"sCstSDesc;sAnaCognomeNomeIdx", "sAnaCognomeNomeIdx",
                               "sClsDesc;sAnaCognomeNomeIdx", "sPstLDesc", "sCmmDenom"})
        g->ColsIndex().Add(QLatin1String(fields), QLatin1String(fields), true);

    // The scores window validates the total through the additional points only.
    f->frEmsPunteggiCand->xdeiTotale->OnValidate = nullptr;
    f->SetFrameCaption(QStringLiteral("Candidati"));

    connect(f->xdsMain, &TBrDataSource::DataChange, this, [this](TBrField *field) {
        BrGuard([&] { frEmsCandListCandxdsMainDataChange(field); });
    });
    connect(q, &TBrQueryCollection::BrBeforeExec, this,
            [this](TBrQueryProp &p, bool &run) { frEmsCandListCandxqcCandBrBeforeExec(p, run); });
    f->xacEdit->OnExecute = [this](TBrAction *) { frEmsCandListCandxacEditExecute(); };
    f->xacPost->OnExecute = [this](TBrAction *) { frEmsCandListCandxacPostExecute(); };
    f->xacCancel->OnExecute = [this](TBrAction *) { frEmsCandListCandxacCancelExecute(); };
    // Scores typed and not yet written go to the database (with their checks) before another
    // candidate, a refresh or a post of the candidate reloads them; a refusal stops the move.
    connect(q, &TBrDataSet::BeforeScroll, this, [this](bool &allow) {
        if (allow && !PostPendingScores())
            allow = false;
    });
    connect(q, &TBrDataSet::BeforePost, this, [this](bool &allow) {
        if (allow && !PostPendingScores())
            allow = false;
    });
    connect(q, &TBrDataSet::BeforeClose, this, [this] { PostPendingScores(); });
    // The scores read again (the page shown): the credit and the maxima follow, as the total.
    connect(f->frEmsPunteggiCand->xqcPunteggi, &TBrDataSet::AfterRefresh, this,
            [this] { BrGuard([this] { showScoreLabels(); }); });
    // Not even typing into an empty list makes a candidate.
    connect(q, &TBrDataSet::BeforeInsert, this, [](bool &allow) { allow = false; });
}

// Returns true when no typed score is left pending, which lets the caller go on: nothing was being
// edited, the edit held no change, or the post succeeded. On false the reason has been shown and
// the scores are still in editing, so the caller decides whether to stop or to cancel them.
bool TfmEmsCand::PostPendingScores()
{
    TBrQueryCollection *s = frEmsCandListCand->frEmsPunteggiCand->xqcPunteggi;
    if (s->State() != dsEdit && s->State() != dsInsert)
        return true;
    // An edit begun without a change is given up, so it is not posted and its checks do not run.
    if (!s->Modified()) {
        s->Cancel();
        return true;
    }
    // A refused score shows the page "Risultati" (a page change of the framework's, which the
    // guards let pass), also while the candidate is being posted.
    try {
        s->Post();
    } catch (const EBrAbort &) {
        return false; // the refusal was shown by the check
    } catch (const EBrError &e) {
        BrShowException(e);
        return false;
    }
    return true;
}

void TfmEmsCand::FormShow()
{
    TfmBrChildDB::FormShow();
    frEmsCandListCand->xqcCand->Open();
}

// The subjects close first. Closing the candidates afterwards still posts pending scores through
// BeforeClose, and the data change handler ignores a list that is no longer browsing.
void TfmEmsCand::FormClose()
{
    TfmBrChildDB::FormClose();
    frEmsCandListCand->frEmsCurMaterieCand->xqcCurMat->Close();
    frEmsCandListCand->xqcCand->Close();
}

void TfmEmsCand::FormDestroy()
{
    TfmBrChildDB::FormDestroy();
}

void TfmEmsCand::frEmsCandListCandxdsMainDataChange(TBrField *field)
{
    // Browsing only: not while editing, and not when the list closes (FormClose closes the
    // subjects, which must not open again).
    TBrQueryCollection *q = frEmsCandListCand->xqcCand;
    // A field is passed when a single value changed, which leaves the candidate the same; a null
    // field stands for the record as a whole.
    if (field || q->State() != dsBrowse)
        return;
    reloadDetails();
}

// Brings subjects, scores, labels and total in line with the current candidate. Without one, the
// curriculum becomes -1 and the score query gets a null parameter, so the details do not keep the
// data of the last person.
void TfmEmsCand::reloadDetails()
{
    TBrQueryCollection *q = frEmsCandListCand->xqcCand;
    const bool none = !q->Active() || q->IsEmpty();
    TfrEmsCurMaterie *mat = frEmsCandListCand->frEmsCurMaterieCand;
    TfrEmsPunteggi *sc = frEmsCandListCand->frEmsPunteggiCand;

    const TBrField *cur = none ? nullptr : q->FindField(QStringLiteral("iCurId"));
    mat->SetCurriculum(!cur || cur->IsNull() ? -1 : cur->AsInteger());

    TBrQueryCollection *s = sc->xqcPunteggi;
    if (s->State() == dsEdit || s->State() == dsInsert) {
        // A move was refused before it happened when the scores could not be posted; a refresh,
        // a sort of the grid or a cancelled candidate reach here with the scores still typed:
        // they are posted now. Refused, they stay in editing when the candidate is the same.
        const TBrParam *p = s->Params().Items(0);
        // Parameter 0 still holds the candidate the scores were read for. With scores of candidate
        // 12 in editing, a refresh that lands on 12 again gives true, and refused scores are kept
        // for correction. Landing on 15, or on an empty list, gives false, and refused scores are
        // cancelled so that they cannot be taken for those of 15.
        const bool same = !none && p && !p->IsNull() &&
                          p->AsInteger() == q->FieldByName(QStringLiteral("iCanId"))->AsInteger();
        if (!PostPendingScores()) {
            if (same)
                return;
            s->Cancel(); // another candidate: the refusal was shown
        }
    }
    // Closed and opened again for this candidate (browsing meanwhile when it was open).
    const bool browsing = s->State() == dsBrowse;
    // The state is read after the post or cancel above, which may have put the scores back to
    // browsing. In that case Reopen is used below; otherwise the query is closed here and opened
    // with the new parameter.
    if (!browsing)
        s->Close();
    // The statement of the frame's own rule, which its controls follow.
    const QString sql = TfrEmsPunteggi::ScoreSelect(sc->Rule());
    if (sql != s->CommandText())
        s->SetCommandText(sql);
    TBrParam *p = s->Params().Items(0);
    if (none)
        SetParamNull(p, ftInteger);
    else
        p->SetAsInteger(q->FieldByName(QStringLiteral("iCanId"))->AsInteger());
    if (browsing)
        s->Reopen();
    else
        s->Open();
    showScoreLabels();
    sc->RecalcTotal(TfrEmsPunteggi::TScoreSource::Record);
}

// A closed or empty score query, or a column it lacks, gives an empty text, so the credit and the
// maxima of the previous candidate do not remain on the labels.
void TfmEmsCand::showScoreLabels()
{
    TfrEmsPunteggi *sc = frEmsCandListCand->frEmsPunteggiCand;
    TBrQueryCollection *s = sc->xqcPunteggi;
    auto text = [s](const QString &name) {
        const TBrField *f = s->Active() && !s->IsEmpty() ? s->FindField(name) : nullptr;
        return f ? f->AsString() : QString();
    };
    sc->lbCredtot->setText(text(QStringLiteral("iTotCredito")));
    const int fixed = EmsInterviewFixedMax();
    for (const TfrEmsPunteggi::TScore &score : sc->Scores()) {
        if (!score.Applies)
            continue;
        // A fixed maximum of 0 means there is none. Were it 20, the interview label would show 20
        // whatever the record holds, and the other scores would keep the maximum read from their
        // own column.
        const bool fixedMax = score.Type == EmsInterviewScoreType && fixed != 0;
        score.MaxLabel->setText(fixedMax ? EmsMaxLabel(fixed) : EmsMaxLabel(text(score.Max)));
    }
}

// Follows a curriculum picked while editing, before the candidate is saved. The bCurCaratt text
// comes from the lookup's own row, which is why that lookup also selects it; with key -1 or an
// empty lookup the text is blank.
void TfmEmsCand::frEmsCandListCandxelCurChangeFKValue(QObject *)
{
    TBrDBLookupEdit *l = frEmsCandListCand->xelCur;
    const int key = l->KeyValue();
    frEmsCandListCand->frEmsCurMaterieCand->SetCurriculum(key == -1 ? -1 : key);
    TBrQueryCollection *ld = l->LookupDataSet();
    const QString caratt = key != -1 && ld->Active() && !ld->IsEmpty()
                               ? ld->FieldByName(QStringLiteral("bCurCaratt"))->AsString()
                               : QString();
    // The memo is read-only: the text goes into the record it shows.
    TBrQueryCollection *q = frEmsCandListCand->xqcCand;
    if (TBrField *f = q->FindField(QStringLiteral("bCurCaratt"));
        f && (q->State() == dsEdit || q->State() == dsInsert))
        f->SetValue(caratt.isEmpty() ? QVariant() : QVariant(caratt));
}

void TfmEmsCand::frEmsCandListCandxacEditExecute()
{
    frEmsCandListCand->ShowDetail();
}

// Adds nothing to the frame's own posting; pending scores are dealt with by the BeforePost
// handler.
void TfmEmsCand::frEmsCandListCandxacPostExecute()
{
    frEmsCandListCand->xacPost->DefaultExecute();
}

void TfmEmsCand::frEmsCandListCandxacCancelExecute()
{
    frEmsCandListCand->xacCancel->DefaultExecute();
}

void TfmEmsCand::frEmsCandListCandxqcCandBrBeforeExec(TBrQueryProp &, bool &) {}

// Tells the six lookups apart by comparing the sender with the controls; the index found is the
// row of kLookups. Column 1 of the search form takes its caption and width from that row, if the
// form has such a column.
void TfmEmsCand::TabShowSearchForm(QObject *sender, TfmBrSearch *form)
{
    // A class name set earlier is kept; the simple-table dialog is only the fallback.
    if (form->EditFormClassName.isEmpty())
        form->EditFormClassName = QStringLiteral("TfmEmsSimpleTabDlg");
    TfrEmsCandList *f = frEmsCandListCand;
    TBrDBLookupEdit *lookups[] = {f->xelCur, f->xelPres, f->xelMat,
                                  f->xelPos, f->xelDoc,  f->xelSha};
    for (int i = 0; i < 6; ++i) {
        if (sender != lookups[i])
            continue;
        if (TBrSearchField *col = form->GetFields(1)) {
            col->Visible = true;
            col->Indexed = true;
            col->Caption = QLatin1String(kLookups[i].caption);
            col->Width = kLookups[i].width;
        }
        if (kLookups[i].simpleTab >= 0) {
            // One member serves all the lookups, so the kind is stored when a search form opens
            // and read again when its edit window is configured. Opening the search of xelDoc
            // stores 1, that of xelSha 5; xelCur stores nothing.
            SimpleTabKind = quint8(kLookups[i].simpleTab);
            form->OnConfigureForm = [this](QObject *s, QWidget *w) { ConfigureSimpleTabDlg(s, w); };
        }
    }
}

// An edit window of another class makes the cast null and is left untouched. SetupSimpleTable
// fills the caption for the kind stored by TabShowSearchForm, so it has to run before the title is
// set.
void TfmEmsCand::ConfigureSimpleTabDlg(QObject *, QWidget *form)
{
    auto *dlg = qobject_cast<TfmEmsSimpleTabDlg *>(form);
    if (!dlg)
        return;
    QString caption;
    SetupSimpleTable(dlg->frEmsSimpleTab, SimpleTabKind, caption);
    dlg->SetCaption(QStringLiteral("Tabella: %1").arg(caption));
}
