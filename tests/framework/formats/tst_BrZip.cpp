// ZIP archives: adding, extracting by mask, and archives that try to write elsewhere.
#include "BrExceptions.h"
#include "BrZip.h"
#include "EmsTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {
// Writes an archive with raw entry names, as a hostile tool could.
void rawZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int err = 0;
    // ZIP_TRUNCATE discards an archive already at this path, which lets a test call rawZip() twice
    // on one file.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // A failed QVERIFY returns from this helper only; the failure is recorded and the calling test
    // goes on.
    QVERIFY(z);
    for (const auto &e : entries) {
        // libzip reads the buffer at zip_close() and, because of the final 1 passed to
        // zip_source_buffer(), releases it with free(). It therefore has to be a malloc copy that
        // outlives this loop. The extra byte keeps the request above zero for an empty entry.
        char *copy = static_cast<char *>(malloc(size_t(e.second.size()) + 1));
        memcpy(copy, e.second.constData(), size_t(e.second.size()));
        zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(e.second.size()), 1);
        // Once the entry is added the archive owns src, so it is not freed here.
        QVERIFY(zip_file_add(z, e.first.constData(), src, ZIP_FL_ENC_RAW) >= 0);
    }
    // The file is written only at this point; until then the entries are just queued.
    QVERIFY(zip_close(z) == 0);
}
} // namespace

