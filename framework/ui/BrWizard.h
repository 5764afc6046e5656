#pragma once

#include "BrForms.h"

class QLabel;
class QTabWidget;

// A wizard: the pages of pcMain, walked with buPrior and buNext (pages whose tab is hidden are
// skipped), OK and Cancel. CheckButtons sets what may be pressed on the page shown; a derived
// wizard calls the inherited one and narrows it.
class TfmBrWizard : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmBrWizard(QWidget *parent = nullptr);

    QTabWidget *pcMain;
    QLabel *lbPageTitle;
    TBrButton *buPrior;
    TBrButton *buNext;

    // Adds a page (tab headers are hidden: the buttons lead).
    QWidget *AddPage(const QString &caption);
    int PageIndex() const;
    void SetPageIndex(int index);
    virtual void CheckButtons();
    // Moves to the next or previous shown page; false when there is none or it was refused.
    bool NextPage();
    bool PriorPage();

protected:
    // Asked before leaving the page shown; false keeps it.
    virtual bool CanLeavePage(int index, bool forward);
    // The page just shown.
    virtual void PageChanged(int index);
    void showEvent(QShowEvent *event) override;

private:
    int nextShown(int from, int step) const;
};

class QListWidget;
class QToolBar;
class QToolButton;
// A flat button of a check list's tool bar (select all, none, invert), named and with its hint;
// the caller gives it its icon and its click.
QToolButton *BrAddToolButton(QToolBar *bar, const char *name, const QString &hint);
// The ticked items of a check list.
int BrCheckedCount(const QListWidget *list);
// Ticks every item of a check list (mode 1), none (0), or turns every tick over (2), without a
// signal for each item.
void BrSetAllChecks(QListWidget *list, int mode);
