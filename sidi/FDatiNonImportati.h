#pragma once

#include "BrForms.h"

class QPlainTextEdit;

// The rejected data of a build: the user saves the list, goes on without them, or stops.
class TfmDatiNonImportati : public TfmBrDialog
{
    Q_OBJECT
public:
    // logName: the file "Salva LOG" writes ("ValxExport.Log").
    explicit TfmDatiNonImportati(const QString &logName, QWidget *parent = nullptr);

    bool DatiNonCorretti = false; // set by every caller before showing
    QPlainTextEdit *meLog;
    TBrButton *buSalvaLog;
    TBrButton *buOk;
    TBrButton *buAnnulla;

    void SetLines(const QStringList &lines);
    QStringList Lines() const;
    void FormShow() override;
    // Asks a folder and writes the lines there; false when no folder was chosen.
    bool SaveLog();

private:
    QString m_logName;
};
