// Folder and temporary-file helpers of the commission data utilities.
#include "Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class tst_Zip : public QObject
{
    Q_OBJECT

private slots:
    void appendSlash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("without") << QStringLiteral("/dati/export")
                                 << QStringLiteral("/dati/export/");
        QTest::newRow("with") << QStringLiteral("/dati/export/") << QStringLiteral("/dati/export/");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
    }

    void appendSlash()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Zip::AppendSlash(text), expected);
    }

    void tempFiles()
    {
        const QString folder = Zip::GetTempFolder();
        QVERIFY(folder.endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo(folder).isDir());
        const QString a = Zip::GetTempFilename();
        const QString b = Zip::GetTempFilename();
        QVERIFY(a != b);
        for (const QString &f : {a, b}) {
            const QFileInfo fi(f);
            QVERIFY(fi.isFile());
            QCOMPARE(fi.size(), 0);
            QVERIFY(fi.fileName().startsWith(QStringLiteral("zzz")));
            QCOMPARE(fi.absolutePath() + QLatin1Char('/'), folder);
            QFile::remove(f);
        }
    }
};

QTEST_GUILESS_MAIN(tst_Zip)
#include "tst_Zip.moc"
