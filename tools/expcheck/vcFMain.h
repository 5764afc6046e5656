#pragma once

#include "BrClientDataSet.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QPlainTextEdit;
class QPushButton;

// The export checker's window: the check of the three check packets, the repair of
// VALUTAZ.TXT and the copy of the ten export files run once at start; the window then shows
// the report, which "Stampa" opens in the text viewer.
class TfmMain : public QDialog
{
    Q_OBJECT
public:
    // argument: the program's first argument, the folder of the exported files.
    explicit TfmMain(const QString &argument, QWidget *parent = nullptr);
    ~TfmMain() override;

    // The start sequence. False after a parameter error (shown): the program ends.
    bool FormCreate();

    QString Folder() const { return m_folder; }
    QString ReportFileName() const { return m_reportFile; }
    QStringList ReportLines() const { return m_lines; }
    // The program that shows the report; empty: the desktop's viewer for text files.
    QString ViewerProgram;

    // The ten export files, in copy order.
    static const QStringList &ExportFiles();

    QPlainTextEdit *meOut = nullptr;
    QPushButton *buStampa = nullptr;
    QPushButton *buChiudi = nullptr;
    QAction *acStampa = nullptr;
    QAction *acChiudi = nullptr;

public slots:
    void acStampaExecute();
    void acChiudiExecute();

protected:
    void closeEvent(QCloseEvent *event) override; // FormClose
    void showEvent(QShowEvent *event) override;

private:
    void PrintReportHeader();
    void CheckCommissions();
    void CheckInternalCommissioners();
    void CheckCandidates();
    void RepairValutazFile();
    void CopyExportFiles();

    struct Missing
    {
        const char *Field;
        const char *Line;
    };
    void runCheck(const QString &packet, const QString &title,
                  const std::function<QString(int)> &anomaly, const QList<Missing> &fields,
                  const QStringList &alsoRead = {});
    void add(const QString &line);
    void clearReport();
    void deleteReportFile();

    QString m_argument;
    QString m_folder;
    QString m_reportFile;
    QStringList m_lines;
    TBrClientDataSet cdsV;
};
