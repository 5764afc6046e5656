/*
 * Exercises stored reports from the database to the screen: the tree reads and copies rows of
 * TYRpt_Report, the runner turns a template into a report and feeds it values, and the preview
 * form and tree view show, search, save and print the pages. One database, one in-memory dataset
 * and one set of scripted dialog answers serve the whole class. Qt Test runs the slots in
 * declaration order, and this order matters: the rows schoolCopies adds are expected by
 * treeViewListsReports at the end.
 */
#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrMemDataSet.h"
#include "BrReport.h"
#include "BrReportPreview.h"
#include "BrReportTree.h"
#include "EmsTestGui.h"
#include "EmsTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Each master record starts a new page, so the two dataset rows give a two-page report; the page
// counts and texts expected below rest on this. The title differs from the description in the tree
// on purpose, which lets a test tell which of them is used.
const char *kTpl = R"(<report title="Dal modello">
<pageFooter height="6"><text left="0" top="0" width="100" height="6">Pagina [PAGE#] di [TOTALPAGES]</text></pageFooter>
<master dataset="cdsRighe" height="6" newPage="true"><text left="0" top="0" width="100" height="6">[Variabile] [sDesc]</text></master>
</report>)";
}

class tst_BrReportTree : public QObject
{
    Q_OBJECT
    std::unique_ptr<TBrSQLConnection> c;
    TBrMemDataSet *rows = nullptr;
    QObject module;
    // Stands in for the user in file and message dialogs. Each file dialog takes one entry from
    // FileAnswers, and with none left it acts as cancelled, which the tests use to check the
    // refusal path.
    TBrScriptedDialogs *dialogs = nullptr;

    // The class-list preview of the test tree, with its one variable answered.
    static QPointer<TfrPreviewForm> openPreview(TBrReportRunner &runner)
    {
        // Set before Preview, because the pages are produced during that call and the template
        // needs a value for Variabile.
        runner.OnGetValue = [](const QString &name, QVariant &v) {
            if (name == QLatin1String("Variabile"))
                v = QStringLiteral("V");
        };
        // Preview hands its window back through this pointer. The QPointer returned to the caller
        // becomes null when the form is destroyed, so a test can check that closing really deletes
        // it.
        QWidget *w = nullptr;
        if (!runner.Preview(9057, nullptr, &w))
            return nullptr;
        return qobject_cast<TfrPreviewForm *>(w);
    }

    static void closePreview(QPointer<TfrPreviewForm> &form)
    {
        form->close();
        // The form is deleted through a deferred-delete event, which plain event processing inside
        // a test slot may leave pending. Sending it explicitly destroys the form now, while the
        // caller's runner still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        c = EmsTest::Connect(EmsTest::FreshDatabase());
        auto exec = [&](const QString &sql, const QVariantHash &p = {}) { c->ExecSQL(sql, p); };
        // Folder 100 has order 2 and folder 101 order 1, so sorting by id instead of iYRptOrdine
        // would show up in the tree test.
        exec(QStringLiteral(
            "INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, "
            "lYRptFolder, iYRptOrdine) VALUES (100, 'EMS', NULL, 'Certificati', 1, 2)"));
        exec(QStringLiteral(
            "INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, "
            "lYRptFolder, iYRptOrdine) VALUES (101, 'EMS', NULL, 'Elenchi', 1, 1)"));
        exec(QStringLiteral("INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, "
                            "sYRptDesc, lYRptFolder, iYRptOrdine, bYRptTemplate) VALUES (9057, "
                            "'EMS', 101, 'Elenco classe', 0, 1, :T)"),
             {{QStringLiteral("T"), QString::fromUtf8(kTpl)}});
        // A report row without a template, used to check that asking for its template fails.
        exec(QStringLiteral(
            "INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, "
            "lYRptFolder, iYRptOrdine) VALUES (9058, 'EMS', 100, 'Vuoto', 0, 1)"));
        // Same template under another application code: the EMS tree must neither list it nor open
        // it.
        exec(QStringLiteral("INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, "
                            "sYRptDesc, lYRptFolder, iYRptOrdine, bYRptTemplate) VALUES (500, "
                            "'KA', NULL, 'Altro programma', 0, 1, :T)"),
             {{QStringLiteral("T"), QString::fromUtf8(kTpl)}});
        module.setObjectName(QStringLiteral("dmProva"));
        rows = new TBrMemDataSet(&module);
        // The dataset attribute of the master band in kTpl refers to this name, so the two must
        // stay equal.
        rows->Name = QStringLiteral("cdsRighe");
        rows->AddFieldDef(QStringLiteral("sDesc"), ftString);
        rows->CreateDataSet();
        rows->AppendRecord({QStringLiteral("uno")});
        rows->AppendRecord({QStringLiteral("due")});
        frRegisterDataModule(QStringLiteral("dmProva"), &module);
        dialogs = TBrScriptedDialogs::Install();
    }

