#pragma once

#include "BrForms.h"

class TfrEmsSimpleTabCst;

// "Tabella: Posizione candidato": the candidate positions.
class TfmEmsSimpleTabCst : public TfmBrChildDB
{
    Q_OBJECT
public:
    explicit TfmEmsSimpleTabCst(QWidget *parent = nullptr);
    TfrEmsSimpleTabCst *frEmsSimpleTabCstEdit;
    void FormCreate() override;
};
