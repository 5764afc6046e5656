#pragma once

#include "BrFrames.h"

#include <QDate>

class QLabel;
class TBrDBDateEdit;
class TBrDBEdit;
class TBrDBIntEdit;

// "Commissioni": the commissions of the current school year and seat. A new commission always
// belongs to them; edits and removals go by the commission's key.
class TfrEmsCommni : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrEmsCommni(QWidget *parent = nullptr);

    TBrQueryCollection *xqcCommni;
    TBrDBEdit *xdeSCMMNUMERO;
    TBrDBEdit *xdeSCMMCODMECC;
    TBrDBIntEdit *xdeiCmmNrClasse;
    TBrDBEdit *xdesCmmCodIst;
    TBrDBEdit *xdesCmmCodSed;
    TBrDBEdit *xdeSCMMDENOM;
    TBrDBEdit *xdesCmmIndirizzo;
    TBrDBDateEdit *xddDACOMINIPAG;
    TBrDBDateEdit *xddDACOMFINEPAG;
    QLabel *laDurata;

    // The statements of the list (macros expanded).
    static QString CommissionsSelect();

    // "Giorni: N" for a work period from start to end (both days counted) when start is set and
    // before end; empty otherwise.
    static QString PaymentDaysText(const QDate &start, const QDate &end);
    // Recomputes laDurata from the two date edits.
    void UpdatePaymentDays();
    void xddDACOMINIPAGChange();
    void xqcCommniBrBeforeExec(TBrQueryProp &prop, bool &run);
};
