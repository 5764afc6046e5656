/*
 * Runs the report engine end to end: a test loads an XML template, prepares it against in-memory
 * datasets, then checks the resulting pages as texts, positions, images or a PDF. The datasets
 * live in a TestModule that is rebuilt for each test and registered as dmTest, the name the
 * templates use to reach them. Scrolling the class dataset sets the key that filters pupils, and
 * scrolling pupils sets the key that filters marks, so the nested bands follow the master row.
 * Hooks are set through free functions and outlive a report object, so they have to be cleared
 * between tests.
 */
#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrMemDataSet.h"
#include "BrMultiSelect.h"
#include "BrReport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A data module like the program's: datasets and report datasets as named children, details
// keyed by their masters' after-scroll handlers.
class TestModule : public QObject
{
public:
    TBrMemDataSet *cdsCls;
    TBrMemDataSet *cdsAlu;
    TBrMemDataSet *cdsVoti;
    TBrMemDataSet *cdsFoto;
    TfrDBDataSet *frdCls;
    TfrDBDataSet *frdAlu;
    TfrDBDataSet *frdUnbound;
    // Current master keys, read by the filters through the captured this pointer. They are written
    // only in push, so a detail shows the rows of the master row last scrolled to.
    QVariant clsKey, aluKey;
    int opens = 0;

    // Fills the tables first, then sets the filters, closes the linked datasets and connects the
    // handlers last, so no handler runs while the rows are being added.
    TestModule()
    {
        setObjectName(QStringLiteral("dmTest"));
        cdsCls = make(QStringLiteral("cdsCls"), {{"iClsId", ftInteger}, {"sClsDesc", ftString}});
        cdsAlu = make(
            QStringLiteral("cdsAlu"),
            {{"iAluId", ftInteger}, {"iClsId", ftInteger}, {"sNome", ftString}, {"bNote", ftMemo}});
        cdsVoti = make(QStringLiteral("cdsVoti"),
                       {{"iAluId", ftInteger}, {"sMat", ftString}, {"iVoto", ftInteger}});
        cdsFoto = make(QStringLiteral("cdsFoto"), {{"bFoto", ftBlob}});
        cdsCls->AppendRecord({1, "5A"});
        cdsCls->AppendRecord({2, "5B"});
        // With no matching pupil, this class lets the tests check that a master row with an empty
        // detail still prints its own bands.
        cdsCls->AppendRecord({3, "5C"}); // no pupils
        cdsAlu->AppendRecord({10, 1, "Rossi Mario", QString()});
        cdsAlu->AppendRecord({11, 1, "Bianchi Anna", QString()});
        cdsAlu->AppendRecord({20, 2, "Verdi Luca", QString()});
        cdsVoti->AppendRecord({10, "Italiano", 12});
        cdsVoti->AppendRecord({10, "Matematica", 14});
        cdsVoti->AppendRecord({11, "Italiano", 9});
        cdsVoti->AppendRecord({20, "Italiano", 15});
        // Column 1 of a pupil row is iClsId. With clsKey at 1 the filter passes pupils 10 and 11,
        // with 2 only pupil 20, with 3 none.
        cdsAlu->SetFilter([this](const TBrDataSet::Row &r) { return r.value(1) == clsKey; });
        cdsAlu->SetFiltered(true);
        cdsVoti->SetFilter([this](const TBrDataSet::Row &r) { return r.value(0) == aluKey; });
        cdsVoti->SetFiltered(true);
        // The three linked datasets start closed, so a report has to open them itself. cdsFoto has
        // no master and is not closed here.
        cdsCls->Close();
        cdsAlu->Close();
        cdsVoti->Close();
        // First link of the chain: a move in the classes re-keys the pupils. The marks are not
        // touched from here; they follow through the pupils' own handler below.
        connect(cdsCls, &TBrDataSet::AfterScroll, this, [this] {
            push(cdsAlu, clsKey, cdsCls->FieldByName(QStringLiteral("iClsId"))->Value());
        });
        connect(cdsAlu, &TBrDataSet::AfterScroll, this, [this] {
            push(cdsVoti, aluKey, cdsAlu->FieldByName(QStringLiteral("iAluId"))->Value());
        });
        connect(cdsAlu, &TBrDataSet::AfterOpen, this, [this] { ++opens; });
        frdCls = new TfrDBDataSet(this, QStringLiteral("frdCls"));
        frdCls->DataSet = cdsCls;
        frdAlu = new TfrDBDataSet(this, QStringLiteral("frdAlu"));
        frdAlu->DataSet = cdsAlu;
        // Keeps no DataSet on purpose: its name can be found, but there is nothing behind it to
        // read, which is the case the unbound rows of the error test need.
        frdUnbound = new TfrDBDataSet(this, QStringLiteral("frdUnbound"));
    }

