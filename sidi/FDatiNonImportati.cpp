/*
 * Shows the rejected lines in a read-only list and lets the user save them, continue or cancel.
 * The text widget is the only store of the lines: SetLines fills it, and Lines splits it again for
 * SaveLog. DatiNonCorretti must be set before the dialog is shown, because FormShow reads it to
 * decide on the caption and the save button.
 */
#include "FDatiNonImportati.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "ValxUtil.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QVBoxLayout>

TfmDatiNonImportati::TfmDatiNonImportati(const QString &logName, QWidget *parent)
    : TfmBrDialog(parent), m_logName(logName)
{
    setObjectName(QStringLiteral("fmDatiNonImportati"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint);
    meLog = new QPlainTextEdit(paClient);
    meLog->setObjectName(QStringLiteral("meLog"));
    meLog->setReadOnly(true);
    meLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    meLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meLog->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    ClientLayout()->addWidget(meLog);
    // The result mrNone keeps saving apart from the two answers, mrOk and mrCancel.
    buSalvaLog = AddButton(QStringLiteral("&Salva LOG"), mrNone);
    buSalvaLog->OnClick = [this] { SaveLog(); };
    // Stays hidden unless FormShow finds DatiNonCorretti set.
    buSalvaLog->setVisible(false);
    // On the left of the bar, the other two on the right.
    ButtonLayout()->removeWidget(buSalvaLog);
    ButtonLayout()->insertWidget(0, buSalvaLog);
    buOk = AddButton(QStringLiteral("&Continua ugualmente"), mrOk);
    buAnnulla = AddButton(QStringLiteral("&Annulla"), mrCancel);
    resize(1011, 511);
}

void TfmDatiNonImportati::SetLines(const QStringList &lines)
{
    meLog->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TfmDatiNonImportati::Lines() const
{
    const QString t = meLog->toPlainText();
    // Splitting an empty text would give one empty line instead of an empty list.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void TfmDatiNonImportati::FormShow()
{
    TfmBrDialog::FormShow();
    if (DatiNonCorretti) {
        SetCaption(QStringLiteral("Dati non correti"));
        buSalvaLog->setVisible(true);
    }
}

// Returns false only when no folder was chosen; a file that cannot be written raises EBrError
// instead.
bool TfmDatiNonImportati::SaveLog()
{
    const QString folder = TBrDialogService::Instance()->ExistingDirectory(
        QStringLiteral("Selezionare la cartella dove salvare il file di LOG"), QString());
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(m_logName);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an earlier log as it was.
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        for (const QString &line : Lines())
            f.write(line.toLocal8Bit() + '\n');
        // Commit also reports errors of the writes above, which are not checked one by one.
        ok = f.commit();
    }
    if (!ok)
        throw EBrError(QStringLiteral("Impossibile salvare il file %1: %2")
                           .arg(QDir::toNativeSeparators(path), f.errorString()));
    // The message names the file in the same way for both programs' logs.
    QString shown = m_logName;
    // Only the displayed name changes: "ValxExport.Log" on disk is shown as "ValxExport.log".
    shown.replace(QStringLiteral(".Log"), QStringLiteral(".log"));
    BrMessageDlg(shown + QStringLiteral(" salvato in ") + QDir::toNativeSeparators(folder),
                 mtInformation, mbOK, 0);
    return true;
}
