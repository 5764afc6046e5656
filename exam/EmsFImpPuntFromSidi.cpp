/*
 * Imports final exam results from a zip archive and logs the outcome of each record. ImportArchive
 * extracts the matching files into a temporary folder and passes them one by one to
 * ImportSidiFile, which asks for confirmation, repairs the line breaks, parses the whole file and
 * then matches its records to candidates of the year. The table kColumns yields both the SQL text
 * and its parameter values, which TEmsScoreReplace then runs together with the scores. FormCreate
 * must have set FAnno first, because a record of a different year stops the import.
 */
#include "EmsFImpPuntFromSidi.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrParamManager.h"
#include "BrSQLConnection.h"
#include "BrZip.h"
#include "EmsUExamRule.h"
#include "EmsUSidiFlow.h"
#include "EmsUScoreImport.h"
#include "EmsUUtil.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kTransactionId = 13634;
const QString kMask = QStringLiteral("*_010VALUT.TXT");
// Starting outcome of a record: it stands when no candidate is found and also when the replacement
// is refused or finds no candidate.
const QString kNotMatching = QStringLiteral("Codice SIDI e/o codice fiscale non corrispondente");

// How a candidate column is filled from the record.
enum class TRead { Text, Flag, Date, Null, Empty, One };
// One entry serves twice: columnsOf takes the name for the UPDATE text and readColumn the value
// for its parameter. A new column therefore needs just a new entry, as long as its way of reading
// exists in TRead.
struct TColumnOfPosition
{
    const char *Column;
    int Position; // -1: none
    TRead Read;
};
// Entries with position -1 are written as well: every imported candidate gets 1 in iPrvId, an
// empty text in SCANTRACCIA3 and SCANLINGSTRA, and NULL in ICAN2P1QS and ICAN2P2QS, whatever was
// stored before.
const TColumnOfPosition kColumns[] = {
    {"iPrvId", -1, TRead::One},
    {"sCanTraccia", EmsSidi::Traccia1, TRead::Text},
    {"lCanLode", EmsSidi::Lode, TRead::Flag},
    {"BCANNOTE", EmsSidi::Note, TRead::Text},
    {"SCANTRACCIA3", -1, TRead::Empty},
    {"LCANPROVADIFF", EmsSidi::ProvaDiff, TRead::Flag},
    {"LCANATTESTATO", EmsSidi::Attestato, TRead::Flag},
    {"SCANPRESENZA", EmsSidi::Presenza, TRead::Text},
    {"DCANDATADELIBCMM", EmsSidi::DataDelibera, TRead::Date},
    {"SCANMESESESES", EmsSidi::MeseEsame, TRead::Text},
    {"SCANLINGSTRA", -1, TRead::Empty},
    {"ICAN2P1QS", -1, TRead::Null},
    {"ICAN2P2QS", -1, TRead::Null},
    {"SCANTPLIC", EmsSidi::TipoLiceo, TRead::Text},
};
// Written only when the user asks for the description of the formative credits.
const TColumnOfPosition kCredForm = {"BCANCREDFORM", EmsSidi::CredForm, TRead::Text};

// Position matters for Text and Flag alone. Date takes the value already parsed into r.Delibera,
// and Null, Empty and One are constants.
QVariant readColumn(const TEmsSidiRecord &r, const TColumnOfPosition &c)
{
    switch (c.Read) {
    case TRead::Text:
        return r.Field(c.Position);
    case TRead::Flag:
        // Anything that IsFlagYes does not accept is written as 0, so the flag columns are not
        // left NULL.
        return r.IsFlagYes(c.Position) ? 1 : 0;
    case TRead::Date:
        return r.Delibera.isValid() ? QVariant(r.Delibera) : QVariant();
    case TRead::Null:
        return QVariant();
    case TRead::Empty:
        return QString();
    case TRead::One:
        return 1;
    }
    // None of the six cases gets here; it gives the function a result for a value outside the
    // enumeration.
    return {};
}

// The optional column goes last, and ImportSidiFile appends its parameter last too, so the
// statement and the list stay parallel.
QStringList columnsOf(bool credForm)
{
    QStringList out;
    for (const TColumnOfPosition &c : kColumns)
        out << QLatin1String(c.Column);
    if (credForm)
        out << QLatin1String(kCredForm.Column);
    return out;
}

