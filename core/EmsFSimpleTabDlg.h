#pragma once

#include "BrForms.h"

class TBrQueryCollection;
class TfrBrSimpleTabEdit;

// A dialog around the simple-table editor, opened from the lookup search forms of the
// candidates window (its configuration callback sets the table up).
class TfmEmsSimpleTabDlg : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    explicit TfmEmsSimpleTabDlg(QWidget *parent = nullptr);
    TfrBrSimpleTabEdit *frEmsSimpleTab;
    TBrQueryCollection *xqcTab() const;

protected:
    // Confirming posts what is being edited; a refused post keeps the dialog open.
    void buOkClick() override;
    void buCancelClick() override;
};
