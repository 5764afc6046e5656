#pragma once

#include "BrFrames.h"

class TBrDBCheckBox;
class TBrDBIntEdit;
class TBrDBLookupEdit;
class TfmBrSearch;

// "Materie": the ordered subjects of one curriculum (first parameter of xqcCurMat: the
// curriculum id), with their years of course and total hours.
class TfrEmsCurMaterie : public TfrBrOrdGrid
{
    Q_OBJECT
public:
    explicit TfrEmsCurMaterie(QWidget *parent = nullptr);
    ~TfrEmsCurMaterie() override;

    TBrQueryCollection *xqcCurMat;
    TBrQueryCollection *xqcOrder;
    TBrDBLookupEdit *xdliMatId;
    TBrDBCheckBox *xdclCurMatBaseInd;
    TBrDBIntEdit *xdeiCurMatAnniCorso;
    TBrDBIntEdit *xdeiCurMatOre;

    // Points the list at a curriculum (-1 or less: none) and reopens it.
    void SetCurriculum(int curId);

    void xdliMatIdShowSearchForm(QObject *sender, TfmBrSearch *form);
};
