/*
 * Replaces the stored exam data and scores with those in the Can.cds file of a folder the user
 * picks. ImportCanFile reads all rows first, then turns each into a TEmsCandidateWrite through
 * candidateWrite and hands it to TEmsScoreReplace, which runs it. FormCreate has to come before an
 * import, since it sets the year that rows are checked against. A row of another year stops the
 * import with an exception, after the rows before it have already been run.
 */
#include "EmsFImpFromOrmaCmm.h"

#include "BrClientDataSet.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrParamManager.h"
#include "BrSQLConnection.h"
#include "EmsUCmmFiles.h"
#include "EmsUExamRule.h"
#include "EmsUScoreImport.h"
#include "EmsUUtil.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTransactionId = 13634;

// Columns the form computes itself, before those that come from the file.
const QStringList kComputedColumns = {QStringLiteral("iPrvId"), QStringLiteral("IMATID"),
                                      QStringLiteral("SCANLINGSTRA"), QStringLiteral("ICSTID"),
                                      QStringLiteral("dCanDataEsami")};

// Names the computed columns first and the file's columns after them; the Before callback in
// candidateWrite supplies its parameters in the same order and under the same names.
QString updateSql()
{
    return EmsCandidateUpdateSql(kComputedColumns + EmsOrmaFileColumns());
}

// 30 December 1899 is day zero of the Delphi date type, so an empty date can arrive as that day
// instead of as an invalid one.
bool zeroDate(const QDateTime &d)
{
    return !d.isValid() || d.date() == QDate(1899, 12, 30);
}

// The exam date: the stored one when the interview falls on its day (it keeps the time the
// timetable gave it) or when there is no interview date; otherwise the interview date.
QVariant examDate(const QVariant &stored, const QDateTime &interview)
{
    const bool noStored = stored.isNull() || zeroDate(stored.toDateTime());
    const bool noInterview = zeroDate(interview);
    // With neither date known the result is a null value, so the column is written as NULL.
    if (noStored)
        return noInterview ? QVariant() : QVariant(interview);
    // With 20 June 08:30 stored, an interview on 20 June returns the stored value and keeps 08:30,
    // while one on 21 June falls through and returns the interview.
    if (noInterview || stored.toDateTime().date() == interview.date())
        return stored;
    return interview;
}
} // namespace

TfmEmsImpFromOrmaCmm::TfmEmsImpFromOrmaCmm(QWidget *parent)
    : TfmBrOkCancDlg(parent), qquSciosUpdPrv(updateSql()),
      FCstLookup(QStringLiteral("SELECT FIRST 1 iCstId FROM TCST_CANDSTATUS "
                                "WHERE sCstSDesc = :SDESCCST ORDER BY iCstId")),
      FStoredDate(
          QStringLiteral("SELECT dCanDataEsami FROM TCan_Candidati WHERE iCanId = :iCanId")),
      FCreditUpdate(QStringLiteral("UPDATE TCre_Crediti SET iCreRecup = :INT WHERE iSitId = "
                                   "(SELECT iSitId FROM TCan_Candidati WHERE iCanId = :ICANID)")),
      FThesisUpdate(QStringLiteral("UPDATE TCan_Candidati SET SCANTITTES = :SCANTITTES, "
                                   "BCANCREDFORM = :BCANCREDFORM WHERE iCanId = :ICANID"))
{
    setObjectName(QStringLiteral("fmEmsImpFromOrmaCmm"));
    SetCaption(QStringLiteral("Importa Punteggi Valutazione da Orma commisisoni"));
    EmsAddImportHeading(this, laConchigliaAnno, laConcAnno, Label1,
                        QStringLiteral("Premi il pulsante OK per iniziare l'importazione dei "
                                       "punteggi finali da Orma commisioni."));
    ClientLayout()->addStretch();
    resize(440, 170);
}

void TfmEmsImpFromOrmaCmm::FormCreate()
{
    TfmBrOkCancDlg::FormCreate();
    const QVariant v = GetBruParamValue(EmsKey::AnsId);
    int start = 0;
    // A parameter of 2023 shows "2023/2024" and makes FAnno 2024. Without the parameter the label
    // shows N/A and FAnno stays 0.
    if (!v.isNull()) {
        start = v.toString().trimmed().toInt();
        FAnno = start + 1;
    }
    laConcAnno->setText(start != 0 ? QStringLiteral("%1/%2").arg(start).arg(FAnno)
                                   : QStringLiteral("N/A"));
}

void TfmEmsImpFromOrmaCmm::buOkClick()
{
    const QString folder = TBrDialogService::Instance()->ExistingDirectory(
        QStringLiteral("Selezionare la cartella contenente i dati Esportati da Orma commissioni"),
        QString());
    // Cancelling the folder choice gives an empty string, and nothing happens.
    if (!folder.isEmpty())
        ImportCanFile(folder);
}

