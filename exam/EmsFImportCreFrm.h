#pragma once

#include "BrForms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;

// "Integrazione dati candidati": completes the candidates of the current school year and seat
// from the pupils' yearly records: the formative credits, the flags of an average of 8 or more
// in the third, fourth and fifth year, the work-experience periods and the admission judgement
// of a chosen session. Only TCan_Candidati is written, one statement at a time.
class TfmEmsImportCreFrm : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmEmsImportCreFrm(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QCheckBox *chkImpCreForm = nullptr;
    QCheckBox *chkMostraAnno = nullptr;
    QCheckBox *chkImpGiudAmm = nullptr;
    QLabel *laGiudAmmSess = nullptr;
    QComboBox *cbGiudAmmSess = nullptr;
    QLabel *Label3 = nullptr;
    QCheckBox *chkAllVotiMay8 = nullptr;
    QCheckBox *chkImpEspAltScu = nullptr;
    QLabel *lblOperazione = nullptr;
    QProgressBar *pbCandidati = nullptr;

    // The school year and seat read at creation.
    int AnsId() const { return FAnsId; }
    int DwgId() const { return FDwgId; }
    // The candidates the last run went through.
    int CandidatesDone() const { return FDone; }

    void FormCreate() override;
    void chkImpCreFormClick();
    void chkImpGiudAmmClick();
    static int GetComboSelectedId(const QComboBox *combo);

    // The formative-credits text of rows (year of course, description or NULL), in their order.
    static QString FormativeCreditsText(const QList<QPair<int, QString>> &rows, bool byYear);

protected:
    void buOkClick() override;

private:
    void complete();
    int FAnsId = 0;
    int FDwgId = 0;
    int FDone = 0;
};
