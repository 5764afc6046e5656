#pragma once

#include "BrIcons.h"
#include "BrWizard.h"
#include "EmsUOrario.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QToolBar;
class QToolButton;
class TBrDateEdit;
class TBrQueryCollection;

// "Riempimento automatico": writes the oral-exam date and time of every candidate of the
// checked commissions, one sequence per commission that starts with a drawn class and, in it,
// with the first candidate whose surname begins with a drawn letter; a number of candidates a
// day, a number of minutes apart, on the weekdays not skipped. Every sequence is read before
// the first write; each commission is written in one transaction.
class TfmEmsOrarConfig : public TfmBrWizard
{
    Q_OBJECT
public:
    explicit TfmEmsOrarConfig(QWidget *parent = nullptr);
    ~TfmEmsOrarConfig() override;

    QWidget *tsSelectCmm;
    QWidget *paSelectCmm;
    QToolBar *xoaSelect;
    QToolButton *obSelectAll;
    QToolButton *obDeSelectAll;
    QToolButton *obSelectInvert;
    QListWidget *clSelectCmm;
    QWidget *tsConfigOrario;
    QSpinBox *rxseQtaCand;
    QSpinBox *rxseGap;
    QCheckBox *cbDisableGap;
    TBrDateEdit *rxdtDateStart;
    QLineEdit *mdTimeStart;
    QCheckBox *ckMon;
    QCheckBox *ckTue;
    QCheckBox *ckWed;
    QCheckBox *ckThu;
    QCheckBox *ckFri;
    QCheckBox *ckSat;
    QCheckBox *ckSun;
    QComboBox *cbFirstCandLetter;
    QComboBox *cbFirstClass;
    TBrImageList ilImages;

    // The commissions list of the current school year and seat, macros expanded.
    static QString CommissionsSelect();
    // The classes of a commission (class id, description) in the order of its class-plans.
    static QList<QPair<int, QString>> ClassesOf(int cmmId);

    void FormCreate() override;
    void FormShow() override;
    void CheckButtons() override;

    void SetDefaultValues();
    void FillClassCombo(int cmmId);
    // The first of the start date and time that does not convert, or none.
    QWidget *FindInvalidParam() const;
    EmsOrario::TWeekdays GetSkippedDays() const;
    // The candidate ids of a commission in sequence order, starting with the class at index
    // first of its class list and the drawn letter.
    QList<int> CommissionSequence(int cmmId, const QList<QPair<int, QString>> &classes, int first);
    // Writes the times of one commission's sequence in one transaction.
    void FillTimetable(int cmmId, const QList<int> &sequence);
    // The schedule the second page describes.
    EmsOrario::TSchedule Schedule() const;

    // The checked commission ids, in list order (rebuilt on entering the second page).
    QList<int> CheckedCommissions() const { return m_checked; }
    int CheckedCount() const;

    void obSelectAllClick();
    void obDeSelectAllClick();
    void obSelectInvertClick();
    void clSelectCmmClickCheck();
    void cbDisableGapClick();

protected:
    void PageChanged(int index) override;
    // Closing with OK: checks, asks, fills; the wizard stays open when anything is refused.
    void buOkClick() override;

private:
    void setAllChecks(int mode); // 0 none, 1 all, 2 invert

    QList<int> m_checked;
    TBrQueryCollection *m_cand = nullptr;
};
