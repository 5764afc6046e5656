#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class TfrReport;

// The preview window of a prepared report: page through, zoom, find a text, print, save as PDF,
// save the prepared pages and open them again.
class TfrPreviewForm : public QDialog
{
    Q_OBJECT
public:
    // Takes the report (prepared) over.
    explicit TfrPreviewForm(std::unique_ptr<TfrReport> report, QWidget *parent = nullptr);
    ~TfrPreviewForm() override;

    TfrReport *Report() const { return m_report.get(); }
    int CurrentPage() const { return m_page; } // 0-based
    double Zoom() const { return m_zoom; }     // 1 = 100%

    void FirstPage() { ShowPage(0); }
    void PriorPage() { ShowPage(m_page - 1); }
    void NextPage() { ShowPage(m_page + 1); }
    void LastPage();
    void ShowPage(int page);
    void SetZoom(double zoom);
    void ZoomToWidth();
    // Asks a file name through the dialog service and writes the PDF; false when none given.
    bool SavePdf();
    // Saves the prepared pages to a file chosen through the dialog service, or loads such a file
    // in place of the pages shown; false when no file was given.
    bool SavePrepared();
    bool OpenPrepared();
    // Shows the next page (after the current one, wrapping round) that holds the text; false
    // with a message when no page has it.
    bool FindNext(const QString &text);
    // The print dialog, then the pages.
    void PrintReport();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void render();
    std::unique_ptr<TfrReport> m_report;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLineEdit *m_findEdit = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_shown = false;
};
