#pragma once

#include "BrForms.h"

class TfrBrSimpleTabEdit;

// An MDI window around the simple-table editor; the catalogue configures its frame.
class TfmEmsSimpleTabEdit : public TfmBrChildDB
{
    Q_OBJECT
public:
    explicit TfmEmsSimpleTabEdit(QWidget *parent = nullptr);
    TfrBrSimpleTabEdit *frEmsSimpleTab;
};
