#include "EmsFCommissioni.h"

#include "BrApplication.h"
#include "BrDataSet.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrQueryCollection.h"
#include "EmsRCmmAnaMat.h"
#include "EmsRCmmCls.h"
#include "EmsRCmmNReg.h"
#include "EmsRCommni.h"
#include "EmsRCommsari.h"
#include "EmsUUtil.h"

#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char *const kNoCommission =
    "Selezionare (e salvare) una commissione prima di inserirne i dati.";
const char *const kNoMember =
    "Selezionare (e salvare) un commissario prima di inserirne le materie.";

// The row of a master list that a detail row can hang on: browsing, not empty.
bool hasParentRow(TBrDataSet *master)
{
    return master->Active() && master->State() == dsBrowse && !master->IsEmpty();
}

QWidget *page(QTabWidget *pages, const char *name, const char *caption)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    pages->addTab(w, QLatin1String(caption));
    return w;
}

} // namespace

TfmEmsCommissioni::TfmEmsCommissioni(QWidget *parent) : TfmBrChildDB(parent)
{
    setObjectName(QStringLiteral("fmEmsCommissioni"));
    SetCaption(QStringLiteral("Commissioni"));
    OpenMaximized = true;
    CheckGlobalConnection(true);

    Splitter1 = new QSplitter(Qt::Vertical, paClient);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    frEmsCommniCommni = new TfrEmsCommni(Splitter1);
    frEmsCommniCommni->setObjectName(QStringLiteral("frEmsCommniCommni"));
    frEmsCommniCommni->setToolTip(QStringLiteral("Commissioni"));
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Splitter1->addWidget(frEmsCommniCommni);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(0, 2);
    Splitter1->setStretchFactor(1, 3);

    tsClassi = page(PageControl1, "tsClassi", "&Classi");
    frEmsCmmClsCommni = new TfrEmsCmmCls(tsClassi);
    frEmsCmmClsCommni->setObjectName(QStringLiteral("frEmsCmmClsCommni"));
    frEmsCmmClsCommni->setToolTip(QStringLiteral("Classi associate alla commissione"));
    tsClassi->layout()->addWidget(frEmsCmmClsCommni);

    tsCommissari = page(PageControl1, "tsCommissari", "C&ommissari");
    Splitter2 = new QSplitter(Qt::Horizontal, tsCommissari);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    frEmsCommsariCommni = new TfrEmsCommsari(Splitter2);
    frEmsCommsariCommni->setObjectName(QStringLiteral("frEmsCommsariCommni"));
    frEmsCmmAnaMatCommni = new TfrEmsCmmAnaMat(Splitter2);
    frEmsCmmAnaMatCommni->setObjectName(QStringLiteral("frEmsCmmAnaMatCommni"));
    Splitter2->addWidget(frEmsCommsariCommni);
    Splitter2->addWidget(frEmsCmmAnaMatCommni);
    Splitter2->setStretchFactor(0, 3);
    Splitter2->setStretchFactor(1, 2);
    tsCommissari->layout()->addWidget(Splitter2);

    tsNrReg = page(PageControl1, "tsNrReg", "Ordinamento");
    frEmsCmmNRegCommni = new TfrEmsCmmNReg(tsNrReg);
    frEmsCmmNRegCommni->setObjectName(QStringLiteral("frEmsCmmNRegCommni"));
    tsNrReg->layout()->addWidget(frEmsCmmNRegCommni);

    ClientLayout()->addWidget(Splitter1);
    resize(1000, 720);

    // Master/detail wiring: the window's handlers, the members frame's own ones released.
    TfrEmsCommni *cmm = frEmsCommniCommni;
    TfrEmsCmmCls *cls = frEmsCmmClsCommni;
    TfrEmsCommsari *sari = frEmsCommsariCommni;
    TfrEmsCmmAnaMat *mat = frEmsCmmAnaMatCommni;
    sari->ReleaseOwnBindings();
    connect(cmm->xdsMain, &TBrDataSource::DataChange, this,
            [this](TBrField *f) { BrGuard([&] { frEmsCommniCommnixdsMainDataChange(f); }); });
    connect(sari->xdsMain, &TBrDataSource::DataChange, this,
            [this](TBrField *f) { BrGuard([&] { frEmsCommsariCommnixdsMainDataChange(f); }); });
    connect(cls->xqcCmmCls, &TBrQueryCollection::BrBeforeExec, this,
            [this](TBrQueryProp &p, bool &run) { frEmsCmmClsCommnixqcCmmClsBrBeforeExec(p, run); });
    connect(
        sari->xqcCommsari, &TBrQueryCollection::BrBeforeExec, this,
        [this](TBrQueryProp &p, bool &run) { frEmsCommsariCommnixqcCommsariBrBeforeExec(p, run); });
    connect(mat->xqcCmmAnaMat, &TBrQueryCollection::BrBeforeExec, this,
            [this](TBrQueryProp &p, bool &run) {
                frEmsCmmAnaMatCommnixqcCmmAnaMatBrBeforeExec(p, run);
            });
    connect(sari->xqcCommsari, &TBrQueryCollection::BrAfterInsert, this,
            [this](TBrQueryProp &p) { frEmsCommsariCommnixqcCommsariBrAfterInsert(p); });
    for (auto signal : {&TBrQueryCollection::BrAfterInsert, &TBrQueryCollection::BrAfterUpdate,
                        &TBrQueryCollection::BrAfterDelete}) {
        connect(cls->xqcCmmCls, signal, this,
                [this](TBrQueryProp &p) { frEmsCmmClsCommnixqcCmmClsBrAfterInsert(p); });
    }

    // The detail lists are reopened when their master moves or starts a new row: what is typed
    // in them is written first, and a refused post keeps the master where it is.
    for (TBrDataSet *master : {static_cast<TBrDataSet *>(cmm->xqcCommni),
                               static_cast<TBrDataSet *>(sari->xqcCommsari)}) {
        auto guard = [this, master](bool &allow) {
            if (allow && !PostPendingDetails(master))
                allow = false;
        };
        connect(master, &TBrDataSet::BeforeScroll, this, guard);
        connect(master, &TBrDataSet::BeforeInsert, this, guard);
        connect(master, &TBrDataSet::BeforeEdit, this, guard);
    }

    // A class-plan or a member needs a written commission; a subject a written member.
    const struct
    {
        TBrDataSet *detail;
        TBrDataSet *master;
        const char *message;
    } parents[] = {
        {cls->xqcCmmCls, cmm->xqcCommni, kNoCommission},
        {sari->xqcCommsari, cmm->xqcCommni, kNoCommission},
        {mat->xqcCmmAnaMat, sari->xqcCommsari, kNoMember},
    };
    for (const auto &p : parents) {
        TBrDataSet *master = p.master;
        const char *message = p.message;
        connect(p.detail, &TBrDataSet::BeforeInsert, this, [master, message](bool &allow) {
            if (allow && !hasParentRow(master)) {
                allow = false;
                BrMessageDlg(QLatin1String(message), mtWarning, mbOK, 0);
            }
        });
    }
}

