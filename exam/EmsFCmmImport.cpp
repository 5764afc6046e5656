#include "EmsFCmmImport.h"

#include "BrClientDataSet.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "EmsUCmmFiles.h"
#include "EmsUUtil.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString kReplaceQuestion = QStringLiteral(
    "La conferma dell'operazione comporta la sostituzione di tutti i punteggi precedentemente "
    "inseriti. Confermi?");

// The score kinds the database knows.
QSet<int> knownKinds(TBrSQLConnection *c)
{
    QSet<int> out;
    QSqlQuery q = c->NewQuery();
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT iTvtId FROM TTVT_TIPOVOTO"))) {
        while (q.next())
            out.insert(q.value(0).toInt());
    }
    return out;
}
} // namespace

TfmEmsCmmImport::TfmEmsCmmImport(QWidget *parent)
    : TfmBrOkCancDlg(parent),
      qquUpdate(QStringLiteral("UPDATE TCan_Candidati   SET iPrvId = :iPrvId,       "
                               "lCanLode = :lCanLode WHERE iCanId = :iCanId"))
{
    setObjectName(QStringLiteral("fmEmsCmmImport"));
    SetCaption(QStringLiteral("Import da Commissione"));
    laCmmImport = new QLabel(
        QStringLiteral("Selezionare il drive/directory contenente i dati della commissione"),
        paClient);
    laCmmImport->setObjectName(QStringLiteral("laCmmImport"));
    ClientLayout()->addWidget(laCmmImport);

    FFolders = new QFileSystemModel(this);
    FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FFolders->setReadOnly(true);
    FFolders->setRootPath(QDir::rootPath());
    stvCmmImport = new QTreeView(paClient);
    stvCmmImport->setObjectName(QStringLiteral("stvCmmImport"));
    stvCmmImport->setModel(FFolders);
    stvCmmImport->setRootIndex(FFolders->index(QDir::rootPath()));
    for (int col = 1; col < FFolders->columnCount(); ++col)
        stvCmmImport->hideColumn(col);
    stvCmmImport->setHeaderHidden(true);
    stvCmmImport->setSortingEnabled(true);
    stvCmmImport->sortByColumn(0, Qt::AscendingOrder);
    stvCmmImport->setSelectionMode(QAbstractItemView::SingleSelection);
    // A right click selects the folder under the mouse.
    stvCmmImport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(stvCmmImport, &QTreeView::customContextMenuRequested, this, [this](const QPoint &p) {
        const QModelIndex i = stvCmmImport->indexAt(p);
        if (i.isValid())
            stvCmmImport->setCurrentIndex(i);
    });
    ClientLayout()->addWidget(stvCmmImport, 1);
    SetSelectedPath(QDir::homePath());
    resize(420, 460);
}

void TfmEmsCmmImport::FormCreate()
{
    TfmBrOkCancDlg::FormCreate();
    buOk->ModalResult = mrNone; // OK imports and keeps the dialog open
}

QString TfmEmsCmmImport::SelectedPath() const
{
    const QModelIndex i = stvCmmImport->currentIndex();
    return i.isValid() ? FFolders->filePath(i) : QString();
}

void TfmEmsCmmImport::SetSelectedPath(const QString &path)
{
    const QModelIndex i = FFolders->index(path);
    if (!i.isValid())
        return;
    stvCmmImport->setCurrentIndex(i);
    stvCmmImport->scrollTo(i);
}

TBrClientDataSet TfmEmsCmmImport::OpenCommissionFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw EBrError(QStringLiteral("File dati commissione non trovato: ") + fileName, 0);
    return TBrClientDataSet::LoadFromFile(fileName);
}

void TfmEmsCmmImport::buOkClick()
{
    const QString folder = SelectedPath();
    if (folder.isEmpty()) // no folder chosen: nothing is looked up elsewhere
        throw EBrError(QStringLiteral("File dati commissione non trovato: cmm.xml"), 0);
    FCmmFile = EmsFileInFolder(folder, QStringLiteral("cmm.xml"));
    FCanFile = EmsFileInFolder(folder, QStringLiteral("can.xml"));
    FVtoFile = EmsFileInFolder(folder, QStringLiteral("vto.xml"));
    const QString commission = EmsReadCommissionText(OpenCommissionFile(FCmmFile));
    if (BrMessageDlg(QStringLiteral("Importazione dati commissione numero %1").arg(commission),
                     mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    if (BrMessageDlg(kReplaceQuestion, mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    const int notImported = ImportCommissionPackets();
    if (notImported == 0)
        BrMessageDlg(QStringLiteral("Dati commissione numero %1 \r\ncorrettamente importati")
                         .arg(commission),
                     mtInformation, mbOK, 0);
    else
        BrMessageDlg(QStringLiteral("Dati commissione numero %1 \r\nimportati in parte.\r\n")
                             .arg(commission) +
                         EmsNotImportedText(notImported),
                     mtWarning, mbOK, 0);
}

int TfmEmsCmmImport::ImportCommissionPackets()
{
    CheckGlobalConnection(true);
    TBrSQLConnection *conn = qqoBrGlobConn();
    TEmsWaitScope wait(QStringLiteral("Importazione dati commissione"));
    TEmsScoreImportOptions options;
    options.SkipZeroScores = false; // a score of 0 is a score
    options.WriteDelibera = false;
    TEmsScoreReplace replace(conn, options);

    // Both packets are read and checked before anything is written.
    const QList<TEmsCmmCandidate> candidates = EmsReadCmmCandidates(OpenCommissionFile(FCanFile));
    QList<TEmsCmmScore> scores;
    const bool anyProfile = std::any_of(candidates.begin(), candidates.end(),
                                        [](const TEmsCmmCandidate &c) { return c.HasProfile; });
    if (anyProfile) {
        scores = EmsReadCmmScores(OpenCommissionFile(FVtoFile));
        const QSet<int> kinds = knownKinds(conn);
        for (const TEmsCmmScore &s : std::as_const(scores)) {
            if (!kinds.contains(s.Kind))
                throw EBrError(QStringLiteral("Il file %1 contiene un tipo di punteggio "
                                              "sconosciuto: %2 (riga %3).\r\nNessun dato è stato "
                                              "importato.")
                                   .arg(FVtoFile)
                                   .arg(s.Kind)
                                   .arg(s.Row + 1));
        }
    }

    wait.Start(int(candidates.size()));
    for (const TEmsCmmCandidate &c : candidates) {
        wait.Operation(c.Row, int(candidates.size()));
        TEmsCandidateWrite w;
        if (c.HasId && c.HasProfile) {
            for (const TEmsCmmScore &s : std::as_const(scores)) {
                if (s.CanId == c.CanId && s.PrvId == c.PrvId)
                    w.Scores << TEmsScore{s.Kind, s.Value, 0};
            }
        }
        if (w.Scores.isEmpty()) {
            replace.Skip(); // no candidate, no profile or no scores of that profile
        } else {
            w.CanId = c.CanId;
            w.Description = QStringLiteral("con identificativo %1").arg(c.CanId);
            w.Update = &qquUpdate;
            w.UpdateParams = {{QStringLiteral("iPrvId"), c.PrvId},
                              {QStringLiteral("lCanLode"), c.Lode}};
            replace.Run(w);
        }
        wait.Step();
    }
    return replace.NotImported();
}
