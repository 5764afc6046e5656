// The commission data copier end to end: the name proposed from CMM.cds, the cleaned name,
// the overwrite question answered by the script, the copies, and the failures that must not end
// with the success message.
#include "BrClientDataSet.h"
#include "BrDialogs.h"
#include "EmsTestSupport.h"
#include "UMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
TBrCdsField field(const QString &name, TBrCdsFieldType type, int width)
{
    TBrCdsField f;
    f.Name = name;
    f.Type = type;
    f.Width = width;
    return f;
}

// A data folder with the eight files; CMM.cds a binary packet of the commission.
QString dataFolder(const QTemporaryDir &tmp, const QString &name,
                   const QString &cmmFile = QStringLiteral("CMM.cds"))
{
    const QString dir = tmp.filePath(name);
    QDir().mkpath(dir);
    TBrClientDataSet cmm;
    cmm.AddField(field(QStringLiteral("iCmmiD"), TBrCdsFieldType::Integer, 4));
    cmm.AddField(field(QStringLiteral("sCmmDenom"), TBrCdsFieldType::String, 50));
    cmm.AddField(field(QStringLiteral("CODMECC"), TBrCdsFieldType::String, 10));
    cmm.AppendRow({1000007, QStringLiteral("5A"), QStringLiteral("ABCD012345")});
    cmm.SaveToFile(dir + QLatin1Char('/') + cmmFile, TBrCdsFormat::Binary);
    for (const QString &f : TfMain::CommissionFiles()) {
        if (f != QLatin1String("CMM.cds"))
            EmsTest::WriteFile(dir + QLatin1Char('/') + f, f.toLatin1() + " dati");
    }
    return dir;
}
} // namespace

class tst_UMain : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    TBrScriptedDialogs *dlg = nullptr;

    // A window on the data folder with the target root set.
    std::unique_ptr<TfMain> open(const QString &data, const QString &root)
    {
        auto w = std::make_unique<TfMain>(data);
        if (!w->FormShow())
            return nullptr;
        w->dePath->setText(root);
        w->show();
        return w;
    }

