/*
 * Lets the user pick a root directory and a folder name, then copies a fixed list of data files
 * into that folder. FormShow has to run before a save: it derives the source folder from the
 * program argument, fills in the default root and proposes a name read from the first record of
 * CMM.cds. The save button then cleans and checks the name, creates the target folder or asks
 * before overwriting an existing one, and copies file by file. The source folder found at start is
 * what the save later reads from. The dialog is accepted when no copy has failed; a refused check
 * or a failed copy leaves it open for another try.
 */
#include "UMain.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSys.h"
#include "Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

const QStringList &TfMain::CommissionFiles()
{
    // The source file is looked up without regard to case, but the copy takes the spelling given
    // here: a source named cmm.CDS is saved as CMM.cds.
    static const QStringList files = {
        QStringLiteral("CMM.cds"), QStringLiteral("CSR.cds"), QStringLiteral("CLS.cds"),
        QStringLiteral("MAT.cds"), QStringLiteral("CAN.cds"), QStringLiteral("SED.cds"),
        QStringLiteral("PFL.cds"), QStringLiteral("VER.cds"),
    };
    return files;
}

QString TfMain::DefaultTargetRoot()
{
    // A default-constructed QSettings finds its store through the organization and application
    // names set on QCoreApplication, so those must be set before this call.
    return QSettings()
        .value(QStringLiteral("TargetRoot"),
               QDir::homePath() + QStringLiteral("/Zuduroruv/Commissioni/"))
        .toString();
}

