/*
 * A wizard that turns the pupils of chosen classes into exam candidates. The first page offers the
 * classes of the seat and school year, loaded once under the ClassesLoaded flag; the second counts
 * the pupils concerned and sets SummaryDone, without which OK is refused. On OK importClasses runs
 * a stored procedure for each chosen class inside one transaction and leaves the number of new
 * candidates in FImported, from which buOkClick picks its closing message.
 */
#include "EmsFWizSelCand.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "BrWait.h"
#include "EmsRClassiSel.h"
#include "EmsUSql.h"
#include "EmsUUtil.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSelectionTransactionId = 0xAA55; // 43605

// The classes of a seat and school year; the view keeps the year as text ("2026/2027").
const char *const kClassesSql =
    "SELECT VCLS.iClsId, VCLS.sClsSDesc, VCLS.sClsDesc FROM VCLS_CLASSI VCLS "
    "WHERE VCLS.iDwgId = %1 AND VCLS.sClsAnnoScol = %2 ORDER BY VCLS.iClsOrdine";

// The pupils of a class: its main situations (iSitOrdine 1); those without a candidate of any
// year, and those with one.
const char *const kPupilsFrom = "SELECT COUNT(*) FROM TSit_Situazioni SIT "
                                "INNER JOIN TClsPst CP ON CP.iClsPstId = SIT.iClsPstId "
                                "INNER JOIN TCls_Classi CLS ON CLS.iClsId = CP.iClsId "
                                "WHERE CLS.iClsId = :ClsId AND SIT.iSitOrdine = 1";
// Appended to kPupilsFrom, hence the leading space and AND. This condition and kCandidate are
// exact opposites, so the two counts of a class add up to the count without either.
const char *const kNotCandidate =
    " AND NOT EXISTS (SELECT 1 FROM TCan_Candidati CAN WHERE CAN.iSitId = SIT.iSitId)";
const char *const kCandidate =
    " AND EXISTS (SELECT 1 FROM TCan_Candidati CAN WHERE CAN.iSitId = SIT.iSitId)";

// The class parameter is iClsId here but ClsId in the other statements, so importClasses passes
// this one its own set of values.
const char *const kImportSql = "EXECUTE PROCEDURE PEMS_CAND_IMPORT(:iClsId, :iAnsId, :iCstId)";

// The candidates of the school year in a class.
const char *const kYearCandidatesSql =
    "SELECT COUNT(*) FROM TCan_Candidati CAN "
    "INNER JOIN TSit_Situazioni SIT ON SIT.iSitId = CAN.iSitId "
    "INNER JOIN TClsPst CP ON CP.iClsPstId = SIT.iClsPstId "
    "WHERE CP.iClsId = :ClsId AND CAN.dStart = "
    "(SELECT A.DANSBRENAINIZIO FROM TAns_AnniScolast A WHERE A.iAnsId = :iAnsId)";

// The presence "P" for the candidates of the school year in a class that have none.
const char *const kPresenceSql =
    "UPDATE TCan_Candidati CAN SET CAN.sCanPresenza = 'P' "
    "WHERE CAN.sCanPresenza IS NULL "
    "AND CAN.dStart = (SELECT A.DANSBRENAINIZIO FROM TAns_AnniScolast A WHERE A.iAnsId = :iAnsId) "
    "AND EXISTS (SELECT 1 FROM TSit_Situazioni SIT "
    "INNER JOIN TClsPst CP ON CP.iClsPstId = SIT.iClsPstId "
    "WHERE SIT.iSitId = CAN.iSitId AND CP.iClsId = :ClsId)";

