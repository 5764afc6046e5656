#pragma once

#include "BrReportParser.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TBrDataSet;

// A report dataset: a named dataset that the bands of a template run over. A data module owns
// its report datasets as children (object name = component name). DataSet may be left unset
// (a template then reaches the dataset only through the dataset's own name). The framework's
// selectable report datasets (TBrfrDBDataSet, with the multi-select form) are found the same way.
class TfrDBDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TfrDBDataSet(QObject *parent = nullptr, const QString &name = QString());
    TBrDataSet *DataSet = nullptr;
    // A selectable master: before a report runs over it, the select step picks the rows.
    bool ShowSelectForm = false;
};

// The select step of selectable masters: gets the report dataset (its dataset open) and fills
// rows with the 0-based rows to print; false cancels the report. The user interface installs
// the multi-select form; without a hook every row prints.
using TfrSelectHook = std::function<bool(TfrDBDataSet *dataSet, QVector<int> &rows)>;
void frSetSelectHook(const TfrSelectHook &hook);
TfrSelectHook frSelectHook();

// The names templates reach: data modules registered under their instance name ("dmEmsRpt");
// their child datasets and report datasets are found by component name, without regard to case,
// as "module.component" or as a bare component name of any module.
void frRegisterDataModule(const QString &name, QObject *module);
void frUnRegisterDataModule(const QString &name);
// The component (a TfrDBDataSet or a TBrDataSet) for a name, nullptr when unknown.
QObject *frFindComponent(const QString &name);

// ---- Templates -------------------------------------------------------------------------------

struct TfrObject
{
    enum Kind { Text, Picture, Line, Rect };
    Kind kind = Text;
    QRectF rect;     // mm, relative to the band
    QString text;    // text with [expressions]
    QString field;   // picture: the blob field
    QString printIf; // expression; empty = always
    QString format;  // display pattern of a text made of one expression
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int align = 0; // Qt alignment flags
    bool wrap = true;
    bool frame = false;     // a box around the object
    bool stretch = false;   // a text grows downwards to fit (the band grows with it)
    bool keepAspect = true; // pictures
    double penWidth = 0.3;  // mm, lines and frames
};

struct TfrBand
{
    enum Kind { Title, PageHeader, PageFooter, Summary, Header, Footer, Data, Child };
    Kind kind = Child;
    double height = 0; // mm
    QString printIf;
    QString dataSet;      // data bands
    bool newPage = false; // data bands: each record after the first starts a new page
    int level = 0;        // data bands: 0 master, 1 detail, 2 sub-detail...
    std::vector<TfrObject> objects;
    std::unique_ptr<TfrBand> header;
    std::unique_ptr<TfrBand> footer;
    std::vector<std::unique_ptr<TfrBand>> children; // per record: detail and child bands
};

struct TfrTemplate
{
    QString title;
    QSizeF pageSize{210, 297}; // mm
    double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;
    QVector<QPair<QString, QString>> variables; // name, expression
    std::unique_ptr<TfrBand> titleBand, pageHeader, pageFooter, summary;
    std::vector<std::unique_ptr<TfrBand>> body;

    // Reads the XML format (docs/reports.md); raises EBrError with the line of a fault.
    static std::unique_ptr<TfrTemplate> FromXml(const QString &xml);
};

// ---- Prepared pages --------------------------------------------------------------------------

struct TfrPageItem
{
    TfrObject::Kind kind = TfrObject::Text;
    QRectF rect; // mm, on the page
    QString text;
    QFont font; // family and point size
    int align = 0;
    bool wrap = true;
    bool frame = false;
    double penWidth = 0.3;
    QImage image;
};

struct TfrPreparedPage
{
    QSizeF size;
    QVector<TfrPageItem> items;
    QStringList Texts() const;
    QString Text() const { return Texts().join(QLatin1Char('\n')); }
};

// ---- The report ------------------------------------------------------------------------------

class TfrReport : public QObject, public TfrValueSource
{
    Q_OBJECT
public:
    explicit TfrReport(QObject *parent = nullptr);
    ~TfrReport() override;

    // The current report's context: title and id (the report tree's id).
    QString Title;
    int ReportId = 0;

    // Events of the program: before the report (before any select step); get-value (a value
    // left invalid means "not mine"); end, also after an error or a cancel.
    std::function<void(TfrReport *)> OnBeforeReport;
    std::function<void(const QString &name, QVariant &value)> OnGetValue;
    std::function<void(TfrReport *)> OnEndReport;

    void LoadFromXml(const QString &xml); // the title comes from the template when unset
    const TfrTemplate *Template() const { return m_tpl.get(); }
    // Datasets of this report only (for example in-memory summaries), found before modules.
    void AddDataSet(const QString &name, TBrDataSet *dataSet);

    // Lays the report out; every evaluation happens here. False when the user cancelled a
    // select step. Errors raise after the end event ran.
    bool PrepareReport();
    const QVector<TfrPreparedPage> &PreparedPages() const { return m_pages; }
    int PageCount() const { return int(m_pages.size()); }
    // The first page from fromPage on (wrapping round) with a text that contains text, without
    // regard to case; -1 when none has it.
    int FindText(const QString &text, int fromPage = 0) const;

    // Output of the prepared pages.
    void ExportToPdf(const QString &path) const;
    // The prepared pages in a file of the engine's own, and back (the title with them); a file
    // that is not one raises EBrError.
    void SavePreparedPages(const QString &path) const;
    void LoadPreparedPages(const QString &path);
    void Print(QPrinter *printer, int fromPage = 0, int toPage = 0) const;
    QImage RenderPage(int page, double dpi) const;
    static void PaintPage(QPainter &painter, const TfrPreparedPage &page, double dotsPerMm);

    // The get-value chain: the program's event, fields, variables.
    bool ResolveName(const QString &name, QVariant &value) override;
    // The value of a field reference ("dataset.field"); false when it names no field.
    bool FieldValue(const QString &name, QVariant &value);
    TBrDataSet *FindDataSet(const QString &name);

    // The report being prepared (nullptr outside a preparation).
    static TfrReport *Current();
    // A number that tells one preparation from every other of the program's run (0 before the
    // first): what is asked once a run is kept under it.
    quint64 RunSerial() const { return m_runSerial; }

private:
    bool selectRows(QObject *component, QVector<int> &rows);
    void runBody();
    void runData(const TfrBand &band);
    void printBand(const TfrBand &band);
    void newPage();
    void endPage();
    QString evalText(const TfrObject &obj);
    bool printable(const QString &condition);

    std::unique_ptr<TfrTemplate> m_tpl;
    QVector<TfrPreparedPage> m_pages;
    QHash<QString, QPointer<TBrDataSet>> m_ownDataSets;
    QHash<QString, QPointer<TBrDataSet>> m_cache;
    QHash<const TfrBand *, QVector<int>> m_selection;
    TfrParser m_parser{this};
    std::vector<std::pair<TBrDataSet *, int>> m_stack; // band datasets and line numbers
    QSet<QString> m_evaluating;                        // template variables being evaluated
    double m_y = 0;
    bool m_pageOpen = false;
    bool m_pageEmpty = true;
    quint64 m_runSerial = 0;
};

// The headless path: loads a template, prepares it and writes the PDF. False when cancelled.
bool frPrintReportToPdf(TfrReport &report, const QString &path);
