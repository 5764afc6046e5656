#include "BrReportPreview.h"

#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrReport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr double kScreenDpi = 96.0;
const QString kSizeKey = QStringLiteral("Preview/Size");

// The size the preview opens at: the one the user left it at, else a portrait page's, never
// more than the screen's free area.
QSize initialSize(const QWidget *w)
{
    QSize size = QSettings().value(kSizeKey).toSize();
    if (!size.isValid() || size.width() < 400 || size.height() < 300)
        size = QSize(900, 1000);
    if (const QScreen *screen = w->screen()) {
        const QSize avail = screen->availableGeometry().size();
        // Leave room for the window frame and the desktop's panels.
        size = size.boundedTo(QSize(avail.width() - 40, avail.height() - 60));
    }
    return size;
}
} // namespace

TfrPreviewForm::TfrPreviewForm(std::unique_ptr<TfrReport> report, QWidget *parent)
    : QDialog(parent), m_report(std::move(report))
{
    setWindowTitle(QStringLiteral("Anteprima - %1").arg(m_report->Title));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(initialSize(this));

    auto *bar = new QToolBar(this);
    bar->addAction(QStringLiteral("Prima"), this, &TfrPreviewForm::FirstPage);
    bar->addAction(QStringLiteral("Precedente"), this, &TfrPreviewForm::PriorPage);
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lbPage"));
    bar->addWidget(m_pageLabel);
    bar->addAction(QStringLiteral("Successiva"), this, &TfrPreviewForm::NextPage);
    bar->addAction(QStringLiteral("Ultima"), this, &TfrPreviewForm::LastPage);
    bar->addSeparator();
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    m_zoomBox->addItem(QStringLiteral("Larghezza pagina"), 0.0);
    for (int z : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoomBox->setCurrentIndex(3);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        const double z = m_zoomBox->itemData(i).toDouble();
        if (z == 0)
            ZoomToWidth();
        else
            SetZoom(z);
    });
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    m_findEdit = new QLineEdit(bar);
    m_findEdit->setObjectName(QStringLiteral("edFind"));
    m_findEdit->setPlaceholderText(QStringLiteral("Testo da cercare"));
    m_findEdit->setMinimumWidth(160);
    m_findEdit->setMaximumWidth(220);
    bar->addWidget(m_findEdit);
    auto find = [this] { FindNext(m_findEdit->text()); };
    connect(m_findEdit, &QLineEdit::returnPressed, this, find);
    bar->addAction(QStringLiteral("Trova"), this, find);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Apri"), this, [this] { BrGuard([this] { OpenPrepared(); }); });
    bar->addAction(QStringLiteral("Salva"), this, [this] { BrGuard([this] { SavePrepared(); }); });
    bar->addAction(QStringLiteral("Stampa"), this, [this] { BrGuard([this] { PrintReport(); }); });
    bar->addAction(QStringLiteral("Salva PDF"), this, [this] { BrGuard([this] { SavePdf(); }); });
    bar->addAction(QStringLiteral("Chiudi"), this, &QDialog::reject);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("lbPageView"));
    m_scroll->setWidget(m_pageView);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll);
    render();
}

TfrPreviewForm::~TfrPreviewForm() = default;

void TfrPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // A landscape page wider than the window opens fitted to the width.
    if (m_report->PageCount() > 0) {
        const QSizeF page = m_report->PreparedPages().at(m_page).size;
        const double pageWidthPx = page.width() / 25.4 * kScreenDpi * m_zoom;
        if (page.width() > page.height() && pageWidthPx > m_scroll->viewport()->width() - 20) {
            m_zoomBox->setCurrentIndex(0);
            ZoomToWidth();
        }
    }
}

void TfrPreviewForm::done(int result)
{
    QSettings().setValue(kSizeKey, size());
    QDialog::done(result);
}

void TfrPreviewForm::LastPage()
{
    ShowPage(m_report->PageCount() - 1);
}

void TfrPreviewForm::ShowPage(int page)
{
    if (m_report->PageCount() == 0)
        return;
    m_page = std::clamp(page, 0, m_report->PageCount() - 1);
    render();
}

void TfrPreviewForm::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    render();
}

void TfrPreviewForm::ZoomToWidth()
{
    if (m_report->PageCount() == 0)
        return;
    const double pageWidthPx =
        m_report->PreparedPages().at(m_page).size.width() / 25.4 * kScreenDpi;
    const int avail = m_scroll->viewport()->width() - 20;
    SetZoom(avail > 0 ? avail / pageWidthPx : 1.0);
}

void TfrPreviewForm::render()
{
    const int count = m_report->PageCount();
    m_pageLabel->setText(
        QStringLiteral(" Pagina %1 di %2 ").arg(count ? m_page + 1 : 0).arg(count));
    if (count == 0) {
        m_pageView->clear();
        return;
    }
    const QImage img = m_report->RenderPage(m_page, kScreenDpi * m_zoom);
    m_pageView->setPixmap(QPixmap::fromImage(img));
    m_pageView->resize(img.size());
}

bool TfrPreviewForm::SavePdf()
{
    QString path = TBrDialogService::Instance()->SaveFileName(
        QStringLiteral("Salva PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    m_report->ExportToPdf(path);
    return true;
}

namespace {
const QString kPreparedFilter = QStringLiteral("Stampa preparata (*.bps)");
}

bool TfrPreviewForm::SavePrepared()
{
    QString path = TBrDialogService::Instance()->SaveFileName(QStringLiteral("Salva stampa"),
                                                              QString(), kPreparedFilter);
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1String(".bps"), Qt::CaseInsensitive))
        path += QStringLiteral(".bps");
    m_report->SavePreparedPages(path);
    return true;
}

bool TfrPreviewForm::OpenPrepared()
{
    const QString path = TBrDialogService::Instance()->OpenFileName(QStringLiteral("Apri stampa"),
                                                                    QString(), kPreparedFilter);
    if (path.isEmpty())
        return false;
    m_report->LoadPreparedPages(path);
    setWindowTitle(QStringLiteral("Anteprima - %1").arg(m_report->Title));
    m_page = 0;
    render();
    return true;
}

bool TfrPreviewForm::FindNext(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    const int page = m_report->FindText(text, m_page + 1);
    if (page < 0) {
        BrMessageDlg(QStringLiteral("Testo non trovato: %1").arg(text), mtInformation, mbOK);
        return false;
    }
    ShowPage(page);
    return true;
}

void TfrPreviewForm::PrintReport()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, m_report->PageCount());
    if (BrExecModal(&dlg) != QDialog::Accepted)
        return;
    int from = 0, to = 0;
    if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
        from = dlg.fromPage();
        to = dlg.toPage();
    }
    m_report->Print(&printer, from, to);
}
