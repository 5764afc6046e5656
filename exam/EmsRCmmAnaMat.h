#pragma once

#include "BrFrames.h"

class TBrDBLookupEdit;
class TfmBrSearch;

// "Materie di competenza": the subjects of one commissioner (first parameter of xqcCmmAnaMat:
// the member id).
class TfrEmsCmmAnaMat : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrEmsCmmAnaMat(QWidget *parent = nullptr);

    TBrQueryCollection *xqcCmmAnaMat;
    TBrDBLookupEdit *xelMateria;

    void xelMateriaShowSearchForm(QObject *sender, TfmBrSearch *form);
    // A subject is required, and once per member.
    void xelMateriaValidate(QObject *sender, bool &valid, QString &message);
};