    // Creates a dataset that is a child of the module, so it is destroyed with it. The same text
    // goes into Name and objectName, so lookup by either finds the same dataset.
    TBrMemDataSet *make(const QString &name,
                        std::initializer_list<std::pair<const char *, TBrFieldType>> fields)
    {
        auto *ds = new TBrMemDataSet(this);
        ds->Name = name;
        ds->setObjectName(name);
        for (const auto &f : fields)
            ds->AddFieldDef(QLatin1String(f.first), f.second);
        ds->CreateDataSet();
        return ds;
    }

    // Changes the key of a detail while it is closed, then reopens it only if it was open before.
    // The filter is thus applied afresh with the new key. A detail nobody has opened yet stays
    // closed but already has the right key, so a later first read finds the rows of the current
    // master.
    static void push(TBrDataSet *detail, QVariant &key, const QVariant &value)
    {
        const bool wasOpen = detail->Active();
        detail->Close();
        key = value;
        if (wasOpen)
            detail->Open();
    }
};

// Puts a template body into a report element titled Prova with margins of 10 on every side, which
// is why the position checks below start from 10. The two-argument arg fills both places in one
// pass, so a percent sign followed by a digit in the body is left as it is.
QString wrap(const QString &body, const QString &attrs = QString())
{
    return QStringLiteral("<report title=\"Prova\" margins=\"10 10 10 10\" %1>%2</report>")
        .arg(attrs, body);
}

// Mixes the ways of naming data: a report dataset with its module, a plain dataset with its
// module, a bare dataset, and fields with no dataset at all, which are looked up in the band being
// printed. The inner band element closes each class after its pupils, while header and footer
// print once for the whole master.
const char *kMasterDetail = R"(
<pageHeader height="8"><text left="0" top="0" width="100" height="6">Elenco [REPORTTITLE]</text></pageHeader>
<title height="8"><text left="0" top="0" width="100" height="6">Titolo</text></title>
<master dataset="dmTest.frdCls" height="7">
  <header height="6"><text left="0" top="0" width="100" height="6">Classi</text></header>
  <text left="0" top="0" width="100" height="6">Classe [frdCls.sClsDesc]</text>
  <detail dataset="dmTest.cdsAlu" height="6">
    <text left="5" top="0" width="100" height="6">[LINE#]. [sNome]</text>
    <subdetail dataset="cdsVoti" height="6">
      <text left="10" top="0" width="100" height="6">[cdsVoti.sMat]: [iVoto]</text>
    </subdetail>
  </detail>
  <band height="6"><text left="0" top="0" width="100" height="6">fine [sClsDesc]</text></band>
  <footer height="6"><text left="0" top="0" width="100" height="6">Totale classi [LINE#]</text></footer>
</master>
<summary height="6"><text left="0" top="0" width="100" height="6">Fine</text></summary>
)";

// Joins the texts of all prepared pages in page order, so a test can compare a whole run with one
// list and an index counts from the first text of the first page.
QStringList allTexts(const TfrReport &r)
{
    QStringList out;
    for (const auto &p : r.PreparedPages())
        out << p.Texts();
    return out;
}

} // namespace

class tst_BrReport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test function and, where a _data slot supplies a
    // table, around each of its rows. No row therefore sees datasets changed by another.
    void init();
    void cleanup();
    void masterDetailSubdetail();
    void detailRewoundAndOpenedOnFirstRead();
    void newPagePerRecordAndPageCount();
    void pageOverflowRepeatsHeaderAndFooter();
    void namesWithoutRegardToCase_data();
    void namesWithoutRegardToCase();
    void unknownAndUnboundDataSets_data();
    void unknownAndUnboundDataSets();
    void getValueChainOrder();
    void templateVariables();
    void eventsRunAlsoAfterErrorOrCancel();
    void selectStepPrintsOnlyChosenRows();
    void multiSelectFormOnSnapshot();
    void printIfAndFormat();
    void stretchingText();
    void pictureFromBlob();
    void currentReportForLibraries();
    void pdfAndRendering();
    void templateErrors_data();
    void templateErrors();

