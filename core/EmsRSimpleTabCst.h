#pragma once

#include "BrFrames.h"

class QCheckBox;
class TBrDBEdit;
struct TBrQueryProp;

// Candidate positions (TCST_CANDSTATUS): grid and detail; the type (internal or external) is
// the check box, sent with every insert and update.
class TfrEmsSimpleTabCst : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrEmsSimpleTabCst(QWidget *parent = nullptr);
    ~TfrEmsSimpleTabCst() override;

    TBrQueryCollection *xqcCst;
    TBrDBEdit *BrDBEdit1; // scstldesc
    TBrDBEdit *BrDBEdit2; // scstsdesc
    QCheckBox *ckIntEst;

    void xdsMainDataChange(TBrField *field);
    void ckIntEstClick();
    void xqcCstBrBeforeExec(TBrQueryProp &prop, bool &run);

private:
    QMetaObject::Connection m_ckClick;
};
