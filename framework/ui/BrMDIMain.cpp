#include "BrMDIMain.h"

#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrIcons.h"
#include "BrParamManager.h"
#include "BrSQLConnection.h"
#include "BrStringList.h"
#include "BrSys.h"

#include <QApplication>

#include <algorithm>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

// ---------------------------------------------------------------------------------------------

TBrStatusPanel::TBrStatusPanel(int index, int width, QWidget *parent)
    : QLabel(parent), m_index(index)
{
    setObjectName(QStringLiteral("Panel%1").arg(index));
    setContentsMargins(3, 0, 3, 0);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (width > 0)
        setFixedWidth(width);
}

// ---------------------------------------------------------------------------------------------

TBrOutlookBar::TBrOutlookBar(QWidget *parent) : QToolBox(parent)
{
    setObjectName(QStringLiteral("mxOLBar"));
    setMinimumWidth(160);
}

int TBrOutlookBar::AddHeader(const QString &caption)
{
    auto *list = new QListWidget(this);
    list->setViewMode(QListView::ListMode);
    list->setIconSize(QSize(32, 32));
    list->setSpacing(3);
    list->setWordWrap(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    QPalette p = list->palette();
    p.setColor(QPalette::Base, QColor(0x6d, 0x7f, 0x99));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xa9, 0xb4, 0xc4));
    list->setPalette(p);
    const int header = addItem(list, caption);
    m_actions.append(QList<std::function<void()>>());
    auto run = [this, list, header](QListWidgetItem *item) {
        const int row = list->row(item);
        if (item->flags() & Qt::ItemIsEnabled)
            ClickItem(header, row);
    };
    connect(list, &QListWidget::itemActivated, this, run);
    connect(list, &QListWidget::itemClicked, this, run);
    return header;
}

void TBrOutlookBar::AddItem(int header, const QString &caption, const QIcon &icon, bool enabled,
                            std::function<void()> action)
{
    auto *list = qobject_cast<QListWidget *>(widget(header));
    if (!list)
        return;
    auto *item = new QListWidgetItem(icon, QString(caption).remove(QLatin1Char('&')), list);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setSizeHint(QSize(0, 40));
    if (!enabled)
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    m_actions[header].append(std::move(action));
    list->doItemsLayout();
}

QStringList TBrOutlookBar::ItemCaptions(int header) const
{
    QStringList out;
    if (auto *list = qobject_cast<QListWidget *>(widget(header))) {
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
    }
    return out;
}

bool TBrOutlookBar::ItemEnabled(int header, int item) const
{
    auto *list = qobject_cast<QListWidget *>(widget(header));
    return list && item >= 0 && item < list->count() &&
           (list->item(item)->flags() & Qt::ItemIsEnabled);
}

bool TBrOutlookBar::ClickItem(int header, int item)
{
    if (!ItemEnabled(header, item))
        return false;
    const auto &action = m_actions.at(header).at(item);
    return !action || BrGuard(action);
}

void TBrOutlookBar::Clear()
{
    while (count() > 0) {
        QWidget *w = widget(0);
        removeItem(0);
        delete w;
    }
    m_actions.clear();
}

// ---------------------------------------------------------------------------------------------

TBrLink::TBrLink(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("lkMain"));
    setWindowTitle(QStringLiteral("Collegamenti"));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    acParams = addAction(BrIcon(QStringLiteral("PARAMETRI")), QStringLiteral("Parametri"));
    acManual = addAction(BrIcon(QStringLiteral("help")), QStringLiteral("Manuale"));
    acNews = addAction(BrIcon(QStringLiteral("info")), QStringLiteral("Novità"));
    acManual->setShortcut(QKeySequence::HelpContents);
    connect(acParams, &QAction::triggered, this, [this] { BrGuard([this] { RunParams(); }); });
    connect(acManual, &QAction::triggered, this, [this] { BrGuard([this] { OpenManual(); }); });
    connect(acNews, &QAction::triggered, this, [this] { BrGuard([this] { OpenNews(); }); });
}

QString TBrLink::DocumentPath(const QString &file) const
{
    if (file.isEmpty())
        return QString();
    QString f = file;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(f).isAbsolute())
        return f;
    return xpmBrGlobMainDir().GetMainDir() + QStringLiteral("DOC/") + f;
}

bool TBrLink::openDocument(const QString &file, const QString &what)
{
    const QString path = DocumentPath(file);
    QString found = path;
    if (!QFile::exists(found)) {
        const QFileInfo fi(path);
        const QString alt = BrFindFileNoCase(fi.absolutePath(), fi.fileName());
        found = alt;
    }
    if (found.isEmpty() || !QFile::exists(found)) {
        BrMessageDlg(QStringLiteral("%1 non trovato: %2").arg(what, path), mtWarning, mbOK, 0);
        return false;
    }
    return BrOpenDocument(found);
}

bool TBrLink::OpenManual()
{
    return openDocument(ManualFile, QStringLiteral("Manuale"));
}

