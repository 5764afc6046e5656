#include "EmsExamRegistry.h"

#include "BrClassRegistry.h"
#include "EmsFCand.h"
#include "EmsFCloneCurricoli.h"
#include "EmsFCurricoli.h"
#include "EmsRCandList.h"
#include "EmsRCurMaterie.h"
#include "EmsRCurricoli.h"
#include "EmsRPunteggi.h"

void RegisterEmsExamForms()
{
    BrRegisterClass<TfmEmsCand>(QStringLiteral("TfmEmsCand"));
    BrRegisterClass<TfmEmsCurricoli>(QStringLiteral("TfmEmsCurricoli"));
    BrRegisterClass<TfmEmsCloneCurricoli>(QStringLiteral("TfmEmsCloneCurricoli"));
    BrRegisterClass<TfrEmsCandList>(QStringLiteral("TfrEmsCandList"));
    BrRegisterClass<TfrEmsPunteggi>(QStringLiteral("TfrEmsPunteggi"));
    BrRegisterClass<TfrEmsCurricoli>(QStringLiteral("TfrEmsCurricoli"));
    BrRegisterClass<TfrEmsCurMaterie>(QStringLiteral("TfrEmsCurMaterie"));
}
