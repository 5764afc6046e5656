#include "EmsExamRegistry.h"

#include "BrClassRegistry.h"
#include "EmsFCand.h"
#include "EmsFCloneCurricoli.h"
#include "EmsFCmmImport.h"
#include "EmsFCurricoli.h"
#include "EmsFImpFromOrmaCmm.h"
#include "EmsFImpPuntFromSidi.h"
#include "EmsRCandList.h"
#include "EmsRCurMaterie.h"
#include "EmsRCurricoli.h"
#include "EmsRPunteggi.h"

void RegisterEmsExamForms()
{
    BrRegisterClass<TfmEmsCand>(QStringLiteral("TfmEmsCand"));
    BrRegisterClass<TfmEmsCurricoli>(QStringLiteral("TfmEmsCurricoli"));
    BrRegisterClass<TfmEmsCloneCurricoli>(QStringLiteral("TfmEmsCloneCurricoli"));
    BrRegisterClass<TfmEmsImpFromOrmaCmm>(QStringLiteral("TfmEmsImpFromOrmaCmm"));
    BrRegisterClass<TfmEmsCmmImport>(QStringLiteral("TfmEmsCmmImport"));
    BrRegisterClass<TfmEmsImpPuntFromSidi>(QStringLiteral("TfmEmsImpPuntFromSidi"));
    BrRegisterClass<TfrEmsCandList>(QStringLiteral("TfrEmsCandList"));
    BrRegisterClass<TfrEmsPunteggi>(QStringLiteral("TfrEmsPunteggi"));
    BrRegisterClass<TfrEmsCurricoli>(QStringLiteral("TfrEmsCurricoli"));
    BrRegisterClass<TfrEmsCurMaterie>(QStringLiteral("TfrEmsCurMaterie"));
}
