#include "EmsFCloneCurricoli.h"

#include "BrApplication.h"
#include "BrDataSet.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"
#include "EmsRCurricoli.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The wait cursor of a long job, restored in every case.
struct TWaitCursor
{
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TfmEmsCloneCurricoli::TfmEmsCloneCurricoli(QWidget *parent) : TfmBrWizard(parent)
{
    setObjectName(QStringLiteral("fmEmsCloneCurricoli"));
    SetCaption(QStringLiteral("Duplicazione Curricoli"));

    tsSelectCurricoli = AddPage(QStringLiteral("Selezionare i curricoli da duplicare"));
    tsSelectCurricoli->setObjectName(QStringLiteral("tsSelectCurricoli"));
    auto *l1 = new QVBoxLayout(tsSelectCurricoli);
    l1->setContentsMargins(0, 6, 0, 0);
    Panel2 = new QWidget(tsSelectCurricoli);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *p2 = new QHBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    xoaSelect = new QToolBar(Panel2);
    xoaSelect->setObjectName(QStringLiteral("xoaSelect"));
    xoaSelect->setIconSize(QSize(16, 16));
    auto button = [this](const char *name, const QString &hint) {
        return BrAddToolButton(xoaSelect, name, hint);
    };
    obSelectAll = button("obSelectAll", QStringLiteral("Seleziona tutte le classi"));
    obDeSelectAll = button("obDeSelectAll", QStringLiteral("Deseleziona tutte le classi"));
    obSelectInvert = button("obSelectInvert", QStringLiteral("Inverte la selezione delle classi"));
    p2->addWidget(xoaSelect);
    p2->addStretch();
    l1->addWidget(Panel2);
    clSelectCurricoli = new QListWidget(tsSelectCurricoli);
    clSelectCurricoli->setObjectName(QStringLiteral("clSelectCurricoli"));
    clSelectCurricoli->setAlternatingRowColors(true);
    l1->addWidget(clSelectCurricoli, 1);

    tsSelectAnno = AddPage(QStringLiteral("Anno scolastico in cui duplicare i curricoli"));
    tsSelectAnno->setObjectName(QStringLiteral("tsSelectAnno"));
    auto *l2 = new QVBoxLayout(tsSelectAnno);
    l2->setContentsMargins(0, 6, 0, 0);
    Panel3 = new QWidget(tsSelectAnno);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    auto *lbAnno = new QLabel(QStringLiteral("Anno scolastico:"), Panel3);
    cbNewAnno = new QComboBox(Panel3);
    cbNewAnno->setObjectName(QStringLiteral("cbNewAnno"));
    cbNewAnno->setFixedWidth(145);
    lbAnno->setBuddy(cbNewAnno);
    p3->addWidget(lbAnno);
    p3->addWidget(cbNewAnno);
    p3->addStretch();
    l2->addWidget(Panel3);
    l2->addStretch();

    connect(obSelectAll, &QToolButton::clicked, this,
            [this] { BrGuard([this] { obSelectAllClick(); }); });
    connect(obDeSelectAll, &QToolButton::clicked, this,
            [this] { BrGuard([this] { obDeSelectAllClick(); }); });
    connect(obSelectInvert, &QToolButton::clicked, this,
            [this] { BrGuard([this] { obSelectInvertClick(); }); });
    connect(clSelectCurricoli, &QListWidget::itemChanged, this,
            [this] { BrGuard([this] { clSelectCurricoliClickCheck(); }); });
    resize(560, 420);
}

void TfmEmsCloneCurricoli::FormCreate()
{
    pcMain->tabBar()->setVisible(false);
    TfmBrWizard::FormCreate();
    ilImages.Clear();
    LoadDefaultImages(ilImages,
                      QStringList{QStringLiteral("SELECTALL"), QStringLiteral("DESELECTALL"),
                                  QStringLiteral("INVERTISELECT")},
                      0);
    obSelectAll->setIcon(ilImages.Items(0));
    obDeSelectAll->setIcon(ilImages.Items(1));
    obSelectInvert->setIcon(ilImages.Items(2));
}

void TfmEmsCloneCurricoli::FormShow()
{
    TfmBrWizard::FormShow();
    FillCurricoli();
}

void TfmEmsCloneCurricoli::FillCurricoli()
{
    const QSignalBlocker block(clSelectCurricoli);
    clSelectCurricoli->clear();
    TBrDataSet *ds = FCurricoliDataSet;
    if (ds && ds->Active()) {
        // Read the rows where they are: the calling window's list does not move.
        ds->DisableControls();
        ds->FetchAll();
        const TBrField *desc = ds->FieldByName(QStringLiteral("sCurDesc"));
        const TBrField *id = ds->FieldByName(QStringLiteral("iCurId"));
        for (int r = 0; r < ds->RecordCount(); ++r) {
            auto *item = new QListWidgetItem(BrVariant::ToString(ds->RowValue(r, desc->Index())),
                                             clSelectCurricoli);
            item->setData(Qt::UserRole, ds->RowValue(r, id->Index()));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        ds->EnableControls();
    }
    CheckButtons();
}

int TfmEmsCloneCurricoli::CheckedCount() const
{
    return BrCheckedCount(clSelectCurricoli);
}

void TfmEmsCloneCurricoli::CheckButtons()
{
    TfmBrWizard::CheckButtons();
    if (buNext && clSelectCurricoli)
        buNext->setEnabled(buNext->isEnabled() && CheckedCount() > 0);
}

void TfmEmsCloneCurricoli::setAllChecks(int mode)
{
    BrSetAllChecks(clSelectCurricoli, mode);
    CheckButtons();
}

void TfmEmsCloneCurricoli::obSelectAllClick()
{
    setAllChecks(1);
}
void TfmEmsCloneCurricoli::obDeSelectAllClick()
{
    setAllChecks(0);
}
void TfmEmsCloneCurricoli::obSelectInvertClick()
{
    setAllChecks(2);
}
void TfmEmsCloneCurricoli::clSelectCurricoliClickCheck()
{
    CheckButtons();
}

int TfmEmsCloneCurricoli::GetNewAnsId() const
{
    const QVariant v = cbNewAnno->currentData();
    return v.isValid() ? v.toInt() : -1;
}

void TfmEmsCloneCurricoli::buOkClick()
{
    if (BrMessageDlg(QStringLiteral("Confermi la duplicazione ?"), mtConfirmation, mbYesNo, 0,
                     mbHelp) != mrYes) {
        SetModalResult(mrNone);
        return;
    }
    CloneSelectedCurricoli();
    if (!FNonDuplicati.isEmpty())
        BrMessageDlg(QStringLiteral("Curricoli non duplicati perchè già presenti: \r\n\r\n") +
                         FNonDuplicati,
                     mtWarning, mbOK, 0);
    if (!FNonCopiati.isEmpty()) {
        BrMessageDlg(
            QStringLiteral("Attenzione: %1 curricoli non sono stati duplicati a causa di un "
                           "errore:\r\n\r\n%2")
                .arg(FNonCopiati.size())
                .arg(FNonCopiati.join(QStringLiteral("\r\n"))),
            mtError, mbOK, 0);
        SetModalResult(mrNone); // not a success: the wizard stays open
    }
}

void TfmEmsCloneCurricoli::CloneSelectedCurricoli()
{
    FNonDuplicati.clear();
    FNonCopiati.clear();
    TWaitCursor wait;
    TBrSQLConnection *conn = qqoBrGlobConn();
    const int ansId = GetNewAnsId();
    TBrTransaction tr(conn);
    for (int i = 0; i < clSelectCurricoli->count(); ++i) {
        QListWidgetItem *item = clSelectCurricoli->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        if (!tr.StartTransaction()) {
            FNonCopiati << QStringLiteral("%1 (transazione non avviata)").arg(item->text());
            continue;
        }
        try {
            const int newId = EmsExecCloneCurr(item->data(Qt::UserRole).toInt(), ansId);
            tr.Commit();
            if (newId == -1)
                FNonDuplicati += item->text() + QStringLiteral("\r\n");
        } catch (const EBrError &e) {
            tr.Rollback();
            BrLogStatementOf(e); // the message is logged when the list is shown
            FNonCopiati << QStringLiteral("%1 (%2)").arg(item->text(), e.Message());
        }
    }
}
