// ZIP archives: adding, extracting by mask, and archives that try to write elsewhere.
#include "BrExceptions.h"
#include "BrZip.h"
#include "EmsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {
// Writes an archive with raw entry names, as a hostile tool could.
void rawZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (const auto &e : entries) {
        char *copy = static_cast<char *>(malloc(size_t(e.second.size()) + 1));
        memcpy(copy, e.second.constData(), size_t(e.second.size()));
        zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(e.second.size()), 1);
        QVERIFY(zip_file_add(z, e.first.constData(), src, ZIP_FL_ENC_RAW) >= 0);
    }
    QVERIFY(zip_close(z) == 0);
}
} // namespace

class tst_BrZip : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void addAndExtractByMask()
    {
        const QString dir = tmp.filePath(QStringLiteral("add"));
        QDir().mkpath(dir);
        EmsTest::WriteFile(dir + QStringLiteral("/CREDITI_X.TXT"), "flusso");
        EmsTest::WriteFile(dir + QStringLiteral("/CREDITI_X.OK"), "");
        TZip z;
        z.SetFilename(dir + QStringLiteral("/out.zip"));
        z.Add({dir + QStringLiteral("/CREDITI_X.TXT"), dir + QStringLiteral("/CREDITI_X.OK")});
        QCOMPARE(z.EntryNames(), (QStringList{QStringLiteral("CREDITI_X.TXT"), QStringLiteral("CREDITI_X.OK")}));
        const QString target = tmp.filePath(QStringLiteral("ext"));
        const QStringList got = z.Extract(QStringLiteral("*.txt"), target);
        QCOMPARE(got.size(), 1);
        QFile f(target + QStringLiteral("/CREDITI_X.TXT"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("flusso"));
    }

    void storedFoldersAreDropped()
    {
        const QString zipPath = tmp.filePath(QStringLiteral("folders.zip"));
        rawZip(zipPath, {{"sub/dir/12345678_CMM01_010VALUT.TXT", "x"}, {"sub/other.txt", "y"}});
        TZip z;
        z.SetFilename(zipPath);
        const QString target = tmp.filePath(QStringLiteral("flat"));
        const QStringList got = z.Extract(QStringLiteral("*_010VALUT.TXT"), target);
        QCOMPARE(got, QStringList{target + QStringLiteral("/12345678_CMM01_010VALUT.TXT")});
        QVERIFY(!QDir(target + QStringLiteral("/sub")).exists());
    }

    void hostileArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("parent") << QByteArray("../evil.txt");
        QTest::newRow("deep parent") << QByteArray("a/../../evil.txt");
        QTest::newRow("absolute") << QByteArray("/tmp/evil.txt");
        QTest::newRow("backslash parent") << QByteArray("..\\evil.txt");
    }

    void hostileArchivesAreRefused()
    {
        QFETCH(QByteArray, entry);
        const QString base = tmp.filePath(QStringLiteral("hostile-%1").arg(QTest::currentDataTag()));
        const QString target = base + QStringLiteral("/target");
        QDir().mkpath(target);
        const QString zipPath = base + QStringLiteral("/a.zip");
        rawZip(zipPath, {{"good.txt", "ok"}, {entry, "evil"}});
        TZip z;
        z.SetFilename(zipPath);
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*.txt"), target));
        QVERIFY(QDir(target).entryList(QDir::Files).isEmpty()); // nothing written at all
        QVERIFY(!QFile::exists(base + QStringLiteral("/evil.txt")));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.txt")));
    }

    void oversizedEntryIsRefused()
    {
        const QString zipPath = tmp.filePath(QStringLiteral("big.zip"));
        rawZip(zipPath, {{"big.txt", QByteArray(200000, 'a')}});
        TZip z;
        z.SetFilename(zipPath);
        z.MaxEntrySize = 100000;
        const QString target = tmp.filePath(QStringLiteral("big"));
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*"), target));
        QVERIFY(!QFile::exists(target + QStringLiteral("/big.txt")));
    }

    void lyingSizeIsRefused()
    {
        // An entry whose header declares fewer bytes than it inflates to.
        const QString zipPath = tmp.filePath(QStringLiteral("lie.zip"));
        rawZip(zipPath, {{"lie.txt", QByteArray(5000, 'b')}});
        QFile f(zipPath);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray data = f.readAll();
        // Patch the uncompressed size in the local header (offset 22) and the central directory.
        const int central = data.lastIndexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(central > 0);
        const char small[4] = {10, 0, 0, 0};
        data.replace(22, 4, small, 4);
        data.replace(central + 24, 4, small, 4);
        f.seek(0);
        f.write(data);
        f.close();
        TZip z;
        z.SetFilename(zipPath);
        const QString target = tmp.filePath(QStringLiteral("lie"));
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*"), target));
        QVERIFY(!QFile::exists(target + QStringLiteral("/lie.txt")));
    }
};

QTEST_GUILESS_MAIN(tst_BrZip)
#include "tst_BrZip.moc"
