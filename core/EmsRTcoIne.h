#pragma once

#include "BrFrames.h"

class TBrDBEdit;
class TBrDBLookupEdit;
class TfmBrSearch;

// Commissioner types (TTCO_TIPOCOMM) with their headings (TINE_INTEST).
class TfrEmsTcoIne : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrEmsTcoIne(QWidget *parent = nullptr);

    TBrQueryCollection *xqcTcoIne;
    TBrDBLookupEdit *xelFunzione;
    TBrDBEdit *xedTipo;

    void xelFunzioneShowSearchForm(QObject *sender, TfmBrSearch *form);
};
