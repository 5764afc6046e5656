/*
 * Runs the life cycle of child windows and modal dialogs: FormCreate once, FormShow at the first
 * showing, then FormClose and, for a form about to be deleted, FormDestroy. Both kinds find open
 * edits by searching their child datasets; a child window asks whether to save them, while a
 * dialog posts or cancels them according to its result. When BrGuard reports a failure in saving,
 * cancelling or a button handler, the form stays open.
 */
#include "BrForms.h"

#include "BrApplication.h"
#include "BrDataSet.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrParamManager.h"
#include "BrSQLConnection.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolBar>
#include <QVBoxLayout>

void TBrFormEvents::EnsureCreated()
{
    if (m_created)
        return;
    // Set before the call, so neither a nested EnsureCreated nor a later one after FormCreate has
    // thrown runs FormCreate again.
    m_created = true;
    FormCreate();
}

// ---------------------------------------------------------------------------------------------

TfmBrChildGen::TfmBrChildGen(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setIconSize(QSize(16, 16));
    tbMain->setVisible(false); // shown when a window puts something on it
    root->addWidget(tbMain);
    paClient = new QWidget(this);
    m_clientLayout = new QVBoxLayout(paClient);
    m_clientLayout->setContentsMargins(4, 4, 4, 4);
    m_clientLayout->setSpacing(4);
    root->addWidget(paClient, 1);
    resize(760, 520);
}

TfmBrChildGen::~TfmBrChildGen() = default;

// Pairs with FormClose, which calls SetDefaultParams. An override has to call this version to keep
// the GetDefaultParams step.
void TfmBrChildGen::FormCreate()
{
    GetDefaultParams();
}

void TfmBrChildGen::FormShow() {}

void TfmBrChildGen::FormClose()
{
    SetDefaultParams();
}

void TfmBrChildGen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        BrGuard([this] {
            EnsureCreated();
            // Tested after EnsureCreated because FormCreate may be what fills the toolbar; a
            // widget placed with addWidget counts as an action too.
            if (!tbMain->actions().isEmpty())
                tbMain->setVisible(true);
            FormShow();
        });
    }
}

// The search covers every depth of the QObject tree, so a dataset parented outside this window is
// neither asked about nor saved. The result is a separate list, which lets callers post or cancel
// while looping over it.
QList<TBrDataSet *> TfmBrChildGen::EditingDataSets() const
{
    QList<TBrDataSet *> out;
    const auto sets = findChildren<TBrDataSet *>();
    for (TBrDataSet *ds : sets) {
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            out << ds;
    }
    return out;
}

bool TfmBrChildGen::GetModificato()
{
    const auto sets = EditingDataSets();
    for (TBrDataSet *ds : sets) {
        // A row being inserted counts as a change even when nothing was typed; a row in edit state
        // counts only once it is Modified.
        if (ds->Modified() || ds->State() == dsInsert)
            return true;
    }
    return false;
}

// An exception from one Post ends the loop: sets already posted stay posted and the rest remain in
// edit.
void TfmBrChildGen::Salva()
{
    for (TBrDataSet *ds : EditingDataSets())
        ds->Post();
}

void TfmBrChildGen::Annulla()
{
    for (TBrDataSet *ds : EditingDataSets())
        ds->Cancel();
}

void TfmBrChildGen::closeEvent(QCloseEvent *event)
{
    bool allow = true;
    if (GetModificato()) {
        const int r =
            BrMessageDlg(QStringLiteral("I dati sono stati modificati. Salvare le modifiche?"),
                         mtConfirmation, mbYesNoCancel, 0, mbYes);
        // Saving without an error is not enough: a dataset still modified or inserting after Salva
        // also keeps the window open.
        if (r == mrYes)
            allow = BrGuard([this] { Salva(); }) && !GetModificato();
        else if (r == mrNo)
            allow = BrGuard([this] { Annulla(); });
        else
            allow = false;
    }
    if (!allow) {
        event->ignore();
        return;
    }
    // The close is already decided here, so an error in FormClose or FormDestroy does not stop it.
    // FormDestroy is skipped for a window that is only hidden and may be shown again.
    BrGuard([this] { FormClose(); });
    if (testAttribute(Qt::WA_DeleteOnClose))
        BrGuard([this] { FormDestroy(); });
    event->accept();
}

// ---------------------------------------------------------------------------------------------

TfmBrChildDB::TfmBrChildDB(QWidget *parent) : TfmBrChildGen(parent) {}

// ---------------------------------------------------------------------------------------------

TfmBruFAnnoScol::TfmBruFAnnoScol(QWidget *parent) : TfmBrChildDB(parent)
{
    auto *lb = new QLabel(QStringLiteral(" Anno scolastico: "), tbMain);
    cbAnniScolastici = new QComboBox(tbMain);
    cbAnniScolastici->setObjectName(QStringLiteral("cbAnniScolastici"));
    cbAnniScolastici->setMinimumWidth(110);
    lb->setBuddy(cbAnniScolastici);
    tbMain->addWidget(lb);
    tbMain->addWidget(cbAnniScolastici);
    tbMain->setVisible(true);
    // activated fires only for a choice made by the user, so the setCurrentIndex call in
    // FillcbAnniScolastici does not trigger cbAnniScolasticiChange.
    connect(cbAnniScolastici, &QComboBox::activated, this,
            [this] { BrGuard([this] { cbAnniScolasticiChange(); }); });
}

void TfmBruFAnnoScol::FormCreate()
{
    TfmBrChildDB::FormCreate();
    FillcbAnniScolastici();
}

