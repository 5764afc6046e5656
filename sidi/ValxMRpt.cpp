/*
 * Holds the result of an export in two memory data sets and prints them as a master-detail
 * summary. The summary set has one row per class with its totals, the detail set the pupils; both
 * are linked by ICLSID through a filter renewed whenever the summary scrolls. The build's
 * Evaluations flag selects the detail fields and the matching report columns, so the two must be
 * changed together. For a preview the template is composed as XML, loaded into a report with both
 * sets, and prepared from the first class.
 */
#include "ValxMRpt.h"

#include "BrMemDataSet.h"
#include "BrReport.h"
#include "BrReportPreview.h"
#include "SidiBuild.h"

namespace {
// One report column. The width is in the template's units, and TemplateXml adds the widths up to
// place the columns side by side.
struct Col
{
    const char *head1;
    // An empty string here gives a heading of a single line.
    const char *head2;
    // Must name a field that DataModuleCreate defines for the same kind of build, since it is put
    // into the template as a reference to cdsDettaglio.
    const char *field;
    double width;
};

// The detail columns, left to right, with their two-line headings.
const Col kValxCols[] = {
    {"NR.", "REG.", "POSREG", 9},
    {"CANDIDATO", "", "ALUNNO", 42},
    {"CODICE SIDI", "", "sanacodalusidi", 24},
    {"CODICE", "PRESENZA", "CODPRES", 14},
    {"PROVA", "DIFF.", "PROVADIFF", 10},
    {"ATTESTATO", "EX ART. 13 DPR 23/7/1998", "ATTESTATO", 22},
    {"TIPO", "CAND.", "TIPOCAN", 9},
    {"TOT.", "CREDITO", "ITOTCREDITO", 12},
    {"PUNT.", "1 SC.", "P1S", 9},
    {"UN. ", "1 SC.", "UN1S", 8},
    {"PUNT.", "2 SC.", "P2S", 9},
    {"UN. ", "2 SC.", "UN2S", 8},
    {"PUNT.", "COLL.", "PC", 9},
    {"UN. ", "COLL.", "UNCO", 8},
    {"BONUS", "", "PB", 10},
    {"PUNT.", "TOTALE", "PTOT", 11},
    {"LODE", "", "LODE", 9},
    {"DATA", "DELIBERA", "DCANDATADELIBCMM", 17},
    {"MESE", "SESSIONE", "SCANMESESESES", 15},
};
// Columns for builds without evaluations. The widths add up to 257, those of the table above to
// 255; both fit the 277 used for the title, which leaves about 20 for a further column.
const Col kCrdxCols[] = {
    {"Posizione", "registro", "ISITPOSREG", 16},
    {"Alunno", "", "ALUNNO", 60},
    {"Codice SIDI", "", "sanacodalusidi", 28},
    {"Ammesso", "all'esame", "ammesso_esame", 16},
    {"Credito", "3° anno", "iCre3Anno", 16},
    {"Credito", "4° anno", "iCre4Anno", 16},
    {"Credito", "5° anno", "iCre5Anno", 16},
    {"Requisiti", "per la lode", "sLode", 18},
    {"Disabilità", "", "Disabilita", 16},
    {"DSA", "", "DSA", 12},
    {"Credito", "Totale", "iTotCredito", 16},
    {"Presenza delibera", "di ammissione", "delib_amm", 27},
};

// The ampersand has to be replaced first. Done last, it would also change the entities just
// written, turning "&lt;" into "&amp;lt;".
QString esc(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    r.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    r.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    r.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return r;
}
} // namespace

TdmValxRpt::TdmValxRpt(const TSidiBuild &build, QObject *parent) : QObject(parent), m_build(build)
{
    setObjectName(QStringLiteral("dm%1Rpt").arg(build.ClassPrefix));
    cdsRiepilogo = new TBrMemDataSet(this);
    cdsRiepilogo->Name = QStringLiteral("cdsRiepilogo");
    cdsRiepilogo->setObjectName(cdsRiepilogo->Name);
    cdsDettaglio = new TBrMemDataSet(this);
    cdsDettaglio->Name = QStringLiteral("cdsDettaglio");
    cdsDettaglio->setObjectName(cdsDettaglio->Name);
    DataModuleCreate();
    // Connected after the fields exist, so creating the data sets does not already run the
    // handler.
    connect(cdsRiepilogo, &TBrDataSet::AfterScroll, this, [this] { cdsRiepilogoAfterScroll(); });
}

TdmValxRpt::~TdmValxRpt()
{
    // The preview's report was given the data sets owned by this module. The preview therefore
    // goes first; the sets, as children, are destroyed after this body.
    delete m_preview;
}