// The SQL-wait cursor, restored in every case.
struct TSqlWaitCursor
{
    TSqlWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSqlWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfmEmsWizSelCand::TfmEmsWizSelCand(QWidget *parent) : TfmBrWizard(parent)
{
    setObjectName(QStringLiteral("fmEmsWizSelCand"));
    SetCaption(QStringLiteral("Selezione candidati"));
    HelpContext = 9100;

    TabSheet1 = AddPage(QStringLiteral("Classi i cui alunni diventano candidati"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *l1 = new QVBoxLayout(TabSheet1);
    l1->setContentsMargins(0, 0, 0, 0);
    frEmsClsSelInterni = new TfrEmsClsSel(TabSheet1);
    frEmsClsSelInterni->setObjectName(QStringLiteral("frEmsClsSelInterni"));
    frEmsClsSelInterni->setToolTip(QStringLiteral("Selezione candidati"));
    l1->addWidget(frEmsClsSelInterni);

    tsSummary = AddPage(QStringLiteral("Riepilogo"));
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    auto *l2 = new QVBoxLayout(tsSummary);
    rlaInfo = new QLabel(tsSummary);
    rlaInfo->setObjectName(QStringLiteral("rlaInfo"));
    rlaInfo->setAlignment(Qt::AlignCenter);
    rlaInfo->setWordWrap(true);
    l2->addWidget(rlaInfo);

    connect(frEmsClsSelInterni, &TfrBrDoubleListView::ListsChanged, this,
            [this] { CheckButtons(); });
    resize(582, 379 + 90);
}

void TfmEmsWizSelCand::FormCreate()
{
    TfmBrWizard::FormCreate();
    frEmsClsSelInterni->SetSourceTitle(QStringLiteral("Classi disponibili"));
    frEmsClsSelInterni->SetTargetTitle(QStringLiteral("Candidati"));
    // Has to be in place before the first FillList, which TabSheet1Show calls once the form is
    // shown.
    frEmsClsSelInterni->OnFillList = [this](QObject *sender) { ClsSelFillList(sender); };
    ClassesLoaded = false;
}

// Fills the list when the form opens on the first page; a further call from PageChanged does no
// harm, because ClsSelFillList loads the classes once.
void TfmEmsWizSelCand::FormShow()
{
    TfmBrWizard::FormShow();
    if (PageIndex() == 0)
        TabSheet1Show();
}

void TfmEmsWizSelCand::PageChanged(int index)
{
    TfmBrWizard::PageChanged(index);
    if (!frEmsClsSelInterni || !rlaInfo)
        return; // pages still being added
    if (pcMain->widget(index) == TabSheet1)
        TabSheet1Show();
    else if (pcMain->widget(index) == tsSummary)
        tsSummaryShow();
}

void TfmEmsWizSelCand::TabSheet1Show()
{
    frEmsClsSelInterni->FillList();
}

// Can be called each time the first page is shown, but adds the classes only once: a second pass
// would add them again, including those already moved to the right.
void TfmEmsWizSelCand::ClsSelFillList(QObject *sender)
{
    if (sender != frEmsClsSelInterni || ClassesLoaded)
        return;
    CheckGlobalConnection(true);
    // The parameter names go into the template after the macros are expanded.
    const QString sql = ExpandSqlMacros(QLatin1String(kClassesSql))
                            .arg(QStringLiteral(":DwgId"), QStringLiteral(":AnnoScol"));
    QSqlQuery q =
        EmsOpenQuery(sql, {{QStringLiteral("DwgId"), EmsCurrentSeatId()},
                           {QStringLiteral("AnnoScol"), SchoolYearText(GetSchoolYearValue(0))}});
    while (q.next())
        frEmsClsSelInterni->AddClass(q.value(2).toString(), q.value(0).toInt());
    // Set after the loop, so a query that throws leaves the flag off and the next showing tries
    // again.
    ClassesLoaded = true;
}

// Adds up three counts per chosen class. A class of 25 pupils, 3 of them already candidates, adds
// 22 to toImport, 3 to already and 25 to total. An empty selection returns before SummaryDone is
// set, so viewing an empty summary does not enable the import.
void TfmEmsWizSelCand::tsSummaryShow()
{
    const QList<int> classes = frEmsClsSelInterni->ChosenClassIds();
    if (classes.isEmpty()) {
        rlaInfo->setText(QStringLiteral("Nessuna classe selezionata."));
        return;
    }
    CheckGlobalConnection(true);
    TSqlWaitCursor wait;
    rlaInfo->setText(QStringLiteral("Attendere..."));
    // The counts run in this same thread, so the waiting text is painted at once; an ordinary
    // update would wait for the event loop, when the counts are over.
    rlaInfo->repaint();
    TBrSQLConnection *c = qqoBrGlobConn();
    const QString pupils = QLatin1String(kPupilsFrom);
    int toImport = 0, already = 0, total = 0;
    for (int id : classes) {
        const QVariantHash p{{QStringLiteral("ClsId"), id}};
        toImport += c->SelectValue(pupils + QLatin1String(kNotCandidate), p).toInt();
        already += c->SelectValue(pupils + QLatin1String(kCandidate), p).toInt();
        total += c->SelectValue(pupils, p).toInt();
    }
    rlaInfo->setText(QStringLiteral("Classi selezionate :  %1 \r\r\ntotale alunni : %2  \r\r\n"
                                    "candidati importati : %3 \r\r\ncandidati non passati perchè "
                                    "già presenti : %4 \r\r\nNella gestione dei candidati è "
                                    "possibile eliminare quelli che non fanno l'esame")
                         .arg(classes.size())
                         .arg(total)
                         .arg(toImport)
                         .arg(already));
    SummaryDone = true;
}

// An exception from importClasses skips both closing messages. When nothing was imported, the
// length of the right-hand list tells the two possible causes apart.
void TfmEmsWizSelCand::buOkClick()
{
    if (!SummaryDone) {
        SetModalResult(mrNone);
        return;
    }
    importClasses();
    if (FImported > 0) {
        BrMessageDlg(
            QStringLiteral("Operazione completata correttamente. Premere OK per continuare."),
            mtInformation, mbOK, 1);
        return;
    }
    BrMessageDlg(frEmsClsSelInterni->GetRightListCount() == 0
                     ? QStringLiteral("Nessuna classe selezionata: non è stato importato alcun "
                                      "candidato.")
                     : QStringLiteral("Non è stato importato alcun candidato: gli alunni delle "
                                      "classi selezionate sono già tutti candidati."),
                 mtInformation, mbOK, 1);
}

// Counts the year's candidates of each class before and after the import and takes the difference:
// 3 before and 25 after give 22. All classes share one transaction, so a failure in the last one
// undoes the earlier ones too, and FImported then stays 0.
void TfmEmsWizSelCand::importClasses()
{
    FImported = 0;
    CheckGlobalConnection(true);
    TBrSQLConnection *c = qqoBrGlobConn();
    TBrTransaction tr(c);
    tr.SetTransactionID(kSelectionTransactionId);
    if (!tr.StartTransaction())
        throw EBrError(QStringLiteral("Impossibile inizializzare la transazione. Probabilmente un "
                                      "altro utente sta bloccaando il database"),
                       0);
    auto *wait = new TfmBrWait;
    // Frees the window on the exception path as well, after the rollback below.
    auto freeWait = qScopeGuard([wait] { wait->Free(); });
    wait->SetTitolo(QStringLiteral("Attendere: selezione candidati in corso..."));
    QTreeWidget *chosen = frEmsClsSelInterni->lvRight;
    wait->InitProgressBar(0, chosen->topLevelItemCount());
    wait->Show();
    const int ansId = EmsCurrentAnsId();
    int imported = 0;
    try {
        for (int i = 0; i < chosen->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = chosen->topLevelItem(i);
            const int clsId = item->data(0, Qt::UserRole).toInt();
            wait->SetOperazione(QStringLiteral("Importazione della classe ") + item->text(0));
            const QVariantHash cls{{QStringLiteral("ClsId"), clsId},
                                   {QStringLiteral("iAnsId"), ansId}};
            const int before = c->SelectValue(QLatin1String(kYearCandidatesSql), cls).toInt();
            c->ExecSQL(QLatin1String(kImportSql), {{QStringLiteral("iClsId"), clsId},
                                                   {QStringLiteral("iAnsId"), ansId},
                                                   {QStringLiteral("iCstId"), -1}});
            // Runs after the import so that the new candidates are covered, and also fills those
            // of the class that were there before without a presence. It leaves dStart alone, so
            // the count that follows measures the import only.
            c->ExecSQL(QLatin1String(kPresenceSql), cls);
            imported += c->SelectValue(QLatin1String(kYearCandidatesSql), cls).toInt() - before;
            wait->StepProgressBar(1);
        }
        tr.Commit();
    } catch (...) {
        // The error is passed on after the rollback, so buOkClick does not go on to report a
        // result.
        tr.Rollback();
        throw;
    }
    // Stored only after the commit, so the number never includes candidates that were rolled back.
    FImported = imported;
}
