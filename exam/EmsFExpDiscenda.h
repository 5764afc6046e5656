#pragma once

#include "BrWizard.h"

class QCheckBox;
class QLabel;
class TBrDBDateEdit;

// "Export dati programma Discenda": writes the results of the current year's candidates of the
// current seat into the pupils' career records. For each candidate with a final score of 60 or
// more, in a transaction of its own: the diploma type and date, the situation's final position
// and score text, the final score, honours and diploma number. For a candidate below 60 with a
// recorded result the credit of the fifth year can be cleared.
class TfmEmsExpDiscenda : public TfmBrWizard
{
    Q_OBJECT
public:
    explicit TfmEmsExpDiscenda(QWidget *parent = nullptr);

    QWidget *tsFields = nullptr;
    QLabel *Label1 = nullptr;
    QCheckBox *chkData = nullptr;
    TBrDBDateEdit *deDataDiploma = nullptr;
    QCheckBox *chkCancelCre = nullptr;
    QCheckBox *chkImpEsiFin = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label4 = nullptr;
    // Fixed settings of the export, not shown.
    QLabel *lbEsportaIn = nullptr;
    QCheckBox *cbxEsito = nullptr;
    QCheckBox *cbxVoto = nullptr;
    QCheckBox *cbxCurriculum = nullptr;
    QCheckBox *cbxCarriera = nullptr;
    QLabel *lbNota = nullptr;

    // What the last run did.
    int ExportedCount() const { return FExported; }
    int ClearedCount() const { return FCleared; }
    int SkippedCount() const { return FSkipped; }
    bool Stopped() const { return FStopped; }

    void FormCreate() override;
    void CheckButtons() override;
    void cbxEsitoClick();
    void cbxVotoClick();
    void chkDataClick();

protected:
    void buOkClick() override;
    // A click on the label beside chkImpEsiFin clicks the check box.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when the run stopped before the end.
    bool exportResults();
    int FExported = 0;
    int FCleared = 0;
    int FSkipped = 0;
    bool FStopped = false;
};

// The hidden instance made at start-up.
extern TfmEmsExpDiscenda *fmEmsExpDiscenda;
