#pragma once

#include "BrFrames.h"

class TBrDBCheckBox;
class TBrDBEdit;
class TBrDBIntEdit;
class TBrDBLookupEdit;
class TfmBrSearch;

// "Classi associate alla commissione": the class-plans a commission examines, in an order of
// their own (first parameter of xqcCmmCls: the commission id). A class-plan belongs to one
// commission per school year.
class TfrEmsCmmCls : public TfrBrOrdGrid
{
    Q_OBJECT
public:
    explicit TfrEmsCmmCls(QWidget *parent = nullptr);

    TBrQueryCollection *xqcCmmCls;
    TBrDBLookupEdit *xelClasse;
    TBrDBCheckBox *xdlLCMMCLSPSTPNI;
    TBrDBIntEdit *xdeICMMCLSPSTINT;
    TBrDBIntEdit *xdeICMMCLSPSTEXT;
    TBrDBIntEdit *xdeICMMCLSPSTBR;
    TBrDBIntEdit *xdeICMMCLSPSTME;
    TBrDBEdit *xdeSCMMCLSPSTLINGUE;
    TBrDBEdit *xdeSSEZLDESC;
    TBrDBEdit *xdeSINDCODMIN;
    TBrDBEdit *xdeSINDLDESC;
    TBrDBEdit *xdeSPSTLDESC;
    TBrAction *acOrder;

    void xelClasseShowSearchForm(QObject *sender, TfmBrSearch *form);
    void xelClasseValidate(QObject *sender, bool &valid, QString &message);
    void acOrderExecute();
    // True when the class-plan belongs to a commission of the current school year; the row
    // rowId (when above 0) is not counted.
    bool ClassPlanAssigned(int clsPstId, int rowId) const;
};