    void cleanupTestCase() { frUnRegisterDataModule(QStringLiteral("dmProva")); }

    void nodesInTreeOrder()
    {
        TBrReportTree tree(QStringLiteral("EMS"));
        QStringList seen;
        // A null parent in the table is reported as 0.
        for (const auto &n : tree.Nodes())
            seen << QStringLiteral("%1:%2").arg(n.Id).arg(n.ParentId);
        // Depth first, with siblings by order: folder 101 and its report come before folder 100
        // and its own.
        QCOMPARE(seen, (QStringList{"101:0", "9057:101", "100:0", "9058:100"}));
    }

    void templateAndErrors()
    {
        TBrReportTree tree(QStringLiteral("EMS"));
        QVERIFY(tree.Template(9057).contains(QStringLiteral("cdsRighe")));
        QCOMPARE(tree.Description(9057), QStringLiteral("Elenco classe"));
        QVERIFY_THROWS_EXCEPTION(EBrError, tree.Template(9058)); // no template
        QVERIFY_THROWS_EXCEPTION(EBrError, tree.Template(100));  // a folder
        QVERIFY_THROWS_EXCEPTION(EBrError, tree.Template(500));  // another program's tree
        // An id with no row at all.
        QVERIFY_THROWS_EXCEPTION(EBrError, tree.Template(4242));
    }

