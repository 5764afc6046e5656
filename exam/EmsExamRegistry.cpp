/*
 * Ties windows and frames of exam management to their class names as text, so that code holding
 * only a name can ask the class registry for the class. A single function makes the calls one
 * after another, each pairing a type with its name, and keeps no state of its own: what it does
 * lives on in the registry behind BrRegisterClass.
 */
#include "EmsExamRegistry.h"

#include "BrClassRegistry.h"
#include "EmsFAssNrDiploma.h"
#include "EmsFCand.h"
#include "EmsFCloneCurricoli.h"
#include "EmsFCommissioni.h"
#include "EmsFCurricoli.h"
#include "EmsFDataReplace.h"
#include "EmsFExpDiscenda.h"
#include "EmsFImportCreFrm.h"
#include "EmsFWizSelCand.h"
#include "EmsFOrario.h"
#include "EmsFCmmImport.h"
#include "EmsFCurricoli.h"
#include "EmsFImpFromOrmaCmm.h"
#include "EmsFImpPuntFromSidi.h"
#include "EmsRCandList.h"
#include "EmsRClassiSel.h"
#include "EmsRCmmAnaMat.h"
#include "EmsRCmmCls.h"
#include "EmsRCmmNReg.h"
#include "EmsRCommni.h"
#include "EmsRCommsari.h"
#include "EmsRCurMaterie.h"
#include "EmsRCurricoli.h"
#include "EmsRDblLstAluSelect.h"
#include "EmsROrarCand.h"
#include "EmsROrarCommni.h"
#include "EmsRPunteggi.h"

// Nothing here runs by itself at program start, so the call has to come before the first lookup of
// one of these names. Code that builds a class directly, as TfmEmsCand does with its
// TfrEmsCandList, does not depend on it.
void RegisterEmsExamForms()
{
    // The compiler checks the type but not the string. When a class is renamed both must change,
    // or the class stays registered under its old name.
    BrRegisterClass<TfmEmsCand>(QStringLiteral("TfmEmsCand"));
    BrRegisterClass<TfmEmsCurricoli>(QStringLiteral("TfmEmsCurricoli"));
    BrRegisterClass<TfmEmsCloneCurricoli>(QStringLiteral("TfmEmsCloneCurricoli"));
    BrRegisterClass<TfmEmsOrario>(QStringLiteral("TfmEmsOrario"));
    BrRegisterClass<TfmEmsAssNrDiploma>(QStringLiteral("TfmEmsAssNrDiploma"));
    BrRegisterClass<TfmEmsImpFromOrmaCmm>(QStringLiteral("TfmEmsImpFromOrmaCmm"));
    BrRegisterClass<TfmEmsCmmImport>(QStringLiteral("TfmEmsCmmImport"));
    BrRegisterClass<TfmEmsImpPuntFromSidi>(QStringLiteral("TfmEmsImpPuntFromSidi"));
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
    BrRegisterClass<TfmEmsCommissioni>(QStringLiteral("TfmEmsCommissioni"));
    BrRegisterClass<TfrEmsCommni>(QStringLiteral("TfrEmsCommni"));
    BrRegisterClass<TfrEmsCmmCls>(QStringLiteral("TfrEmsCmmCls"));
    BrRegisterClass<TfrEmsCmmNReg>(QStringLiteral("TfrEmsCmmNReg"));
    BrRegisterClass<TfrEmsCommsari>(QStringLiteral("TfrEmsCommsari"));
    BrRegisterClass<TfrEmsCmmAnaMat>(QStringLiteral("TfrEmsCmmAnaMat"));
}
