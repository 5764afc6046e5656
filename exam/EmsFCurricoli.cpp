#include "EmsFCurricoli.h"

#include "BrApplication.h"
#include "BrDataSet.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrQueryCollection.h"
#include "EmsFCloneCurricoli.h"
#include "EmsRCurMaterie.h"
#include "EmsRCurricoli.h"
#include "EmsUUtil.h"

#include <QComboBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfmEmsCurricoli::TfmEmsCurricoli(QWidget *parent) : TfmBruFAnnoScol(parent)
{
    setObjectName(QStringLiteral("fmEmsCurricoli"));
    SetCaption(QStringLiteral("Curricoli"));
    obSeparato1 = tbMain->addSeparator();
    obAnniCurClone = new QToolButton(tbMain);
    obAnniCurClone->setObjectName(QStringLiteral("obAnniCurClone"));
    obAnniCurClone->setToolTip(QStringLiteral("Duplicazione curricoli in altri anni scolastici"));
    obAnniCurClone->setText(QStringLiteral("Duplica in altro anno"));
    obAnniCurClone->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    obAnniCurClone->setAutoRaise(true);
    tbMain->addWidget(obAnniCurClone);

    Splitter1 = new QSplitter(Qt::Vertical, paClient);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    frEmsCurricoliCurricoli = new TfrEmsCurricoli(Splitter1);
    frEmsCurricoliCurricoli->setObjectName(QStringLiteral("frEmsCurricoliCurricoli"));
    frEmsCurMaterieCurricoli = new TfrEmsCurMaterie(Splitter1);
    frEmsCurMaterieCurricoli->setObjectName(QStringLiteral("frEmsCurMaterieCurricoli"));
    Splitter1->addWidget(frEmsCurricoliCurricoli);
    Splitter1->addWidget(frEmsCurMaterieCurricoli);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setChildrenCollapsible(false);
    ClientLayout()->addWidget(Splitter1);
    resize(900, 640);

    TfrEmsCurricoli *cur = frEmsCurricoliCurricoli;
    TfrEmsCurMaterie *mat = frEmsCurMaterieCurricoli;
    connect(cur->xdsMain, &TBrDataSource::DataChange, this,
            [this](TBrField *f) { BrGuard([&] { frEmsCurricoliCurricolixdsMainDataChange(f); }); });
    connect(cur->xqcCurricoli, &TBrQueryCollection::BrBeforeExec, this,
            [this](TBrQueryProp &p, bool &run) {
                frEmsCurricoliCurricolixqcCurricoliBrBeforeExec(p, run);
            });
    connect(mat->xqcCurMat, &TBrQueryCollection::BrBeforeExec, this,
            [this](TBrQueryProp &p, bool &run) {
                frEmsCurMaterieCurricolixqcCurMatBrBeforeExec(p, run);
            });
    connect(mat->xqcCurMat, &TBrDataSet::AfterRefresh, this,
            [this] { BrGuard([this] { frEmsCurMaterieCurricolixqcCurMatAfterRefresh(); }); });
    // "Totale ore" also follows a subject written or removed.
    connect(mat->xqcCurMat, &TBrDataSet::AfterPost, this,
            [this] { BrGuard([this] { refreshTotals(); }); });
    connect(mat->xqcCurMat, &TBrDataSet::AfterDelete, this,
            [this] { BrGuard([this] { refreshTotals(); }); });
    // A subject needs a curriculum.
    connect(mat->xqcCurMat, &TBrDataSet::BeforeInsert, this, [this](bool &allow) {
        TBrQueryCollection *c = frEmsCurricoliCurricoli->xqcCurricoli;
        if (allow && (!c->Active() || c->IsEmpty() || c->State() != dsBrowse)) {
            allow = false;
            BrMessageDlg(QStringLiteral(
                             "Selezionare (e salvare) un curricolo prima di inserirne le materie."),
                         mtWarning, mbOK, 0);
        }
    });
    connect(obAnniCurClone, &QToolButton::clicked, this,
            [this] { BrGuard([this] { obAnniCurCloneClick(); }); });
}

void TfmEmsCurricoli::FormCreate()
{
    TfmBruFAnnoScol::FormCreate();
    ilImages.Clear();
    LoadDefaultImages(ilImages, QStringList{QStringLiteral("DUPLICAADOANNO")}, 0);
    obAnniCurClone->setIcon(ilImages.Items(0));
}

void TfmEmsCurricoli::FormShow()
{
    TfmBruFAnnoScol::FormShow();
    cbAnniScolasticiChange();
    frEmsCurricoliCurricoli->grFrame->setFocus();
}

void TfmEmsCurricoli::FormClose()
{
    TfmBruFAnnoScol::FormClose();
    frEmsCurMaterieCurricoli->xqcCurMat->Close();
    frEmsCurricoliCurricoli->xqcCurricoli->Close();
}