// Most tests follow one path: build an archive with rawZip(), point a TZip at it, extract by mask
// into a folder under tmp, then look at what is on disk. A refusal counts only if the target is
// also checked, because Extract() must raise EBrError before any file there changes. Each test
// uses its own names in tmp, which they all share.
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
        // Entries are stored under the bare file name, without the source folder, and in the order
        // given to Add().
        QCOMPARE(z.EntryNames(),
                 (QStringList{QStringLiteral("CREDITI_X.TXT"), QStringLiteral("CREDITI_X.OK")}));
        const QString target = tmp.filePath(QStringLiteral("ext"));
        // The lower-case mask must match CREDITI_X.TXT, and it leaves the .OK entry out.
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
        // The returned list holds full paths of the files written. "sub/dir/" is gone from the
        // path, and the next check shows that the folder was not created either.
        QCOMPARE(got, QStringList{target + QStringLiteral("/12345678_CMM01_010VALUT.TXT")});
        QVERIFY(!QDir(target + QStringLiteral("/sub")).exists());
    }

    void hostileArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("parent") << QByteArray("../evil.txt");
        // Going into a and then up twice ends one level above the target, although the name does
        // not begin with "..".
        QTest::newRow("deep parent") << QByteArray("a/../../evil.txt");
        QTest::newRow("absolute") << QByteArray("/tmp/evil.txt");
        // A backslash is an ordinary character in a Linux file name but a separator on Windows, so
        // this form has to be refused as well.
        QTest::newRow("backslash parent") << QByteArray("..\\evil.txt");
    }

    void hostileArchivesAreRefused()
    {
        QFETCH(QByteArray, entry);
        // The row's tag gives every row a folder of its own; files left by one row cannot affect
        // the checks of the next.
        const QString base =
            tmp.filePath(QStringLiteral("hostile-%1").arg(QTest::currentDataTag()));
        const QString target = base + QStringLiteral("/target");
        QDir().mkpath(target);
        const QString zipPath = base + QStringLiteral("/a.zip");
        // The harmless entry comes first on purpose. Code that checked and wrote entry by entry
        // would leave good.txt behind before reaching the bad name.
        rawZip(zipPath, {{"good.txt", "ok"}, {entry, "evil"}});
        TZip z;
        z.SetFilename(zipPath);
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*.txt"), target));
        QVERIFY(QDir(target).entryList(QDir::Files).isEmpty()); // nothing written at all
        // "../evil.txt" and "a/../../evil.txt" would both land here, beside the target folder.
        QVERIFY(!QFile::exists(base + QStringLiteral("/evil.txt")));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.txt")));
    }

    void oversizedEntryIsRefused()
    {
        const QString zipPath = tmp.filePath(QStringLiteral("big.zip"));
        rawZip(zipPath, {{"big.txt", QByteArray(200000, 'a')}});
        TZip z;
        z.SetFilename(zipPath);
        // The entry has 200000 bytes, twice this limit.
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
        // lastIndexOf finds the signature of the last central directory header, which here is the
        // only one.
        QVERIFY(central > 0);
        // This is 10 as a little-endian 32-bit number, against 5000 real bytes.
        const char small[4] = {10, 0, 0, 0};
        // Both copies of the size get the same value, so the headers agree with each other and the
        // lie shows only when the data is inflated.
        data.replace(22, 4, small, 4);
        data.replace(central + 24, 4, small, 4);
        // readAll() left the position at the end of the file. The patched data has the same
        // length, so writing from 0 replaces the file exactly.
        f.seek(0);
        f.write(data);
        f.close();
        TZip z;
        z.SetFilename(zipPath);
        const QString target = tmp.filePath(QStringLiteral("lie"));
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*"), target));
        QVERIFY(!QFile::exists(target + QStringLiteral("/lie.txt")));
    }

    // A damaged later entry: the files already in the folder stay as they were, and no staging
    // folder is left behind.
    void damagedLaterEntryLeavesTheTargetAsItWas()
    {
        const QString base = tmp.filePath(QStringLiteral("damaged"));
        const QString target = base + QStringLiteral("/target");
        QDir().mkpath(target);
        // The old contents differ from the entries, so an overwritten file can be told from an
        // untouched one.
        EmsTest::WriteFile(target + QStringLiteral("/a.txt"), "old a");
        EmsTest::WriteFile(target + QStringLiteral("/b.txt"), "old b");
        const QString zipPath = base + QStringLiteral("/d.zip");
        rawZip(zipPath, {{"a.txt", "new a"}, {"b.txt", QByteArray(3000, 'b')}});
        // Break the checksum of the second entry, in its local header and the central directory.
        QFile f(zipPath);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray data = f.readAll();
        // The last central header is that of b.txt, the second entry.
        const int central = data.lastIndexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(central > 0);
        // Offset 42 of a central header holds the position of the entry's local header, which is
        // needed because b.txt does not start at byte 0.
        const quint32 local = qFromLittleEndian<quint32>(data.constData() + central + 42);
        // The checksum sits at offset 16 of the central header and 14 of the local one. The same
        // XOR on both keeps them equal, so the damage appears only when the data of b.txt is
        // checked, after a.txt has already been read without error.
        for (int at : {central + 16, int(local) + 14})
            data[at] = char(data.at(at) ^ 0x5a);
        f.seek(0);
        f.write(data);
        f.close();
        TZip z;
        z.SetFilename(zipPath);
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*.txt"), target));
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("/a.txt")), QByteArray("old a"));
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("/b.txt")), QByteArray("old b"));
        // Hidden entries are counted too, so a staging folder with a leading dot would make this
        // more than 2.
        QCOMPARE(
            QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            2);
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("d.zip"), QStringLiteral("target")}));
        // A sound archive replaces them.
        rawZip(zipPath, {{"a.txt", "new a"}, {"b.txt", "new b"}});
        // The same TZip is used again after its failure, and it must read the new archive now at
        // that path.
        QCOMPARE(z.Extract(QStringLiteral("*.txt"), target).size(), 2);
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("/b.txt")), QByteArray("new b"));
    }

    // Entries each under the cap, too big together.
    void totalSizeIsCapped()
    {
        const QString zipPath = tmp.filePath(QStringLiteral("total.zip"));
        rawZip(zipPath, {{"1.txt", QByteArray(40000, 'a')},
                         {"2.txt", QByteArray(40000, 'b')},
                         {"3.txt", QByteArray(40000, 'c')}});
        TZip z;
        z.SetFilename(zipPath);
        z.MaxEntrySize = 50000;
        // Three entries of 40000 bytes make 120000: each is below 50000, but the sum is over
        // 100000.
        z.MaxTotalSize = 100000;
        const QString target = tmp.filePath(QStringLiteral("total"));
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*"), target));
        QVERIFY(QDir(target).entryList(QDir::Files).isEmpty());
        // A total exactly equal to the cap is accepted.
        z.MaxTotalSize = 120000;
        QCOMPARE(z.Extract(QStringLiteral("*"), target).size(), 3);
    }

    // Many entries: the check for repeated names does not grow with the square of their count.
    // The last entry is refused, so the time is that of the checks alone.
    void manyEntriesAreCheckedQuickly()
    {
        const QString zipPath = tmp.filePath(QStringLiteral("many.zip"));
        QList<QPair<QByteArray, QByteArray>> entries;
        for (int i = 0; i < 40000; ++i)
            entries.append(
                qMakePair(QByteArray("f") + QByteArray::number(i) + ".txt", QByteArray()));
        entries.append(qMakePair(QByteArray("../evil.txt"), QByteArray("x")));
        rawZip(zipPath, entries);
        TZip z;
        z.SetFilename(zipPath);
        QElapsedTimer t;
        // The clock starts after the archive is built, so that work is not in the measured time.
        t.start();
        const QString target = tmp.filePath(QStringLiteral("many"));
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*.txt"), target));
        // The quadratic check took about 25 s on 40,000 names; the linear one well under 1 s.
        QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(QDir(target).entryList(QDir::Files).isEmpty());
    }

    // Of two entries with one name (without regard to case) the first is written.
    void firstOfARepeatedNameWins()
    {
        const QString zipPath = tmp.filePath(QStringLiteral("repeated.zip"));
        // With the folder dropped and case ignored, both names become f0.txt. The repeat is
        // skipped without an error, and the file keeps the spelling of the first, F0.txt.
        rawZip(zipPath, {{"sub/F0.txt", "first"}, {"f0.TXT", "second"}});
        TZip z;
        z.SetFilename(zipPath);
        const QString target = tmp.filePath(QStringLiteral("repeated"));
        QCOMPARE(z.Extract(QStringLiteral("*.txt"), target).size(), 1);
        QCOMPARE(EmsTest::ReadFile(target + QStringLiteral("/F0.txt")), QByteArray("first"));
    }

    // A link already in the target folder is neither written through nor replaced.
    void linkInTheTargetIsNotFollowed()
    {
        const QString base = tmp.filePath(QStringLiteral("link"));
        const QString target = base + QStringLiteral("/target");
        QDir().mkpath(target);
        const QString outside = base + QStringLiteral("/outside.txt");
        EmsTest::WriteFile(outside, "keep");
        QVERIFY(QFile::link(outside, target + QStringLiteral("/a.txt")));
        const QString zipPath = base + QStringLiteral("/l.zip");
        // b.txt is harmless and comes before the entry that meets the link, so its absence at the
        // end shows that the whole extraction was refused, not just a.txt.
        rawZip(zipPath, {{"b.txt", "b"}, {"a.txt", "through the link"}});
        TZip z;
        z.SetFilename(zipPath);
        QVERIFY_THROWS_EXCEPTION(EBrError, z.Extract(QStringLiteral("*.txt"), target));
        QCOMPARE(EmsTest::ReadFile(outside), QByteArray("keep"));
        // The link must still be a link: replacing it with a regular file would leave the outside
        // file intact but still change the target.
        QVERIFY(QFileInfo(target + QStringLiteral("/a.txt")).isSymLink());
        QVERIFY(!QFile::exists(target + QStringLiteral("/b.txt")));
    }
};

QTEST_GUILESS_MAIN(tst_BrZip)
#include "tst_BrZip.moc"
