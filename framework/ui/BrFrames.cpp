#include "BrFrames.h"

#include "BrApplication.h"
#include "BrDBControls.h"
#include "BrDataSet.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrIcons.h"
#include "BrPageChange.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const char *const kPageWarning = "Salvare i dati prima di cambiare pagina.";

TBrAction *makeAction(TBrActionList *list, QWidget *owner, const char *name, const QString &caption,
                      const QString &icon, const QKeySequence &key)
{
    TBrAction *a = list->Add(QLatin1String(name), caption);
    a->setIcon(BrIcon(icon));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setToolTip(
            QStringLiteral("%1 (%2)").arg(caption, key.toString(QKeySequence::NativeText)));
    } else {
        a->setToolTip(caption);
    }
    owner->addAction(a);
    return a;
}
} // namespace

TfrBrDBRW::TfrBrDBRW(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    xdsMain = new TBrDataSource(this);
    xdsMain->setObjectName(QStringLiteral("xdsMain"));
    alFrame = new TBrActionList(this);
    alFrame->setObjectName(QStringLiteral("alFrame"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Caption bar: frame caption on the left, row count on the right.
    paCaption = new QWidget(this);
    paCaption->setObjectName(QStringLiteral("paCaption"));
    paCaption->setAutoFillBackground(true);
    QPalette cp = paCaption->palette();
    cp.setColor(QPalette::Window, QColor(0x3b, 0x5e, 0x8c));
    cp.setColor(QPalette::WindowText, Qt::white);
    paCaption->setPalette(cp);
    auto *capLay = new QHBoxLayout(paCaption);
    capLay->setContentsMargins(8, 3, 8, 3);
    lbCaption = new QLabel(paCaption);
    QFont bf = lbCaption->font();
    bf.setBold(true);
    lbCaption->setFont(bf);
    lbRecords = new QLabel(paCaption);
    capLay->addWidget(lbCaption);
    capLay->addStretch();
    capLay->addWidget(lbRecords);
    root->addWidget(paCaption);

    tbFrame = new QToolBar(this);
    tbFrame->setObjectName(QStringLiteral("tbFrame"));
    tbFrame->setIconSize(QSize(16, 16));
    tbFrame->setToolButtonStyle(Qt::ToolButtonIconOnly);
    root->addWidget(tbFrame);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setDocumentMode(true);
    tsGrid = new QWidget;
    tsGrid->setObjectName(QStringLiteral("tsGrid"));
    auto *gl = new QVBoxLayout(tsGrid);
    gl->setContentsMargins(0, 0, 0, 0);
    grFrame = new TBrDBGrid(tsGrid);
    grFrame->setObjectName(QStringLiteral("grFrame"));
    grFrame->SetDataSource(xdsMain);
    gl->addWidget(grFrame);
    tsDetail = new QWidget;
    tsDetail->setObjectName(QStringLiteral("tsDetail"));
    pcMain->addTab(tsGrid, QStringLiteral("Elenco"));
    pcMain->addTab(tsDetail, QStringLiteral("Dettaglio"));
    root->addWidget(pcMain, 1);

    xacFirst = makeAction(alFrame, this, "xacFirst", QStringLiteral("Primo"),
                          QStringLiteral("first"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    xacPrior = makeAction(alFrame, this, "xacPrior", QStringLiteral("Precedente"),
                          QStringLiteral("prior"), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    xacNext = makeAction(alFrame, this, "xacNext", QStringLiteral("Successivo"),
                         QStringLiteral("next"), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    xacLast = makeAction(alFrame, this, "xacLast", QStringLiteral("Ultimo"), QStringLiteral("last"),
                         QKeySequence(Qt::CTRL | Qt::Key_End));
    xacInsert = makeAction(alFrame, this, "xacInsert", QStringLiteral("Nuovo"),
                           QStringLiteral("insert"), QKeySequence(Qt::Key_Insert));
    xacEdit = makeAction(alFrame, this, "xacEdit", QStringLiteral("Modifica"),
                         QStringLiteral("edit"), QKeySequence(Qt::Key_F2));
    xacDelete = makeAction(alFrame, this, "xacDelete", QStringLiteral("Elimina"),
                           QStringLiteral("delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    xacPost = makeAction(alFrame, this, "xacPost", QStringLiteral("Salva"), QStringLiteral("post"),
                         QKeySequence(Qt::CTRL | Qt::Key_S));
    xacCancel = makeAction(alFrame, this, "xacCancel", QStringLiteral("Annulla modifiche"),
                           QStringLiteral("cancel"), QKeySequence(Qt::Key_Escape));
    xacRefresh = makeAction(alFrame, this, "xacRefresh", QStringLiteral("Aggiorna"),
                            QStringLiteral("refresh"), QKeySequence(Qt::Key_F5));
    xacTrash = makeAction(alFrame, this, "xacTrash", QStringLiteral("Cestina"),
                          QStringLiteral("trash"), QKeySequence());
    xacDisable = makeAction(alFrame, this, "xacDisable", QStringLiteral("Disabilita / abilita"),
                            QStringLiteral("disable"), QKeySequence());

    tbFrame->addAction(xacFirst);
    tbFrame->addAction(xacPrior);
    tbFrame->addAction(xacNext);
    tbFrame->addAction(xacLast);
    tbFrame->addSeparator();
    tbFrame->addAction(xacInsert);
    tbFrame->addAction(xacEdit);
    tbFrame->addAction(xacDelete);
    tbFrame->addSeparator();
    tbFrame->addAction(xacPost);
    tbFrame->addAction(xacCancel);
    tbFrame->addSeparator();
    tbFrame->addAction(xacRefresh);
    tbFrame->addAction(xacDisable);
    // Trash is offered only where a window puts it on its tool bar.
    xacTrash->setVisible(false);

    auto browse = [this] { return Browsing(); };
    auto hasRow = [this] { return Browsing() && !DataSet()->IsEmpty(); };
    xacFirst->DefaultEnabled = [this] { return Browsing() && DataSet()->CurrentRow() > 0; };
    xacPrior->DefaultEnabled = xacFirst->DefaultEnabled;
    xacNext->DefaultEnabled = [this] {
        TBrDataSet *ds = DataSet();
        return Browsing() && (ds->CurrentRow() < ds->RecordCount() - 1 || !ds->AllFetched());
    };
    xacLast->DefaultEnabled = xacNext->DefaultEnabled;
    xacInsert->DefaultEnabled = browse;
    xacEdit->DefaultEnabled = hasRow;
    xacDelete->DefaultEnabled = hasRow;
    xacPost->DefaultEnabled = [this] { return Editing(); };
    xacCancel->DefaultEnabled = [this] { return Editing(); };
    xacRefresh->DefaultEnabled = [this] { return DataSet() && !Editing(); };
    auto lockedField = [this] { return hasLockedField(); };
    xacTrash->DefaultEnabled = [hasRow, lockedField] { return hasRow() && lockedField(); };
    xacDisable->DefaultEnabled = xacTrash->DefaultEnabled;

    xacFirst->DefaultExecute = [this] { DataSet()->First(); };
    xacPrior->DefaultExecute = [this] { DataSet()->Prior(); };
    xacNext->DefaultExecute = [this] { DataSet()->Next(); };
    xacLast->DefaultExecute = [this] { DataSet()->Last(); };
    xacInsert->DefaultExecute = [this] { DoInsert(); };
    xacEdit->DefaultExecute = [this] { DoEdit(); };
    xacDelete->DefaultExecute = [this] { DoDelete(); };
    xacPost->DefaultExecute = [this] { DoPost(); };
    xacCancel->DefaultExecute = [this] { DoCancel(); };
    xacRefresh->DefaultExecute = [this] { InternalRefrFrame(); };
    xacTrash->DefaultExecute = [this] { DoToggleLocked(true); };
    xacDisable->DefaultExecute = [this] { DoToggleLocked(false); };

    // Enter or a double click on a row edits it, or shows its detail; a frame without tabs has
    // no way back from the detail page, so there the grid stays.
    connect(grFrame, &TBrDBGrid::RowActivated, this, [this] {
        if (!xacEdit->Locked() && xacEdit->isVisible())
            xacEdit->Execute();
        else if (!pcMain->tabBar()->isHidden())
            ShowDetail();
    });
    connect(xdsMain, &TBrDataSource::DataSetChanged, this, [this] { AttachDataSet(); });
    connect(xdsMain, &TBrDataSource::StateChange, this, [this] {
        UpdateActions();
        emit FrameStateChanged();
    });
    connect(xdsMain, &TBrDataSource::DataChange, this, [this](TBrField *f) {
        if (!f) {
            UpdateActions();
            RefreshFrameCaption();
        }
    });
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) {
        const bool byProgram = BrPageChangeByProgram();
        if (byProgram && index == m_currentPage)
            return; // back where it was: a refused change undone
        if (Editing() && pcMain->widget(m_currentPage) == tsDetail && index != m_currentPage &&
            !byProgram) {
            {
                TBrProgramPageChange back;
                pcMain->setCurrentIndex(m_currentPage);
            }
            BrMessageDlg(QString::fromUtf8(kPageWarning), mtWarning, mbOK, 0);
            return;
        }
        m_currentPage = index;
        if (pcMain->widget(index) == tsDetail)
            FocusDetail();
    });
    UpdateActions();
    RefreshFrameCaption();
}

TfrBrDBRW::~TfrBrDBRW() = default;

bool TfrBrDBRW::hasLockedField() const
{
    TBrDataSet *ds = DataSet();
    return ds && ds->Active() && ds->FindField(QStringLiteral("ILOCKED"));
}

void TfrBrDBRW::AttachDataSet()
{
    for (const auto &c : std::as_const(m_dsLinks))
        disconnect(c);
    m_dsLinks.clear();
    if (TBrDataSet *ds = DataSet()) {
        auto before = [this](bool &allow) {
            if (allow)
                BrGuard([this] { xdsMainBeforeStateChange(); });
        };
        m_dsLinks << connect(ds, &TBrDataSet::BeforeEdit, this, before);
        m_dsLinks << connect(ds, &TBrDataSet::BeforeInsert, this, before);
        m_dsLinks << connect(ds, &TBrDataSet::CurrentRowChanged, this, [this](int) {
            UpdateActions();
            RefreshFrameCaption();
        });
        m_dsLinks << connect(ds, &TBrDataSet::RowsAppended, this, [this](int, int) {
            UpdateActions();
            RefreshFrameCaption();
        });
        m_dsLinks << connect(ds, &TBrDataSet::AfterOpen, this, [this] { UpdateActions(); });
        m_dsLinks << connect(ds, &TBrDataSet::AfterClose, this, [this] {
            UpdateActions();
            RefreshFrameCaption();
        });
    }
    UpdateActions();
    RefreshFrameCaption();
}

TBrDataSet *TfrBrDBRW::DataSet() const
{
    return xdsMain->DataSet();
}

bool TfrBrDBRW::Editing() const
{
    TBrDataSet *ds = DataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

bool TfrBrDBRW::Browsing() const
{
    TBrDataSet *ds = DataSet();
    return ds && ds->State() == dsBrowse;
}

void TfrBrDBRW::SetFrameCaption(const QString &caption)
{
    m_caption = caption;
    RefreshFrameCaption();
}

void TfrBrDBRW::RefreshFrameCaption()
{
    lbCaption->setText(m_caption);
    TBrDataSet *ds = DataSet();
    if (!ds || !ds->Active()) {
        lbRecords->clear();
        return;
    }
    const int n = ds->RecordCount();
    const QString count = ds->AllFetched() ? QString::number(n) : QStringLiteral("%1+").arg(n);
    lbRecords->setText(n == 0 ? QStringLiteral("Nessun record")
                              : QStringLiteral("Record %1 di %2").arg(ds->RecNo()).arg(count));
}

void TfrBrDBRW::SetTabsVisible(bool visible)
{
    pcMain->tabBar()->setVisible(visible);
}

void TfrBrDBRW::SetCaptionBarVisible(bool visible)
{
    paCaption->setVisible(visible);
}

void TfrBrDBRW::SetToolBarVisible(bool visible)
{
    tbFrame->setVisible(visible);
}

void TfrBrDBRW::LockAndHide(TBrAction *action)
{
    action->SetLocked(true);
    action->setVisible(false);
}

void TfrBrDBRW::ShowGrid()
{
    pcMain->setCurrentWidget(tsGrid);
}

void TfrBrDBRW::ShowDetail()
{
    pcMain->setCurrentWidget(tsDetail);
    FocusDetail();
}

QFormLayout *TfrBrDBRW::DetailLayout()
{
    if (!m_detailForm) {
        m_detailForm = new QFormLayout(tsDetail);
        m_detailForm->setContentsMargins(12, 12, 12, 12);
        m_detailForm->setHorizontalSpacing(10);
        m_detailForm->setVerticalSpacing(8);
        m_detailForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_detailForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    }
    return m_detailForm;
}

void TfrBrDBRW::AddDetailRow(const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, tsDetail);
    label->setBuddy(control);
    DetailLayout()->addRow(label, control);
    if (m_lastDetailRow && m_lastDetailRow != control)
        QWidget::setTabOrder(m_lastDetailRow, control);
    m_lastDetailRow = control;
    InitLastFocusedVar();
}

namespace {
// A data control of the detail page that can take the typing: shown, enabled, not read-only and
// focusable itself or through its focus proxy (the lookup edit).
bool takesInput(QWidget *w)
{
    auto *control = dynamic_cast<TBrDBControl *>(w);
    if (!control || control->ReadOnly() || w->isHidden() || !w->isEnabled())
        return false;
    const QWidget *target = w->focusProxy() ? w->focusProxy() : w;
    return target->focusPolicy() != Qt::NoFocus;
}
} // namespace

void TfrBrDBRW::InitLastFocusedVar()
{
    m_lastFocused = nullptr;
    const auto children = tsDetail->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (takesInput(w)) {
            m_lastFocused = w;
            break;
        }
    }
}

void TfrBrDBRW::FocusDetail()
{
    if (!m_lastFocused || !takesInput(m_lastFocused))
        InitLastFocusedVar();
    if (m_lastFocused)
        m_lastFocused->setFocus();
}

void TfrBrDBRW::InternalRefrFrame()
{
    TBrDataSet *ds = DataSet();
    if (!ds)
        return;
    if (ds->Active())
        ds->Refresh();
    else
        ds->Open();
}

void TfrBrDBRW::xdsMainBeforeStateChange()
{
    for (int i = 0; i < GetBrDBControlCount(xdsMain); ++i)
        GetBrDBControls(xdsMain, i)->StateNotify();
}

void TfrBrDBRW::UpdateActions()
{
    alFrame->UpdateAll();
}

bool TfrBrDBRW::Confirm(int flag, const QString &text)
{
    auto *qc = qobject_cast<TBrQueryCollection *>(DataSet());
    if (qc && !(qc->Confirmations & flag))
        return true;
    return BrMessageDlg(text, mtConfirmation, mbYesNo, 0, mbNo) == mrYes;
}

void TfrBrDBRW::DoInsert()
{
    DataSet()->Insert();
    ShowDetail();
}

void TfrBrDBRW::DoEdit()
{
    ShowDetail();
    DataSet()->Edit();
}

void TfrBrDBRW::DoDelete()
{
    if (!Confirm(cfDelete, QStringLiteral("Eliminare il record selezionato?")))
        return;
    DataSet()->Delete();
    RefreshFrameCaption();
}

void TfrBrDBRW::DoPost()
{
    DataSet()->Post();
}

void TfrBrDBRW::DoCancel()
{
    DataSet()->Cancel();
}

void TfrBrDBRW::DoToggleLocked(bool trash)
{
    TBrDataSet *ds = DataSet();
    TBrField *f = ds->FindField(QStringLiteral("ILOCKED"));
    if (!f)
        return;
    const bool locked = f->AsInteger() != 0;
    QString text;
    if (trash)
        text = QStringLiteral("Spostare il record selezionato nel cestino?");
    else if (locked)
        text = QStringLiteral("Riabilitare il record selezionato?");
    else
        text = QStringLiteral("Disabilitare il record selezionato?");
    if (!Confirm(trash ? cfTrash : cfDisable, text))
        return;
    ds->Edit();
    try {
        ds->FieldByName(QStringLiteral("ILOCKED"))->SetValue(trash ? 2 : (locked ? 0 : 1));
        ds->Post();
    } catch (...) {
        ds->Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------

TfrBrDBRWGrid::TfrBrDBRWGrid(QWidget *parent) : TfrBrDBRW(parent) {}

// ---------------------------------------------------------------------------------------------

TfrBrOrdGrid::TfrBrOrdGrid(QWidget *parent) : TfrBrDBRWGrid(parent)
{
    xacUp = makeAction(alFrame, this, "xacUp", QStringLiteral("Sposta su"), QStringLiteral("up"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    xacDown = makeAction(alFrame, this, "xacDown", QStringLiteral("Sposta giù"),
                         QStringLiteral("down"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    tbFrame->insertAction(xacRefresh, xacUp);
    tbFrame->insertAction(xacRefresh, xacDown);
    tbFrame->insertSeparator(xacRefresh);
    xacUp->DefaultEnabled = [this] { return Browsing() && DataSet()->CurrentRow() > 0; };
    xacDown->DefaultEnabled = [this] {
        TBrDataSet *ds = DataSet();
        return Browsing() && !ds->IsEmpty() &&
               (ds->CurrentRow() < ds->RecordCount() - 1 || !ds->AllFetched());
    };
    xacUp->DefaultExecute = [this] { MovePosition(0); };
    xacDown->DefaultExecute = [this] { MovePosition(1); };
    UpdateActions();
}

void TfrBrOrdGrid::SetQueryOrder(const QString &sql)
{
    auto *q = new TBrQueryCollection(this);
    q->Name = QStringLiteral("xqoOrder");
    q->SetConnection(qqoBrGlobConn());
    q->SetCommandText(sql);
    m_orderQuery = q;
}

void TfrBrOrdGrid::WritePositions(const QVariantList &keys)
{
    storePositions(keys, true);
}

void TfrBrOrdGrid::storePositions(const QVariantList &keys, bool onlyChanged)
{
    if (!m_orderQuery || m_keyField.isEmpty() || m_orderField.isEmpty())
        throw EBrInternalError(QStringLiteral("Istruzione di ordinamento non assegnata"));
    TBrSQLConnection *conn =
        m_orderQuery->Connection() ? m_orderQuery->Connection() : qqoBrGlobConn();
    TBrDataSet *ds = DataSet();
    const TBrField *orderField = onlyChanged ? ds->FindField(m_orderField) : nullptr;
    TBrTransaction tr(conn);
    const bool own = tr.StartTransaction();
    if (!own && !conn->InTransaction())
        throw EBrError(QStringLiteral("Impossibile avviare la transazione dell'ordinamento"));
    const int keyCol = ds->FieldByName(m_keyField)->Index();
    for (int i = 0; i < keys.size(); ++i) {
        // Skip rows that already hold their position.
        if (orderField) {
            int row = -1;
            for (int r = 0; r < ds->RecordCount(); ++r) {
                if (ds->RowValue(r, keyCol) == keys.at(i)) {
                    row = r;
                    break;
                }
            }
            if (row >= 0 && !BrVariant::IsNull(ds->RowValue(row, orderField->Index())) &&
                BrVariant::ToInt(ds->RowValue(row, orderField->Index())) == i + 1)
                continue;
        }
        QVariantHash params;
        params.insert(m_orderField, i + 1);
        params.insert(m_keyField, keys.at(i));
        conn->ExecSQL(m_orderQuery->CommandText(), params);
    }
    if (own)
        tr.Commit();
}

void TfrBrOrdGrid::MovePosition(int direction)
{
    TBrDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    ds->CheckBrowseMode();
    ds->FetchAll();
    const int cur = ds->CurrentRow();
    const int target = direction == 0 ? cur - 1 : cur + 1;
    if (target < 0 || target >= ds->RecordCount())
        return;
    const int keyCol = ds->FieldByName(m_keyField)->Index();
    QVariantList keys;
    for (int r = 0; r < ds->RecordCount(); ++r)
        keys << ds->RowValue(r, keyCol);
    const QVariant moved = keys.at(cur);
    keys.swapItemsAt(cur, target);
    WritePositions(keys);
    ds->Refresh();
    ds->Locate(ds->Fields(keyCol)->FieldName, moved);
}

void TfrBrOrdGrid::RebuildOrder()
{
    TBrDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    ds->CheckBrowseMode();
    ds->FetchAll();
    const int keyCol = ds->FieldByName(m_keyField)->Index();
    QVariantList keys;
    for (int r = 0; r < ds->RecordCount(); ++r)
        keys << ds->RowValue(r, keyCol);
    // Every row is written, so that duplicates and gaps of the old numbering disappear.
    storePositions(keys, false);
    ds->Refresh();
}

// ---------------------------------------------------------------------------------------------

TfrBrDBROGrid::TfrBrDBROGrid(QWidget *parent) : TfrBrDBRWGrid(parent)
{
    for (TBrAction *a : {xacInsert, xacEdit, xacDelete, xacPost, xacCancel, xacTrash, xacDisable})
        LockAndHide(a);
    SetTabsVisible(false);
    pcMain->setCurrentWidget(tsGrid);
}

// ---------------------------------------------------------------------------------------------

TfrBrDoubleListView::TfrBrDoubleListView(QWidget *parent) : QFrame(parent)
{
    auto *lay = new QGridLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setHorizontalSpacing(8);
    lbLeft = new QLabel(this);
    lbRight = new QLabel(this);
    QFont bf = lbLeft->font();
    bf.setBold(true);
    lbLeft->setFont(bf);
    lbRight->setFont(bf);
    auto makeList = [this](const char *name) {
        auto *lv = new QTreeWidget(this);
        lv->setObjectName(QLatin1String(name));
        lv->setRootIsDecorated(false);
        lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lv->setAlternatingRowColors(true);
        lv->setUniformRowHeights(true);
        lv->setHeaderLabels({QString()});
        lv->header()->setStretchLastSection(true);
        return lv;
    };
    lvLeft = makeList("lvLeft");
    lvRight = makeList("lvRight");
    paButtons = new QWidget(this);
    auto *bl = new QVBoxLayout(paButtons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addStretch();
    struct B
    {
        const char *icon;
        const char *tip;
        bool right;
        bool all;
    };
    const B defs[] = {{"moveright", "Sposta i selezionati a destra", true, false},
                      {"moveallright", "Sposta tutti a destra", true, true},
                      {"moveleft", "Sposta i selezionati a sinistra", false, false},
                      {"moveallleft", "Sposta tutti a sinistra", false, true}};
    for (const B &d : defs) {
        auto *b = new QToolButton(paButtons);
        b->setIcon(BrIcon(QLatin1String(d.icon)));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(QString::fromUtf8(d.tip));
        b->setAutoRaise(false);
        b->setMinimumSize(32, 28);
        const bool right = d.right, all = d.all;
        connect(b, &QToolButton::clicked, this, [this, right, all] {
            BrGuard([&] { all ? MoveAll(right) : MoveSelected(right); });
        });
        bl->addWidget(b);
        m_buttons << b;
    }
    bl->addStretch();
    lay->addWidget(lbLeft, 0, 0);
    lay->addWidget(lbRight, 0, 2);
    lay->addWidget(lvLeft, 1, 0);
    lay->addWidget(paButtons, 1, 1);
    lay->addWidget(lvRight, 1, 2);
    lay->setColumnStretch(0, 1);
    lay->setColumnStretch(2, 1);
    connect(lvLeft, &QTreeWidget::itemDoubleClicked, this, [this] { MoveSelected(true); });
    connect(lvRight, &QTreeWidget::itemDoubleClicked, this, [this] { MoveSelected(false); });
    connect(lvLeft, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(lvRight, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(this, &TfrBrDoubleListView::ListsChanged, this, [this] { updateButtons(); });
    updateButtons();
}

void TfrBrDoubleListView::SetSourceTitle(const QString &title)
{
    lbLeft->setText(title);
}

void TfrBrDoubleListView::SetTargetTitle(const QString &title)
{
    lbRight->setText(title);
}

void TfrBrDoubleListView::SetColumns(const QStringList &titles, const QList<int> &widths)
{
    for (QTreeWidget *lv : {lvLeft, lvRight}) {
        lv->setHeaderLabels(titles);
        for (int i = 0; i < widths.size() && i < titles.size(); ++i)
            lv->setColumnWidth(i, widths.at(i));
    }
}

QTreeWidgetItem *TfrBrDoubleListView::AddItem(bool right, const QStringList &texts,
                                              const QVariant &data)
{
    auto *item = new QTreeWidgetItem(texts);
    item->setData(0, Qt::UserRole, data);
    (right ? lvRight : lvLeft)->addTopLevelItem(item);
    emit ListsChanged();
    return item;
}

void TfrBrDoubleListView::MoveSelected(bool toRight)
{
    QTreeWidget *from = toRight ? lvLeft : lvRight;
    QTreeWidget *to = toRight ? lvRight : lvLeft;
    const auto selected = from->selectedItems();
    if (selected.isEmpty())
        return;
    to->clearSelection();
    for (QTreeWidgetItem *item : selected) {
        from->takeTopLevelItem(from->indexOfTopLevelItem(item));
        to->addTopLevelItem(item);
        item->setSelected(true);
    }
    emit ListsChanged();
}

void TfrBrDoubleListView::MoveAll(bool toRight)
{
    QTreeWidget *from = toRight ? lvLeft : lvRight;
    QTreeWidget *to = toRight ? lvRight : lvLeft;
    to->clearSelection();
    while (from->topLevelItemCount() > 0)
        to->addTopLevelItem(from->takeTopLevelItem(0));
    emit ListsChanged();
}

int TfrBrDoubleListView::GetLeftListCount() const
{
    return lvLeft->topLevelItemCount();
}
int TfrBrDoubleListView::GetRightListCount() const
{
    return lvRight->topLevelItemCount();
}
int TfrBrDoubleListView::GetLeftListSelected() const
{
    return int(lvLeft->selectedItems().size());
}
int TfrBrDoubleListView::GetRightListSelected() const
{
    return int(lvRight->selectedItems().size());
}

QVariantList TfrBrDoubleListView::ItemsData(bool right) const
{
    QVariantList out;
    const QTreeWidget *lv = right ? lvRight : lvLeft;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        out << lv->topLevelItem(i)->data(0, Qt::UserRole);
    return out;
}

void TfrBrDoubleListView::updateButtons()
{
    if (m_buttons.size() != 4)
        return;
    m_buttons[0]->setEnabled(GetLeftListSelected() > 0);
    m_buttons[1]->setEnabled(GetLeftListCount() > 0);
    m_buttons[2]->setEnabled(GetRightListSelected() > 0);
    m_buttons[3]->setEnabled(GetRightListCount() > 0);
}