    // A copy that cannot have a transaction of its own is refused, and nothing is left behind.
    void copyWithoutATransactionIsRefused()
    {
        TBrReportTree tree(QStringLiteral("EMS"));
        const int before =
            c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TYRpt_Report")).toInt();
        // This QSqlDatabase value refers to the same underlying connection as c, so a transaction
        // begun on it blocks c from starting one, although c knows nothing about it.
        QSqlDatabase db = c->Database();
        QVERIFY(db.transaction()); // the driver's own, unknown to the connection object
        QVERIFY(!c->InTransaction());
        QVERIFY_THROWS_EXCEPTION(EBrError, tree.CopyReport(9057, QStringLiteral("Copia")));
        // Ends the driver's transaction so that c can start its own further down.
        db.rollback();
        QCOMPARE(c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TYRpt_Report")).toInt(),
                 before);
        // Inside the caller's transaction the copy joins it.
        QVERIFY(c->StartTransaction());
        const int copy = tree.CopyReport(9057, QStringLiteral("Copia nella transazione"));
        // Undoing the caller's transaction must remove the copy too. If CopyReport had committed
        // by itself, the count below would be 1.
        c->Rollback();
        QCOMPARE(
            c->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TYRpt_Report WHERE iYRptId = :I"),
                           {{QStringLiteral("I"), copy}})
                .toInt(),
            0);
    }

    void schoolCopies()
    {
        TBrReportTree tree(QStringLiteral("EMS"));
        // A delivered report is its own original.
        QCOMPARE(tree.OriginalReportId(9057), 9057);
        const int copy = tree.CopyReport(9057, QStringLiteral("Elenco classe (copia)"));
        // Copies get ids from kCustomReportBase upwards, apart from those of the delivered
        // reports.
        QVERIFY(copy >= TBrReportTree::kCustomReportBase);
        QCOMPARE(tree.OriginalReportId(copy), 9057);
        QCOMPARE(tree.Description(copy), QStringLiteral("Elenco classe (copia)"));
        QCOMPARE(tree.Template(copy), tree.Template(9057));
        // A copy of a copy still points to the delivered report.
        const int copy2 = tree.CopyReport(copy);
        QCOMPARE(tree.OriginalReportId(copy2), 9057);
        QCOMPARE(tree.Description(copy2), QStringLiteral("Elenco classe (copia)"));
        // An unrecorded school report has no original.
        c->ExecSQL(QStringLiteral("INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, sYRptDesc) "
                                  "VALUES (1999999, 'EMS', 'Nuova')"));
        QCOMPARE(tree.OriginalReportId(1999999), 0);
        // A template that does not load is refused.
        QVERIFY_THROWS_EXCEPTION(EBrError, tree.SaveTemplate(copy2, QStringLiteral("<report>")));
        tree.SaveTemplate(copy2, QStringLiteral("<report title=\"x\"/>"));
        QCOMPARE(tree.Template(copy2), QStringLiteral("<report title=\"x\"/>"));
    }

    void runnerBindsEvents()
    {
        TBrReportRunner runner(QStringLiteral("EMS"));
        QStringList events;
        runner.OnBeforeReport = [&](TfrReport *r) {
            events << QStringLiteral("before %1").arg(r->ReportId);
        };
        runner.OnGetValue = [&](const QString &name, QVariant &v) {
            if (name == QLatin1String("Variabile"))
                v = QStringLiteral("V");
        };
        runner.OnEndReport = [&](TfrReport *) { events << QStringLiteral("end"); };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        QVERIFY(runner.RunToPdf(9057, path));
        // The events come once per run, not once per page: the report has two pages but gives a
        // single before and a single end.
        QCOMPARE(events, (QStringList{"before 9057", "end"}));
        QCOMPARE(runner.GetRptId(), 9057);
        // A rough lower bound, enough to tell a real document from an empty or truncated file.
        QVERIFY(QFileInfo(path).size() > 500);
        auto r = runner.CreateReport(9057);
        QCOMPARE(r->Title, QStringLiteral("Elenco classe")); // the tree's description
        // CreateReport delivers the report without pages, so it has to be prepared before
        // PreparedPages is read.
        QVERIFY(r->PrepareReport());
        // Index 1 is the second page. Its band text comes first and the footer after it, with the
        // total already filled in.
        QCOMPARE(r->PreparedPages().at(1).Texts(), (QStringList{"V due", "Pagina 2 di 2"}));
    }

    void previewPagesZoomsAndSaves()
    {
        TBrReportRunner runner(QStringLiteral("EMS"));
        QPointer<TfrPreviewForm> form = openPreview(runner);
        QVERIFY(form);
        auto *label = form->findChild<QLabel *>(QStringLiteral("lbPage"));
        QCOMPARE(label->text().trimmed(), QStringLiteral("Pagina 1 di 2"));
        form->NextPage();
        // CurrentPage counts from 0 while the label counts from 1. The second NextPage stays on
        // the last page instead of running past it.
        QCOMPARE(form->CurrentPage(), 1);
        form->NextPage();
        QCOMPARE(form->CurrentPage(), 1);
        form->FirstPage();
        QCOMPARE(label->text().trimmed(), QStringLiteral("Pagina 1 di 2"));
        const QSize at100 = form->findChild<QLabel *>(QStringLiteral("lbPageView"))->size();
        form->SetZoom(2.0);
        const QSize at200 = form->findChild<QLabel *>(QStringLiteral("lbPageView"))->size();
        // Doubling the zoom doubles the width; two pixels are allowed for rounding to whole sizes.
        QVERIFY(qAbs(at200.width() - 2 * at100.width()) <= 2);
        QTemporaryDir dir;
        // The answer has no extension, so SavePdf must add .pdf itself.
        dialogs->FileAnswers << dir.filePath(QStringLiteral("salvato"));
        QVERIFY(form->SavePdf());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("salvato.pdf"))));
        QVERIFY(!form->SavePdf()); // no answer: nothing written
        closePreview(form);
        QVERIFY(form.isNull());
    }

    void previewFindsText()
    {
        TBrReportRunner runner(QStringLiteral("EMS"));
        QPointer<TfrPreviewForm> form = openPreview(runner);
        QVERIFY(form);
        // FindText returns a zero-based page index, or -1 when no page matches, and ignores case:
        // DUE finds "due" on the second page.
        QCOMPARE(form->Report()->FindText(QStringLiteral("DUE")), 1);
        QCOMPARE(form->Report()->FindText(QStringLiteral("uno"), 1), 0); // wraps round
        QCOMPARE(form->Report()->FindText(QStringLiteral("tre")), -1);
        // From the tool bar: the field and Enter go to the next page that holds the text.
        auto *edit = form->findChild<QLineEdit *>(QStringLiteral("edFind"));
        QVERIFY(edit);
        edit->setText(QStringLiteral("due"));
        // Emitting the signal replaces the Enter key, so the test goes through the same connection
        // as the tool bar.
        emit edit->returnPressed();
        QCOMPARE(form->CurrentPage(), 1);
        // "V " stands on both pages. The search begins after the current page, so from index 1 it
        // wraps round to 0; starting at the current page would leave it at 1.
        QVERIFY(form->FindNext(QStringLiteral("V ")));
        QCOMPARE(form->CurrentPage(), 0);
        // Emptied so that LastText below can come from this failed search alone.
        dialogs->Messages.clear();
        QVERIFY(!form->FindNext(QStringLiteral("tre")));
        QCOMPARE(form->CurrentPage(), 0);
        QCOMPARE(dialogs->LastText(), QStringLiteral("Testo non trovato: tre"));
        closePreview(form);
        QVERIFY(form.isNull());
    }

    void previewSavesAndOpensPreparedPages()
    {
        TBrReportRunner runner(QStringLiteral("EMS"));
        QPointer<TfrPreviewForm> form = openPreview(runner);
        QVERIFY(form);
        QTemporaryDir dir;
        dialogs->FileAnswers << dir.filePath(QStringLiteral("elenco"));
        QVERIFY(form->SavePrepared());
        const QString path = dir.filePath(QStringLiteral("elenco.bps"));
        QVERIFY(QFile::exists(path));
        QVERIFY(!form->SavePrepared()); // no answer: nothing written

        // Read back: the same pages, texts and geometry, the same title.
        TfrReport loaded;
        loaded.LoadPreparedPages(path);
        const TfrReport *shown = form->Report();
        QCOMPARE(loaded.PageCount(), shown->PageCount());
        QCOMPARE(loaded.Title, shown->Title);
        for (int p = 0; p < loaded.PageCount(); ++p) {
            QCOMPARE(loaded.PreparedPages().at(p).Texts(), shown->PreparedPages().at(p).Texts());
            QCOMPARE(loaded.PreparedPages().at(p).items.size(),
                     shown->PreparedPages().at(p).items.size());
            QCOMPARE(loaded.PreparedPages().at(p).items.at(0).rect,
                     shown->PreparedPages().at(p).items.at(0).rect);
        }
        QCOMPARE(loaded.PreparedPages().at(1).Text(), QStringLiteral("V due\nPagina 2 di 2"));

        // Opened in a preview in place of its pages.
        auto other = std::make_unique<TfrReport>();
        // Loaded but not prepared, so this preview starts without pages and the label has to cope
        // with 0 of 0.
        other->LoadFromXml(QStringLiteral("<report title=\"Vuoto\"/>"));
        TfrPreviewForm empty(std::move(other));
        QCOMPARE(empty.findChild<QLabel *>(QStringLiteral("lbPage"))->text().trimmed(),
                 QStringLiteral("Pagina 0 di 0"));
        dialogs->FileAnswers << path;
        // Opening replaces the content of the form and goes to the first page; the title comes
        // from the file too.
        QVERIFY(empty.OpenPrepared());
        QCOMPARE(empty.findChild<QLabel *>(QStringLiteral("lbPage"))->text().trimmed(),
                 QStringLiteral("Pagina 1 di 2"));
        QCOMPARE(empty.Report()->Title, shown->Title);
        QVERIFY(!empty.OpenPrepared());

        // A file that is not a prepared report.
        const QString wrong = dir.filePath(QStringLiteral("altro.bps"));
        // The extension is right and the content is not, so the loader has to judge by the
        // content. The report must still have no pages after the failure.
        EmsTest::WriteFile(wrong, QByteArray("non una stampa"));
        TfrReport bad;
        QVERIFY_THROWS_EXCEPTION(EBrError, bad.LoadPreparedPages(wrong));
        QCOMPARE(bad.PageCount(), 0);
        closePreview(form);
        QVERIFY(form.isNull());
    }

    void previewFitsTheScreenAndALandscapePage_data()
    {
        QTest::addColumn<QString>("orientation");
        // True where the page is too wide at full size: the form then picks a zoom below 1.0 and
        // the first entry of cbZoom.
        QTest::addColumn<bool>("fitted");
        QTest::newRow("portrait") << QStringLiteral("portrait") << false;
        QTest::newRow("landscape") << QStringLiteral("landscape") << true;
    }

    void previewFitsTheScreenAndALandscapePage()
    {
        QFETCH(QString, orientation);
        QFETCH(bool, fitted);
        // A size stored by an earlier preview would otherwise decide the window's size, and with
        // it the zoom.
        QSettings().remove(QStringLiteral("Preview/Size"));
        auto report = std::make_unique<TfrReport>();
        report->LoadFromXml(QStringLiteral("<report title=\"Pagina\" orientation=\"%1\"><title "
                                           "height=\"8\"><text left=\"0\" top=\"0\" width=\"100\" "
                                           "height=\"6\">Testo</text></title></report>")
                                .arg(orientation));
        QVERIFY(report->PrepareReport());
        TfrPreviewForm form(std::move(report));
        const QRect screen = form.screen()->availableGeometry();
        QVERIFY(form.width() <= screen.width() && form.height() <= screen.height());
        form.show();
        // Showing the form leaves resize and layout events queued; the zoom and the widths below
        // are read after they have been handled.
        QApplication::processEvents();
        QCOMPARE(form.Zoom() < 1.0, fitted);
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("cbZoom"))->currentIndex() == 0,
                 fitted);
        QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("edFind"))->width() >= 160);
        EmsTest::Picture(&form, QStringLiteral("preview-") + orientation);
        // The size the user leaves it at is the next one's.
        form.resize(700, 500);
        // Closing through reject stores the current size, which the next form reads in its
        // constructor, limited to the screen.
        form.reject();
        TfrPreviewForm next(std::make_unique<TfrReport>());
        QCOMPARE(next.size(), QSize(700, 500).boundedTo(screen.size()));
        // Removed again so that 700 by 500 does not carry over into later slots.
        QSettings().remove(QStringLiteral("Preview/Size"));
    }

    void printsThroughAPrinter()
    {
        TBrReportRunner runner(QStringLiteral("EMS"));
        runner.OnGetValue = [](const QString &name, QVariant &v) {
            if (name == QLatin1String("Variabile"))
                v = QStringLiteral("V");
        };
        auto r = runner.CreateReport(9057);
        QVERIFY(r->PrepareReport());
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        // PDF output needs no installed printer and leaves a file that can be inspected.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("stampa.pdf")));
        // The page range counts from 1, unlike the indexes of PreparedPages.
        r->Print(&printer, 2, 2); // the second page only
        QFile f(dir.filePath(QStringLiteral("stampa.pdf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // Counts the page objects in the PDF. The character after /Page keeps the /Pages tree node
        // out, and a newline, a carriage return and a space are all accepted there. One hit means
        // that one of the two pages was printed.
        QCOMPARE(
            pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    }

    void treeViewPreviews()
    {
        TBrReportRunner runner(QStringLiteral("EMS"));
        runner.OnGetValue = [](const QString &name, QVariant &v) {
            if (name == QLatin1String("Variabile"))
                v = QStringLiteral("V");
        };
        TBrRptTreeView view(&runner);
        view.SelectReport(9057);
        const int before = QApplication::topLevelWidgets().size();
        view.PreviewSelected();
        TfrPreviewForm *form = nullptr;
        // PreviewSelected does not return its window, so it is looked up among the top-level
        // widgets. The visibility test skips previews that earlier slots have closed.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TfrPreviewForm *>(w); f && f->isVisible())
                form = f;
        QVERIFY(form);
        QVERIFY(QApplication::topLevelWidgets().size() > before);
        QCOMPARE(form->Report()->ReportId, 9057);
        // A fixed window size keeps the fit-to-width zoom within the range checked below, whatever
        // size the form opened with.
        form->resize(800, 600);
        form->ZoomToWidth();
        QVERIFY(form->Zoom() > 0.5 && form->Zoom() < 1.5);
        form->LastPage();
        QCOMPARE(form->CurrentPage(), 1);
        form->close();
    }

    void treeViewListsReports()
    {
        TBrReportRunner runner(QStringLiteral("EMS"));
        TBrRptTreeView view(&runner);
        auto *tree = view.findChild<QTreeWidget *>(QStringLiteral("tvReports"));
        QCOMPARE(tree->topLevelItemCount(), 3); // two folders and the school report "Nuova"
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Nuova")); // order 0 first
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Elenchi"));
        QVERIFY(tree->topLevelItem(1)->childCount() >= 2); // the report and the school copies
        // 0 means that no report is selected. Selecting one in the view must also set it in the
        // runner, which does the actual work.
        QCOMPARE(view.GetRptId(), 0);
        view.SelectReport(9057);
        QCOMPARE(view.GetRptId(), 9057);
        QCOMPARE(runner.GetRptId(), 9057);
        QTemporaryDir dir;
        // This answer already ends in .pdf, and the file must appear under exactly that name,
        // without a second extension.
        dialogs->FileAnswers << dir.filePath(QStringLiteral("dalla_vista.pdf"));
        runner.OnGetValue = [](const QString &name, QVariant &v) {
            if (name == QLatin1String("Variabile"))
                v = QStringLiteral("V");
        };
        view.PdfSelected();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("dalla_vista.pdf"))));
    }
};

// The previews and the tree are widgets, so this test needs the QApplication that QTEST_MAIN
// creates when Qt Widgets is in use.
QTEST_MAIN(tst_BrReportTree)
#include "tst_BrReportTree.moc"
