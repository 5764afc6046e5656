#include "EmsExamRegistry.h"

#include "BrClassRegistry.h"
#include "EmsFAssNrDiploma.h"
#include "EmsFCand.h"
#include "EmsFCloneCurricoli.h"
#include "EmsFCurricoli.h"
#include "EmsFDataReplace.h"
#include "EmsFExpDiscenda.h"
#include "EmsFImportCreFrm.h"
#include "EmsFWizSelCand.h"
#include "EmsFOrario.h"
#include "EmsRCandList.h"
#include "EmsRClassiSel.h"
#include "EmsRCurMaterie.h"
#include "EmsRCurricoli.h"
#include "EmsRDblLstAluSelect.h"
#include "EmsROrarCand.h"
#include "EmsROrarCommni.h"
#include "EmsRPunteggi.h"

void RegisterEmsExamForms()
{
    BrRegisterClass<TfmEmsCand>(QStringLiteral("TfmEmsCand"));
    BrRegisterClass<TfmEmsCurricoli>(QStringLiteral("TfmEmsCurricoli"));
    BrRegisterClass<TfmEmsCloneCurricoli>(QStringLiteral("TfmEmsCloneCurricoli"));
    BrRegisterClass<TfmEmsOrario>(QStringLiteral("TfmEmsOrario"));
    BrRegisterClass<TfmEmsAssNrDiploma>(QStringLiteral("TfmEmsAssNrDiploma"));
    BrRegisterClass<TfrEmsCandList>(QStringLiteral("TfrEmsCandList"));
    BrRegisterClass<TfrEmsPunteggi>(QStringLiteral("TfrEmsPunteggi"));
    BrRegisterClass<TfrEmsCurricoli>(QStringLiteral("TfrEmsCurricoli"));
    BrRegisterClass<TfrEmsCurMaterie>(QStringLiteral("TfrEmsCurMaterie"));
    BrRegisterClass<TfmEmsWizSelCand>(QStringLiteral("TfmEmsWizSelCand"));
    BrRegisterClass<TfrEmsClsSel>(QStringLiteral("TfrEmsClsSel"));
    BrRegisterClass<TfmEmsDataReplace>(QStringLiteral("TfmEmsDataReplace"));
    BrRegisterClass<TfrEmsDblLstAluSelect>(QStringLiteral("TfrEmsDblLstAluSelect"));
    BrRegisterClass<TfmEmsImportCreFrm>(QStringLiteral("TfmEmsImportCreFrm"));
    BrRegisterClass<TfmEmsExpDiscenda>(QStringLiteral("TfmEmsExpDiscenda"));
    BrRegisterClass<TfrEmsOrarCommni>(QStringLiteral("TfrEmsOrarCommni"));
    BrRegisterClass<TfrEmsOrarCand>(QStringLiteral("TfrEmsOrarCand"));
}