private:
    // Owns the module and, through QObject parenthood, every dataset in it; lambdas and templates
    // only refer to them.
    std::unique_ptr<TestModule> m;
};

void tst_BrReport::init()
{
    m = std::make_unique<TestModule>();
    frRegisterDataModule(QStringLiteral("dmTest"), m.get());
    // A hook left by an earlier test captures that test's local variables by reference, so it must
    // be gone before another report can call it.
    frSetSelectHook(nullptr);
}

void tst_BrReport::cleanup()
{
    // The name is withdrawn while the module still exists; the other order would leave the
    // registry pointing at a destroyed object for a moment.
    frUnRegisterDataModule(QStringLiteral("dmTest"));
    m.reset();
}

// Checks the full printing order. LINE# restarts for every class, so Verdi Luca is number 1 again,
// and in the master's footer it gives the number of classes, 3. Class 5C has no pupils and still
// prints its own line and its closing band.
void tst_BrReport::masterDetailSubdetail()
{
    TfrReport r;
    r.LoadFromXml(wrap(QLatin1String(kMasterDetail)));
    QCOMPARE(r.Title, QStringLiteral("Prova"));
    QVERIFY(r.PrepareReport());
    // The band heights add up to 115 mm, well within the 277 mm left between the margins, so a
    // second page would mean wrong placement.
    QCOMPARE(r.PageCount(), 1);
    const QStringList expected = {"Elenco Prova",   "Titolo",          "Classi",
                                  "Classe 5A",      "1. Rossi Mario",  "Italiano: 12",
                                  "Matematica: 14", "2. Bianchi Anna", "Italiano: 9",
                                  "fine 5A",        "Classe 5B",       "1. Verdi Luca",
                                  "Italiano: 15",   "fine 5B",         "Classe 5C",
                                  "fine 5C",        "Totale classi 3", "Fine"};
    QCOMPARE(allTexts(r), expected);
    // Bands follow each other downwards.
    const auto &items = r.PreparedPages().first().items;
    // The first text is at the top margin, 10. The title follows the 8 mm page header, hence 18.
    // Item 4 is the first pupil, whose left of 5 is added to the left margin, hence 15.
    QCOMPARE(items.at(0).rect.top(), 10.0);
    QCOMPARE(items.at(1).rect.top(), 18.0);
    QCOMPARE(items.at(4).rect.left(), 15.0);
}

void tst_BrReport::detailRewoundAndOpenedOnFirstRead()
{
    // The detail is closed before the report: the template's first read opens it.
    QVERIFY(!m->cdsAlu->Active());
    TfrReport r;
    r.LoadFromXml(wrap(QLatin1String(kMasterDetail)));
    QVERIFY(r.PrepareReport());
    QVERIFY(m->cdsAlu->Active());
    // A second run starts again from the first rows of every dataset.
    QVERIFY(r.PrepareReport());
    // Index 3 comes after the page header, the title and the master's header, so it is the first
    // class line, and index 4 is its first pupil.
    QCOMPARE(allTexts(r).at(3), QStringLiteral("Classe 5A"));
    QCOMPARE(allTexts(r).at(4), QStringLiteral("1. Rossi Mario"));
}

// TOTALPAGES is already 3 in the footer of page 1, so the total has to be filled in once all pages
// are known. Three records give exactly three pages: newPage puts no empty page before the first
// record.
void tst_BrReport::newPagePerRecordAndPageCount()
{
    TfrReport r;
    r.LoadFromXml(wrap(QStringLiteral(
        "<pageFooter height=\"6\"><text left=\"0\" top=\"0\" width=\"100\" height=\"6\">"
        "Pagina [PAGE#] di [TOTALPAGES]</text></pageFooter>"
        "<master dataset=\"frdCls\" height=\"6\" newPage=\"true\">"
        "<text left=\"0\" top=\"0\" width=\"100\" height=\"6\">[sClsDesc]</text></master>")));
    QVERIFY(r.PrepareReport());
    QCOMPARE(r.PageCount(), 3);
    QCOMPARE(r.PreparedPages().at(0).Texts(), (QStringList{"5A", "Pagina 1 di 3"}));
    QCOMPARE(r.PreparedPages().at(2).Texts(), (QStringList{"5C", "Pagina 3 di 3"}));
    // The footer sits at the bottom margin.
    QCOMPARE(r.PreparedPages().at(1).items.at(1).rect.top(), 297.0 - 10 - 6);
}