bool TBrLink::OpenNews()
{
    return openDocument(NewsFile, QStringLiteral("Documento delle novità"));
}

bool TBrLink::RunParams()
{
    if (OnRunParams)
        return OnRunParams();
    if (!m_params)
        return false;
    return m_params->Execute();
}

// ---------------------------------------------------------------------------------------------

TfmBrMDIMain::TfmBrMDIMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fmBrMDIMain"));
    resize(1180, 760);
    mmMenu = menuBar();
    miFile = mmMenu->addMenu(QStringLiteral("&File"));
    acExit = miFile->addAction(QStringLiteral("&Esci"), this, &QWidget::close);
    acExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    miWindows = mmMenu->addMenu(QStringLiteral("F&inestre"));
    miHelp = mmMenu->addMenu(QStringLiteral("&?"));
    miAid = miHelp->addAction(BrIcon(QStringLiteral("help")), QStringLiteral("&Guida"));
    miAid->setShortcut(QKeySequence(Qt::Key_F1));
    acManual = miHelp->addAction(QStringLiteral("&Manuale"), this,
                                 [this] { BrGuard([this] { ShowManual(); }); });
    acReleaseNotes = miHelp->addAction(QStringLiteral("&Novità della versione"), this,
                                       [this] { BrGuard([this] { ShowReleaseNotes(); }); });
    miHelp->addSeparator();
    acInfo =
        miHelp->addAction(BrIcon(QStringLiteral("info")), QStringLiteral("&Informazioni su..."),
                          this, [this] { BrGuard([this] { ShowInfo(); }); });

    lkMain = new TBrLink(this);
    addToolBar(Qt::TopToolBarArea, lkMain);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    mxOLBar = new TBrOutlookBar(m_splitter);
    mxOLBar->setMinimumWidth(150);
    mdiArea = new QMdiArea(m_splitter);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QColor(0x9a, 0xa8, 0xba));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_splitter->addWidget(mxOLBar);
    m_splitter->addWidget(mdiArea);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(0, false);
    m_splitter->setSizes({201, 979});
    setCentralWidget(m_splitter);

    QAction *tile =
        miWindows->addAction(QStringLiteral("&Affianca"), this, &TfmBrMDIMain::TileWindows);
    QAction *cascade =
        miWindows->addAction(QStringLiteral("&Sovrapponi"), mdiArea, &QMdiArea::cascadeSubWindows);
    QAction *closeAll = miWindows->addAction(QStringLiteral("&Chiudi tutte"), mdiArea,
                                             &QMdiArea::closeAllSubWindows);
    miWindows->addSeparator();
    QAction *nextWin = miWindows->addAction(QStringLiteral("Finestra s&uccessiva"), mdiArea,
                                            &QMdiArea::activateNextSubWindow);
    nextWin->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    Q_UNUSED(tile);
    Q_UNUSED(cascade);
    Q_UNUSED(closeAll);
    connect(miWindows, &QMenu::aboutToShow, this, [this] {
        // The open windows, listed after the fixed entries.
        const auto acts = miWindows->actions();
        for (QAction *a : acts) {
            if (a->property("brWindowItem").toBool())
                miWindows->removeAction(a), a->deleteLater();
        }
        int n = 1;
        for (QMdiSubWindow *w : mdiArea->subWindowList()) {
            QAction *a =
                miWindows->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
            a->setProperty("brWindowItem", true);
            a->setCheckable(true);
            a->setChecked(w == mdiArea->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, w] { BringToFront(w->widget()); });
        }
    });
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateCustAct(); });

    statusBar()->setSizeGripEnabled(true);
    AddPanel(320); // panel 0: the connection
}

TfmBrMDIMain::~TfmBrMDIMain()
{
    disconnect(mdiArea, nullptr, this, nullptr);
}

QMenu *TfmBrMDIMain::AddMainMenu(const QString &caption)
{
    auto *menu = new QMenu(caption, this);
    mmMenu->insertMenu(miWindows->menuAction(), menu);
    m_catalogueMenus << menu->menuAction();
    return menu;
}

void TfmBrMDIMain::ClearCatalogueMenus()
{
    for (QAction *a : std::as_const(m_catalogueMenus)) {
        mmMenu->removeAction(a);
        a->menu()->deleteLater();
    }
    m_catalogueMenus.clear();
}

TBrStatusPanel *TfmBrMDIMain::AddPanel(int width)
{
    auto *p = new TBrStatusPanel(int(m_panels.size()), width, this);
    statusBar()->addPermanentWidget(p, width > 0 ? 0 : 1);
    m_panels << p;
    return p;
}

void TfmBrMDIMain::RefreshPanels()
{
    for (TBrStatusPanel *p : std::as_const(m_panels))
        BrGuard([this, p] { DoOnRefreshPanel(p); });
}