// The order of the definitions matters: AppendCut matches values to fields by position, so a field
// inserted in the middle shifts those after it for whoever fills the sets.
void TdmValxRpt::DataModuleCreate()
{
    cdsRiepilogo->AddFieldDef(QStringLiteral("ICLSID"), ftInteger);
    cdsRiepilogo->AddFieldDef(QStringLiteral("SCLSDESC"), ftString, 150);
    cdsRiepilogo->AddFieldDef(QStringLiteral("TOTALU"), ftInteger);
    cdsRiepilogo->AddFieldDef(QStringLiteral("TOTALUOK"), ftInteger);
    cdsRiepilogo->AddFieldDef(QStringLiteral("TOTALUSCARTATI"), ftInteger);
    if (m_build.Evaluations)
        cdsRiepilogo->AddFieldDef(QStringLiteral("CODCOMM"), ftString, 9);
    cdsRiepilogo->CreateDataSet();

    auto s = [this](const char *n, int size) {
        cdsDettaglio->AddFieldDef(QString::fromLatin1(n), ftString, size);
    };
    auto i = [this](const char *n) {
        cdsDettaglio->AddFieldDef(QString::fromLatin1(n), ftInteger);
    };
    i("ICLSID");
    s("ALUNNO", 200);
    s("sanacodalusidi", 22);
    if (m_build.Evaluations) {
        s("CODPRES", 1);
        s("PROVADIFF", 1);
        s("ATTESTATO", 1);
        // P3S, like UN3S below, is held in the data set but has no column in the report.
        for (const char *n : {"P1S", "P2S", "P3S", "PC", "PB", "PTOT"})
            i(n);
        s("LODE", 2);
        s("TIPOCAN", 1);
        for (const char *n : {"UN1S", "UN2S", "UN3S", "UNCO"})
            s(n, 2);
        i("POSREG");
        i("ITOTCREDITO");
        s("DCANDATADELIBCMM", 10);
        s("SCANMESESESES", 2);
    } else {
        s("ammesso_esame", 2);
        i("iCre3Anno");
        i("iCre4Anno");
        i("iCre5Anno");
        s("sLode", 2);
        s("Disabilita", 2);
        s("DSA", 2);
        i("iTotCredito");
        s("delib_amm", 2);
        i("ISITPOSREG");
    }
    cdsDettaglio->CreateDataSet();
}

// Takes off the class filter left by the scroll handler before clearing the rows of both sets.
void TdmValxRpt::EmptyDataSets()
{
    cdsDettaglio->SetFiltered(false);
    cdsRiepilogo->EmptyDataSet();
    cdsDettaglio->EmptyDataSet();
}

// Cuts text to the declared field size before appending: "1234567890" becomes "123456789" in the
// nine-character CODCOMM. Nulls stay null, numbers pass unchanged, and a list shorter or longer
// than the fields is only checked as far as both reach.
void TdmValxRpt::AppendCut(TBrMemDataSet *ds, const QVariantList &values)
{
    QVariantList v = values;
    for (int k = 0; k < v.size() && k < ds->FieldCount(); ++k) {
        const TBrField *f = ds->Fields(k);
        if (f->DataType == ftString && f->Size > 0 && !v[k].isNull())
            v[k] = v[k].toString().left(f->Size);
    }
    ds->AppendRecord(v);
}

void TdmValxRpt::cdsRiepilogoAfterScroll()
{
    // The detail follows the current class, by its id.
    try {
        cdsDettaglio->SetFiltered(false);
        // An empty summary has no current id to read. The separate flag then rejects all detail
        // rows, so the result does not rest on -1 never occurring as an id.
        const int cls = cdsRiepilogo->IsEmpty()
                            ? -1
                            : cdsRiepilogo->FieldByName(QStringLiteral("ICLSID"))->AsInteger();
        const bool none = cdsRiepilogo->IsEmpty();
        // The id is captured by value, so the filter stays with this class until the next scroll
        // installs a new one.
        cdsDettaglio->SetFilter([this, cls, none](const TBrDataSet::Row &row) {
            return !none && cdsDettaglio->Value(row, QStringLiteral("ICLSID")).toInt() == cls;
        });
        cdsDettaglio->SetFiltered(true);
        cdsDettaglio->First();
    } catch (...) {
    }
}

