// The export checker end to end on a fixture folder: the report against its golden file, the
// repair of VALUTAZ.TXT (and no second repair), the copy of the ten files, the folder question
// answered by the script, parameter errors and failures.
#include "BrDialogs.h"
#include "EmsTestSupport.h"
#include "vcFMain.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString fixtures()
{
    return qEnvironmentVariable("EMS_SOURCE_DIR") + QStringLiteral("/tests/tools/fixtures/");
}

// A fresh copy of the export folder (the checker repairs a file in place).
QString copyExport(const QTemporaryDir &tmp, const QString &name)
{
    const QString dir = tmp.filePath(name);
    QDir().mkpath(dir);
    const QDir src(fixtures() + QStringLiteral("export"));
    for (const QString &f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), dir + QLatin1Char('/') + f);
    return dir;
}

// The report with its date and time replaced, as the golden file holds it.
QString maskedReport(const TfmMain &w)
{
    QStringList lines = w.ReportLines();
    if (!lines.isEmpty())
        lines[0].replace(QRegularExpression(QStringLiteral("\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d$")),
                         QStringLiteral("dd-mm-yyyy hh:nn"));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
} // namespace

class tst_vcFMain : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    TBrScriptedDialogs *dlg = nullptr;

private slots:
    void init() { dlg = TBrScriptedDialogs::Install(); }

    void parameterErrors_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        QTest::newRow("no argument") << QString()
                                     << QStringLiteral("Parametro 1 mancante: directory dei file "
                                                       "da analizzare");
        const QString missing = tmp.filePath(QStringLiteral("nessuna"));
        QTest::newRow("no such folder")
            << missing
            << QStringLiteral("Parametro 1 errato: directory %1/ non esiste").arg(missing);
    }

    void parameterErrors()
    {
        QFETCH(QString, argument);
        QFETCH(QString, message);
        TfmMain w(argument);
        QVERIFY(!w.FormCreate());
        QCOMPARE(dlg->Texts(), QStringList{message});
        QCOMPARE(dlg->Messages.first().Kind, mtError);
        QVERIFY(w.ReportLines().isEmpty());
        QVERIFY(!QFile::exists(w.ReportFileName()));
    }

    void fullRun()
    {
        const QString folder = copyExport(tmp, QStringLiteral("full"));
        const QString target = tmp.filePath(QStringLiteral("copia"));
        QDir().mkpath(target);
        EmsTest::WriteFile(target + QStringLiteral("/CANDID.TXT"), "vecchio"); // overwritten
        dlg->FileAnswers = {target};

        TfmMain w(folder); // without a final separator
        QVERIFY(w.FormCreate());
        QCOMPARE(w.Folder(), folder + QLatin1Char('/'));
        QVERIFY(dlg->Messages.isEmpty());
        QVERIFY(w.ReportFileName().contains(QStringLiteral("zzz")));
        QVERIFY(QFile::exists(w.ReportFileName()));
        QCOMPARE(maskedReport(w), QString::fromUtf8(EmsTest::ReadFile(
                                      fixtures() + QStringLiteral("expcheck-report.txt"))));
        QCOMPARE(w.meOut->toPlainText().split(QLatin1Char('\n')), w.ReportLines());

        // Each record on one line, without its "~~"; the blank after a record end stays.
        const QByteArray repaired("rec1 part1 rec1 part2\r\n rec2\r\n");
        QCOMPARE(EmsTest::ReadFile(folder + QStringLiteral("/VALUTAZ.TXT")), repaired);

        // The ten files copied under their own names (class.txt found without regard to case).
        for (const QString &name : TfmMain::ExportFiles())
            QVERIFY2(QFile::exists(target + QLatin1Char('/') + name), qPrintable(name));
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("/CANDID.TXT")),
                 QByteArray("CANDID|dati\r\n"));
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("/CLASS.TXT")),
                 QByteArray("CLASS|dati\r\n"));
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("/VALUTAZ.TXT")), repaired);

        // A second run finds no record end left and leaves the file alone.
        dlg->FileAnswers.clear();
        TfmMain again(folder + QLatin1Char('/'));
        QVERIFY(again.FormCreate());
        QCOMPARE(EmsTest::ReadFile(folder + QStringLiteral("/VALUTAZ.TXT")), repaired);
        QCOMPARE(maskedReport(again), maskedReport(w));

        if (qEnvironmentVariableIsSet("EMS_GRAB_DIR")) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grab().save(qEnvironmentVariable("EMS_GRAB_DIR") + QStringLiteral("/expcheck.png"));
        }

        // Closing deletes the report file.
        const QString report = w.ReportFileName();
        w.show();
        QTest::mouseClick(w.buChiudi, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(!QFile::exists(report));
    }

    // A packet without anomalies: its section says that every mandatory datum is there.
    void cleanExport_data()
    {
        QTest::addColumn<QStringList>("clean");   // packets replaced by complete ones
        QTest::addColumn<QStringList>("present"); // sections that find nothing missing
        const QString comm = QStringLiteral("VERIFICA DATI DELLA COMMISSIONE...");
        const QString cint = QStringLiteral("VERIFICA DATI DEI COMMISSARI INTERNI...");
        const QString cand = QStringLiteral("VERIFICA DATI DEI CANDIDATI...");
        QTest::newRow("everything") << QStringList{"ver_comm.xml", "ver_cint.xml", "ver_cand.xml"}
                                    << QStringList{comm, cint, cand};
        QTest::newRow("candidates only") << QStringList{"ver_cand.xml"} << QStringList{cand};
        QTest::newRow("commission only") << QStringList{"ver_comm.xml"} << QStringList{comm};
    }

    void cleanExport()
    {
        QFETCH(QStringList, clean);
        QFETCH(QStringList, present);
        const QHash<QString, QByteArray> packets = {
            {QStringLiteral("ver_comm.xml"),
             "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET "
             "Version=\"2.0\"><METADATA><FIELDS>"
             "<FIELD attrname=\"iCmmId\" fieldtype=\"i4\"/><FIELD attrname=\"sCmmDenom\" "
             "fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"sCmmCodMecc\" "
             "fieldtype=\"string\" "
             "WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW iCmmId=\"1000007\" "
             "sCmmDenom=\"Commissione 5A\" sCmmCodMecc=\"ABCD012345\"/></ROWDATA></DATAPACKET>"},
            {QStringLiteral("ver_cint.xml"),
             "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET "
             "Version=\"2.0\"><METADATA><FIELDS>"
             "<FIELD attrname=\"iCmmId\" fieldtype=\"i4\"/><FIELD attrname=\"sCmmDenom\" "
             "fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"iClsId\" "
             "fieldtype=\"i4\"/></FIELDS>"
             "<PARAMS/></METADATA><ROWDATA><ROW iCmmId=\"1000007\" sCmmDenom=\"Commissione 5A\" "
             "iClsId=\"1000101\"/></ROWDATA></DATAPACKET>"},
            {QStringLiteral("ver_cand.xml"),
             "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET "
             "Version=\"2.0\"><METADATA><FIELDS>"
             "<FIELD attrname=\"iCanId\" fieldtype=\"i4\"/><FIELD attrname=\"sAnaCagCode\" "
             "fieldtype=\"string\" WIDTH=\"10\"/><FIELD attrname=\"sAnaCognome\" "
             "fieldtype=\"string\" "
             "WIDTH=\"40\"/><FIELD attrname=\"sAnaNome\" fieldtype=\"string\" WIDTH=\"40\"/><FIELD "
             "attrname=\"sSexSDesc\" fieldtype=\"string\" WIDTH=\"1\"/><FIELD "
             "attrname=\"sComDesc\" "
             "fieldtype=\"string\" WIDTH=\"40\"/><FIELD attrname=\"iClsId\" "
             "fieldtype=\"i4\"/></FIELDS>"
             "<PARAMS/></METADATA><ROWDATA><ROW iCanId=\"1000201\" sAnaCagCode=\"1201\" "
             "sAnaCognome=\"Bianchi\" sAnaNome=\"Anna\" sSexSDesc=\"F\" sComDesc=\"Cesena\" "
             "iClsId=\"1000101\"/><ROW iCanId=\"1000204\" sAnaCagCode=\"1204\" "
             "sAnaCognome=\"Neri\" "
             "sAnaNome=\"Marta\" sSexSDesc=\"F\" sComDesc=\"Rimini\" iClsId=\"1000102\"/></ROWDATA>"
             "</DATAPACKET>"}};
        const QString folder =
            copyExport(tmp, QStringLiteral("clean-%1").arg(QTest::currentDataTag()));
        for (const QString &name : clean)
            EmsTest::WriteFile(folder + QLatin1Char('/') + name, packets.value(name));
        TfmMain w(folder);
        QVERIFY(w.FormCreate());
        const QStringList lines = w.ReportLines();
        const QString ok = QStringLiteral("  Tutti i dati obbligatori sono presenti");
        QCOMPARE(lines.count(ok), present.size());
        for (const QString &section : present) {
            const int at = lines.indexOf(section);
            QVERIFY2(at >= 0, qPrintable(section));
            QCOMPARE(lines.value(at + 1), ok);
            QVERIFY(lines.value(at + 2).startsWith(QStringLiteral("-----")));
        }
        if (present.size() == 3)
            QVERIFY(lines.filter(QStringLiteral("Anomalia")).isEmpty());
    }

    void repair_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("records over lines")
            << QByteArray("rec1 part1\r\nrec1 part2~~\r\nrec2~~\r\n")
            << QByteArray("rec1 part1 rec1 part2\r\n rec2\r\n");
        QTest::newRow("LF and CR line ends")
            << QByteArray("a\nb~~\rc~~") << QByteArray("a b\r\n c\r\n");
        QTest::newRow("records on one line")
            << QByteArray("a~~b~~\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no record end: untouched")
            << QByteArray("rec1\r\nrec2\r\n") << QByteArray("rec1\r\nrec2\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
    }

    void repair()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString folder = copyExport(tmp, QStringLiteral("repair-") + QTest::currentDataTag());
        EmsTest::WriteFile(folder + QStringLiteral("/VALUTAZ.TXT"), before);
        TfmMain w(folder);
        QVERIFY(w.FormCreate());
        QVERIFY(dlg->Messages.isEmpty());
        QCOMPARE(EmsTest::ReadFile(folder + QStringLiteral("/VALUTAZ.TXT")), after);
    }

    void cancelledFolderCopiesNothing()
    {
        const QString folder = copyExport(tmp, QStringLiteral("cancel"));
        TfmMain w(folder);
        QVERIFY(w.FormCreate());
        QVERIFY(dlg->Messages.isEmpty());
        QVERIFY(!w.ReportLines().isEmpty());
    }

    void missingPacketStopsTheStart()
    {
        const QString folder = copyExport(tmp, QStringLiteral("nopacket"));
        QVERIFY(QFile::remove(folder + QStringLiteral("/ver_cint.xml")));
        dlg->FileAnswers = {tmp.filePath(QStringLiteral("nopacket-copy"))};
        TfmMain w(folder);
        QVERIFY(w.FormCreate());
        QCOMPARE(dlg->Texts(),
                 QStringList{QStringLiteral("File non trovato: %1/ver_cint.xml").arg(folder)});
        const QStringList lines = w.ReportLines();
        QVERIFY(lines.contains(QStringLiteral("VERIFICA DATI DELLA COMMISSIONE...")));
        QVERIFY(!lines.contains(QStringLiteral("VERIFICA DATI DEI CANDIDATI...")));
        // Neither the repair nor the copy ran.
        QVERIFY(EmsTest::ReadFile(folder + QStringLiteral("/VALUTAZ.TXT")).contains("~~"));
        QCOMPARE(dlg->FileAnswers.size(), 1);
    }

    void missingFieldNamesFieldAndFile()
    {
        const QString folder = copyExport(tmp, QStringLiteral("nofield"));
        EmsTest::WriteFile(
            folder + QStringLiteral("/ver_comm.xml"),
            "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"sCmmDenom\" fieldtype=\"string\""
            " WIDTH=\"50\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>");
        TfmMain w(folder);
        QVERIFY(w.FormCreate());
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Campo sCmmCodMecc mancante nel file "
                                                          "%1/ver_comm.xml")
                                               .arg(folder)});
    }

    void copyFailures_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<bool>("removeSource");
        QTest::newRow("target not writable") << QStringLiteral("CLASS.TXT") << false;
        QTest::newRow("source missing") << QStringLiteral("CLASS.TXT") << true;
    }

    void copyFailures()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, removeSource);
        const QString folder =
            copyExport(tmp, QStringLiteral("copyfail-") + QTest::currentDataTag());
        const QString target =
            tmp.filePath(QStringLiteral("copyfail-target-") + QTest::currentDataTag());
        QDir().mkpath(target);
        if (removeSource)
            QVERIFY(QFile::remove(folder + QStringLiteral("/class.txt")));
        else
            QDir().mkpath(target + QLatin1Char('/') + blocked); // a folder where the file goes
        dlg->FileAnswers = {target};
        TfmMain w(folder);
        QVERIFY(w.FormCreate());
        QCOMPARE(dlg->Texts(),
                 QStringList{QStringLiteral("impossibile copiare il file %1/%2 in %3/")
                                 .arg(folder, blocked, target)});
        // The files before it are copied, the ones after it are not.
        QVERIFY(QFile::exists(target + QStringLiteral("/CO_INT_C.TXT")));
        QVERIFY(!QFile::exists(target + QStringLiteral("/CANDID.TXT")));
        QVERIFY(!QFile::exists(target + QStringLiteral("/CLASS.TXT.part")));
    }

    void copyOntoItselfKeepsTheFiles()
    {
        const QString folder = copyExport(tmp, QStringLiteral("itself"));
        dlg->FileAnswers = {folder};
        TfmMain w(folder);
        QVERIFY(w.FormCreate());
        QVERIFY(dlg->Messages.isEmpty());
        QCOMPARE(EmsTest::ReadFile(folder + QStringLiteral("/CANDID.TXT")),
                 QByteArray("CANDID|dati\r\n"));
    }

    void stampaWritesTheReport()
    {
        const QString folder = copyExport(tmp, QStringLiteral("stampa"));
        TfmMain w(folder);
        QVERIFY(w.FormCreate());
        w.ViewerProgram = QStringLiteral("true");
        w.show();
        QTest::mouseClick(w.buStampa, Qt::LeftButton);
        QVERIFY(dlg->Messages.isEmpty());
        const QByteArray text = EmsTest::ReadFile(w.ReportFileName());
        QVERIFY(text.startsWith("VERIFICA DEI DATI ESPORTATI"));
        QCOMPARE(text,
                 (w.ReportLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
};

QTEST_MAIN(tst_vcFMain)
#include "tst_vcFMain.moc"
