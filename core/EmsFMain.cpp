#include "EmsFMain.h"

#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrGlobalVar.h"
#include "BrSQLConnection.h"
#include "BrStringList.h"
#include "BrSys.h"
#include "EmsMAtt.h"
#include "EmsMConn.h"
#include "EmsMParams.h"
#include "EmsUUtil.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QSettings>
#include <QUrl>

TfmEmsMain *fmEmsMain = nullptr;

TfmEmsMain::TfmEmsMain(QWidget *parent) : TfmBrMDIMain(parent)
{
    setObjectName(QStringLiteral("fmEmsMain"));
    setWindowTitle(QStringLiteral("Orma"));
    HelpFile = QStringLiteral("HtmlHelp.chm");
    mxOLBar->setObjectName(QStringLiteral("mxOLBar"));
    mxOLBar->setFixedWidth(201);
    if (miAid)
        miAid->setVisible(false);
    acFaq = new QAction(QStringLiteral("Note su internet"), this);
    acFaq->setObjectName(QStringLiteral("acFaq"));
    acFaq->setProperty("Category", QStringLiteral("Internet"));
    acFaq->setStatusTip(QStringLiteral("Browse URL"));
    acFaq->setToolTip(QStringLiteral("Browse URL"));
    acFaq->setEnabled(!FaqUrl().isEmpty());
    connect(acFaq, &QAction::triggered, this, [this] { openFaq(); });
    Notesuinternet1 = miHelp->addAction(acFaq->text());
    Notesuinternet1->setObjectName(QStringLiteral("Notesuinternet1"));
    connect(Notesuinternet1, &QAction::triggered, acFaq, &QAction::trigger);
    Notesuinternet1->setEnabled(acFaq->isEnabled());
    lkMain->AreaType = 1; // the exam office's area
    EnsureCreated();
}

QString TfmEmsMain::FaqUrl()
{
    QSettings settings(QStringLiteral("ems"), QStringLiteral("ems"));
    return settings.value(QStringLiteral("Links/FaqUrl")).toString();
}

void TfmEmsMain::openFaq()
{
    const QString url = FaqUrl();
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

void TfmEmsMain::FormCreate()
{
    const QStringList standard = {
        QStringLiteral("ALUNNI"),      QStringLiteral("REPLACE"),    QStringLiteral("KCBORARI"),
        QStringLiteral("COMMISSIONI"), QStringLiteral("COMMTIPO"),   QStringLiteral("VOTOTIPO"),
        QStringLiteral("CANDPRES"),    QStringLiteral("BRENA"),      QStringLiteral("PIANISTUDIO"),
        QStringLiteral("IMPORTDATA"),  QStringLiteral("EXPORTDATI"), QStringLiteral("IMPORTDATI"),
        QStringLiteral("PARAMETRI"),   QStringLiteral("FIRME"),      QStringLiteral("ALUPOSFIN"),
        QStringLiteral("STAMPE")};
    const QStringList own = {QStringLiteral("SCIOSELA"), QStringLiteral("ZCREFRM"),
                             QStringLiteral("MEESMIUR"), QStringLiteral("DIPLOMI"),
                             QStringLiteral("TRADUZIONI")};
    ImageList.Clear();
    LoadDefaultImages(ImageList, standard, 3);
    LoadImages(ImageList, own, 3);

    TfmBrMDIMain::FormCreate();
    if (dmEmsParams) {
        lkMain->SetParametri(dmEmsParams->xpmBruParams);
        SetBrDefaultParamManager(dmEmsParams->xpmBruParams);
    }
    // The button runs the catalogue item: open windows are refused, and the status bar and the
    // report statements follow the new parameters.
    lkMain->OnRunParams = [] {
        return dmEmsAtt && dmEmsAtt->xacParam && dmEmsAtt->xacParam->Execute();
    };
    AddPanel(250);
    AddPanel(80);
    OnRefreshPanel = [this](TBrStatusPanel *p) { UpdateStatusPanel(p); };
    lkMain->ManualFile = QStringLiteral("EmsMan.pdf");
    lkMain->NewsFile = xpmBrGlobMainDir().GetMainDir() + QStringLiteral("DOC/ems/ems_notizie.pdf");
}

void TfmEmsMain::FormActivate()
{
    TfmBrMDIMain::FormActivate();
    // Activations while the login is open, or after it failed, do nothing.
    if (!dmEmsConn || dmEmsConn->xqoMain->Connected() || m_loggingIn || m_loginFailed ||
        m_startFailed)
        return;
    m_loggingIn = true;
    const bool connected = dmEmsConn->OpenConnection();
    m_loggingIn = false;
    if (!connected) {
        // Asked after the activation has finished: the program ends.
        m_loginFailed = true;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    try {
        TBrParamManager *params = dmEmsParams ? dmEmsParams->xpmBruParams : nullptr;
        if (params) {
            params->SetConnection(dmEmsConn->xqoMain);
            params->Load();
        }
        CheckSchoolYearParam(params);
        if (OnCreateReportModule)
            OnCreateReportModule();
        if (dmEmsAtt && !m_catalogueBuilt) {
            dmEmsAtt->SetContainer(mxOLBar);
            dmEmsAtt->Execute();
            m_catalogueBuilt = true;
            if (mxOLBar->HeaderCount() > 0)
                mxOLBar->SetActiveHeader(0);
        }
        if (OnBindReportRunner)
            OnBindReportRunner();
        RefreshPanels();
    } catch (const std::exception &e) {
        // A main window without its catalogue is of no use: the error is shown and the program
        // ends, as after a failed login.
        BrShowException(e);
        m_startFailed = true;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TfmEmsMain::UpdateStatusPanel(TBrStatusPanel *panel)
{
    if (!panel)
        return;
    if (panel->Index() == 1) {
        const QVariant v = GetBruParamValue(EmsKey::DwgId);
        if (!BrVariant::IsNull(v))
            panel->SetText(BrVariant::ToString(v));
    } else if (panel->Index() == 2) {
        const QVariant v = GetBruParamValue(EmsKey::AnsId);
        if (!BrVariant::IsNull(v)) {
            bool ok = false;
            const int n = BrVariant::ToString(v).trimmed().toInt(&ok);
            panel->SetText(ok && n != 0 ? QStringLiteral("%1/%2").arg(n).arg(n + 1)
                                        : QStringLiteral("N/A"));
        }
    }
}