// Composes the template for the current build. The detail band is nested in the master band, so
// the pupils print under their class, and the column headings belong to the master and repeat for
// each class.
QString TdmValxRpt::TemplateXml() const
{
    const bool valx = m_build.Evaluations;
    QString x = QStringLiteral("<report title=\"Riepilogo esportazione\" orientation=\"landscape\" "
                               "margins=\"10 10 10 10\">\n");
    x += QStringLiteral("<pageFooter height=\"6\"><text left=\"0\" top=\"1\" width=\"277\" "
                        "height=\"4\" size=\"7\" align=\"right\">Pagina [PAGE#] di "
                        "[TOTALPAGES]</text></pageFooter>\n");
    // The caption becomes part of the markup, so it is escaped; an "&" in it would otherwise break
    // the XML.
    x += QStringLiteral(
             "<title height=\"10\"><text left=\"0\" top=\"0\" width=\"277\" "
             "height=\"8\" size=\"12\" bold=\"true\" align=\"center\">%1</text></title>\n")
             .arg(esc(m_build.Caption.trimmed()));
    // The bracketed names are left for the report to fill in; escaping does not touch brackets.
    // CODCOMM appears only in the first variant because only evaluation builds define that field.
    const QString line =
        valx ? QStringLiteral("[cdsRiepilogo.SCLSDESC], commissione [cdsRiepilogo.CODCOMM] - "
                              "Totale alunni: [cdsRiepilogo.TOTALU] di cui "
                              "[cdsRiepilogo.TOTALUOK] esportati e "
                              "[cdsRiepilogo.TOTALUSCARTATI] scartati per dati non validi")
             : QStringLiteral("[cdsRiepilogo.SCLSDESC] - Totale alunni: [cdsRiepilogo.TOTALU] "
                              "di cui [cdsRiepilogo.TOTALUOK] esportati e "
                              "[cdsRiepilogo.TOTALUSCARTATI] scartati per dati non validi");
    x += QStringLiteral("<master dataset=\"cdsRiepilogo\" height=\"20\">\n");
    x += QStringLiteral("<text left=\"0\" top=\"2\" width=\"16\" height=\"5\" bold=\"true\" "
                        "size=\"9\">Classe:</text>\n");
    x += QStringLiteral("<text left=\"16\" top=\"2\" width=\"261\" height=\"5\" size=\"9\">%1"
                        "</text>\n")
             .arg(esc(line));
    x += QStringLiteral("<text left=\"0\" top=\"8\" width=\"100\" height=\"4\" size=\"8\" "
                        "bold=\"true\">Dettaglio alunni esportati :</text>\n");
    // Table and count are chosen by the same flag, as the tables differ in length: 19 columns
    // against 12.
    const Col *cols = valx ? kValxCols : kCrdxCols;
    const int n = valx ? int(std::size(kValxCols)) : int(std::size(kCrdxCols));
    double left = 0;
    QString heads, cells;
    for (int k = 0; k < n; ++k) {
        const Col &c = cols[k];
        const QString head =
            c.head2[0] ? QString::fromUtf8(c.head1) + QLatin1Char('\n') + QString::fromUtf8(c.head2)
                       : QString::fromUtf8(c.head1);
        // Headings start at 12 and are 8 high, which ends them exactly at the master band's height
        // of 20, directly above the first pupil row.
        heads += QStringLiteral("<text left=\"%1\" top=\"12\" width=\"%2\" height=\"8\" "
                                "size=\"5.5\" bold=\"true\" frame=\"true\">%3</text>\n")
                     .arg(left)
                     .arg(c.width)
                     .arg(esc(head));
        cells += QStringLiteral("<text left=\"%1\" top=\"0\" width=\"%2\" height=\"4.5\" "
                                "size=\"6.5\" frame=\"true\" wrap=\"false\">[cdsDettaglio.%3]"
                                "</text>\n")
                     .arg(left)
                     .arg(c.width)
                     .arg(QString::fromLatin1(c.field));
        // Heading and cell of a column share this offset, which keeps them aligned. The first
        // table starts its columns at 0, 9, 51, 75 and so on.
        left += c.width;
    }
    x += heads;
    x += QStringLiteral("<detail dataset=\"cdsDettaglio\" height=\"4.5\">\n") + cells +
         QStringLiteral("</detail>\n");
    x += QStringLiteral("<band height=\"4\"></band>\n");
    x += QStringLiteral("</master>\n</report>\n");
    return x;
}

// The sets are registered under the names the template refers to, before it is loaded. Moving to
// the first class beforehand makes the report start there, wherever the summary stood.
std::unique_ptr<TfrReport> TdmValxRpt::PrepareSummaryReport()
{
    auto r = std::make_unique<TfrReport>();
    r->AddDataSet(QStringLiteral("cdsRiepilogo"), cdsRiepilogo);
    r->AddDataSet(QStringLiteral("cdsDettaglio"), cdsDettaglio);
    r->LoadFromXml(TemplateXml());
    cdsRiepilogo->First();
    r->PrepareReport();
    return r;
}

// Only one preview exists at a time: the previous one is deleted before the next is built. The
// form deletes itself when closed, so the returned pointer is good only until then.
TfrPreviewForm *TdmValxRpt::ShowSummaryReport(QWidget *parent)
{
    delete m_preview;
    auto *form = new TfrPreviewForm(PrepareSummaryReport(), parent);
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    form->show();
    m_preview = form;
    return form;
}