private slots:
    void init() { dlg = TBrScriptedDialogs::Install(); }

    void defaultName()
    {
        // The file found without regard to case, the folder given without a final separator.
        const QString data = dataFolder(tmp, QStringLiteral("name"), QStringLiteral("cmm.CDS"));
        TfMain w(data);
        QVERIFY(w.FormShow());
        QVERIFY(dlg->Messages.isEmpty());
        QCOMPARE(w.DataFolder(), data + QLatin1Char('/'));
        QCOMPARE(w.edCmmName->text(), QStringLiteral("5A_ABCD012345_7"));
        QCOMPARE(w.dePath->text(), TfMain::DefaultTargetRoot());
        if (qEnvironmentVariableIsSet("EMS_GRAB_DIR")) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grab().save(qEnvironmentVariable("EMS_GRAB_DIR") + QStringLiteral("/foldsave.png"));
        }
    }

    void missingCommissionFile_data()
    {
        QTest::addColumn<bool>("noArgument");
        QTest::newRow("no CMM.cds") << false;
        QTest::newRow("no argument") << true;
    }

    void missingCommissionFile()
    {
        QFETCH(bool, noArgument);
        const QString data = tmp.filePath(QStringLiteral("empty"));
        QDir().mkpath(data);
        TfMain w(noArgument ? QString() : data);
        QVERIFY(!w.FormShow());
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral(
                                   "Impossibile procedere: l'esportazione non si è conclusa "
                                   "correttamente,\r\nprovare a rieseguirla.")});
        QCOMPARE(dlg->Messages.first().Kind, mtError);
    }

    void unreadableCommissionFile()
    {
        const QString data = dataFolder(tmp, QStringLiteral("bad"));
        EmsTest::WriteFile(data + QStringLiteral("/CMM.cds"),
                           QByteArray("\x96\x19\xE0\xBD\x01", 5));
        TfMain w(data);
        QVERIFY(w.FormShow());
        QCOMPARE(dlg->Messages.size(), 1);
        QVERIFY(dlg->LastText().contains(QStringLiteral("CMM.cds")));
        QVERIFY(w.edCmmName->text().isEmpty());
    }

    void saveCopiesTheFiles()
    {
        const QString data = dataFolder(tmp, QStringLiteral("save"));
        QFile::remove(data + QStringLiteral("/PFL.cds")); // a file the export did not write
        const QString root = tmp.filePath(QStringLiteral("save-root"));
        auto w = open(data, root);
        QVERIFY(w);
        w->edCmmName->setText(QStringLiteral("X/Y: Z"));
        QTest::mouseClick(w->buSalva, Qt::LeftButton);
        QCOMPARE(w->edCmmName->text(), QStringLiteral("XY Z"));
        const QString target = root + QStringLiteral("/XY Z/");
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Operazione conclusa, i file sono stati "
                                                          "salvati in ") +
                                           target});
        QCOMPARE(dlg->Messages.first().Kind, mtInformation);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QStringList expected = TfMain::CommissionFiles();
        expected.removeAll(QStringLiteral("PFL.cds"));
        expected.sort();
        QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name), expected);
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("VER.cds")), QByteArray("VER.cds dati"));
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("CMM.cds")),
                 EmsTest::ReadFile(data + QStringLiteral("/CMM.cds")));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString missing =
            QStringLiteral("Impossibile procedere: nome della commissione mancante.");
        const QString invalid =
            QStringLiteral("Impossibile procedere: nome della commissione non valido.");
        QTest::newRow("empty") << QString() << missing;
        QTest::newRow("blanks") << QStringLiteral("   ") << missing;
        QTest::newRow("only removed characters") << QStringLiteral("\\/:*?\"<>|") << missing;
        QTest::newRow("dot") << QStringLiteral(".") << invalid;
        QTest::newRow("dot dot") << QStringLiteral("..") << invalid;
        QTest::newRow("dot dot with slash") << QStringLiteral("../") << invalid;
    }

    void refusedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString data = dataFolder(tmp, QStringLiteral("refused"));
        const QString root = tmp.filePath(QStringLiteral("refused-root"));
        QDir().mkpath(root);
        auto w = open(data, root);
        QVERIFY(w);
        w->edCmmName->setText(name);
        QTest::mouseClick(w->buSalva, Qt::LeftButton);
        QCOMPARE(dlg->Texts(), QStringList{message});
        QCOMPARE(dlg->Messages.first().Kind, mtWarning);
        QVERIFY(w->isVisible()); // another attempt
        QVERIFY(QDir(root).isEmpty());
    }

    void existingTargetAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("copied");
        QTest::newRow("yes") << int(mrYes) << true;
        QTest::newRow("no") << int(mrNo) << false;
    }

    void existingTargetAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, copied);
        const QString data = dataFolder(tmp, QStringLiteral("exists"));
        const QString root = tmp.filePath(QStringLiteral("exists-root-") + QTest::currentDataTag());
        const QString target = root + QStringLiteral("/5A_ABCD012345_7/");
        QDir().mkpath(target);
        EmsTest::WriteFile(target + QStringLiteral("CAN.cds"), "vecchio");
        auto w = open(data, root);
        QVERIFY(w);
        dlg->Answers = {answer};
        QTest::mouseClick(w->buSalva, Qt::LeftButton);
        QCOMPARE(dlg->Messages.first().Text,
                 QStringLiteral("Attenzione i dati della commissione verranno sovrascritti. "
                                "Continuare ?"));
        QCOMPARE(dlg->Messages.first().Kind, mtWarning);
        QCOMPARE(dlg->Messages.first().Buttons, mbYesNo);
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("CAN.cds")),
                 copied ? QByteArray("CAN.cds dati") : QByteArray("vecchio"));
        QCOMPARE(dlg->Messages.size(), copied ? 2 : 1);
        QCOMPARE(w->isVisible(), !copied);
    }

    void folderCannotBeMade()
    {
        const QString data = dataFolder(tmp, QStringLiteral("nofolder"));
        const QString root = tmp.filePath(QStringLiteral("a-file"));
        EmsTest::WriteFile(root, "x"); // a file where the root folder should be
        auto w = open(data, root);
        QVERIFY(w);
        QTest::mouseClick(w->buSalva, Qt::LeftButton);
        QCOMPARE(dlg->Texts(), QStringList{QStringLiteral("Impossibile creare la cartella %1/"
                                                          "5A_ABCD012345_7/")
                                               .arg(root)});
        QCOMPARE(dlg->Messages.first().Kind, mtError);
        QVERIFY(w->isVisible());
    }

    void filesNotCopiedAreListed()
    {
        const QString data = dataFolder(tmp, QStringLiteral("fail"));
        const QString root = tmp.filePath(QStringLiteral("fail-root"));
        const QString target = root + QStringLiteral("/5A_ABCD012345_7/");
        QDir().mkpath(target + QStringLiteral("CSR.cds")); // a folder where the file goes
        QDir().mkpath(target + QStringLiteral("SED.cds"));
        auto w = open(data, root);
        QVERIFY(w);
        dlg->Answers = {mrYes};
        QTest::mouseClick(w->buSalva, Qt::LeftButton);
        QCOMPARE(dlg->Messages.size(), 2);
        QCOMPARE(dlg->LastText(),
                 QStringLiteral("Operazione non conclusa: impossibile salvare in %1 i file:\r\n"
                                "CSR.cds\r\nSED.cds")
                     .arg(target));
        QCOMPARE(dlg->Messages.last().Kind, mtError);
        QVERIFY(QFile::exists(target + QStringLiteral("VER.cds")));
        QVERIFY(!QFile::exists(target + QStringLiteral("CSR.cds.part")));
        QVERIFY(w->isVisible());
    }

    void browseSetsTheRoot()
    {
        const QString data = dataFolder(tmp, QStringLiteral("browse"));
        auto w = open(data, QString());
        QVERIFY(w);
        dlg->FileAnswers = {tmp.filePath(QStringLiteral("scelta"))};
        QTest::mouseClick(w->dePathBrowse, Qt::LeftButton);
        QCOMPARE(w->dePath->text(), tmp.filePath(QStringLiteral("scelta")));
        dlg->FileAnswers.clear();
        QTest::mouseClick(w->dePathBrowse, Qt::LeftButton); // cancelled: unchanged
        QCOMPARE(w->dePath->text(), tmp.filePath(QStringLiteral("scelta")));
    }
};

QTEST_MAIN(tst_UMain)
#include "tst_UMain.moc"
