#include "EmsFTcoIne.h"

#include "EmsRTcoIne.h"

#include <QVBoxLayout>

TfmEmsTcoIne::TfmEmsTcoIne(QWidget *parent)
    : TfmBrChildDB(parent), frEmsTabTcoIne(new TfrEmsTcoIne(paClient))
{
    setObjectName(QStringLiteral("fmEmsTcoIne"));
    SetCaption(QStringLiteral("Tipo Commissario"));
    ClientLayout()->addWidget(frEmsTabTcoIne);
}

void TfmEmsTcoIne::FormShow()
{
    TfmBrChildDB::FormShow();
    frEmsTabTcoIne->xqcTcoIne->Open();
}
