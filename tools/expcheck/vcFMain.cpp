#include "vcFMain.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSys.h"
#include "Zip.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSettings>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
const QString kRule78Eq = QString(78, QLatin1Char('='));
const QString kRule78Dash = QString(78, QLatin1Char('-'));

// The file of the folder, found without regard to case; the plain name when there is none
// (so that messages name what was looked for).
QString inFolder(const QString &folder, const QString &name)
{
    const QString found = BrFindFileNoCase(folder, name);
    return found.isEmpty() ? folder + name : found;
}

// Lines as a string list loads them: a line ends at CR LF, CR or LF; a final line break does
// not open another line.
QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}
} // namespace

const QStringList &TfmMain::ExportFiles()
{
    static const QStringList files = {
        QStringLiteral("COMM_EST.TXT"), QStringLiteral("COMMSRI.TXT"),
        QStringLiteral("CO_EST_C.TXT"), QStringLiteral("CO_INT_C.TXT"),
        QStringLiteral("CLASS.TXT"),    QStringLiteral("CANDID.TXT"),
        QStringLiteral("VALUTAZ.TXT"),  QStringLiteral("SEDE_ESA.TXT"),
        QStringLiteral("PROFILI.TXT"),  QStringLiteral("CURR_ALU.TXT"),
    };
    return files;
}

TfmMain::TfmMain(const QString &argument, QWidget *parent) : QDialog(parent), m_argument(argument)
{
    setWindowTitle(QStringLiteral("Export: verifica dei dati esportati"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(680, 480);

    meOut = new QPlainTextEdit(this);
    meOut->setObjectName(QStringLiteral("meOut"));
    meOut->setReadOnly(true);
    meOut->setLineWrapMode(QPlainTextEdit::NoWrap);
    meOut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::Monospace);
    font.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("Monospace")});
    font.setPointSize(9);
    meOut->setFont(font);
    QPalette pal = meOut->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 128)); // navy
    meOut->setPalette(pal);

    acStampa = new QAction(QStringLiteral("Stampa"), this);
    acStampa->setObjectName(QStringLiteral("acStampa"));
    acChiudi = new QAction(QStringLiteral("Chiudi"), this);
    acChiudi->setObjectName(QStringLiteral("acChiudi"));
    buStampa = new QPushButton(acStampa->text(), this);
    buStampa->setObjectName(QStringLiteral("buStampa"));
    buChiudi = new QPushButton(acChiudi->text(), this);
    buChiudi->setObjectName(QStringLiteral("buChiudi"));
    buStampa->setAutoDefault(false);
    buChiudi->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buStampa);
    buttons->addWidget(buChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(meOut, 1);
    layout->addLayout(buttons);

    ViewerProgram = QSettings().value(QStringLiteral("ReportViewer")).toString();

    connect(buStampa, &QPushButton::clicked, acStampa, &QAction::trigger);
    connect(buChiudi, &QPushButton::clicked, acChiudi, &QAction::trigger);
    connect(acStampa, &QAction::triggered, this, &TfmMain::acStampaExecute);
    connect(acChiudi, &QAction::triggered, this, &TfmMain::acChiudiExecute);
}

TfmMain::~TfmMain()
{
    deleteReportFile();
}

bool TfmMain::FormCreate()
{
    clearReport();
    m_reportFile = Zip::GetTempFilename();
    m_folder = Zip::AppendSlash(m_argument);

    QString error;
    if (m_folder.isEmpty())
        error = QStringLiteral("Parametro 1 mancante: directory dei file da analizzare");
    else if (!QFileInfo(m_folder).isDir())
        error = QStringLiteral("Parametro 1 errato: directory %1 non esiste").arg(m_folder);
    if (!error.isEmpty()) {
        BrMessageDlg(error, mtError, mbOK, 0);
        deleteReportFile();
        return false;
    }

    try {
        PrintReportHeader();
        RepairValutazFile();
        CopyExportFiles();
    } catch (const std::exception &e) {
        // The remaining steps are dropped; the window shows the report written so far.
        BrShowException(e);
    }
    meOut->moveCursor(QTextCursor::Start);
    meOut->ensureCursorVisible();
    return true;
}

void TfmMain::add(const QString &line)
{
    m_lines.append(line);
    meOut->appendPlainText(line);
}

void TfmMain::clearReport()
{
    m_lines.clear();
    meOut->clear();
}