// The scores of a record: kind, value position, unanimity position (-1: flag 0).
struct TScoreOfPosition
{
    int Kind;
    int Value;
    int Unanime;
};
const TScoreOfPosition kThreeWritten[] = {{EmsTvt::Scritto3, EmsSidi::Voto3, EmsSidi::Unanime3}};
const TScoreOfPosition kTwoWritten[] = {{EmsTvt::Scritto1, EmsSidi::Voto1, EmsSidi::Unanime1},
                                        {EmsTvt::Scritto2, EmsSidi::Voto2, EmsSidi::Unanime2}};
// Added under each of the exam rules. With InterviewOnly these three, the interview, the bonus and
// the final score, are the whole list.
const TScoreOfPosition kEveryYear[] = {
    {EmsTvt::Colloquio, EmsSidi::Colloquio, EmsSidi::UnanimeColloquio},
    {EmsTvt::Bonus, EmsSidi::Bonus, -1},
    {EmsTvt::Finale, EmsSidi::Finale, -1}};

QList<TEmsScore> scoresOf(const TEmsSidiRecord &r, int ansId)
{
    QList<TEmsScore> out;
    // Takes the table by reference, which keeps its length known to the loop; passed as a pointer,
    // an array could not be iterated like this.
    auto add = [&](const auto &table) {
        for (const TScoreOfPosition &s : table)
            out << TEmsScore{s.Kind, r.Score(s.Value), s.Unanime >= 0 && r.IsFlagNo(s.Unanime)};
    };
    switch (EmsExamRuleOf(ansId)) {
    case TEmsExamRule::ThreeWritten:
        add(kThreeWritten);
        break;
    case TEmsExamRule::TwoWritten:
        add(kTwoWritten);
        break;
    case TEmsExamRule::InterviewOnly:
        break;
    }
    add(kEveryYear);
    return out;
}

// The column name is put into the text because an identifier cannot be a bound parameter; the two
// callers pass fixed names, while the code and the year are bound. The class is joined with LEFT
// JOIN, so a candidate without one is still found, and if several match, the lowest iCanId wins.
// FindSidiCandidate reads the four columns by position.
QString searchSql(const char *column)
{
    return QStringLiteral("SELECT FIRST 1 C.iCanId, A.sAnaCognome, A.sAnaNome, V.sClsDesc "
                          "FROM TCan_Candidati C "
                          "JOIN TSit_Situazioni S ON S.iSitId = C.iSitId "
                          "JOIN TAna_Anagrafiche A ON A.iAnaId = S.iAnaId "
                          "JOIN TAns_AnniScolast Y ON Y.DANSBRENAINIZIO = C.DSTART "
                          "AND Y.DANSBRENAFINE = C.DEND "
                          "LEFT JOIN TClsPst P ON P.iClsPstId = S.iClsPstId "
                          "LEFT JOIN VCLS_CLASSI V ON V.iClsId = P.iClsId "
                          "WHERE A.%1 = :CODICE AND Y.iAnsValore = :ANNO ORDER BY C.iCanId")
        .arg(QLatin1String(column));
}
} // namespace

// Builds both forms of the update once, with and without the credit description; ImportSidiFile
// picks one according to the check box.
TfmEmsImpPuntFromSidi::TfmEmsImpPuntFromSidi(QWidget *parent)
    : TfmBrOkCancDlg(parent), FUpdate(EmsCandidateUpdateSql(columnsOf(false))),
      FUpdateCredForm(EmsCandidateUpdateSql(columnsOf(true))),
      FBySidiCode(searchSql("SANACODALUSIDI")), FByTaxCode(searchSql("SANACODFISCALE")),
      FCreditOfFifthYear(QStringLiteral(
          "SELECT FIRST 1 CRE.iCreId FROM TCre_Crediti CRE "
          "JOIN TSit_Situazioni S ON S.iSitId = CRE.iSitId "
          "JOIN TClsPst CP ON CP.iClsPstId = S.iClsPstId "
          "JOIN TCls_Classi CL ON CL.iClsId = CP.iClsId "
          "JOIN TAcs_AnniCorso AC ON AC.iAcsId = CL.iAcsId "
          "WHERE S.iSitId = (SELECT iSitId FROM TCan_Candidati WHERE iCanId = :ICANID) "
          "AND S.iSitOrdine = 1 AND AC.iAcsAnnoCorso = 5 ORDER BY S.DSTART DESC")),
      FCreditUpdate(QStringLiteral("update tcre_crediti cre        set cre.icrerecup = :INTCRE "
                                   "   where cre.icreid = :ICREID     "))
{
    setObjectName(QStringLiteral("fmEmsImpPuntFromSidi"));
    SetCaption(QStringLiteral("Importa Punteggi Valutazione da SIDI"));
    EmsAddImportHeading(this, laConchigliaAnno, laConcAnno, Label1,
                        QStringLiteral("Premi il pulsante OK per iniziare l'importazione dei "
                                       "punteggi finali da SIDI Commisioni Web"));
    chkimpcredform = new QCheckBox(
        QStringLiteral("Importa da commissioni Web la descrizione dei crediti formativi"),
        paClient);
    chkimpcredform->setObjectName(QStringLiteral("chkimpcredform"));
    ClientLayout()->addWidget(chkimpcredform);
    meLog = new QPlainTextEdit(paClient);
    meLog->setObjectName(QStringLiteral("meLog"));
    meLog->setReadOnly(true);
    // Set only here. Later lines are appended, so the log keeps the records of all files and runs
    // while the form exists.
    meLog->setPlainText(QStringLiteral("Import Candidati : "));
    ClientLayout()->addWidget(meLog, 1);
    resize(520, 420);
}