// Adds 60 classes to the 3 of the module. At 10 mm a row, 257 mm hold 25 whole rows, so the 63
// rows split into 25, 25 and 13.
void tst_BrReport::pageOverflowRepeatsHeaderAndFooter()
{
    for (int i = 0; i < 60; ++i)
        m->cdsCls->AppendRecord({100 + i, QStringLiteral("X%1").arg(i)});
    m->cdsCls->Close();
    TfrReport r;
    r.LoadFromXml(wrap(QStringLiteral(
        "<pageHeader height=\"10\"><text left=\"0\" top=\"0\" width=\"100\" "
        "height=\"6\">Intestazione</text></pageHeader>"
        "<pageFooter height=\"10\"><text left=\"0\" top=\"0\" width=\"100\" "
        "height=\"6\">[PAGE#]</text></pageFooter>"
        "<master dataset=\"frdCls\" height=\"10\">"
        "<text left=\"0\" top=\"0\" width=\"100\" height=\"6\">[sClsDesc]</text></master>")));
    QVERIFY(r.PrepareReport());
    // 297 - 20 margins - 20 header/footer = 257 mm: 25 rows a page, 63 rows.
    QCOMPARE(r.PageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const QStringList t = r.PreparedPages().at(p).Texts();
        QCOMPARE(t.first(), QStringLiteral("Intestazione"));
        QCOMPARE(t.last(), QString::number(p + 1));
        // The lowest allowed edge is 287, the page height less the bottom margin. The small
        // tolerance absorbs rounding from adding up band heights as floating point numbers.
        for (const auto &item : r.PreparedPages().at(p).items)
            QVERIFY(item.rect.bottom() <= 297 - 10 + 1e-6);
    }
    // The 2 added here and below are the page header and the page footer, one text each.
    QCOMPARE(r.PreparedPages().at(0).Texts().size(), 25 + 2);
    QCOMPARE(r.PreparedPages().at(2).Texts().size(), 13 + 2);
}

// Every row is another spelling of the same field, so all of them must print the same value.
void tst_BrReport::namesWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("module and report dataset") << "dmTest.frdCls.sClsDesc";
    QTest::newRow("upper case") << "DMTEST.FRDCLS.SCLSDESC";
    QTest::newRow("bare report dataset") << "frdcls.sclsdesc";
    QTest::newRow("dataset's own name") << "dmTest.cdsCls.sClsDesc";
    QTest::newRow("bare dataset") << "CDSCLS.sClsDesc";
    QTest::newRow("quoted field") << "frdCls.\"sClsDesc\"";
}

// The band stands outside any master and cdsCls is closed when the run starts, so the reference
// itself must open the dataset, and the value comes from its first record.
void tst_BrReport::namesWithoutRegardToCase()
{
    QFETCH(QString, reference);
    TfrReport r;
    // Escaping keeps the template well formed whatever the row holds; the quotes of the last row
    // become entities and the XML reader turns them back.
    r.LoadFromXml(wrap(QStringLiteral("<band height=\"6\"><text left=\"0\" top=\"0\" width=\"50\" "
                                      "height=\"6\">[%1]</text></band>")
                           .arg(reference.toHtmlEscaped())));
    QVERIFY(r.PrepareReport());
    QCOMPARE(allTexts(r), QStringList{QStringLiteral("5A")});
}

// The first two rows fail on the dataset of a band, the last two on a reference inside a text. The
// message column is a fragment, since the check only asks whether the error contains it.
void tst_BrReport::unknownAndUnboundDataSets_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown band dataset") << "<master dataset=\"nessuno\" height=\"5\"/>"
                                          << "Dataset di stampa sconosciuto: nessuno";
    QTest::newRow("unbound band dataset") << "<master dataset=\"dmTest.frdUnbound\" height=\"5\"/>"
                                          << "non è collegato";
    QTest::newRow("unbound field") << "<band height=\"5\"><text left=\"0\" top=\"0\" width=\"5\" "
                                      "height=\"5\">[frdUnbound.x]</text></band>"
                                   << "non è collegato";
    QTest::newRow("missing field") << "<band height=\"5\"><text left=\"0\" top=\"0\" width=\"5\" "
                                      "height=\"5\">[cdsCls.nessuno]</text></band>"
                                   << "Campo nessuno non trovato in cdsCls";
}

void tst_BrReport::unknownAndUnboundDataSets()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    TfrReport r;
    // Loading stands outside the try block: these templates are valid as XML and must load, and
    // the names are resolved only when the report is prepared.
    r.LoadFromXml(wrap(body));
    try {
        r.PrepareReport();
        QFAIL("no error");
    } catch (const EBrError &e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
}

