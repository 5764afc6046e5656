#pragma once

#include "BrDBControls.h"

// A nullable date field of its own, bound to no dataset: dd/MM/yyyy, F8 opens the calendar, an
// empty field is no date.
class TEmsDateEdit : public TBrDBDateEdit
{
    Q_OBJECT
public:
    explicit TEmsDateEdit(QWidget *parent = nullptr) : TBrDBDateEdit(parent)
    {
        ApplyEditable(true);
        setEnabled(true);
    }
};