void TfmEmsImpPuntFromSidi::FormCreate()
{
    TfmBrOkCancDlg::FormCreate();
    const QVariant v = GetBruParamValue(EmsKey::AnsId);
    // FAnno is the first year of the school year: a parameter of 2023 shows "2023/2024" and the
    // records must carry 2023. A missing or unreadable parameter gives 0 and N/A.
    FAnno = v.isNull() ? 0 : v.toString().trimmed().toInt();
    laConcAnno->setText(FAnno != 0 ? QStringLiteral("%1/%2").arg(FAnno).arg(FAnno + 1)
                                   : QStringLiteral("N/A"));
}

void TfmEmsImpPuntFromSidi::buOkClick()
{
    const QString archive = TBrDialogService::Instance()->OpenFileName(
        QStringLiteral("Apri"), QString(), QStringLiteral("Esiti finali (*.zip)"));
    if (!archive.isEmpty())
        ImportArchive(archive);
}

// Returns pairs of the name inside the archive and the path of the renamed copy. The first is for
// messages, the second is the one to open.
QList<QPair<QString, QString>> TfmEmsImpPuntFromSidi::ExtractToTempFolder(const QString &archive,
                                                                          const QString &mask,
                                                                          const QString &folder)
{
    if (folder.isEmpty())
        throw EBrError(QStringLiteral("Can't extract %1 in temporary directory").arg(archive));
    // The archive's entries land in a folder of their own; the import reads them under our
    // own names, so that nothing the archive holds names a file the import opens.
    const QString staging = QDir(folder).filePath(QStringLiteral("zip"));
    TZip zip;
    zip.SetFilename(archive);
    QStringList written;
    try {
        written = zip.Extract(mask, staging);
    } catch (const EBrError &e) {
        // Extraction comes before the first database write, so the message can state that nothing
        // was imported.
        throw EBrError(QStringLiteral("Impossibile leggere gli esiti finali dall'archivio %1: "
                                      "nessun dato è stato importato.\r\n%2")
                           .arg(archive, e.Message()));
    }
    QList<QPair<QString, QString>> named;
    // Keeps the bare file name, without the folders an entry may have had in the archive.
    for (const QString &w : written)
        named.append({QFileInfo(w).fileName(), w});
    // Fixes the import order by name, without regard to case, so it does not depend on the order
    // of entries in the archive.
    std::sort(named.begin(), named.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < named.size(); ++i) {
        const QString own = QDir(folder).filePath(QStringLiteral("flusso%1.txt").arg(i + 1));
        // QFile::rename does not overwrite, so the numbering from 1 matters: flusso1.txt,
        // flusso2.txt and so on give each file a free name.
        if (!QFile::rename(named.at(i).second, own))
            throw EBrError(QStringLiteral("Can't extract %1 in temporary directory").arg(archive));
        out.append({named.at(i).first, own});
    }
    return out;
}

void TfmEmsImpPuntFromSidi::ImportArchive(const QString &archive)
{
    // The folder and everything in it are deleted when this object goes out of scope, on an
    // exception too, so it has to live until the last file is imported.
    QTemporaryDir temp;
    if (!temp.isValid())
        throw EBrError(QStringLiteral("Can't create temporary directory"));
    const auto files = ExtractToTempFolder(archive, kMask, temp.path());
    if (files.isEmpty()) {
        BrMessageDlg(QStringLiteral("IMPOSSIBILE PROCEDERE!\r\r\nLo zip selezionato non contiene "
                                    "il file \"*_010VALUT.TXT\": provare a riscaricare\r\n gli "
                                    "esiti finali da SIDI."),
                     mtError, mbOK, 0);
        return;
    }
    // Each file asks its own confirmation. Declining one moves on to the next, whereas an
    // exception from one leaves the remaining files unread.
    for (const auto &f : files)
        ImportSidiFile(f.second, f.first);
}