// A bracketed name goes to the program's event first. If the event leaves the value unset, the
// name is tried as a field, and an expression such as 2 + 2 is calculated only after that.
void tst_BrReport::getValueChainOrder()
{
    TfrReport r;
    QStringList asked;
    r.OnGetValue = [&](const QString &name, QVariant &value) {
        asked << name;
        if (name == QLatin1String("Anno scolastico"))
            value = QStringLiteral("2009/2010");
        if (name == QLatin1String("cdsCls.sClsDesc"))
            value = QStringLiteral("dal programma"); // the program's event comes first
    };
    r.LoadFromXml(wrap(QStringLiteral(
        "<band height=\"6\">"
        "<text left=\"0\" top=\"0\" width=\"50\" height=\"6\">[Anno scolastico]</text>"
        "<text left=\"0\" top=\"6\" width=\"50\" height=\"6\">[cdsCls.sClsDesc]</text>"
        "<text left=\"0\" top=\"12\" width=\"50\" height=\"6\">[cdsCls.iClsId]</text>"
        "<text left=\"0\" top=\"18\" width=\"50\" height=\"6\">[2 + 2]</text>"
        "</band>")));
    QVERIFY(r.PrepareReport());
    QCOMPARE(allTexts(r), (QStringList{"2009/2010", "dal programma", "1", "4"}));
    QVERIFY(asked.contains(QStringLiteral("cdsCls.iClsId")));
    QVERIFY(asked.contains(QStringLiteral("2 + 2"))); // asked first, then parsed
}

// A variable is worked out when it is read, so Doppio follows the master row: keys 1, 2 and 3 give
// 2, 4 and 6. Ciclo refers to itself but is harmless in the first report because nothing prints
// it.
void tst_BrReport::templateVariables()
{
    TfrReport r;
    r.LoadFromXml(
        wrap(QStringLiteral("<variable name=\"Doppio\" expr=\"[cdsCls.iClsId] * 2\"/>"
                            "<variable name=\"Ciclo\" expr=\"[Ciclo] + 1\"/>"
                            "<master dataset=\"frdCls\" height=\"6\"><text left=\"0\" top=\"0\" "
                            "width=\"50\" height=\"6\">[Doppio]</text></master>")));
    QVERIFY(r.PrepareReport());
    QCOMPARE(allTexts(r), (QStringList{"2", "4", "6"}));
    // Printing the self-referring variable must end in an EBrError and not in endless recursion.
    // Here it is declared after the band that uses it, so the place of the declaration does not
    // matter.
    TfrReport loop;
    loop.LoadFromXml(wrap(QStringLiteral("<band height=\"6\"><text left=\"0\" top=\"0\" "
                                         "width=\"50\" height=\"6\">[Ciclo]</text></band>"
                                         "<variable name=\"Ciclo\" expr=\"[Ciclo] + 1\"/>")));
    QVERIFY_THROWS_EXCEPTION(EBrError, loop.PrepareReport());
}

// OnEndReport must follow OnBeforeReport on all three ways out: success, an error while printing
// and a cancelled selection. Programs can then undo in the end event what they set up in the
// first.
void tst_BrReport::eventsRunAlsoAfterErrorOrCancel()
{
    QStringList events;
    auto bind = [&](TfrReport &r) {
        r.OnBeforeReport = [&](TfrReport *) { events << QStringLiteral("before"); };
        r.OnEndReport = [&](TfrReport *) { events << QStringLiteral("end"); };
    };
    {
        TfrReport r;
        bind(r);
        r.LoadFromXml(wrap(QLatin1String(kMasterDetail)));
        QVERIFY(r.PrepareReport());
        QCOMPARE(events, (QStringList{"before", "end"}));
        // Current must be null again after a run, and also after an exception, or function
        // libraries would reach a report that may no longer exist.
        QCOMPARE(TfrReport::Current(), nullptr);
    }
    events.clear();
    {
        TfrReport r;
        bind(r);
        r.LoadFromXml(wrap(QStringLiteral("<band height=\"5\"><text left=\"0\" top=\"0\" "
                                          "width=\"5\" height=\"5\">[1/0]</text></band>")));
        // Division by zero is met only when the text is evaluated, so the before event has already
        // run when the exception leaves PrepareReport.
        QVERIFY_THROWS_EXCEPTION(EBrError, r.PrepareReport());
        QCOMPARE(events, (QStringList{"before", "end"}));
        QCOMPARE(TfrReport::Current(), nullptr);
    }
    events.clear();
    {
        m->frdCls->ShowSelectForm = true;
        frSetSelectHook([&](TfrDBDataSet *, QVector<int> &) {
            events << QStringLiteral("select");
            return false; // the user cancels
        });
        TfrReport r;
        bind(r);
        r.LoadFromXml(wrap(QLatin1String(kMasterDetail)));
        // Cancelling is not an error: PrepareReport returns false without throwing and leaves no
        // pages. The selection comes after the before event, which can still prepare the data for
        // it.
        QVERIFY(!r.PrepareReport());
        QCOMPARE(events, (QStringList{"before", "select", "end"}));
        QCOMPARE(r.PageCount(), 0);
    }
}