void TfmBrMDIMain::DoOnRefreshPanel(TBrStatusPanel *panel)
{
    if (panel->Index() == 0) {
        TBrSQLConnection *c = qqoBrGlobConn();
        if (c && c->Connected())
            panel->SetText(QStringLiteral("Database: %1 - Utente: %2")
                               .arg(QFileInfo(c->DatabaseName).fileName(), c->UserName));
        else
            panel->SetText(QStringLiteral("Non connesso"));
    }
    if (OnRefreshPanel)
        OnRefreshPanel(panel);
}

QMdiSubWindow *TfmBrMDIMain::AddMDIChild(QWidget *child)
{
    const QSize wanted = child->size().expandedTo(child->minimumSizeHint());
    QMdiSubWindow *sub = mdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(child->windowIcon().isNull() || child->windowIcon().cacheKey() ==
                                                           QApplication::windowIcon().cacheKey()
                           ? BrIcon(QStringLiteral("window"))
                           : child->windowIcon());
    auto *gen = dynamic_cast<TfmBrChildGen *>(child);
    if (gen) {
        gen->EnsureCreated();
        if (gen->OpenMaximized) {
            sub->showMaximized();
            return sub;
        }
    }
    sub->show();
    // The child keeps the size it was designed with (within the area).
    const QSize frame = sub->size() - child->size();
    sub->resize((wanted + frame).boundedTo(mdiArea->viewport()->size()));
    return sub;
}

int TfmBrMDIMain::MDIChildCount() const
{
    return int(mdiArea->subWindowList().size());
}

QList<QWidget *> TfmBrMDIMain::MDIChildren() const
{
    QList<QWidget *> out;
    for (QMdiSubWindow *w : mdiArea->subWindowList())
        out << w->widget();
    return out;
}

void TfmBrMDIMain::TileWindows()
{
    QList<QMdiSubWindow *> windows;
    const auto list = mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *w : list) {
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    }
    if (windows.isEmpty())
        return;
    // Columns and rows as square as the count allows; a window that needs more than its cell
    // keeps its least size and is moved back inside the area, so none ends out of view.
    const QRect area = mdiArea->viewport()->rect();
    const int count = int(windows.size());
    int cols = 1;
    while (cols * cols < count)
        ++cols;
    const int rows = (count + cols - 1) / cols;
    const int cellW = area.width() / cols, cellH = area.height() / rows;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *w = windows.at(i);
        if (w->isMaximized())
            w->showNormal();
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        const int width = std::min(std::max(cellW, least.width()), area.width());
        const int height = std::min(std::max(cellH, least.height()), area.height());
        const int x = std::max(0, std::min((i % cols) * cellW, area.width() - width));
        const int y = std::max(0, std::min((i / cols) * cellH, area.height() - height));
        w->setGeometry(x, y, width, height);
    }
}

void TfmBrMDIMain::BringToFront(QWidget *window)
{
    for (QMdiSubWindow *w : mdiArea->subWindowList()) {
        if (w->widget() == window) {
            if (w->isMinimized())
                w->showNormal();
            mdiArea->setActiveSubWindow(w);
            w->raise();
            return;
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TfmBrMDIMain::FormCreate()
{
    GetDefaultParams();
    RefreshPanels();
}

void TfmBrMDIMain::ShowInfo()
{
    BrMessageDlg(
        QStringLiteral("%1\nVersione %2")
            .arg(QApplication::applicationDisplayName(), QApplication::applicationVersion()),
        mtInformation, mbOK, 0);
}

void TfmBrMDIMain::ShowReleaseNotes()
{
    lkMain->OpenNews();
}

void TfmBrMDIMain::ShowManual()
{
    lkMain->OpenManual();
}

void TfmBrMDIMain::ShowReportMan()
{
    if (OnShowReportMan)
        OnShowReportMan();
}

void TfmBrMDIMain::SetDefaultParams()
{
    QSettings s;
    s.setValue(QStringLiteral("MainWindow/Geometry"), saveGeometry());
}

void TfmBrMDIMain::GetDefaultParams()
{
    QSettings s;
    const QByteArray g = s.value(QStringLiteral("MainWindow/Geometry")).toByteArray();
    if (!g.isEmpty())
        restoreGeometry(g);
}

void TfmBrMDIMain::UpdateCustAct() {}

bool TfmBrMDIMain::event(QEvent *e)
{
    if (e->type() == QEvent::Show)
        BrGuard([this] { EnsureCreated(); });
    if (e->type() == QEvent::WindowActivate && !m_activating) {
        m_activating = true;
        BrGuard([this] { FormActivate(); });
        m_activating = false;
    }
    return QMainWindow::event(e);
}

void TfmBrMDIMain::closeEvent(QCloseEvent *event)
{
    mdiArea->closeAllSubWindows();
    if (!mdiArea->subWindowList().isEmpty()) {
        event->ignore(); // a child refused (unsaved data)
        return;
    }
    SetDefaultParams();
    event->accept();
}
