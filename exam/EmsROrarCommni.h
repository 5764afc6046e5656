#pragma once

#include "BrFrames.h"

class QToolButton;

// "Classi/Commissioni": the commissions of the current school year and seat, read-only, with
// the button that fills their timetables automatically.
class TfrEmsOrarCommni : public TfrBrDBROGrid
{
    Q_OBJECT
public:
    explicit TfrEmsOrarCommni(QWidget *parent = nullptr);

    TBrQueryCollection *xqcCommni;
    TBrAction *acAutoFill;
    QAction *obSeparator3;
    QToolButton *obAutoFill;
    // The frame's own images.
    TBrImageList ilLast;

    // The commissions statement, macros expanded.
    static QString CommissionsSelect();

    // Runs the generator; the commissions (and so the candidates) are read again after OK.
    void acAutoFillExecute();
};