void tst_BrReport::selectStepPrintsOnlyChosenRows()
{
    m->frdCls->ShowSelectForm = true;
    TfrDBDataSet *seen = nullptr;
    bool wasOpen = false;
    frSetSelectHook([&](TfrDBDataSet *ds, QVector<int> &rows) {
        seen = ds;
        wasOpen = ds->DataSet->Active();
        // Row numbers count from 0, so these are 5C and 5A, given in reverse to show that the
        // order of the list has no effect on printing.
        rows = {2, 0};
        return true;
    });
    TfrReport r;
    r.LoadFromXml(wrap(QLatin1String(kMasterDetail)));
    QVERIFY(r.PrepareReport());
    QCOMPARE(seen, m->frdCls);
    QVERIFY(wasOpen);
    const QStringList t = allTexts(r);
    QVERIFY(t.contains(QStringLiteral("Classe 5A")));
    QVERIFY(t.contains(QStringLiteral("Classe 5C")));
    QVERIFY(!t.contains(QStringLiteral("Classe 5B")));
    QVERIFY(!t.contains(QStringLiteral("1. Verdi Luca")));
    // Printed in the dataset's order; the details follow the chosen master rows.
    QVERIFY(t.indexOf(QStringLiteral("Classe 5A")) < t.indexOf(QStringLiteral("Classe 5C")));
    QCOMPARE(t.at(t.indexOf(QStringLiteral("Classe 5A")) + 1), QStringLiteral("1. Rossi Mario"));
    // LINE# counts printed rows, so the footer says 2 although the dataset has 3.
    QVERIFY(t.contains(QStringLiteral("Totale classi 2")));
}

// Goes through the real selection form. The dialog hook plays the user: it notes what the form
// shows, ticks row 1 and confirms. Row 1 counted from 0 is 5B, so only that class and its one
// pupil are printed.
void tst_BrReport::multiSelectFormOnSnapshot()
{
    TBrScriptedDialogs::Install();
    // A child of the module, so it is destroyed in cleanup and templates can reach it as
    // dmTest.xfddCls.
    auto *xfdd = new TBrfrDBDataSet(m.get());
    xfdd->Name = QStringLiteral("xfddCls");
    xfdd->SetDataSet(m->cdsCls);
    xfdd->ShowSelectForm = true;
    xfdd->DoAfterSelect = true;
    int before = 0;
    xfdd->OnBeforeSelectForm = [&](TBrfrDBDataSet *sender, TfmBrMultiSelect *form) {
        QCOMPARE(sender, xfdd);
        ++before;
        form->grSelect->Columns().Add(QStringLiteral("sClsDesc"), QStringLiteral("Classe"), 100);
    };
    int shownRows = -1;
    int masterRowWhileShown = -1;
    BrSetModalHook([&](QDialog *d) {
        auto *form = qobject_cast<TfmBrMultiSelect *>(d);
        shownRows = form->grSelect->Model()->rowCount();
        masterRowWhileShown = m->cdsCls->RecNo();
        form->grSelect->Model()->SetChecked(1, true);
        return int(mrOk);
    });
    TfrReport r;
    r.LoadFromXml(
        wrap(QStringLiteral("<master dataset=\"dmTest.xfddCls\" height=\"6\"><text left=\"0\" "
                            "top=\"0\" width=\"50\" height=\"6\">[sClsDesc]</text>"
                            "<detail dataset=\"cdsAlu\" height=\"6\"><text left=\"5\" top=\"0\" "
                            "width=\"50\" height=\"6\">[sNome]</text></detail></master>")));
    QVERIFY(r.PrepareReport());
    QCOMPARE(before, 1);
    QCOMPARE(shownRows, 3);
    QCOMPARE(masterRowWhileShown, 1); // the snapshot leaves the dataset where it was
    QCOMPARE(allTexts(r), (QStringList{"5B", "Verdi Luca"}));
    // Cancel stops the report.
    BrSetModalHook([](QDialog *) { return int(mrCancel); });
    QVERIFY(!r.PrepareReport());
    // init resets only the select hook, so the dialog hook has to be removed here.
    BrSetModalHook(nullptr);
}

