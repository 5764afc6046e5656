#pragma once

#include "BrForms.h"
#include "EmsUScoreImport.h"

class QLabel;
struct TEmsOrmaCandidate;

// "Importa Punteggi Valutazione da Orma commisisoni": reads Can.cds of the folder that the
// commission edition exported and writes back, candidate by candidate, the exam data and the
// scores.
class TfmEmsImpFromOrmaCmm : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmEmsImpFromOrmaCmm(QWidget *parent = nullptr);

    QLabel *laConchigliaAnno;
    QLabel *laConcAnno;
    QLabel *Label1;

    void FormCreate() override;
    // The import of the folder's Can.cds.
    void ImportCanFile(const QString &folder);

    // The year the file's records must carry: the start year of the school year plus 1 (0 with
    // no school-year parameter).
    int ExpectedYear() const { return FAnno; }
    // Candidates not imported by the last run.
    int NotImported() const { return FNotImported; }

protected:
    void buOkClick() override;

private:
    TEmsCandidateWrite candidateWrite(const TEmsOrmaCandidate &c, int ansId) const;

    int FAnno = 0;
    int FNotImported = 0;
    TEmsStatement qquSciosUpdPrv;
    TEmsStatement FCstLookup;
    TEmsStatement FStoredDate;
    TEmsStatement FCreditUpdate;
    TEmsStatement FThesisUpdate;
};
