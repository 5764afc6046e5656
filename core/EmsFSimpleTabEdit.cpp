#include "EmsFSimpleTabEdit.h"

#include "BrSimpleTabEdit.h"

#include <QVBoxLayout>

TfmEmsSimpleTabEdit::TfmEmsSimpleTabEdit(QWidget *parent)
    : TfmBrChildDB(parent), frEmsSimpleTab(new TfrBrSimpleTabEdit(paClient))
{
    setObjectName(QStringLiteral("fmEmsSimpleTabEdit"));
    SetCaption(QStringLiteral("fmEmsSimpleTabEdit"));
    frEmsSimpleTab->setObjectName(QStringLiteral("frEmsSimpleTab"));
    ClientLayout()->addWidget(frEmsSimpleTab);
}