// A condition on the band drops the whole row of class 2; a condition on a text drops just that
// text, so ultima appears for class 3 alone. The format 000 pads 1 to 001. A null value under a
// date format gives an empty text, which still counts as a printed item.
void tst_BrReport::printIfAndFormat()
{
    TfrReport r;
    r.LoadFromXml(wrap(QStringLiteral(
        "<master dataset=\"frdCls\" height=\"6\" printIf=\"[iClsId] &lt;&gt; 2\">"
        "<text left=\"0\" top=\"0\" width=\"50\" height=\"6\" format=\"000\">[iClsId]</text>"
        "<text left=\"50\" top=\"0\" width=\"50\" height=\"6\" printIf=\"[iClsId] = "
        "3\">ultima</text>"
        "</master>"
        "<band height=\"6\"><text left=\"0\" top=\"0\" width=\"50\" height=\"6\" format=\"d mmmm "
        "yyyy\">[DATA]</text></band>"
        "<variable name=\"DATA\" expr=\"null\"/>")));
    QVERIFY(r.PrepareReport());
    QCOMPARE(allTexts(r), (QStringList{"001", "003", "ultima", ""}));
}

void tst_BrReport::stretchingText()
{
    const QString longText = QString(QStringLiteral("parola ")).repeated(80);
    m->cdsAlu->Open();
    // No class has been scrolled to, so the key is not set and the filter has to be switched off
    // to reach a pupil record for editing.
    m->cdsAlu->SetFiltered(false);
    m->cdsAlu->First();
    m->cdsAlu->Edit();
    m->cdsAlu->FieldByName(QStringLiteral("bNote"))->SetAsString(longText);
    m->cdsAlu->Post();
    TfrReport r;
    r.LoadFromXml(wrap(QStringLiteral("<band height=\"6\"><text left=\"0\" top=\"0\" width=\"60\" "
                                      "height=\"6\" stretch=\"true\">[cdsAlu.bNote]</text></band>"
                                      "<band height=\"6\"><text left=\"0\" top=\"0\" width=\"60\" "
                                      "height=\"6\">dopo</text></band>")));
    QVERIFY(r.PrepareReport());
    const auto &items = r.PreparedPages().first().items;
    QCOMPARE(items.size(), 2);
    // The text has 560 characters in a column 60 mm wide, so it needs many lines and must grow far
    // beyond its declared 6 mm.
    QVERIFY2(items.at(0).rect.height() > 20,
             qPrintable(QString::number(items.at(0).rect.height())));
    // The band grows with its text, so the next band starts where the text ends and nothing
    // overlaps.
    QCOMPARE(items.at(1).rect.top(), items.at(0).rect.bottom());
}

// The image of 40 by 60 pixels goes into a box of 30 by 30 mm. The height is the limit, so a scale
// of 0.5 gives 20 by 30. Only the rectangle is scaled; the stored image keeps its pixels.
void tst_BrReport::pictureFromBlob()
{
    QImage img(40, 60, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    m->cdsFoto->AppendRecord({png});
    TfrReport r;
    r.LoadFromXml(wrap(QStringLiteral("<band height=\"40\"><picture left=\"0\" top=\"0\" "
                                      "width=\"30\" height=\"30\" field=\"dmTest.cdsFoto.bFoto\"/>"
                                      "<line x1=\"0\" y1=\"35\" x2=\"100\" y2=\"35\"/></band>")));
    QVERIFY(r.PrepareReport());
    const auto &items = r.PreparedPages().first().items;
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).kind, TfrObject::Picture);
    QCOMPARE(items.at(0).image.size(), QSize(40, 60));
    QCOMPARE(items.at(0).rect.size(), QSizeF(20, 30)); // aspect kept
    QCOMPARE(items.at(1).kind, TfrObject::Line);
    const QImage page = r.RenderPage(0, 72);
    // Converts millimetres to pixels at 72 per inch: the point at 15, 20 mm becomes pixel 42, 56.
    // It lies 5 mm right of and 10 mm below the corner of the margins, inside the picture.
    QCOMPARE(page.pixelColor(int(15 / 25.4 * 72), int(20 / 25.4 * 72)), QColor(Qt::red));
}

