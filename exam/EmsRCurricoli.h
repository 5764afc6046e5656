#pragma once

#include "BrFrames.h"

class QToolButton;
class TBrDBEdit;
class TBrDBIntEdit;
class TBrDBMemo;

// "Curricoli": the curricula of one school year (parameter dStart), with the action that
// duplicates the current one in the same year.
class TfrEmsCurricoli : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrEmsCurricoli(QWidget *parent = nullptr);

    TBrQueryCollection *xqcCurricoli;
    TBrDBEdit *xdesCurDesc;
    TBrDBIntEdit *xdeiCurNrAnni;
    TBrDBEdit *xdesCurCodMin;
    TBrDBMemo *xdmbCurCaratt;
    TBrDBMemo *xdmbCurProsStud;
    TBrAction *acCloneCurricolo;
    QAction *obSeparator3;
    QToolButton *obCloneCurricolo;

    void acCloneCurricoloExecute();
    // Copies the current curriculum within its own school year; the new id, or 0 when nothing
    // was copied.
    int CloneCurricolo();
};

// Runs PEMS_CLONECURR(iCurId, iAnsId) inside the caller's transaction: the new curriculum's id,
// -1 when the procedure copied nothing. Raises EBrDatabaseError.
int EmsExecCloneCurr(int curId, int ansId);
