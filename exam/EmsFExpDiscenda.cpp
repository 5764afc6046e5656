/*
 * Runs a one-page wizard that, once confirmed, carries exam outcomes over into the situation,
 * credit and career records. buOkClick asks and calls exportResults, which first loads the
 * candidates into a list and then handles them one by one, with a separate transaction for each
 * candidate it writes to. The check boxes, hidden ones included, decide which values are written.
 * A database error, or the user's refusal to go on, undoes just the current candidate, so those
 * committed earlier stay exported. A transaction that does not start is counted in FSkipped and
 * the loop goes on.
 */
#include "EmsFExpDiscenda.h"

#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "BrWait.h"
#include "EmsUControls.h"
#include "EmsUExamRule.h"
#include "EmsUSql.h"
#include "EmsUUtil.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

TfmEmsExpDiscenda *fmEmsExpDiscenda = nullptr;

namespace {

// Set once on the transaction object before the loop, so all the transactions of a run carry the
// same id.
constexpr int kCareerTransactionId = 43606;
// The final position of a passed exam.
constexpr int kPosPassed = 3;

// Shared by the count and by candidatesSql, so the range of the progress bar matches the rows
// read. The ::CURR_ names are macros, so the text has to go through ExpandSqlMacros before it is
// run.
const char *const kCandidatesFrom =
    "FROM TCan_Candidati TCan INNER JOIN TSit_Situazioni TSit ON (TSit.iSitId = TCan.iSitId) "
    "INNER JOIN TClsPst TClsPst ON (TClsPst.iClsPstId = TSit.iClsPstId) "
    "INNER JOIN TCls_Classi TCls ON (TCls.iClsId = TClsPst.iClsId) "
    "WHERE (TCls.iDwgId = ::CURR_DWG)   AND ((TCan.dStart = ::CURR_DSTART) AND "
    "(TCan.dEnd = ::CURR_DEND))";

// exportResults reads these columns by position, 0 to 8, so a column added or moved here must be
// followed there. iNrVoti counts only votes above 0: a candidate whose votes are all 0 counts as
// having no result.
QString candidatesSql()
{
    return QStringLiteral(
               "SELECT TCan.iCanId, TSit.iSitId, TSit.iAnaId, TSit.iPosFinId AS iPosFinIdOld, "
               "TSit.sSitVoto AS sSitVotoOld, %1 AS iTotPuntEsame, TCan.lCanLode, "
               "TCan.SCANNRDIPLOMA, "
               "(SELECT COUNT(*) FROM TCvt_Voti RV WHERE RV.iCanId = TCan.iCanId AND "
               "RV.iCvtVoto > 0) AS iNrVoti ")
               .arg(EmsFinalScoreSql(QStringLiteral("TCan.iCanId"))) +
           QLatin1String(kCandidatesFrom) + QStringLiteral(" ORDER BY TCan.iCanId");
}

// The credit of the candidate's own situation when its class is in the fifth year.
const char *const kCreditSql =
    "SELECT FIRST 1 CRE.icreid FROM TCre_Crediti CRE "
    "INNER JOIN TSit_Situazioni SIT ON (SIT.isitid = CRE.isitid) "
    "INNER JOIN TClsPst CP ON (CP.iclspstid = SIT.iclspstid) "
    "INNER JOIN TCls_Classi CLS ON (CLS.iclsid = CP.iclsid) "
    "INNER JOIN TAcs_AnniCorso ACS ON (ACS.iacsid = CLS.iacsid) "
    "WHERE ACS.iacsannocorso = 5 AND SIT.isitid = :ISITID ORDER BY SIT.dstart DESC";
// Empties the three credit columns but keeps the row, so a second run finds the same row and
// counts it as cleared again.
const char *const kClearCreditSql =
    "UPDATE TCre_Crediti SET icrecredito = NULL, LCREUNANIMCRE = NULL, ICRERECUP = NULL "
    "WHERE icreid = :ICREID";

// A situation whose iSitOrdine is not 1 gives no row at all, while a study plan without an IND
// record still gives one, with a NULL iDplId. exportResults treats the two cases differently.
const char *const kCourseSql =
    "SELECT IND.iDplId, IND.sIndLDesc FROM TCAN_CANDIDATI CAN    INNER JOIN TSIT_SITUAZIONI SIT ON "
    "(CAN.ISITID = SIT.ISITID AND SIT.iSitOrdine = 1)    INNER JOIN TCLSPST CLSPST ON "
    "(SIT.ICLSPSTID = CLSPST.ICLSPSTID)    INNER JOIN TPST_PIANISTUDIO PST ON (CLSPST.IPSTID = "
    "PST.IPSTID)    LEFT OUTER JOIN TIND_INDIRIZZO IND ON (PST.IINDID = IND.IINDID)  WHERE "
    "CAN.ISITID =:iSitId ";

// COALESCE makes a NULL position mean "keep the stored one". The score text has no such
// protection, so the caller must pass the old value back to preserve it.
const char *const kSituationSql =
    "UPDATE TSit_Situazioni TSit SET TSit.iPosFinId = COALESCE(:iPosFinId, TSit.iPosFinId), "
    "TSit.sSitVoto = :sSitVoto WHERE TSit.iSitId = :iSitId";

// The career items, each written by its own call.
const char *const kItem7 = "EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 7, 0, null, null, "
                           ":sAnaGmeVotoOrma, null, null, 1)";
// The score text and the date travel in the eighth argument, the whole numbers of items 9, 10 and
// 13 in the sixth. Changing just the item number of a statement is therefore not enough to reuse
// it for another item.
const char *const kItem8 = "EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 8, 0, null, null, "
                           ":dAnaGmeDataDiploma, null, null, 1)";
const char *const kItem9 = "EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 9, 0, :iDplId, null, "
                           "null, null, null, 1)";
const char *const kItem10 = "EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 10, 0, :lAnaGmeLode, "
                            "null, null, null, null, 1)";
const char *const kItem13 = "EXECUTE PROCEDURE Pzrd_Giudizi(:iAnaId, null, 4, 13, 0, :iNrDplId, "
                            "null, null, null, null, 1)";

// One row of candidatesSql, copied out so that the query is over before the first write.
struct TCandidate
{
    int canId = 0;
    int sitId = 0;
    int anaId = 0;
    // A NULL position becomes 0 here, and exportResults takes 0 to mean that there is no position
    // to write.
    int posFinOld = 0;
    // Stays a QVariant so that a NULL score text can be told from an empty one and written back as
    // NULL.
    QVariant votoOld;
    int score = 0;
    int lode = 0;
    QString nrDiploma;
    bool hasResult = false;
};

// The diploma number as a whole number, 0 when empty or not one.
int diplomaNumber(const QString &text)
{
    // The text must be a number as a whole: " 0042 " gives 42, while "12/A" fails the conversion
    // and gives 0.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Creates all the controls in code. The handlers hang on clicked, which setChecked does not emit,
// so the initial ticks set here do not run them.
TfmEmsExpDiscenda::TfmEmsExpDiscenda(QWidget *parent) : TfmBrWizard(parent)
{
    setObjectName(QStringLiteral("fmEmsExpDiscenda"));
    SetCaption(QStringLiteral("Export dati programma Discenda"));
    lbPageTitle->hide();
    tsFields = AddPage(QStringLiteral("Esportazione"));
    tsFields->setObjectName(QStringLiteral("tsFields"));
    auto *lay = new QVBoxLayout(tsFields);
    lay->setSpacing(10);
    Label1 = new QLabel(QStringLiteral("Esportazione dei risultati in carriera"), tsFields);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setBold(true);
    f.setItalic(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    Label1->setFont(f);
    Label1->setAlignment(Qt::AlignCenter);
    lay->addWidget(Label1);
    lay->addSpacing(6);

    auto *rowData = new QHBoxLayout;
    chkData = new QCheckBox(QStringLiteral("Usa data di default per tutti i candidati."), tsFields);
    chkData->setObjectName(QStringLiteral("chkData"));
    deDataDiploma = new TEmsDateEdit(tsFields);
    deDataDiploma->setObjectName(QStringLiteral("deDataDiploma"));
    // Matches the unticked chkData; from then on chkDataClick keeps the two in step.
    deDataDiploma->setEnabled(false);
    rowData->addWidget(chkData);
    rowData->addWidget(deDataDiploma);
    rowData->addStretch();
    lay->addLayout(rowData);

    chkCancelCre = new QCheckBox(QStringLiteral("Cancella il credito del 5° anno agli alunni NON "
                                                "diplomati"),
                                 tsFields);
    chkCancelCre->setObjectName(QStringLiteral("chkCancelCre"));
    lay->addWidget(chkCancelCre);

    auto *rowEsito = new QHBoxLayout;
    chkImpEsiFin = new QCheckBox(tsFields);
    chkImpEsiFin->setObjectName(QStringLiteral("chkImpEsiFin"));
    Label5 = new QLabel(QStringLiteral("Esporta l'esito finale nel curriculum cancellando l'esito "
                                       "\r\ndello scrutinio (ATTENZIONE) "),
                        tsFields);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setBuddy(chkImpEsiFin);
    // A buddy reacts to a mnemonic key, not to the mouse, so clicks on the label have to be caught
    // in eventFilter.
    Label5->installEventFilter(this);
    rowEsito->addWidget(chkImpEsiFin, 0, Qt::AlignTop);
    rowEsito->addWidget(Label5, 1);
    lay->addLayout(rowEsito);

    // The destinations of the scores: fixed, hidden; they may be shown again to let the user
    // choose where the scores go.
    lbEsportaIn = new QLabel(QStringLiteral("esporta in :"), tsFields);
    cbxEsito = new QCheckBox(QStringLiteral("Esito finale"), tsFields);
    cbxEsito->setObjectName(QStringLiteral("cbxEsito"));
    cbxEsito->setChecked(true);
    cbxVoto = new QCheckBox(QStringLiteral("Voto"), tsFields);
    cbxVoto->setObjectName(QStringLiteral("cbxVoto"));
    cbxCurriculum = new QCheckBox(QStringLiteral("Curriculum"), tsFields);
    cbxCurriculum->setObjectName(QStringLiteral("cbxCurriculum"));
    cbxCurriculum->setChecked(true);
    cbxCarriera = new QCheckBox(QStringLiteral("Carriera"), tsFields);
    cbxCarriera->setObjectName(QStringLiteral("cbxCarriera"));
    cbxCarriera->setChecked(true);
    lbNota = new QLabel(QStringLiteral("Opzioni nascoste: si possono mostrare di nuovo per "
                                       "scegliere dove esportare i punteggi."),
                        tsFields);
    // Hidden boxes take no room in the layout, but their ticks still steer exportResults. As set
    // above, cbxEsito makes 3 the position to write, cbxVoto being off leaves the old score text
    // in place, and cbxCarriera has items 7, 10 and 13 written.
    for (QWidget *w : std::initializer_list<QWidget *>{lbEsportaIn, cbxEsito, cbxVoto,
                                                       cbxCurriculum, cbxCarriera, lbNota}) {
        w->setVisible(false);
        lay->addWidget(w);
    }

    lay->addStretch();
    auto *rowWarn = new QHBoxLayout;
    auto *icon = new QLabel(tsFields);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Label4 =
        new QLabel(QStringLiteral("ATTENZIONE: QUESTA PROCEDURA DEVE ESSERE \r\nESEGUITA AL "
                                  "TERMINE DEGLI ESAMI, QUANDO A TUTTI \r\nI CANDIDATI E' STATO "
                                  "ASSEGNATO IL PUNTEGGIO FINALE. "),
                   tsFields);
    Label4->setObjectName(QStringLiteral("Label4"));
    QFont bf = Label4->font();
    bf.setBold(true);
    Label4->setFont(bf);
    Label4->setStyleSheet(QStringLiteral("color: #0000c0;"));
    rowWarn->addWidget(icon, 0, Qt::AlignTop);
    rowWarn->addWidget(Label4, 1);
    lay->addLayout(rowWarn);

    connect(cbxEsito, &QCheckBox::clicked, this, [this] { BrGuard([this] { cbxEsitoClick(); }); });
    connect(chkImpEsiFin, &QCheckBox::clicked, this,
            [this] { BrGuard([this] { cbxEsitoClick(); }); });
    connect(chkCancelCre, &QCheckBox::clicked, this,
            [this] { BrGuard([this] { cbxEsitoClick(); }); });
    connect(cbxVoto, &QCheckBox::clicked, this, [this] { BrGuard([this] { cbxVotoClick(); }); });
    connect(chkData, &QCheckBox::clicked, this, [this] { BrGuard([this] { chkDataClick(); }); });
    resize(560, 400);
}

void TfmEmsExpDiscenda::FormCreate()
{
    TfmBrWizard::FormCreate();
    // Filled in even while the field is disabled, so that ticking chkData offers today's date. The
    // export ignores it until the box is ticked.
    deDataDiploma->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    CheckButtons();
}

void TfmEmsExpDiscenda::CheckButtons()
{
    TfmBrWizard::CheckButtons();
    // The null tests let this run before the boxes exist. One of the two destinations is enough to
    // enable OK; cbxCurriculum and cbxCarriera do not count.
    if (buOk && cbxEsito && cbxVoto)
        buOk->setEnabled(cbxEsito->isChecked() || cbxVoto->isChecked());
}

bool TfmEmsExpDiscenda::eventFilter(QObject *watched, QEvent *event)
{
    // Using click() rather than setChecked() emits clicked too, so the handler runs as if the box
    // itself had been hit. Returning true consumes the release; a disabled box leaves the event to
    // the base class.
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease &&
        chkImpEsiFin->isEnabled()) {
        chkImpEsiFin->click();
        return true;
    }
    return TfmBrWizard::eventFilter(watched, event);
}

void TfmEmsExpDiscenda::cbxEsitoClick()
{
    CheckButtons();
}

// Changes only whether the two boxes can be clicked. Their ticks, which are what exportResults
// reads, stay as they were.
void TfmEmsExpDiscenda::cbxVotoClick()
{
    cbxCurriculum->setEnabled(cbxVoto->isChecked());
    cbxCarriera->setEnabled(cbxVoto->isChecked());
    CheckButtons();
}

void TfmEmsExpDiscenda::chkDataClick()
{
    deDataDiploma->setEnabled(chkData->isChecked());
}

void TfmEmsExpDiscenda::buOkClick()
{
    if (BrMessageDlg(QStringLiteral("Conferma export dati?"), mtConfirmation, mbYesNo, 0, mbNo) !=
        mrYes) {
        SetModalResult(mrNone);
        return;
    }
    // A run that stopped, or left candidates out, keeps the wizard open.
    if (!exportResults() || FSkipped > 0)
        SetModalResult(mrNone);
}

// Returns false only when the user refuses to go on with a course that has no diploma type. Errors
// leave as exceptions, and skipped candidates still give true, which is why buOkClick also looks
// at FSkipped.
bool TfmEmsExpDiscenda::exportResults()
{
    // Reset before anything can fail, so the counters describe this run even if it ends early.
    FExported = FCleared = FSkipped = 0;
    FStopped = false;
    CheckGlobalConnection(true);
    TBrSQLConnection *c = qqoBrGlobConn();
    TBrTransaction tr(c);
    tr.SetTransactionID(kCareerTransactionId);
    QStringList accepted; // courses without a diploma type the user let through

    const int count = c->SelectValue(ExpandSqlMacros(QStringLiteral("SELECT COUNT(*) ") +
                                                     QLatin1String(kCandidatesFrom)))
                          .toInt();
    auto *wait = new TfmBrWait;
    // Frees the wait window on every way out: the normal end, the early return and an exception.
    auto freeWait = qScopeGuard([wait] { wait->Free(); });
    wait->SetTitolo(Label1->text()); // what is running, as the wizard's heading says
    wait->InitProgressBar(0, count);
    wait->Show();

    // The inner block ends the query before the loop starts, so no cursor over the candidates
    // stays open across the commits and rollbacks below.
    QList<TCandidate> candidates;
    {
        QSqlQuery q = EmsOpenQuery(ExpandSqlMacros(candidatesSql()));
        while (q.next()) {
            TCandidate r;
            r.canId = q.value(0).toInt();
            r.sitId = q.value(1).toInt();
            r.anaId = q.value(2).toInt();
            r.posFinOld = q.value(3).toInt();
            r.votoOld = q.value(4);
            r.score = q.value(5).toInt();
            r.lode = q.value(6).toInt();
            r.nrDiploma = q.value(7).toString();
            r.hasResult = q.value(8).toInt() > 0;
            candidates << r;
        }
    }

    // Decided once for the whole run: the box must be ticked and the field must hold a valid date,
    // otherwise no diploma date is written for anyone.
    const bool withDate =
        chkData->isChecked() && !deDataDiploma->Text().isEmpty() && deDataDiploma->Date().isValid();
    for (const TCandidate &cand : std::as_const(candidates)) {
        // Candidates who did not pass leave through the continue at the end of this branch and get
        // no career item. Without chkCancelCre, or without a vote above 0, not even a transaction
        // is opened for them.
        if (!EmsPassed(cand.score)) {
            // Only a candidate with a result loses the fifth-year credit.
            if (chkCancelCre->isChecked() && cand.hasResult) {
                if (!tr.StartTransaction()) {
                    ++FSkipped;
                } else {
                    try {
                        const int creId = c->SelectValue(QLatin1String(kCreditSql),
                                                         {{QStringLiteral("ISITID"), cand.sitId}})
                                              .toInt();
                        // No credit row, or a NULL id, converts to 0 and nothing is updated; the
                        // commit below still closes the transaction so that the next candidate can
                        // start one.
                        if (creId >= 1) {
                            c->ExecSQL(QLatin1String(kClearCreditSql),
                                       {{QStringLiteral("ICREID"), creId}});
                            ++FCleared;
                        }
                        tr.Commit();
                    } catch (...) {
                        tr.Rollback();
                        // Passing the error on ends the whole run; the candidates already
                        // committed stay as written.
                        throw;
                    }
                }
            }
            wait->StepProgressBar(1);
            continue;
        }
        if (!tr.StartTransaction()) {
            // Nothing was begun, so there is nothing to roll back; the bar still moves so that it
            // reaches its end.
            ++FSkipped;
            wait->StepProgressBar(1);
            continue;
        }
        try {
            const QVariantHash ana{{QStringLiteral("iAnaId"), cand.anaId}};
            // Runs one career statement with iAnaId plus a single named value. The name must equal
            // the placeholder in the statement.
            auto item = [&](const char *sql, const QString &name, const QVariant &value) {
                QVariantHash p = ana;
                p.insert(name, value);
                c->ExecSQL(QLatin1String(sql), p);
            };
            QSqlQuery course =
                EmsOpenQuery(QLatin1String(kCourseSql), {{QStringLiteral("iSitId"), cand.sitId}});
            // Without a course row neither the diploma type nor the date is written, but the
            // situation and the other career items below still are.
            if (course.next()) {
                const int dplId = course.value(0).toInt();
                const QString desc = course.value(1).toString();
                // Closes the cursor before more statements run in this transaction. The two values
                // are copied first because they cannot be read from the query afterwards.
                course.finish();
                if (dplId > 0) {
                    item(kItem9, QStringLiteral("iDplId"), dplId);
                } else if (!accepted.contains(desc)) {
                    const QString text = QStringLiteral("Non esiste un diploma associato "
                                                        "all'indirizzo \"%1\".\r\nI diplomi dei "
                                                        "candidati associati a questo indirizzo "
                                                        "non verranno inseriti in carriera, "
                                                        "continuare ugualmente?")
                                             .arg(desc);
                    if (BrMessageDlg(text, mtWarning, mbYesNo, 0, mbHelp) != mrYes) {
                        // Undoes the current candidate alone and leaves without the closing
                        // message. FStopped lets the caller tell this end from a complete run.
                        tr.Rollback();
                        FStopped = true;
                        return false;
                    }
                    // Remembered by description for this run, so thirty candidates of one such
                    // course raise the question once.
                    accepted << desc;
                }
                // Depends on the course row and not on the diploma type, so the date is written
                // also when the user accepted a course without one.
                if (withDate)
                    item(kItem8, QStringLiteral("dAnaGmeDataDiploma"), deDataDiploma->Date());
            }
            // The position takes effect only with chkImpEsiFin ticked. With a stored 5 and
            // cbxEsito on, position becomes 3: ticked, 3 is written; unticked, NULL is passed and
            // COALESCE keeps the 5.
            int position = cand.posFinOld;
            if (cbxEsito->isChecked())
                position = kPosPassed;
            // The statement overwrites the score text in any case, so the old value is the
            // starting point and the new score replaces it only when both boxes are ticked.
            QVariant voto = cand.votoOld.isNull() ? EmsNullText() : cand.votoOld;
            if (cbxVoto->isChecked() && cbxCurriculum->isChecked())
                voto = QString::number(cand.score);
            c->ExecSQL(QLatin1String(kSituationSql),
                       {{QStringLiteral("iPosFinId"), position == 0 || !chkImpEsiFin->isChecked()
                                                          ? EmsNullInteger()
                                                          : QVariant(position)},
                        {QStringLiteral("sSitVoto"), voto},
                        {QStringLiteral("iSitId"), cand.sitId}});
            if (cbxCarriera->isChecked()) {
                item(kItem7, QStringLiteral("sAnaGmeVotoOrma"), QString::number(cand.score));
                item(kItem10, QStringLiteral("lAnaGmeLode"), cand.lode);
                item(kItem13, QStringLiteral("iNrDplId"), diplomaNumber(cand.nrDiploma));
            }
            tr.Commit();
            // Counted after the commit, so a candidate whose commit throws is not reported as
            // exported.
            ++FExported;
        } catch (...) {
            tr.Rollback();
            throw;
        }
        wait->StepProgressBar(1);
    }
    // Hidden now because the guard frees the window only when the method returns, which is after
    // the message below is closed.
    wait->hide();
    if (FSkipped > 0)
        BrMessageDlg(QStringLiteral("Attenzione: %1 candidato/i non elaborato/i perché non è stato "
                                    "possibile avviare la transazione (probabilmente un altro "
                                    "utente sta bloccando il database).")
                         .arg(FSkipped),
                     mtWarning, mbOK, 0, mbHelp);
    else
        BrMessageDlg(
            QStringLiteral("Operazione completata correttamente. Premere OK per continuare."),
            mtInformation, mbOK, 1, mbHelp);
    return true;
}
