/*
 * Shows two linked lists, the commissions above and the candidates of the current commission
 * below. Opening the commissions query in FormShow raises DataChange on its data source, and the
 * handler then reloads the candidates; moving to another commission takes the same path. FormClose
 * closes the candidates before the commissions, and the handler tests the state so that this does
 * not reopen them.
 */
#include "EmsFOrario.h"

#include "BrApplication.h"
#include "BrDataSet.h"
#include "BrQueryCollection.h"
#include "EmsROrarCand.h"
#include "EmsROrarCommni.h"
#include "EmsUUtil.h"

#include <QSplitter>
#include <QVBoxLayout>

TfmEmsOrario::TfmEmsOrario(QWidget *parent) : TfmBrChildDB(parent)
{
    setObjectName(QStringLiteral("fmEmsOrario"));
    SetCaption(QStringLiteral("Orari dei colloqui"));
    OpenMaximized = true;
    Splitter1 = new QSplitter(Qt::Vertical, paClient);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);
    frEmsOrarCommniOrario = new TfrEmsOrarCommni(Splitter1);
    frEmsOrarCommniOrario->setObjectName(QStringLiteral("frEmsOrarCommniOrario"));
    frEmsOrarCandOrario = new TfrEmsOrarCand(Splitter1);
    frEmsOrarCandOrario->setObjectName(QStringLiteral("frEmsOrarCandOrario"));
    Splitter1->addWidget(frEmsOrarCommniOrario);
    Splitter1->addWidget(frEmsOrarCandOrario);
    // Index 1 is the candidates frame, which takes the extra height when the window grows.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({240, 520});
    ClientLayout()->addWidget(Splitter1);
    resize(1000, 760);

    connect(frEmsOrarCommniOrario->xdsMain, &TBrDataSource::DataChange, this,
            [this](TBrField *f) { BrGuard([&] { frEmsOrarCommniOrarioxdsMainDataChange(f); }); });
}

void TfmEmsOrario::FormShow()
{
    TfmBrChildDB::FormShow();
    CheckGlobalConnection(true);
    frEmsOrarCommniOrario->xqcCommni->Open();
    frEmsOrarCandOrario->grFrame->setFocus();
}

void TfmEmsOrario::FormClose()
{
    TfmBrChildDB::FormClose();
    frEmsOrarCandOrario->xqcCand->Close();
    frEmsOrarCommniOrario->xqcCommni->Close();
}

void TfmEmsOrario::frEmsOrarCommniOrarioxdsMainDataChange(TBrField *field)
{
    // A field means that one value changed within the same record, so the candidates need no
    // reload.
    if (field)
        return;
    TBrQueryCollection *cmm = frEmsOrarCommniOrario->xqcCommni;
    TBrQueryCollection *cand = frEmsOrarCandOrario->xqcCand;
    cand->Close();
    // A closed commissions list (the window closing) opens no candidates.
    if (cmm->State() != dsBrowse)
        return;
    TBrParam *p = cand->ParamByName(QStringLiteral("iCmmId"));
    // With no commission there is no row to read an id from, so the parameter is bound to null and
    // the candidates are still opened.
    if (cmm->IsEmpty())
        SetParamNull(p, ftInteger);
    else
        p->SetAsInteger(cmm->FieldByName(QStringLiteral("ICMMID"))->AsInteger());
    cand->Open();
}
