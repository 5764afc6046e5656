#pragma once

#include "BrWizard.h"

class QLabel;
class TfrEmsClsSel;

// "Selezione candidati": the candidates of the current school year made from whole classes of
// the current seat. The first page chooses the classes, the second counts their pupils; OK runs
// PEMS_CAND_IMPORT once per chosen class and gives the presence "P" to the new candidates, all
// in one transaction.
class TfmEmsWizSelCand : public TfmBrWizard
{
    Q_OBJECT
public:
    explicit TfmEmsWizSelCand(QWidget *parent = nullptr);

    QWidget *TabSheet1 = nullptr;
    TfrEmsClsSel *frEmsClsSelInterni = nullptr;
    QWidget *tsSummary = nullptr;
    QLabel *rlaInfo = nullptr;

    // True once the summary page has counted at least one chosen class.
    bool SummaryDone = false;
    // True once the available classes have been loaded.
    bool ClassesLoaded = false;

    // What the last run of OK created.
    int ImportedCount() const { return FImported; }

    void FormCreate() override;
    void TabSheet1Show();
    void ClsSelFillList(QObject *sender);
    void tsSummaryShow();

protected:
    void buOkClick() override;
    void PageChanged(int index) override;
    void FormShow() override;

private:
    void importClasses();
    int FImported = 0;
};