void TfmEmsCommissioni::FormShow()
{
    TfmBrChildDB::FormShow();
    frEmsCommniCommni->xqcCommni->Open();
}

void TfmEmsCommissioni::FormClose()
{
    TfmBrChildDB::FormClose();
    frEmsCmmAnaMatCommni->xqcCmmAnaMat->Close();
    frEmsCommsariCommni->xqcCommsari->Close();
    frEmsCmmNRegCommni->xqcNrReg->Close();
    frEmsCmmClsCommni->xqcCmmCls->Close();
    frEmsCommniCommni->xqcCommni->Close();
}

bool TfmEmsCommissioni::PostPendingDetails(TBrDataSet *master)
{
    QList<TBrDataSet *> details{frEmsCmmAnaMatCommni->xqcCmmAnaMat};
    if (master == frEmsCommniCommni->xqcCommni)
        details << frEmsCommsariCommni->xqcCommsari << frEmsCmmClsCommni->xqcCmmCls;
    for (TBrDataSet *d : std::as_const(details)) {
        if (d->State() != dsEdit && d->State() != dsInsert)
            continue;
        try {
            d->CheckBrowseMode(); // posts a changed row, drops an untouched one
        } catch (const EBrAbort &) {
            return false; // the refusal was shown by its check
        } catch (const EBrError &e) {
            BrShowException(e);
            return false;
        }
    }
    return true;
}

void TfmEmsCommissioni::reopen(TBrQueryCollection *detail, const QVariant &parentKey)
{
    detail->Close();
    TBrParam *p = detail->Params().Items(0);
    if (BrVariant::IsNull(parentKey))
        SetParamNull(p, ftInteger);
    else
        p->SetAsInteger(BrVariant::ToInt(parentKey));
    detail->Open();
}

