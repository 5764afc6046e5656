#include "EmsFSimpleTabCst.h"

#include "EmsRSimpleTabCst.h"

#include <QVBoxLayout>

TfmEmsSimpleTabCst::TfmEmsSimpleTabCst(QWidget *parent)
    : TfmBrChildDB(parent), frEmsSimpleTabCstEdit(new TfrEmsSimpleTabCst(paClient))
{
    setObjectName(QStringLiteral("fmEmsSimpleTabCst"));
    SetCaption(QStringLiteral("Tabella: Posizione candidato"));
    ClientLayout()->addWidget(frEmsSimpleTabCstEdit);
}

void TfmEmsSimpleTabCst::FormCreate()
{
    TfmBrChildDB::FormCreate();
    frEmsSimpleTabCstEdit->xqcCst->Open();
}
