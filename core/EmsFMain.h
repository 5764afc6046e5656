#pragma once

#include "BrMDIMain.h"

#include <functional>

class QAction;
class QSplitter;

// The main window: the catalogue's menus and side bar, the link bar, the seat and school-year
// panels of the status bar. The first activation logs in and builds the catalogue.
class TfmEmsMain : public TfmBrMDIMain
{
    Q_OBJECT
public:
    explicit TfmEmsMain(QWidget *parent = nullptr);

    QAction *acFaq;
    QAction *Notesuinternet1;

    void FormCreate() override;
    void FormActivate() override;
    void UpdateStatusPanel(TBrStatusPanel *panel);

    // Start-up steps that belong to the report module: create it, and bind the report runner.
    std::function<void()> OnCreateReportModule;
    std::function<void()> OnBindReportRunner;

    // The support page that acFaq opens (setting "Links/FaqUrl").
    static QString FaqUrl();
    bool CatalogueBuilt() const { return m_catalogueBuilt; }
    // True once a failed login asked the window to close.
    bool LoginFailed() const { return m_loginFailed; }
    // A step after the login failed: the error was shown and the program ends.
    bool StartFailed() const { return m_startFailed; }

private:
    void openFaq();
    bool m_catalogueBuilt = false;
    bool m_loginFailed = false;
    bool m_startFailed = false;
    bool m_loggingIn = false;
};

extern TfmEmsMain *fmEmsMain;