// Keeps m_windows parallel to the combo items: entry i holds the start and end dates of item i, so
// both are cleared and filled together. A year value of 2023 is listed as 2023/2024, with the
// row's id as item data.
void TfmBruFAnnoScol::FillcbAnniScolastici()
{
    cbAnniScolastici->clear();
    m_windows.clear();
    TBrSQLConnection *c = qqoBrGlobConn();
    if (!c || !c->Connected())
        return;
    QSqlQuery q(c->Database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT IANSID, IANSVALORE, DANSBRENAINIZIO, DANSBRENAFINE "
                               "FROM TANS_ANNISCOLAST ORDER BY IANSVALORE")))
        return;
    const int current = BrVariant::ToInt(xgvmGlobalVar().GetValues(BrParamKey::SchoolYear));
    int select = -1;
    while (q.next()) {
        const int y = q.value(1).toInt();
        cbAnniScolastici->addItem(QStringLiteral("%1/%2").arg(y).arg(y + 1), q.value(0).toInt());
        m_windows.append({q.value(2).toDate(), q.value(3).toDate()});
        if (q.value(0).toInt() == current)
            select = cbAnniScolastici->count() - 1;
    }
    // Stays -1 when no row matches the current school year: nothing is selected, GetSelectedAnsId
    // gives -1 and both date getters give an invalid date.
    cbAnniScolastici->setCurrentIndex(select);
}

int TfmBruFAnnoScol::GetSelectedAnsId() const
{
    const QVariant v = cbAnniScolastici->currentData();
    return v.isValid() ? v.toInt() : -1;
}

QDate TfmBruFAnnoScol::GetSelectdAnsBrenaInizio() const
{
    const int i = cbAnniScolastici->currentIndex();
    return i >= 0 && i < m_windows.size() ? m_windows.at(i).first : QDate();
}

QDate TfmBruFAnnoScol::GetSelectdAnsBrenaFine() const
{
    const int i = cbAnniScolastici->currentIndex();
    return i >= 0 && i < m_windows.size() ? m_windows.at(i).second : QDate();
}

// ---------------------------------------------------------------------------------------------

TBrButton::TBrButton(const QString &caption, int modalResult, QWidget *parent)
    : QPushButton(caption, parent), ModalResult(modalResult)
{
    setMinimumWidth(88);
}

TfmBrDialog::TfmBrDialog(QWidget *parent) : QDialog(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    paClient = new QWidget(this);
    m_clientLayout = new QVBoxLayout(paClient);
    m_clientLayout->setContentsMargins(12, 12, 12, 8);
    m_clientLayout->setSpacing(8);
    root->addWidget(paClient, 1);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    root->addWidget(line);
    paButtons = new QWidget(this);
    m_buttonLayout = new QHBoxLayout(paButtons);
    m_buttonLayout->setContentsMargins(12, 8, 12, 10);
    // The stretch comes first, so buttons added later line up at the right in the order of their
    // AddButton calls.
    m_buttonLayout->addStretch();
    root->addWidget(paButtons);
}

TBrButton *TfmBrDialog::AddButton(const QString &caption, int modalResult)
{
    auto *b = new TBrButton(caption, modalResult, paButtons);
    m_buttonLayout->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, b] { ButtonClicked(b); });
    return b;
}

void TfmBrDialog::ButtonClicked(TBrButton *button)
{
    // Set before OnClick runs, so a handler that changes m_modalResult has the last word; mrNone
    // leaves the dialog open.
    m_modalResult = button->ModalResult;
    if (!BrGuard([button] {
            if (button->OnClick)
                button->OnClick();
        }))
        m_modalResult = mrNone; // an error keeps the dialog open
    if (m_modalResult != mrNone)
        done(m_modalResult);
}

// Settles open edits before the dialog closes: mrOk and mrYes post, any other result cancels,
// including the Rejected that Qt passes for Esc. The first dataset that fails or stays in edit
// stops the closing, though sets handled before it are not restored.
void TfmBrDialog::done(int result)
{
    const bool save = result == mrOk || result == mrYes;
    const auto sets = findChildren<TBrDataSet *>();
    for (TBrDataSet *ds : sets) {
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            continue;
        if (!BrGuard([ds, save] { save ? ds->Post() : ds->Cancel(); }) || ds->State() == dsEdit ||
            ds->State() == dsInsert) {
            m_modalResult = mrNone;
            return;
        }
    }
    QDialog::done(result);
}

void TfmBrDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        BrGuard([this] {
            EnsureCreated();
            FormShow();
        });
    }
}

int TfmBrDialog::Execute()
{
    // Called outside BrGuard, so an exception from FormCreate reaches the caller before the dialog
    // appears. The call in showEvent then finds the work done.
    EnsureCreated();
    m_modalResult = mrNone;
    int r = BrExecModal(this);
    // done() carries the modal result; a window closed by its title bar gives Cancel.
    if (r == QDialog::Rejected && m_modalResult == mrNone)
        r = mrCancel;
    else if (m_modalResult != mrNone)
        r = m_modalResult;
    BrGuard([this] { FormClose(); });
    if (m_autoDestroy) {
        BrGuard([this] { FormDestroy(); });
        // Deletion waits for the event loop, so the caller can still read the dialog's fields
        // right after Execute returns.
        deleteLater();
    }
    return r;
}

// ---------------------------------------------------------------------------------------------

TfmBrOkCancDlg::TfmBrOkCancDlg(QWidget *parent) : TfmBrDialog(parent)
{
    buOk = AddButton(QStringLiteral("OK"), mrOk);
    buOk->setObjectName(QStringLiteral("buOk"));
    buOk->setDefault(true);
    buCancel = AddButton(QStringLiteral("Annulla"), mrCancel);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    // OnClick is run by ButtonClicked inside its guard, so an exception in buOkClick cancels the
    // mrOk result and the dialog remains open.
    buOk->OnClick = [this] { buOkClick(); };
    buCancel->OnClick = [this] { buCancelClick(); };
}