// Rewrites the file in place by way of a second file beside it, so that the old content is removed
// only after the repaired one is completely on disk.
void TfmEmsImpPuntFromSidi::RepairSidiLineBreaks(const QString &fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        throw EBrError(QStringLiteral("Errore nella lettura del file ") + fileName);
    const QByteArray bytes = in.readAll();
    // readAll does not report an error by itself; fewer bytes than the file's size show that the
    // read broke off.
    if (bytes.size() < in.size())
        throw EBrError(QStringLiteral("Errore nella lettura del file ") + fileName);
    in.close();
    const QString tmp = QFileInfo(fileName).dir().filePath(QStringLiteral("Valtmp.txt"));
    {
        // The block closes the output before the file is renamed below.
        QFile out(tmp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EBrError(QStringLiteral("Errore nella scrittura del file ") + tmp);
        const QByteArray repaired = EmsRepairSidiLineBreaks(bytes);
        // A short write or a failed flush, for example on a full disk, drops the partial file and
        // leaves the original as it was. Closing comes before removing because Windows refuses to
        // delete an open file.
        if (out.write(repaired) < repaired.size() || !out.flush()) {
            out.close();
            QFile::remove(tmp);
            throw EBrError(QStringLiteral("Errore nella scrittura del file ") + tmp);
        }
    }
    if (QFile::exists(tmp)) {
        // The target must go first, since QFile::rename fails when the new name already exists.
        QFile::remove(fileName);
        if (!QFile::rename(tmp, fileName))
            throw EBrError(QStringLiteral("Errore nella scrittura del file ") + fileName);
    }
}

// Returns the candidate id, or -1 with an empty description when neither code finds anyone.
int TfmEmsImpPuntFromSidi::FindSidiCandidate(const QString &sidiCode, const QString &taxCode,
                                             int year, QString &description) const
{
    TBrSQLConnection *conn = qqoBrGlobConn();
    description.clear();
    QVariantList row;
    // The order is the priority: the tax code is tried only when the SIDI code is blank or finds
    // nobody in that year.
    for (const auto &[key, statement] :
         {std::pair{sidiCode.trimmed(), &FBySidiCode}, std::pair{taxCode.trimmed(), &FByTaxCode}}) {
        if (key.isEmpty())
            continue; // a blank code would match any person without one
        row = statement->SelectRow(
            conn, {{QStringLiteral("CODICE"), key}, {QStringLiteral("ANNO"), year}});
        if (!row.isEmpty())
            break;
    }
    if (row.isEmpty())
        return -1;
    // The indexes follow the SELECT of searchSql: 1 and 2 are surname and first name, 3 the class,
    // which comes out empty when the candidate has none.
    description = row.value(1).toString() + QLatin1Char(' ') + row.value(2).toString() +
                  QStringLiteral(" - classe: ") + row.value(3).toString();
    return row.value(0).toInt();
}

// Runs as the AfterUpdate step of a candidate's replacement, and only for an integration above 0.
// For type "A", in either case, it shows a message and returns normally, so the rest of the
// candidate's import continues.
void TfmEmsImpPuntFromSidi::ImportCreditIntegration(int canId, int integration, const QString &type,
                                                    const QString &description)
{
    if (type.toUpper() == QLatin1String("A")) {
        BrMessageDlg(QStringLiteral("Candidato di tipo Abbreviato: ") + description +
                         QStringLiteral("\r\n") +
                         QStringLiteral("impossibile importare l'integrazione del credito, "
                                        "inserirla manualmente") +
                         QStringLiteral("\r\n") +
                         QStringLiteral("Gli altri dati del candidato saranno comunque importati."),
                     mtError, mbOK, 0);
        return;
    }
    TBrSQLConnection *conn = qqoBrGlobConn();
    const QVariant creId = FCreditOfFifthYear.Select(conn, {{QStringLiteral("ICANID"), canId}});
    // Without a fifth-year credit row there is nothing to add the integration to; the method
    // creates none.
    if (creId.isNull())
        return;
    FCreditUpdate.Exec(
        conn, {{QStringLiteral("INTCRE"), integration}, {QStringLiteral("ICREID"), creId}});
}

void TfmEmsImpPuntFromSidi::LogSidiRecord(const TEmsSidiRecord &r, const QString &outcome)
{
    meLog->appendPlainText(QStringLiteral("CF=%1; Cod. SIDI=%2: ")
                               .arg(r.Field(EmsSidi::CodFiscale), r.Field(EmsSidi::CodSidi)) +
                           outcome);
}

void TfmEmsImpPuntFromSidi::ImportSidiFile(const QString &fileName, const QString &name)
{
    // Reset for each file, so after an archive with several files NotImported() speaks of the last
    // one.
    FNotImported = 0;
    CheckGlobalConnection(true);
    TBrSQLConnection *conn = qqoBrGlobConn();
    // Outlives the block below, where replace and the wait window end, so that the final message
    // can use the count once the window is gone.
    int notImported = 0;
    {
        TEmsWaitScope wait(QStringLiteral("Importazione da SIDI Commissioni web"));
        TEmsScoreImportOptions options;
        options.TransactionId = kTransactionId;
        TEmsScoreReplace replace(conn, options);

        if (BrMessageDlg(QStringLiteral("IMPORTAZIONE PUNTEGGI DA COMMISSIONE: ") +
                             EmsSidiCommissionCode(name) + QStringLiteral(". ") +
                             QStringLiteral("\r\n") +
                             QStringLiteral("La conferma dell'operazione comporta la "
                                            "sostituzione di tutti i punteggi precedentemente "
                                            "inseriti. Confermi?"),
                         mtConfirmation, mbYesNo, 0) != mrYes)
            return;
        // Must come before the parsing, which reads the repaired file from the same path.
        RepairSidiLineBreaks(fileName);
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EBrError(QStringLiteral("Errore nella lettura del file ") + name);
        // The whole file is read and checked before anything is written.
        const QList<TEmsSidiRecord> records = EmsParseSidiFlow(f.readAll(), name);
        f.close();
        wait.Start(int(records.size()));
        const bool credForm = chkimpcredform->isChecked();
        // From the last record to the first.
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            const TEmsSidiRecord &r = *it;
            wait.Operation(int(it - records.crbegin()), int(records.size()));
            // Tested record by record inside the loop, so a mismatch stops the import after the
            // records handled before it have already been run.
            if (r.Year != FAnno)
                throw EBrError(QStringLiteral("anno scolastico SIDI Commisioni web %1 non "
                                              "coincide con i parametri")
                                   .arg(r.Year),
                               0);
            QString description;
            const int canId = FindSidiCandidate(r.Field(EmsSidi::CodSidi),
                                                r.Field(EmsSidi::CodFiscale), r.Year, description);
            QString outcome = kNotMatching;
            if (canId > 0) {
                TEmsCandidateWrite w;
                w.CanId = canId;
                w.Description = description;
                // The statement and the parameters appended below depend on the same credForm,
                // read once before the loop; choosing them separately would leave a placeholder
                // without a value or the reverse.
                w.Update = credForm ? &FUpdateCredForm : &FUpdate;
                for (const TColumnOfPosition &c : kColumns)
                    w.UpdateParams.append({QLatin1String(c.Column), readColumn(r, c)});
                if (credForm)
                    w.UpdateParams.append(
                        {QLatin1String(kCredForm.Column), readColumn(r, kCredForm)});
                const int integration = r.Integration();
                const QString type = r.Field(EmsSidi::TipoCandidato);
                // The callback is run later by replace, so it holds copies of its values. With an
                // integration of 0 no step is set and the stored one stays untouched.
                if (integration > 0)
                    w.AfterUpdate = [this, canId, integration, type, description] {
                        ImportCreditIntegration(canId, integration, type, description);
                    };
                w.Scores = scoresOf(r, EmsCurrentAnsId());
                switch (replace.Run(w)) {
                case TEmsReplaceResult::Imported:
                    outcome = QStringLiteral("OK");
                    break;
                case TEmsReplaceResult::NoTransaction:
                    outcome = QStringLiteral("transazione non avviata, candidato non importato");
                    break;
                // These two results keep the starting text, so the log shows them as codes that do
                // not match.
                case TEmsReplaceResult::Refused:
                case TEmsReplaceResult::NoCandidate:
                    break;
                }
            } else {
                // A record without a candidate does not reach Run, so it is reported here; the
                // total in the final message comes from replace alone.
                replace.Skip();
            }
            // Refreshed for every record, which keeps NotImported() right if a later record
            // throws.
            FNotImported = replace.NotImported();
            LogSidiRecord(r, outcome);
            wait.Step();
        }
        notImported = replace.NotImported();
    }
    if (notImported > 0)
        BrMessageDlg(EmsNotImportedText(notImported), mtWarning, mbOK, 0);
    else
        BrMessageDlg(QStringLiteral("Operazione conclusa"), mtInformation, mbOK, 0);
}