namespace {
// DoFunction is not passed the report, so the library takes it from TfrReport::Current, which is
// null outside a run and then gives an empty string. It offers one function, so the index is
// ignored.
class TitleLibrary : public TfrFunctionLibrary
{
public:
    TitleLibrary() { List << QStringLiteral("TITOLO"); }

protected:
    void DoFunction(int, const QString &, const QString &, const QString &, QVariant &val) override
    {
        val = TfrReport::Current() ? TfrReport::Current()->Title + QLatin1Char('/') +
                                         QString::number(TfrReport::Current()->ReportId)
                                   : QString();
    }
};
} // namespace

void tst_BrReport::currentReportForLibraries()
{
    frRegisterFunctionLibrary(QStringLiteral("TitleLibrary"),
                              [] { return std::make_unique<TitleLibrary>(); });
    TfrReport r;
    // Title and number are set before loading, and the expected text shows that the template's own
    // title, Prova, does not replace a title the program has already given.
    r.Title = QStringLiteral("Certificato");
    r.ReportId = 9057;
    r.LoadFromXml(wrap(QStringLiteral("<band height=\"6\"><text left=\"0\" top=\"0\" width=\"50\" "
                                      "height=\"6\">[TITOLO()]</text></band>")));
    QVERIFY(r.PrepareReport());
    // The texts were worked out during PrepareReport, so the library can be withdrawn before they
    // are compared.
    frUnRegisterFunctionLibrary(QStringLiteral("TitleLibrary"));
    QCOMPARE(allTexts(r), QStringList{QStringLiteral("Certificato/9057")});
}

// The report is not prepared explicitly: frPrintReportToPdf does it, and the pages remain
// available to RenderPage afterwards.
void tst_BrReport::pdfAndRendering()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prova.pdf"));
    TfrReport r;
    r.LoadFromXml(wrap(QLatin1String(kMasterDetail)));
    QVERIFY(frPrintReportToPdf(r, path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(pdf.contains("DejaVu"));
    const QImage page = r.RenderPage(0, 96);
    if (qEnvironmentVariableIsSet("EMS_REPORT_PNG_DIR")) // to look at the page
        page.save(qEnvironmentVariable("EMS_REPORT_PNG_DIR") + QStringLiteral("/tst_BrReport.png"));
    // A page 210 mm wide at 96 pixels per inch is 793.7 pixels, rounded up to 794 so that the
    // right edge is not cut.
    QCOMPARE(page.width(), int(std::ceil(210 / 25.4 * 96)));
    // One dark pixel is enough to show that something was drawn. Looking at every second pixel
    // both ways saves three quarters of the reads, and the loops stop at the first hit.
    bool ink = false;
    for (int y = 0; y < page.height() && !ink; y += 2)
        for (int x = 0; x < page.width() && !ink; x += 2)
            ink = page.pixelColor(x, y).lightness() < 128;
    QVERIFY(ink);
}

// These templates are wrong in themselves, with no need for data. The line break before banda puts
// it on the second line, which the message must report. A master with no dataset at all is refused
// here, whereas an unknown dataset name is found only when preparing.
void tst_BrReport::templateErrors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad xml") << "<report><band></report>"
                             << "Modello di stampa non valido";
    QTest::newRow("no report") << "<stampa/>"
                               << "manca <report>";
    QTest::newRow("unknown element") << "<report>\n<banda/></report>"
                                     << "elemento <banda> non previsto (riga 2)";
    QTest::newRow("band without dataset") << "<report><master height=\"5\"/></report>"
                                          << "banda senza dataset";
    QTest::newRow("bad number") << "<report><band height=\"x\"/></report>"
                                << "valore 'x' non valido per height";
}

void tst_BrReport::templateErrors()
{
    QFETCH(QString, xml);
    QFETCH(QString, message);
    TfrReport r;
    try {
        // Here it is loading that must throw; reaching the next line means the template was
        // wrongly accepted.
        r.LoadFromXml(xml);
        QFAIL("no error");
    } catch (const EBrError &e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
}

// Supplies main with the application object and runs the private slots. The class is declared in a
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_BrReport)
#include "tst_BrReport.moc"