// Only prepares the work: the lookups and writes inside Before take place when TEmsScoreReplace
// calls it.
TEmsCandidateWrite TfmEmsImpFromOrmaCmm::candidateWrite(const TEmsOrmaCandidate &c, int ansId) const
{
    TBrSQLConnection *conn = qqoBrGlobConn();
    TEmsCandidateWrite w;
    w.CanId = c.CanId;
    w.Description = QStringLiteral("con identificativo %1").arg(c.CanId);
    w.Update = &qquSciosUpdPrv;
    // Holds c by reference, and w.Update points at a member of the form, so the result must be
    // used while both the row and the form are alive. ImportCanFile does so by passing it straight
    // to Run.
    w.Before = [this, conn, &c](TEmsParams &update) {
        // A position the school does not know keeps the stored one: the candidate is left out.
        const QVariant cst = FCstLookup.Select(conn, {{QStringLiteral("SDESCCST"), c.Position}});
        if (cst.isNull())
            return false;
        // Comes after the position check, so a candidate left out for an unknown position has had
        // neither of these updates.
        if (c.External) {
            FCreditUpdate.Exec(conn, {{QStringLiteral("INT"), c.Integration},
                                      {QStringLiteral("ICANID"), c.CanId}});
            FThesisUpdate.Exec(conn, {{QStringLiteral("SCANTITTES"), c.Thesis},
                                      {QStringLiteral("BCANCREDFORM"), c.CredForm},
                                      {QStringLiteral("ICANID"), c.CanId}});
        }
        // Has to be read before the update runs, because that update writes the same column.
        const QVariant stored = FStoredDate.Select(conn, {{QStringLiteral("iCanId"), c.CanId}});
        // A MatId of 0 means no subject: IMATID becomes NULL and the language an empty text, which
        // clears what was stored.
        update << TEmsParams{
            {QStringLiteral("iPrvId"), 1},
            {QStringLiteral("IMATID"), c.MatId != 0 ? QVariant(c.MatId) : QVariant()},
            {QStringLiteral("SCANLINGSTRA"),
             c.MatId != 0 ? GetSubjectForeignLanguage(c.MatId) : QString()},
            {QStringLiteral("ICSTID"), cst},
            {QStringLiteral("dCanDataEsami"), examDate(stored, c.Interview)}};
        update << c.Columns;
        return true;
    };
    // The third written test exists only below 49.
    const bool third = EmsExamRuleOf(ansId) == TEmsExamRule::ThreeWritten;
    for (const TEmsScore &s : c.Scores) {
        if (s.Kind != EmsTvt::Scritto3 || third)
            w.Scores << s;
    }
    return w;
}

void TfmEmsImpFromOrmaCmm::ImportCanFile(const QString &folder)
{
    FNotImported = 0;
    CheckGlobalConnection(true);
    // Copied out of the block below because replace ends with it. The block also closes the wait
    // window before the final message appears.
    int notImported = 0;
    {
        TEmsWaitScope wait(QStringLiteral("Importazione da Orma commissioni"));
        TEmsScoreImportOptions options;
        options.TransactionId = kTransactionId;
        TEmsScoreReplace replace(qqoBrGlobConn(), options);

        const QString file = EmsFileInFolder(folder, QStringLiteral("Can.cds"));
        // Tested before the question, so the user is not asked to confirm an import that has no
        // file.
        if (!QFileInfo(file).isFile())
            throw EBrError(QStringLiteral("File non trovato: %1").arg(file), 0);
        if (BrMessageDlg(QStringLiteral("La conferma dell'operazione comporta la sostituzione di "
                                        "tutti i punteggi precedentemente inseriti. Confermi?"),
                         mtConfirmation, mbYesNo, 0) != mrYes)
            return;
        // The whole file is read before anything is written.
        const TBrClientDataSet cdsCan = TBrClientDataSet::LoadFromFile(file);
        const QList<TEmsOrmaCandidate> rows = EmsReadOrmaCandidates(cdsCan);
        wait.Start(int(rows.size()));
        for (const TEmsOrmaCandidate &c : rows) {
            wait.Operation(c.Row, int(rows.size()));
            // Checked row by row just before the row is run, so the first mismatch ends the import
            // at that point.
            if (c.Year != FAnno)
                throw EBrError(QStringLiteral("L'anno scolastico %1 dei dati di Orma commissioni "
                                              "non coincide con i parametri di Orma segreteria")
                                   .arg(c.Year),
                               0);
            replace.Run(candidateWrite(c, EmsCurrentAnsId()));
            // Updated after each row, so NotImported() is right even when a later row throws.
            FNotImported = replace.NotImported();
            wait.Step();
        }
        notImported = replace.NotImported();
    }
    if (notImported > 0)
        BrMessageDlg(
            EmsNotImportedText(notImported, QStringLiteral("Identificativi non corrispondenti tra "
                                                           "Orma segreteria e Orma commissioni")),
            mtWarning, mbOK, 0);
    else
        BrMessageDlg(QStringLiteral("Operazione conclusa"), mtInformation, mbOK, 0);
}