TfMain::TfMain(const QString &argument, QWidget *parent) : QDialog(parent), m_argument(argument)
{
    setWindowTitle(QStringLiteral("Parametri per il salvataggio dei dati"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto *laPath =
        new QLabel(QStringLiteral("Selezionare la directory dove salvare i dati :"), this);
    dePath = new QLineEdit(this);
    dePath->setObjectName(QStringLiteral("dePath"));
    dePath->setMinimumWidth(380);
    dePathBrowse = new QToolButton(this);
    dePathBrowse->setObjectName(QStringLiteral("dePathBrowse"));
    dePathBrowse->setText(QStringLiteral("..."));
    auto *laName = new QLabel(QStringLiteral("Inserire il nome della commissione :"), this);
    edCmmName = new QLineEdit(this);
    edCmmName->setObjectName(QStringLiteral("edCmmName"));
    buSalva = new QPushButton(QStringLiteral("Salva dati"), this);
    buSalva->setObjectName(QStringLiteral("buSalva"));
    QFont bold = buSalva->font();
    bold.setBold(true);
    buSalva->setFont(bold);
    // Push buttons in a QDialog are auto-default, so without this Enter in one of the line edits
    // would press the button and start the save.
    buSalva->setAutoDefault(false);

    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(2);
    pathRow->addWidget(dePath, 1);
    pathRow->addWidget(dePathBrowse);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(buSalva);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laPath);
    layout->addLayout(pathRow);
    layout->addSpacing(6);
    layout->addWidget(laName);
    layout->addWidget(edCmmName);
    layout->addSpacing(10);
    layout->addLayout(buttonRow);
    // The size hint comes from the layout, so the size is fixed after the last row has been added.
    setFixedSize(sizeHint());

    connect(buSalva, &QPushButton::clicked, this, &TfMain::buSalvaClick);
    connect(dePathBrowse, &QToolButton::clicked, this, &TfMain::dePathBrowseClick);
}

// CMM.cds stands for the whole export here: if it isn't found the result is false. If it is found
// but can't be read, the error is shown and the result is still true, because the user can type
// the name by hand.
bool TfMain::FormShow()
{
    m_dataFolder = Zip::AppendSlash(m_argument);
    dePath->setText(DefaultTargetRoot());
    const QString cmm = m_dataFolder.isEmpty()
                            ? QString()
                            : BrFindFileNoCase(m_dataFolder, QStringLiteral("CMM.cds"));
    if (cmm.isEmpty()) {
        BrMessageDlg(QStringLiteral("Impossibile procedere: l'esportazione non si è conclusa "
                                    "correttamente,\r\nprovare a rieseguirla."),
                     mtError, mbOK, 0);
        return false;
    }
    try {
        cdsCmm = TBrClientDataSet::LoadFromFile(cmm);
        // A commission file without records proposes no name.
        if (cdsCmm.RecordCount() > 0) {
            // The number is the id less 1000000: with denomination "Esame", code "AB12" and id
            // 1000042 the proposal is "Esame_AB12_42". Characters unfit for a folder name may
            // still be in it; they are removed at save time.
            edCmmName->setText(
                cdsCmm.AsString(0, QStringLiteral("sCmmDenom")) + QLatin1Char('_') +
                cdsCmm.AsString(0, QStringLiteral("CODMECC")) + QLatin1Char('_') +
                QString::number(cdsCmm.AsInteger(0, QStringLiteral("iCmmiD")) - 1000000));
        }
    } catch (const std::exception &e) {
        BrShowException(e);
    }
    return true;
}

void TfMain::dePathBrowseClick()
{
    const QString dir = TBrDialogService::Instance()->ExistingDirectory(
        QStringLiteral("Selezionare la directory in cui salvare i dati della commissione "
                       "esportata : "),
        dePath->text());
    if (!dir.isEmpty())
        dePath->setText(dir);
}

// Removes every occurrence of the characters that Windows forbids in file names, so "A/B: 1"
// becomes "AB 1". The result goes back into the edit field, so the user sees the name that is
// really used.
void TfMain::CleanCommissionName()
{
    QString name = edCmmName->text();
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.remove(c);
    edCmmName->setText(name);
}

void TfMain::buSalvaClick()
{
    // The name is checked once cleaned: a name made only of removed characters would put the
    // files straight into the target root, "." and ".." would climb out of it.
    CleanCommissionName();
    const QString name = edCmmName->text();
    if (name.trimmed().isEmpty()) {
        BrMessageDlg(QStringLiteral("Impossibile procedere: nome della commissione mancante."),
                     mtWarning, mbOK, 0);
        return;
    }
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        BrMessageDlg(QStringLiteral("Impossibile procedere: nome della commissione non valido."),
                     mtWarning, mbOK, 0);
        return;
    }
    const QString root = dePath->text();
    if (root.trimmed().isEmpty()) {
        BrMessageDlg(QStringLiteral("Impossibile procedere: directory di destinazione mancante."),
                     mtWarning, mbOK, 0);
        return;
    }
    // With the slashes already removed the name can't be an absolute path, which filePath would
    // return as it is, ignoring the root.
    const QString target = Zip::AppendSlash(QDir(root).filePath(name));

    // mkpath also creates missing parent directories. If a plain file already has this name, isDir
    // is false and mkpath fails, so the user gets the error instead of the overwrite question.
    if (!QFileInfo(target).isDir()) {
        if (!QDir().mkpath(target)) {
            BrMessageDlg(QStringLiteral("Impossibile creare la cartella %1").arg(target), mtError,
                         mbOK, 0);
            return;
        }
    } else if (BrMessageDlg(QStringLiteral("Attenzione i dati della commissione verranno "
                                           "sovrascritti. Continuare ?"),
                            mtWarning, mbYesNo, 0) != mrYes) {
        return;
    }

    // Failures are collected instead of ending the loop, so one bad file doesn't keep the rest
    // from being copied.
    QStringList notCopied;
    for (const QString &file : CommissionFiles()) {
        const QString source = BrFindFileNoCase(m_dataFolder, file);
        if (source.isEmpty())
            continue; // a file the export did not write is not the copy's failure
        const QString dest = QDir(target).filePath(file);
        // The user may have picked the data folder itself as target; such a file is already in
        // place. Canonical paths also see through symbolic links, but are empty for a file that
        // doesn't exist, hence the exists test first.
        if (QFileInfo::exists(dest) &&
            QFileInfo(source).canonicalFilePath() == QFileInfo(dest).canonicalFilePath())
            continue;
        const QString part = dest + QStringLiteral(".part");
        // QFile::copy refuses to overwrite, so a leftover from an interrupted run would make the
        // copy fail.
        QFile::remove(part);
        bool ok = QFile::copy(source, part);
        // The old file is removed once the new data is completely written beside it, so a failed
        // copy, for example on a full disk, leaves it untouched. The removal is needed because
        // QFile::rename doesn't replace an existing file.
        if (ok && QFileInfo::exists(dest))
            ok = QFile::remove(dest);
        if (ok)
            ok = QFile::rename(part, dest);
        if (!ok) {
            QFile::remove(part);
            notCopied.append(file);
        }
    }
    if (!notCopied.isEmpty()) {
        BrMessageDlg(QStringLiteral("Operazione non conclusa: impossibile salvare in %1 i file:"
                                    "\r\n%2")
                         .arg(target, notCopied.join(QStringLiteral("\r\n"))),
                     mtError, mbOK, 0);
        // Files copied before or after the failed ones stay in the target; pressing the button
        // again goes through the whole list once more, after the overwrite question.
        return;
    }
    BrMessageDlg(QStringLiteral("Operazione conclusa, i file sono stati salvati in ") + target,
                 mtInformation, mbOK, 0);
    accept();
}
