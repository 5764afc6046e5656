#pragma once

#include "BrForms.h"

class QSplitter;
class TBrField;
class TfrEmsOrarCand;
class TfrEmsOrarCommni;

// "Orari dei colloqui": the commissions of the current school year and seat and, below, the
// candidates of the selected commission with the date and time of their oral exam.
class TfmEmsOrario : public TfmBrChildDB
{
    Q_OBJECT
public:
    explicit TfmEmsOrario(QWidget *parent = nullptr);

    TfrEmsOrarCommni *frEmsOrarCommniOrario;
    QSplitter *Splitter1;
    TfrEmsOrarCand *frEmsOrarCandOrario;

    void FormShow() override;
    void FormClose() override;
    // A whole-record change of the commissions list loads that commission's candidates.
    void frEmsOrarCommniOrarioxdsMainDataChange(TBrField *field);
};