QVariant TfmEmsCommissioni::currentKey(TBrDataSet *master, const char *field)
{
    if (!master->Active() || master->IsEmpty())
        return QVariant();
    return master->FieldByName(QLatin1String(field))->Value();
}

void TfmEmsCommissioni::frEmsCommniCommnixdsMainDataChange(TBrField *field)
{
    if (field)
        return;
    TBrQueryCollection *cmm = frEmsCommniCommni->xqcCommni;
    frEmsCommniCommni->UpdatePaymentDays();
    // A closed list (the window closing) opens no details.
    if (!cmm->Active())
        return;
    const QVariant id = currentKey(cmm, "iCmmId");
    reopen(frEmsCmmClsCommni->xqcCmmCls, id);
    reopen(frEmsCommsariCommni->xqcCommsari, id);
    reopen(frEmsCmmNRegCommni->xqcNrReg, id);
}

void TfmEmsCommissioni::frEmsCommsariCommnixdsMainDataChange(TBrField *field)
{
    TBrQueryCollection *sari = frEmsCommsariCommni->xqcCommsari;
    if (!field && sari->Active())
        reopen(frEmsCmmAnaMatCommni->xqcCmmAnaMat, currentKey(sari, "iCmmAnaId"));
    frEmsCommsariCommni->xdsMainDataChange(field);
}

void TfmEmsCommissioni::frEmsCmmClsCommnixqcCmmClsBrBeforeExec(TBrQueryProp &prop, bool &)
{
    if (prop.Kind != skInsert)
        return;
    TBrQueryCollection *cmm = frEmsCommniCommni->xqcCommni;
    TBrQueryCollection *cls = frEmsCmmClsCommni->xqcCmmCls;
    if (!hasParentRow(cmm))
        throw EBrError(QLatin1String(kNoCommission));
    prop.FieldValue->Add(QStringLiteral("iCmmId"),
                         cmm->FieldByName(QStringLiteral("iCmmId"))->Value(), 0);
    // Last place: after the other rows listed and after the highest position among them.
    const int orderCol = cls->FieldByName(QStringLiteral("ICMMCLSPSTORDINE"))->Index();
    int last = cls->RecordCount() - 1;
    for (int r = 0; r < cls->RecordCount(); ++r) {
        if (r != cls->CurrentRow())
            last = qMax(last, BrVariant::ToInt(cls->RowValue(r, orderCol)));
    }
    prop.FieldValue->Add(QStringLiteral("ICMMCLSPSTORDINE"), last + 1, 0);
}

void TfmEmsCommissioni::frEmsCommsariCommnixqcCommsariBrBeforeExec(TBrQueryProp &prop, bool &)
{
    if (prop.Kind != skInsert)
        return;
    TBrQueryCollection *cmm = frEmsCommniCommni->xqcCommni;
    if (!hasParentRow(cmm))
        throw EBrError(QLatin1String(kNoCommission));
    prop.FieldValue->Add(QStringLiteral("iCmmId"),
                         cmm->FieldByName(QStringLiteral("iCmmId"))->Value(), 0);
}

void TfmEmsCommissioni::frEmsCmmAnaMatCommnixqcCmmAnaMatBrBeforeExec(TBrQueryProp &prop, bool &)
{
    if (prop.Kind != skInsert)
        return;
    TBrQueryCollection *sari = frEmsCommsariCommni->xqcCommsari;
    if (!hasParentRow(sari))
        throw EBrError(QLatin1String(kNoMember));
    prop.FieldValue->Add(QStringLiteral("iCmmAnaId"),
                         sari->FieldByName(QStringLiteral("iCmmAnaId"))->Value(), 0);
}

void TfmEmsCommissioni::frEmsCommsariCommnixqcCommsariBrAfterInsert(TBrQueryProp &prop)
{
    frEmsCommsariCommni->xqcCommsariBrAfterInsert(prop);
    // The subjects of the new member, copied ones included.
    reopen(frEmsCmmAnaMatCommni->xqcCmmAnaMat, prop.NewKey);
}

void TfmEmsCommissioni::frEmsCmmClsCommnixqcCmmClsBrAfterInsert(TBrQueryProp &)
{
    // The candidates of a commission are those of its class-plans.
    TBrQueryCollection *nr = frEmsCmmNRegCommni->xqcNrReg;
    if (nr->Active())
        nr->Refresh();
}
