#pragma once

#include "BrForms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolBar;
class QTreeWidget;
class TBrAction;

// "Assegnazione numero diploma": consecutive diploma numbers, from a start number above the
// last one in use in the school year, for the checked candidates of the current school year and
// seat who passed the exam.
class TfmEmsAssNrDiploma : public TfmBrDialog
{
    Q_OBJECT
public:
    explicit TfmEmsAssNrDiploma(QWidget *parent = nullptr);

    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label2;
    QLineEdit *edNrdipl;
    QCheckBox *chkSeeAll;
    QLabel *Label1;
    QToolBar *BrToolBar1;
    TBrAction *xacSelectall;
    TBrAction *xacNessuno;
    TBrAction *xacInverti;
    QTreeWidget *lvAna;
    QProgressBar *ProgressBar;
    TBrButton *buOk;
    TBrButton *buAbilita;

    // The highest all-digit diploma number of the school year (every seat); 0 when none.
    static qint64 ReadLastNumber();
    // The candidate list: "=''" lists only those without a number, "<>'zzzz'" every one.
    static QString CandidatesSelect(bool seeAll);
    // The start number typed, or -1 when it is empty, holds anything but digits or does not fit
    // a 32-bit integer.
    static qint64 ParseStartNumber(const QString &text);

    qint64 LastNumber() const { return m_lastNumber; }

    void FormCreate() override;
    void FormShow() override;
    void LoadCandidates();
    void buAbilitaClick();
    void buOkClick();
    void chkSeeAllClick();
    void xacSelectallExecute();
    void xacNessunoExecute();
    void xacInvertiExecute();

private:
    void setAllChecks(int mode); // 0 none, 1 all, 2 invert
    void readLastNumber();

    qint64 m_lastNumber = 0;
    QString m_yearText;
};
