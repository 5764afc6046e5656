#pragma once

#include "BrForms.h"
#include "EmsUScoreImport.h"

#include <QPair>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
struct TEmsSidiRecord;

// "Importa Punteggi Valutazione da SIDI": reads every evaluation flow *_010VALUT.TXT of the
// final results ("Esiti finali") downloaded from SIDI as a ZIP, finds each record's candidate of
// that school year and replaces its scores and exam data; one log line per record.
class TfmEmsImpPuntFromSidi : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmEmsImpPuntFromSidi(QWidget *parent = nullptr);

    QLabel *laConchigliaAnno;
    QLabel *laConcAnno;
    QLabel *Label1;
    QCheckBox *chkimpcredform;
    QPlainTextEdit *meLog;

    void FormCreate() override;

    // The flow files of the archive, extracted under names of our own into folder: pairs of
    // the name the archive gives and the path written, in the order of the names.
    static QList<QPair<QString, QString>>
    ExtractToTempFolder(const QString &archive, const QString &mask, const QString &folder);
    // Imports every flow file of the archive.
    void ImportArchive(const QString &archive);
    // One flow file; name is the file's name in the archive.
    void ImportSidiFile(const QString &fileName, const QString &name);
    // Bare line feeds inside fields become spaces; the file is rewritten through "Valtmp.txt".
    static void RepairSidiLineBreaks(const QString &fileName);
    // The candidate of the SIDI code (else of the tax code) in the school year that starts in
    // year; -1 when none. A key that is blank is not looked up.
    int FindSidiCandidate(const QString &sidiCode, const QString &taxCode, int year,
                          QString &description) const;
    void ImportCreditIntegration(int canId, int integration, const QString &type,
                                 const QString &description);

    int StartYear() const { return FAnno; }
    // Records not imported by the last flow file.
    int NotImported() const { return FNotImported; }

protected:
    void buOkClick() override;

private:
    void LogSidiRecord(const TEmsSidiRecord &r, const QString &outcome);

    int FAnno = 0;
    int FNotImported = 0;
    TEmsStatement FUpdate;
    TEmsStatement FUpdateCredForm;
    TEmsStatement FBySidiCode;
    TEmsStatement FByTaxCode;
    TEmsStatement FCreditOfFifthYear;
    TEmsStatement FCreditUpdate;
};