void TfmEmsCurricoli::cbAnniScolasticiChange()
{
    TBrQueryCollection *q = frEmsCurricoliCurricoli->xqcCurricoli;
    q->Close();
    const QDate start = GetSelectdAnsBrenaInizio();
    if (start.isValid())
        q->ParamByName(QStringLiteral("dStart"))->SetAsDate(start);
    else
        SetParamNull(q->ParamByName(QStringLiteral("dStart")), ftDate);
    q->Open();
    TfmBruFAnnoScol::cbAnniScolasticiChange();
}

void TfmEmsCurricoli::frEmsCurricoliCurricolixdsMainDataChange(TBrField *field)
{
    if (field)
        return;
    TBrQueryCollection *cur = frEmsCurricoliCurricoli->xqcCurricoli;
    // A curriculum not yet written has no subjects; a closed list (another year about to open,
    // or the window closing, which closes the subjects first) opens none.
    if (cur->State() != dsBrowse)
        return;
    const bool none = cur->IsEmpty();
    frEmsCurMaterieCurricoli->SetCurriculum(
        none ? -1 : cur->FieldByName(QStringLiteral("iCurId"))->AsInteger());
}

void TfmEmsCurricoli::frEmsCurricoliCurricolixqcCurricoliBrBeforeExec(TBrQueryProp &prop, bool &run)
{
    if (prop.Kind == skInsert) {
        prop.FieldValue->Add(QStringLiteral("dStart"), GetSelectdAnsBrenaInizio());
        prop.FieldValue->Add(QStringLiteral("dEnd"), GetSelectdAnsBrenaFine());
    } else if (prop.Kind == skDelete) {
        run = BrMessageDlg(QStringLiteral("ATTENZIONE! verranno cancellate tutte le materie "
                                          "associate.\r\n\r\n Confermi ?"),
                           mtConfirmation, mbYesNo, 0, mbHelp) == mrYes;
        // A refused removal keeps the row, in the list as in the database.
        if (!run)
            throw EBrAbort();
    }
}

void TfmEmsCurricoli::frEmsCurMaterieCurricolixqcCurMatBrBeforeExec(TBrQueryProp &prop, bool &)
{
    if (prop.Kind != skInsert)
        return;
    TBrQueryCollection *cur = frEmsCurricoliCurricoli->xqcCurricoli;
    TBrQueryCollection *mat = frEmsCurMaterieCurricoli->xqcCurMat;
    if (!cur->Active() || cur->IsEmpty())
        throw EBrError(QStringLiteral("Selezionare un curricolo prima di inserirne le materie."));
    prop.FieldValue->Add(QStringLiteral("iCurId"),
                         cur->FieldByName(QStringLiteral("iCurId"))->AsInteger());
    // Last place: after the rows listed (the new row is among them) and after the highest position.
    const int orderCol = mat->FieldByName(QStringLiteral("iCurMatOrdine"))->Index();
    int last = mat->RecordCount() - 1;
    for (int r = 0; r < mat->RecordCount(); ++r) {
        if (r != mat->CurrentRow())
            last = qMax(last, BrVariant::ToInt(mat->RowValue(r, orderCol)));
    }
    prop.FieldValue->Add(QStringLiteral("iCurMatOrdine"), last + 1);
}

void TfmEmsCurricoli::frEmsCurMaterieCurricolixqcCurMatAfterRefresh()
{
    refreshTotals();
}

void TfmEmsCurricoli::refreshTotals()
{
    TBrQueryCollection *cur = frEmsCurricoliCurricoli->xqcCurricoli;
    TBrQueryCollection *mat = frEmsCurMaterieCurricoli->xqcCurMat;
    if (m_refreshing || !cur->Active() || cur->State() != dsBrowse)
        return;
    m_refreshing = true;
    const QVariant subject = mat->Active() && !mat->IsEmpty()
                                 ? mat->FieldByName(QStringLiteral("iCurMatId"))->Value()
                                 : QVariant();
    try {
        cur->Refresh(); // its data change reopens the subjects
        if (!subject.isNull() && mat->Active())
            mat->Locate(QStringLiteral("iCurMatId"), subject);
    } catch (...) {
        m_refreshing = false;
        throw;
    }
    m_refreshing = false;
}

void TfmEmsCurricoli::obAnniCurCloneClick()
{
    auto *wizard = new TfmEmsCloneCurricoli(this);
    wizard->SetAutoDestroy(false);
    struct Release
    {
        TfmEmsCloneCurricoli *w;
        ~Release() { delete w; }
    } release{wizard};
    wizard->SetCurricoliDataSet(frEmsCurricoliCurricoli->xqcCurricoli);
    wizard->cbNewAnno->clear();
    for (int i = 0; i < cbAnniScolastici->count(); ++i)
        wizard->cbNewAnno->addItem(cbAnniScolastici->itemText(i), cbAnniScolastici->itemData(i));
    // The year after the chosen one, the last one when the chosen year is the last.
    const int next = qMin(cbAnniScolastici->currentIndex() + 1, wizard->cbNewAnno->count() - 1);
    wizard->cbNewAnno->setCurrentIndex(next);
    if (wizard->Execute() == mrOk) {
        cbAnniScolastici->setCurrentIndex(wizard->cbNewAnno->currentIndex());
        cbAnniScolasticiChange();
    }
}
