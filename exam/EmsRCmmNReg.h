#pragma once

#include "BrFrames.h"

class QToolButton;

// "Ordinamento candidati associati alla commissione": the candidates of a commission's
// class-plans in register-number order (first parameter of xqcNrReg: the commission id). The
// list is only navigated; moving a candidate and "Ordinamento" write the register numbers.
class TfrEmsCmmNReg : public TfrBrOrdGrid
{
    Q_OBJECT
public:
    explicit TfrEmsCmmNReg(QWidget *parent = nullptr);

    TBrQueryCollection *xqcNrReg;
    TBrAction *acNrReg;
    QAction *obSeparator4;
    QToolButton *obNrReg;

    void acNrRegExecute();
};
