#include "BrWizard.h"

#include "BrApplication.h"
#include "BrDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfmBrWizard::TfmBrWizard(QWidget *parent) : TfmBrOkCancDlg(parent)
{
    lbPageTitle = new QLabel(paClient);
    QFont tf = lbPageTitle->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    lbPageTitle->setFont(tf);
    ClientLayout()->addWidget(lbPageTitle);
    pcMain = new QTabWidget(paClient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->tabBar()->setVisible(false);
    pcMain->setDocumentMode(true);
    ClientLayout()->addWidget(pcMain, 1);
    buPrior = new TBrButton(QStringLiteral("< &Indietro"), mrNone, paButtons);
    buPrior->setObjectName(QStringLiteral("buPrior"));
    buNext = new TBrButton(QStringLiteral("&Avanti >"), mrNone, paButtons);
    buNext->setObjectName(QStringLiteral("buNext"));
    // Prior and Next come before OK and Cancel.
    ButtonLayout()->insertWidget(1, buPrior);
    ButtonLayout()->insertWidget(2, buNext);
    ButtonLayout()->insertSpacing(3, 16);
    buOk->setText(QStringLiteral("&Fine"));
    buOk->setDefault(false);
    buNext->setDefault(true);
    connect(buNext, &QPushButton::clicked, this, [this] { BrGuard([this] { NextPage(); }); });
    connect(buPrior, &QPushButton::clicked, this, [this] { BrGuard([this] { PriorPage(); }); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int i) {
        BrGuard([this, i] {
            PageChanged(i);
            CheckButtons();
        });
    });
    resize(620, 440);
}

QWidget *TfmBrWizard::AddPage(const QString &caption)
{
    auto *page = new QWidget;
    pcMain->addTab(page, caption);
    CheckButtons();
    return page;
}

int TfmBrWizard::PageIndex() const
{
    return pcMain->currentIndex();
}

void TfmBrWizard::SetPageIndex(int index)
{
    pcMain->setCurrentIndex(index);
    CheckButtons();
}

int TfmBrWizard::nextShown(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < pcMain->count(); i += step) {
        if (pcMain->isTabVisible(i) && pcMain->isTabEnabled(i))
            return i;
    }
    return -1;
}

void TfmBrWizard::CheckButtons()
{
    const int i = PageIndex();
    const bool hasNext = nextShown(i, 1) >= 0;
    lbPageTitle->setText(i >= 0 ? pcMain->tabText(i).remove(QLatin1Char('&')) : QString());
    buPrior->setEnabled(nextShown(i, -1) >= 0);
    buNext->setEnabled(hasNext);
    buOk->setEnabled(!hasNext);
    buNext->setDefault(hasNext);
    buOk->setDefault(!hasNext);
}

bool TfmBrWizard::CanLeavePage(int, bool)
{
    return true;
}

void TfmBrWizard::PageChanged(int) {}

bool TfmBrWizard::NextPage()
{
    CheckButtons();
    const int to = nextShown(PageIndex(), 1);
    if (to < 0 || !buNext->isEnabled() || !CanLeavePage(PageIndex(), true))
        return false;
    pcMain->setCurrentIndex(to);
    return true;
}

bool TfmBrWizard::PriorPage()
{
    const int to = nextShown(PageIndex(), -1);
    if (to < 0 || !CanLeavePage(PageIndex(), false))
        return false;
    pcMain->setCurrentIndex(to);
    return true;
}

void TfmBrWizard::showEvent(QShowEvent *event)
{
    TfmBrOkCancDlg::showEvent(event);
    CheckButtons();
}

int BrCheckedCount(const QListWidget *list)
{
    int n = 0;
    for (int i = 0; i < list->count(); ++i)
        n += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

void BrSetAllChecks(QListWidget *list, int mode)
{
    const QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const bool on = mode == 1 || (mode == 2 && item->checkState() != Qt::Checked);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

QToolButton *BrAddToolButton(QToolBar *bar, const char *name, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}
