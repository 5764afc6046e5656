#pragma once

#include "BrMDIMain.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class TBrApgPage;
class TBrOutlookBar;
class TfmBrMDIMain;

// A page of the catalogue: a menu of the main menu and a header of the side bar.
class TBrApgPage : public QObject
{
    Q_OBJECT
public:
    explicit TBrApgPage(QObject *parent = nullptr) : QObject(parent) {}
    QString Name;
    QString Caption;
    int Order = 0;
    // Items sorted by their Order; otherwise in the order they were added.
    bool Sorted = false;
    bool Visible = true;
    bool Enabled = true;
    bool InMenu = true;
    int ImageIndex = -1;
};

// An item of the catalogue. Execute asks BeforeExecute (which may refuse), runs the item and then
// AfterExecute; errors are shown.
class TBrAttItem : public QObject
{
    Q_OBJECT
public:
    explicit TBrAttItem(QObject *parent = nullptr) : QObject(parent) {}
    QString Name;
    TBrApgPage *ParentPage = nullptr;
    int Order = 0;
    QString Caption;
    int ImageIndex = -1;
    int HelpContext = 0;
    bool Visible = true;
    bool Enabled = true;
    QKeySequence ShortCut;

    std::function<void(TBrAttItem *item, bool &allow)> BeforeExecute;
    std::function<void(TBrAttItem *item)> AfterExecute;

    // True when the item ran (not refused, no error).
    bool Execute();

protected:
    virtual void DoExecute() = 0;
};

class TdmBrAttivazioni;

// Opens a window by class name (the class registry): modally, or as an MDI child or window;
// one instance unless MultipleInstance (the open one comes to front).
class TBrAttForm : public TBrAttItem
{
    Q_OBJECT
public:
    explicit TBrAttForm(QObject *parent = nullptr) : TBrAttItem(parent) {}
    QString ClasseForm;
    bool ModalForm = false;
    bool MultipleInstance = false;
    // The window just created, before it is shown.
    std::function<void(TBrAttForm *item, QWidget *form)> OnInizializedForm;
    // The windows of this item still open.
    QList<QWidget *> Instances() const;
    // The modal result of the last modal run.
    int LastModalResult = 0;

protected:
    void DoExecute() override;

private:
    QList<QPointer<QWidget>> m_instances;
};

// Starts a program or opens a document: Directory + FileName with the parameter text split into
// an argument list (double quotes group); never through a shell.
class TBrAttShell : public TBrAttItem
{
    Q_OBJECT
public:
    explicit TBrAttShell(QObject *parent = nullptr) : TBrAttItem(parent) {}
    QString Directory;
    QString FileName;
    QString Param;
    bool WaitEndOfProcess = false;
    int ShellStyle = 1; // normal window
    // The program (or document) and the arguments as they are passed.
    QString Target() const;
    QStringList Arguments() const;
    int LastExitCode = 0;

protected:
    void DoExecute() override;
};

// The report tree of an application code; the report engine sets the execution hook.
class TBrAttReport : public TBrAttItem
{
    Q_OBJECT
public:
    explicit TBrAttReport(QObject *parent = nullptr) : TBrAttItem(parent) {}
    QString CodAppl;
    int RptId = 0;
    int GetRptId() const { return RptId; }
    std::function<void(TBrAttReport *item)> OnExecuteReport;
    // Object of the report engine attached to this item (its tree view), owned elsewhere.
    QPointer<QObject> ReportTree;
    QObject *GetRptTreeView() const { return ReportTree; }

protected:
    void DoExecute() override;
};

// Runs a handler.
class TBrAttComponent : public TBrAttItem
{
    Q_OBJECT
public:
    explicit TBrAttComponent(QObject *parent = nullptr) : TBrAttItem(parent) {}
    std::function<void(TBrAttComponent *item)> OnExecute;

protected:
    void DoExecute() override;
};

// The catalogue: pages and items; Execute builds the main window's menus and the side bar.
class TdmBrAttivazioni : public QObject
{
    Q_OBJECT
public:
    explicit TdmBrAttivazioni(QObject *parent = nullptr);
    ~TdmBrAttivazioni() override;

    TBrApgPage *AddPage(const QString &name, const QString &caption, int order, bool sorted = true,
                        bool visible = true);
    TBrAttForm *AddForm(TBrApgPage *page, const QString &name, int order, const QString &caption,
                        const QString &classeForm, int imageIndex = -1);
    TBrAttShell *AddShell(TBrApgPage *page, const QString &name, int order, const QString &caption,
                          const QString &fileName, int imageIndex = -1);
    TBrAttReport *AddReport(TBrApgPage *page, const QString &name, int order,
                            const QString &caption, const QString &codAppl, int imageIndex = -1);
    TBrAttComponent *AddComponent(TBrApgPage *page, const QString &name, int order,
                                  const QString &caption, int imageIndex = -1);
    // Adds an item made elsewhere (another catalogue's), taking it over.
    void AddItem(TBrAttItem *item);

    QList<TBrApgPage *> Pages() const { return m_pages; }
    QList<TBrAttItem *> Items() const { return m_items; }
    TBrApgPage *FindPage(const QString &name) const;
    TBrAttItem *FindItem(const QString &name) const;

    // The side bar to fill; its main window receives the menus and the MDI children.
    void SetContainer(TBrOutlookBar *container);
    TBrOutlookBar *Container() const { return m_container; }
    TfmBrMDIMain *MainWindow() const;
    // Builds the menus and the side bar (again: replaces what an earlier call built).
    void Execute();
    // The visible pages in menu order, and the visible items of a page in their order.
    QList<TBrApgPage *> ShownPages() const;
    QList<TBrAttItem *> ShownItems(TBrApgPage *page) const;
    // The menu actions built for the items (by item name).
    QAction *MenuAction(const QString &itemName) const;

private:
    QList<TBrApgPage *> m_pages;
    QList<TBrAttItem *> m_items;
    QPointer<TBrOutlookBar> m_container;
    QList<QPointer<QMenu>> m_menus;
    QHash<QString, QPointer<QAction>> m_actions;
};

// The first open window whose caption is exactly the text (MDI children first, then top-level
// windows), or nullptr.
QWidget *FindFormByCaption(const QString &text);
