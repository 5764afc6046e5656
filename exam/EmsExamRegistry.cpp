#include "EmsExamRegistry.h"

#include "BrClassRegistry.h"
#include "EmsFCand.h"
#include "EmsFCloneCurricoli.h"
#include "EmsFCommissioni.h"
#include "EmsFCurricoli.h"
#include "EmsRCandList.h"
#include "EmsRCmmAnaMat.h"
#include "EmsRCmmCls.h"
#include "EmsRCmmNReg.h"
#include "EmsRCommni.h"
#include "EmsRCommsari.h"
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
    BrRegisterClass<TfmEmsCommissioni>(QStringLiteral("TfmEmsCommissioni"));
    BrRegisterClass<TfrEmsCommni>(QStringLiteral("TfrEmsCommni"));
    BrRegisterClass<TfrEmsCmmCls>(QStringLiteral("TfrEmsCmmCls"));
    BrRegisterClass<TfrEmsCmmNReg>(QStringLiteral("TfrEmsCmmNReg"));
    BrRegisterClass<TfrEmsCommsari>(QStringLiteral("TfrEmsCommsari"));
    BrRegisterClass<TfrEmsCmmAnaMat>(QStringLiteral("TfrEmsCmmAnaMat"));
}