void TfmMain::PrintReportHeader()
{
    clearReport();
    add(QStringLiteral("VERIFICA DEI DATI ESPORTATI") + QString(34, QLatin1Char(' ')) +
        QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm")));
    add(QString());
    add(kRule78Eq);
    add(QStringLiteral("Questa operazione controlla i dati esportati e segnala la"));
    add(QStringLiteral("mancanza di eventuali dati obbligatori"));
    add(kRule78Eq);
    add(QString());
    CheckCommissions();
    CheckInternalCommissioners();
    CheckCandidates();
}

void TfmMain::runCheck(const QString &packet, const QString &title,
                       const std::function<QString(int)> &anomaly, const QList<Missing> &fields,
                       const QStringList &alsoRead)
{
    cdsV = TBrClientDataSet::LoadFromFile(inFolder(m_folder, packet));
    // Every field the check reads must be in the packet, before any line is written.
    for (const Missing &m : fields)
        cdsV.RequiredField(QLatin1String(m.Field));
    for (const QString &f : alsoRead)
        cdsV.RequiredField(f);
    add(title);
    bool anyMissing = false;
    for (int row = 0; row < cdsV.RecordCount(); ++row) {
        QStringList lines;
        for (const Missing &m : fields) {
            if (cdsV.AsString(row, QLatin1String(m.Field)).isEmpty())
                lines.append(QString::fromUtf8(m.Line));
        }
        if (lines.isEmpty())
            continue;
        anyMissing = true;
        add(QString());
        add(anomaly(row));
        add(QStringLiteral("    Cosa manca: "));
        for (const QString &l : lines)
            add(l);
    }
    if (!anyMissing)
        add(QStringLiteral("  Tutti i dati obbligatori sono presenti"));
    add(kRule78Dash);
    add(QString());
}

void TfmMain::CheckCommissions()
{
    runCheck(QStringLiteral("ver_comm.xml"), QStringLiteral("VERIFICA DATI DELLA COMMISSIONE..."),
             [this](int row) {
                 return QStringLiteral("  Anomalia per la commissione: %1")
                     .arg(cdsV.AsString(row, QStringLiteral("sCmmDenom")));
             },
             {{"sCmmDenom", "      - nome della commissione"},
              {"sCmmCodMecc", "      - Codice meccanografico della commissione"}});
}

void TfmMain::CheckInternalCommissioners()
{
    runCheck(QStringLiteral("ver_cint.xml"),
             QStringLiteral("VERIFICA DATI DEI COMMISSARI INTERNI..."),
             [this](int row) {
                 return QStringLiteral("  Anomalia nei dati dei commissari interni commissione: %1")
                     .arg(cdsV.AsString(row, QStringLiteral("sCmmDenom")));
             },
             {{"iClsId", "      - Almeno una classe abbinata alla commissione"}},
             {QStringLiteral("sCmmDenom")});
}

void TfmMain::CheckCandidates()
{
    runCheck(
        QStringLiteral("ver_cand.xml"), QStringLiteral("VERIFICA DATI DEI CANDIDATI..."),
        [this](int row) {
            return QStringLiteral("  Anomalia per il candidato: matricola %1 %2 %3")
                .arg(cdsV.AsString(row, QStringLiteral("sAnaCagCode")),
                     cdsV.AsString(row, QStringLiteral("sAnaCognome")),
                     cdsV.AsString(row, QStringLiteral("sAnaNome")));
        },
        {{"sSexSDesc", "      - sesso"},
         {"sComDesc", "      - Comune di Nascita"},
         {"iClsId", "      - Classe frequentata"}},
        {QStringLiteral("sAnaCagCode"), QStringLiteral("sAnaCognome"), QStringLiteral("sAnaNome")});
}

void TfmMain::RepairValutazFile()
{
    const QString path = inFolder(m_folder, QStringLiteral("VALUTAZ.TXT"));
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw EBrError(
            QStringLiteral("Impossibile leggere il file %1: %2").arg(path, in.errorString()));
    const QByteArray original = in.readAll();
    in.close();
    // A file without record ends is already repaired (or not an evaluations file): joining it
    // would make one line of every record.
    if (!original.contains("~~"))
        return;

    QByteArray text = joinLines(splitLines(original));
    text.replace("\r\n", " ");
    text += "\r\n";
    text.replace("~~", "\r\n");
    QList<QByteArray> lines = splitLines(text);
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();

    QSaveFile out(path);
    const QByteArray repaired = joinLines(lines);
    if (!out.open(QIODevice::WriteOnly) || out.write(repaired) != repaired.size() || !out.commit())
        throw EBrError(
            QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, out.errorString()));
}

void TfmMain::CopyExportFiles()
{
    const QString chosen = TBrDialogService::Instance()->ExistingDirectory(
        QStringLiteral("Scegli la cartella di destinazione"), QString());
    if (chosen.isEmpty())
        return;
    const QString target = Zip::AppendSlash(chosen);
    for (const QString &name : ExportFiles()) {
        const QString source = inFolder(m_folder, name);
        const QString dest = QDir(target).filePath(name);
        const QString failure = QStringLiteral("impossibile copiare il file ") + m_folder + name +
                                QStringLiteral(" in ") + target;
        if (!QFileInfo(source).isFile())
            throw EBrError(failure);
        // Copying a file onto itself would delete it.
        if (QFileInfo::exists(dest) &&
            QFileInfo(source).canonicalFilePath() == QFileInfo(dest).canonicalFilePath())
            continue;
        // Copy beside the target first, so that a failed copy leaves the old file in place.
        const QString part = dest + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(source, part))
            throw EBrError(failure);
        if (QFileInfo::exists(dest) && !QFile::remove(dest)) {
            QFile::remove(part);
            throw EBrError(failure);
        }
        if (!QFile::rename(part, dest)) {
            QFile::remove(part);
            throw EBrError(failure);
        }
    }
}

void TfmMain::acStampaExecute()
{
    QSaveFile f(m_reportFile);
    QByteArray text;
    for (const QString &l : m_lines)
        text += l.toUtf8() + "\r\n";
    if (m_reportFile.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(text) != text.size() ||
        !f.commit()) {
        BrMessageDlg(
            QStringLiteral("Impossibile scrivere il file del rapporto %1").arg(m_reportFile),
            mtError, mbOK, 0);
        return;
    }
    QString error;
    const bool started = ViewerProgram.isEmpty()
                             ? BrOpenDocument(m_reportFile)
                             : BrStartDetached(ViewerProgram, {m_reportFile}, QString(), &error);
    if (!started)
        BrMessageDlg(QStringLiteral("Impossibile aprire il rapporto %1").arg(m_reportFile), mtError,
                     mbOK, 0);
}

void TfmMain::acChiudiExecute()
{
    close();
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    deleteReportFile();
    QDialog::closeEvent(event);
}

void TfmMain::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    meOut->verticalScrollBar()->setValue(0); // the report is read from its top
}

void TfmMain::deleteReportFile()
{
    if (!m_reportFile.isEmpty() && QFileInfo::exists(m_reportFile))
        QFile::remove(m_reportFile);
}
