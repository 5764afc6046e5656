#pragma once

#include "BrForms.h"

class TfrEmsTcoIne;

// "Tipo Commissario": the commissioner types.
class TfmEmsTcoIne : public TfmBrChildDB
{
    Q_OBJECT
public:
    explicit TfmEmsTcoIne(QWidget *parent = nullptr);
    TfrEmsTcoIne *frEmsTabTcoIne;
    void FormShow() override;
};
