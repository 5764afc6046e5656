#pragma once

#include "BrReportPreview.h"

#include <QObject>
#include <QPointer>

#include <memory>

class TBrMemDataSet;
class TfrReport;
struct TSidiBuild;

// The summary of an export: one row per class, the exported pupils of each class, the report.
class TdmValxRpt : public QObject
{
    Q_OBJECT
public:
    explicit TdmValxRpt(const TSidiBuild &build, QObject *parent = nullptr);
    ~TdmValxRpt() override;

    TBrMemDataSet *cdsRiepilogo;
    TBrMemDataSet *cdsDettaglio;

    void DataModuleCreate();
    void EmptyDataSets();
    // The report over the two datasets, prepared.
    std::unique_ptr<TfrReport> PrepareSummaryReport();
    // Previews the report (not modal); the preview window.
    TfrPreviewForm *ShowSummaryReport(QWidget *parent = nullptr);
    QString TemplateXml() const;
    TfrPreviewForm *Preview() const { return m_preview; }

    // Appends a row with the values in field order; a text longer than its field keeps only
    // its first characters.
    static void AppendCut(TBrMemDataSet *ds, const QVariantList &values);

private:
    void cdsRiepilogoAfterScroll();
    const TSidiBuild &m_build;
    QPointer<TfrPreviewForm> m_preview;
};
