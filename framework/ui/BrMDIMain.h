#pragma once

#include "BrForms.h"
#include "BrIcons.h"
#include "BrParamManager.h"

#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <QToolBox>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QToolBar;
class TBrParamManager;
class TBrStringList;

// One panel of the status bar.
class TBrStatusPanel : public QLabel
{
    Q_OBJECT
public:
    TBrStatusPanel(int index, int width, QWidget *parent = nullptr);
    int Index() const { return m_index; }
    void SetText(const QString &text) { setText(text); }
    QString Text() const { return text(); }

private:
    int m_index;
};

// The side bar: headers with their items (icon, caption), one header open at a time.
class TBrOutlookBar : public QToolBox
{
    Q_OBJECT
public:
    explicit TBrOutlookBar(QWidget *parent = nullptr);
    int AddHeader(const QString &caption);
    // An item of a header; disabled items are shown greyed and do nothing.
    void AddItem(int header, const QString &caption, const QIcon &icon, bool enabled,
                 std::function<void()> action);
    int HeaderCount() const { return count(); }
    QStringList ItemCaptions(int header) const;
    bool ItemEnabled(int header, int item) const;
    // Runs an item as a click would.
    bool ClickItem(int header, int item);
    void SetActiveHeader(int header) { setCurrentIndex(header); }
    void Clear();

private:
    QList<QList<std::function<void()>>> m_actions;
};

// The link bar: the parameter manager, the manual and the news document.
class TBrLink : public QToolBar
{
    Q_OBJECT
public:
    explicit TBrLink(QWidget *parent = nullptr);
    void SetParametri(TBrParamManager *manager) { m_params = manager; }
    TBrParamManager *Parametri() const { return m_params; }
    QString ManualFile;
    QString NewsFile;
    int AreaType = 0;
    // The document's full path: relative names are taken from the main folder's DOC folder.
    QString DocumentPath(const QString &file) const;
    bool OpenManual();
    bool OpenNews();
    // The "Parametri" button: the program's own action when it sets one (the catalogue item
    // with its checks and follow-ups), else the parameter dialog.
    bool RunParams();
    std::function<bool()> OnRunParams;

    QAction *acParams;
    QAction *acManual;
    QAction *acNews;

private:
    bool openDocument(const QString &file, const QString &what);
    QPointer<TBrParamManager> m_params;
};

// The main window of an MDI program: menu, link bar, side bar, MDI area and the status bar
// (panel 0 is the framework's: the connection; windows add their own panels).
class TfmBrMDIMain : public QMainWindow, public TBrFormEvents
{
    Q_OBJECT
public:
    explicit TfmBrMDIMain(QWidget *parent = nullptr);
    ~TfmBrMDIMain() override;

    QMenuBar *mmMenu;
    QMenu *miFile;
    QMenu *miWindows;
    QMenu *miHelp;
    QAction *miAid;
    QAction *acInfo;
    QAction *acReleaseNotes;
    QAction *acManual;
    QAction *acExit;
    TBrLink *lkMain;
    TBrOutlookBar *mxOLBar;
    QMdiArea *mdiArea;
    TBrImageList ImageList;
    QString HelpFile;

    // The catalogue's menus go before the Windows menu.
    QMenu *AddMainMenu(const QString &caption);
    void ClearCatalogueMenus();

    TBrStatusPanel *AddPanel(int width);
    int PanelCount() const { return int(m_panels.size()); }
    TBrStatusPanel *Panels(int index) const { return m_panels.value(index); }
    // Calls the panel-refresh event for every panel.
    void RefreshPanels();
    std::function<void(TBrStatusPanel *panel)> OnRefreshPanel;

    // MDI children.
    QMdiSubWindow *AddMDIChild(QWidget *child);
    int MDIChildCount() const;
    QList<QWidget *> MDIChildren() const;
    // Shows and brings a child (or any window) to front.
    void BringToFront(QWidget *window);
    // "Affianca": the open windows side by side in the area, none of them out of view.
    void TileWindows();

    void FormCreate() override;
    // The window became active (the program's first activation does the login).
    virtual void FormActivate() {}

    virtual void ShowInfo();
    virtual void ShowReleaseNotes();
    virtual void ShowManual();
    virtual void ShowReportMan();
    virtual void DoOnRefreshPanel(TBrStatusPanel *panel);
    virtual void SetDefaultParams();
    virtual void GetDefaultParams();
    virtual void UpdateCustAct();
    std::function<void()> OnShowReportMan;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QList<TBrStatusPanel *> m_panels;
    QList<QAction *> m_catalogueMenus;
    QSplitter *m_splitter;
    bool m_activating = false;
};
