#include "EmsExamRegistry.h"

#include "BrClassRegistry.h"
#include "EmsFAssNrDiploma.h"
#include "EmsFCand.h"
#include "EmsFCloneCurricoli.h"
#include "EmsFCurricoli.h"
#include "EmsFOrario.h"
#include "EmsRCandList.h"
#include "EmsRCurMaterie.h"
#include "EmsRCurricoli.h"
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
    BrRegisterClass<TfrEmsOrarCommni>(QStringLiteral("TfrEmsOrarCommni"));
    BrRegisterClass<TfrEmsOrarCand>(QStringLiteral("TfrEmsOrarCand"));
}
