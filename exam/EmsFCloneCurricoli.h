#pragma once

#include "BrIcons.h"
#include "BrWizard.h"

#include <QPointer>

class QComboBox;
class QListWidget;
class QToolBar;
class QToolButton;
class TBrDataSet;

// "Duplicazione Curricoli": copies the checked curricula of one school year into another, one
// transaction per curriculum; those the target year already has are listed at the end, those
// that could not be copied are counted and reported.
class TfmEmsCloneCurricoli : public TfmBrWizard
{
    Q_OBJECT
public:
    explicit TfmEmsCloneCurricoli(QWidget *parent = nullptr);

    QWidget *tsSelectCurricoli = nullptr;
    QWidget *Panel2 = nullptr;
    QToolBar *xoaSelect = nullptr;
    QToolButton *obSelectAll = nullptr;
    QToolButton *obDeSelectAll = nullptr;
    QToolButton *obSelectInvert = nullptr;
    QListWidget *clSelectCurricoli = nullptr;
    QWidget *tsSelectAnno = nullptr;
    QWidget *Panel3 = nullptr;
    QComboBox *cbNewAnno = nullptr;
    TBrImageList ilImages;

    void SetCurricoliDataSet(TBrDataSet *dataSet) { FCurricoliDataSet = dataSet; }
    void FillCurricoli();
    void CheckButtons() override;
    int GetNewAnsId() const;
    void CloneSelectedCurricoli();
    int CheckedCount() const;

    // What the last run left: curricula already present in the target year (each followed by
    // a line break) and those that could not be copied.
    QString NonDuplicati() const { return FNonDuplicati; }
    QStringList NonCopiati() const { return FNonCopiati; }

    void FormCreate() override;
    void FormShow() override;

    void obSelectAllClick();
    void obDeSelectAllClick();
    void obSelectInvertClick();
    void clSelectCurricoliClickCheck();

protected:
    // Closing with OK: asks, copies, reports (the wizard stays open on No or on failures).
    void buOkClick() override;

private:
    void setAllChecks(int mode); // 0 none, 1 all, 2 invert

    QPointer<TBrDataSet> FCurricoliDataSet;
    QString FNonDuplicati;
    QStringList FNonCopiati;
};
