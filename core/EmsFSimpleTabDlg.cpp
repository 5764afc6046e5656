#include "EmsFSimpleTabDlg.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrQueryCollection.h"
#include "BrSimpleTabEdit.h"

#include <QVBoxLayout>

TfmEmsSimpleTabDlg::TfmEmsSimpleTabDlg(QWidget *parent)
    : TfmBrOkCancDlg(parent), frEmsSimpleTab(new TfrBrSimpleTabEdit(paClient))
{
    setObjectName(QStringLiteral("fmEmsSimpleTabDlg"));
    SetCaption(QString());
    frEmsSimpleTab->setObjectName(QStringLiteral("frEmsSimpleTab"));
    ClientLayout()->addWidget(frEmsSimpleTab);
    resize(520, 420);
}

TBrQueryCollection *TfmEmsSimpleTabDlg::xqcTab() const
{
    return frEmsSimpleTab->DataSet();
}

void TfmEmsSimpleTabDlg::buOkClick()
{
    TBrQueryCollection *q = xqcTab();
    if (!q || !q->Active())
        return;
    try {
        q->CheckBrowseMode();
    } catch (const std::exception &e) {
        BrShowException(e);
        SetModalResult(mrNone);
    }
}

void TfmEmsSimpleTabDlg::buCancelClick()
{
    if (TBrQueryCollection *q = xqcTab())
        q->Cancel();
}
