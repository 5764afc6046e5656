#include "EmsCoreRegistry.h"

#include "BrClassRegistry.h"
#include "EmsFSimpleTabCst.h"
#include "EmsFSimpleTabDlg.h"
#include "EmsFSimpleTabEdit.h"
#include "EmsFTcoIne.h"

void RegisterEmsCoreForms()
{
    BrRegisterClass<TfmEmsSimpleTabEdit>(QStringLiteral("TfmEmsSimpleTabEdit"));
    BrRegisterClass<TfmEmsSimpleTabDlg>(QStringLiteral("TfmEmsSimpleTabDlg"));
    BrRegisterClass<TfmEmsSimpleTabCst>(QStringLiteral("TfmEmsSimpleTabCst"));
    BrRegisterClass<TfmEmsTcoIne>(QStringLiteral("TfmEmsTcoIne"));
}
