#include "BrAttivazioni.h"

#include "BrApplication.h"
#include "BrClassRegistry.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrForms.h"
#include "BrMDIMain.h"
#include "BrSys.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include <algorithm>

namespace {
TfmBrMDIMain *findMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *m = qobject_cast<TfmBrMDIMain *>(w))
            return m;
    }
    return nullptr;
}
} // namespace

bool TBrAttItem::Execute()
{
    if (!Enabled || !Visible)
        return false;
    bool ran = false;
    BrGuard([&] {
        bool allow = true;
        if (BeforeExecute)
            BeforeExecute(this, allow);
        if (!allow)
            return;
        DoExecute();
        ran = true;
        if (AfterExecute)
            AfterExecute(this);
    });
    return ran;
}

// ---------------------------------------------------------------------------------------------

QList<QWidget *> TBrAttForm::Instances() const
{
    QList<QWidget *> out;
    for (const auto &w : m_instances) {
        if (w)
            out << w;
    }
    return out;
}

void TBrAttForm::DoExecute()
{
    auto *catalogue = qobject_cast<TdmBrAttivazioni *>(parent());
    TfmBrMDIMain *main = catalogue ? catalogue->MainWindow() : findMainWindow();
    if (!MultipleInstance) {
        const QList<QWidget *> open = Instances();
        if (!open.isEmpty()) {
            if (main)
                main->BringToFront(open.first());
            else
                open.first()->raise();
            return;
        }
    }
    if (!TBrClassRegistry::Contains(ClasseForm))
        throw EBrError(QStringLiteral("La funzione \"%1\" non è disponibile: la finestra %2 non è "
                                      "registrata.")
                           .arg(QString(Caption).remove(QLatin1Char('&')), ClasseForm));
    QWidget *parentWidget = main ? static_cast<QWidget *>(main) : QApplication::activeWindow();
    QWidget *form = TBrClassRegistry::Create(ClasseForm, ModalForm ? parentWidget : nullptr);
    if (!form)
        throw EBrError(QStringLiteral("Impossibile creare la finestra %1").arg(ClasseForm));
    if (auto *events = dynamic_cast<TBrFormEvents *>(form)) {
        try {
            events->EnsureCreated();
        } catch (...) {
            delete form;
            throw;
        }
    }
    if (auto *child = qobject_cast<TfmBrChildGen *>(form);
        child && HelpContext && !child->HelpContext)
        child->HelpContext = HelpContext;
    if (OnInizializedForm)
        OnInizializedForm(this, form);
    m_instances << form;

    if (ModalForm) {
        if (auto *brDialog = qobject_cast<TfmBrDialog *>(form)) {
            LastModalResult = brDialog->Execute(); // frees itself unless told not to
        } else if (auto *dialog = qobject_cast<QDialog *>(form)) {
            LastModalResult = BrExecModal(dialog);
            dialog->deleteLater();
        } else {
            form->setParent(parentWidget, Qt::Window);
            form->setWindowModality(Qt::ApplicationModal);
            form->setAttribute(Qt::WA_DeleteOnClose);
            form->show();
        }
        return;
    }
    if (main && !qobject_cast<QDialog *>(form)) {
        main->AddMDIChild(form);
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

// ---------------------------------------------------------------------------------------------

QString TBrAttShell::Target() const
{
    QString dir = Directory;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString file = FileName;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(file).isAbsolute() || dir.isEmpty())
        return file;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Names from the Windows world are found without regard to case.
    const QString found = BrFindFileNoCase(dir, file);
    return found.isEmpty() ? dir + file : found;
}

QStringList TBrAttShell::Arguments() const
{
    return QProcess::splitCommand(Param);
}

void TBrAttShell::DoExecute()
{
    const QString target = Target();
    const QFileInfo fi(target);
    if (!fi.exists())
        throw EBrError(
            QStringLiteral("Programma non trovato: %1").arg(QDir::toNativeSeparators(target)));
    if (!fi.isExecutable() || fi.isDir()) {
        // A document: the desktop opens it with its program.
        if (!BrOpenDocument(target))
            throw EBrError(
                QStringLiteral("Impossibile aprire %1").arg(QDir::toNativeSeparators(target)));
        return;
    }
    if (WaitEndOfProcess) {
        QProcess p;
        p.setProgram(target);
        p.setArguments(Arguments());
        p.setWorkingDirectory(fi.absolutePath());
        p.start();
        if (!p.waitForStarted())
            throw EBrError(
                QStringLiteral("Impossibile avviare %1: %2").arg(target, p.errorString()));
        // The windows keep painting while the program runs; the user's input waits for its end.
        if (p.state() != QProcess::NotRunning) {
            QEventLoop loop;
            QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
            QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (p.state() != QProcess::NotRunning)
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            QApplication::restoreOverrideCursor();
        }
        LastExitCode = p.exitCode();
        return;
    }
    QString error;
    if (!BrStartDetached(target, Arguments(), fi.absolutePath(), &error))
        throw EBrError(QStringLiteral("Impossibile avviare %1: %2").arg(target, error));
}

// ---------------------------------------------------------------------------------------------

void TBrAttReport::DoExecute()
{
    if (!OnExecuteReport)
        throw EBrError(QStringLiteral("Le stampe non sono disponibili."));
    OnExecuteReport(this);
}

void TBrAttComponent::DoExecute()
{
    if (OnExecute)
        OnExecute(this);
}

// ---------------------------------------------------------------------------------------------

TdmBrAttivazioni::TdmBrAttivazioni(QObject *parent) : QObject(parent) {}

TdmBrAttivazioni::~TdmBrAttivazioni()
{
    for (const auto &m : std::as_const(m_menus))
        delete m.data();
}

TBrApgPage *TdmBrAttivazioni::AddPage(const QString &name, const QString &caption, int order,
                                      bool sorted, bool visible)
{
    auto *p = new TBrApgPage(this);
    p->Name = name;
    p->setObjectName(name);
    p->Caption = caption;
    p->Order = order;
    p->Sorted = sorted;
    p->Visible = visible;
    m_pages << p;
    return p;
}

void TdmBrAttivazioni::AddItem(TBrAttItem *item)
{
    item->setParent(this);
    if (item->objectName().isEmpty())
        item->setObjectName(item->Name);
    m_items << item;
}

namespace {
template <class T>
T *makeItem(TdmBrAttivazioni *cat, TBrApgPage *page, const QString &name, int order,
            const QString &caption, int image)
{
    auto *i = new T(cat);
    i->Name = name;
    i->ParentPage = page;
    i->Order = order;
    i->Caption = caption;
    i->ImageIndex = image;
    cat->AddItem(i);
    return i;
}
} // namespace

TBrAttForm *TdmBrAttivazioni::AddForm(TBrApgPage *page, const QString &name, int order,
                                      const QString &caption, const QString &classeForm, int image)
{
    auto *i = makeItem<TBrAttForm>(this, page, name, order, caption, image);
    i->ClasseForm = classeForm;
    return i;
}

TBrAttShell *TdmBrAttivazioni::AddShell(TBrApgPage *page, const QString &name, int order,
                                        const QString &caption, const QString &fileName, int image)
{
    auto *i = makeItem<TBrAttShell>(this, page, name, order, caption, image);
    i->FileName = fileName;
    return i;
}

TBrAttReport *TdmBrAttivazioni::AddReport(TBrApgPage *page, const QString &name, int order,
                                          const QString &caption, const QString &codAppl, int image)
{
    auto *i = makeItem<TBrAttReport>(this, page, name, order, caption, image);
    i->CodAppl = codAppl;
    return i;
}

TBrAttComponent *TdmBrAttivazioni::AddComponent(TBrApgPage *page, const QString &name, int order,
                                                const QString &caption, int image)
{
    return makeItem<TBrAttComponent>(this, page, name, order, caption, image);
}

TBrApgPage *TdmBrAttivazioni::FindPage(const QString &name) const
{
    for (TBrApgPage *p : m_pages) {
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

TBrAttItem *TdmBrAttivazioni::FindItem(const QString &name) const
{
    for (TBrAttItem *i : m_items) {
        if (i->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return nullptr;
}

void TdmBrAttivazioni::SetContainer(TBrOutlookBar *container)
{
    m_container = container;
}

TfmBrMDIMain *TdmBrAttivazioni::MainWindow() const
{
    if (m_container) {
        for (QWidget *w = m_container; w; w = w->parentWidget()) {
            if (auto *m = qobject_cast<TfmBrMDIMain *>(w))
                return m;
        }
    }
    return findMainWindow();
}

QList<TBrApgPage *> TdmBrAttivazioni::ShownPages() const
{
    QList<TBrApgPage *> out;
    for (TBrApgPage *p : m_pages) {
        if (p->Visible)
            out << p;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TBrApgPage *a, const TBrApgPage *b) { return a->Order < b->Order; });
    return out;
}

QList<TBrAttItem *> TdmBrAttivazioni::ShownItems(TBrApgPage *page) const
{
    QList<TBrAttItem *> out;
    for (TBrAttItem *i : m_items) {
        if (i->ParentPage == page && i->Visible)
            out << i;
    }
    if (page->Sorted)
        std::stable_sort(out.begin(), out.end(), [](const TBrAttItem *a, const TBrAttItem *b) {
            return a->Order < b->Order;
        });
    return out;
}

QAction *TdmBrAttivazioni::MenuAction(const QString &itemName) const
{
    return m_actions.value(itemName.toLower());
}

void TdmBrAttivazioni::Execute()
{
    TfmBrMDIMain *main = MainWindow();
    if (main)
        main->ClearCatalogueMenus();
    m_menus.clear();
    m_actions.clear();
    if (m_container)
        m_container->Clear();
    for (TBrApgPage *page : ShownPages()) {
        const QList<TBrAttItem *> items = ShownItems(page);
        if (items.isEmpty())
            continue;
        QMenu *menu = main && page->InMenu ? main->AddMainMenu(page->Caption) : nullptr;
        if (menu) {
            menu->setEnabled(page->Enabled);
            m_menus << menu;
        }
        const int header =
            m_container ? m_container->AddHeader(QString(page->Caption).remove(QLatin1Char('&')))
                        : -1;
        for (TBrAttItem *item : items) {
            const QIcon icon =
                main && item->ImageIndex >= 0 ? main->ImageList.Items(item->ImageIndex) : QIcon();
            const bool enabled = item->Enabled && page->Enabled;
            QPointer<TBrAttItem> guarded(item);
            auto run = [guarded] {
                if (guarded)
                    guarded->Execute();
            };
            if (menu) {
                QAction *a = menu->addAction(icon, item->Caption, this, run);
                a->setEnabled(enabled);
                a->setObjectName(item->Name);
                if (!item->ShortCut.isEmpty())
                    a->setShortcut(item->ShortCut);
                m_actions.insert(item->Name.toLower(), a);
            }
            if (header >= 0)
                m_container->AddItem(header, item->Caption, icon, enabled, run);
        }
    }
}

QWidget *FindFormByCaption(const QString &text)
{
    if (TfmBrMDIMain *main = findMainWindow()) {
        for (QWidget *w : main->MDIChildren()) {
            if (w && w->windowTitle() == text)
                return w;
        }
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == text && !qobject_cast<TfmBrMDIMain *>(w))
            return w;
    }
    return nullptr;
}
