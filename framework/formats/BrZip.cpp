#include "BrZip.h"

#include "BrExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

#include <zip.h>

namespace {
QString zipError(int code)
{
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    const QString s = QString::fromLocal8Bit(zip_error_strerror(&err));
    zip_error_fini(&err);
    return s;
}

struct ZipHandle
{
    zip_t *z = nullptr;
    ~ZipHandle()
    {
        if (z)
            zip_discard(z);
    }
};

const QRegularExpression &separators()
{
    static const QRegularExpression re(QStringLiteral("[/\\\\]"));
    return re;
}

bool unsafeEntry(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return true;
    const QStringList parts = name.split(separators());
    return parts.contains(QStringLiteral(".."));
}

QString baseName(const QString &name)
{
    const QStringList parts = name.split(separators(), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}
} // namespace

void TZip::Add(const QString &filePath, const QString &entryName)
{
    if (m_fileName.isEmpty())
        throw EBrError(QStringLiteral("Nome dell'archivio ZIP non impostato."));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(m_fileName).constData(), ZIP_CREATE, &err);
    if (!z)
        throw EBrError(
            QStringLiteral("Impossibile aprire l'archivio %1: %2").arg(m_fileName, zipError(err)));
    const QString entry = entryName.isEmpty() ? QFileInfo(filePath).fileName() : entryName;
    zip_source_t *src = zip_source_file(z, QFile::encodeName(filePath).constData(), 0, -1);
    if (!src) {
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        throw EBrError(QStringLiteral("Impossibile leggere %1: %2").arg(filePath, why));
    }
    if (zip_file_add(z, entry.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        zip_source_free(src);
        zip_discard(z);
        throw EBrError(
            QStringLiteral("Impossibile aggiungere %1 all'archivio: %2").arg(entry, why));
    }
    if (zip_close(z) < 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        throw EBrError(
            QStringLiteral("Impossibile scrivere l'archivio %1: %2").arg(m_fileName, why));
    }
}

void TZip::Add(const QStringList &filePaths)
{
    for (const QString &p : filePaths)
        Add(p);
}

QStringList TZip::EntryNames() const
{
    int err = 0;
    ZipHandle h;
    h.z = zip_open(QFile::encodeName(m_fileName).constData(), ZIP_RDONLY, &err);
    if (!h.z)
        throw EBrError(
            QStringLiteral("Impossibile aprire l'archivio %1: %2").arg(m_fileName, zipError(err)));
    QStringList out;
    const zip_int64_t n = zip_get_num_entries(h.z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *name = zip_get_name(h.z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name)
            out << QString::fromUtf8(name);
    }
    return out;
}

QStringList TZip::Extract(const QString &mask, const QString &targetDir) const
{
    int err = 0;
    ZipHandle h;
    h.z = zip_open(QFile::encodeName(m_fileName).constData(), ZIP_RDONLY, &err);
    if (!h.z)
        throw EBrError(
            QStringLiteral("Impossibile aprire l'archivio %1: %2").arg(m_fileName, zipError(err)));
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    mask, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()),
                                      QRegularExpression::CaseInsensitiveOption);

    struct Item
    {
        zip_uint64_t Index;
        QString Name;
        qint64 Size;
    };
    QList<Item> items;
    QSet<QString> seen; // base names already taken, folded: the first entry of a name wins
    qint64 declared = 0;
    const zip_int64_t n = zip_get_num_entries(h.z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(h.z, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) < 0 || !st.name)
            continue;
        const QString name = QString::fromUtf8(st.name);
        const QString base = baseName(name);
        if (base.isEmpty() || name.endsWith(QLatin1Char('/')))
            continue; // a folder entry
        if (!anchored.match(base).hasMatch())
            continue;
        if (unsafeEntry(name))
            throw EBrError(QStringLiteral("L'archivio %1 contiene un percorso non ammesso: %2")
                               .arg(m_fileName, name));
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        if (size < 0 || size > MaxEntrySize)
            throw EBrError(QStringLiteral("L'archivio %1 contiene un file troppo grande: %2")
                               .arg(m_fileName, name));
        const QString folded = base.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        declared += size;
        if (declared > MaxTotalSize)
            throw EBrError(
                QStringLiteral("L'archivio %1 contiene dati troppo grandi.").arg(m_fileName));
        items.append({zip_uint64_t(i), base, size});
    }

    QDir dir(targetDir);
    if (!dir.exists() && !QDir().mkpath(targetDir))
        throw EBrError(QStringLiteral("Impossibile creare la cartella %1").arg(targetDir));
    // A link already in the folder is never written through, nor replaced.
    for (const Item &it : std::as_const(items)) {
        const QFileInfo existing(dir.filePath(it.Name));
        if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
            throw EBrError(QStringLiteral("Impossibile scrivere %1: nella cartella c'è già un "
                                          "collegamento o una cartella con questo nome.")
                               .arg(existing.filePath()));
    }

    // Every entry is written into a private folder beside the target first; the files move
    // into place only when all of them were read whole and sound.
    const QString parent = QFileInfo(dir.absolutePath()).absolutePath();
    auto stage = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/.") +
                                                 QFileInfo(dir.absolutePath()).fileName() +
                                                 QStringLiteral("-zip-XXXXXX"));
    if (!stage->isValid())
        stage = std::make_unique<QTemporaryDir>(dir.filePath(QStringLiteral(".zip-XXXXXX")));
    if (!stage->isValid())
        throw EBrError(
            QStringLiteral("Impossibile creare una cartella temporanea in %1").arg(targetDir));
    qint64 extracted = 0;
    for (const Item &it : std::as_const(items)) {
        zip_file_t *zf = zip_fopen_index(h.z, it.Index, 0);
        if (!zf)
            throw EBrError(QStringLiteral("Impossibile leggere %1 dall'archivio: %2")
                               .arg(it.Name, QString::fromLocal8Bit(zip_strerror(h.z))));
        const QString staged = stage->filePath(it.Name);
        QFile f(staged);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            zip_fclose(zf);
            throw EBrError(QStringLiteral("Impossibile scrivere %1").arg(staged));
        }
        char buf[65536];
        qint64 total = 0;
        zip_int64_t got;
        bool ok = true;
        while ((got = zip_fread(zf, buf, sizeof buf)) > 0) {
            total += got;
            extracted += got;
            if (total > it.Size || total > MaxEntrySize || extracted > MaxTotalSize) {
                ok = false; // more data than declared: refused
                break;
            }
            if (f.write(buf, got) != got) {
                zip_fclose(zf);
                throw EBrError(QStringLiteral("Impossibile scrivere %1").arg(staged));
            }
        }
        zip_fclose(zf);
        if (!ok || got < 0 || total != it.Size)
            throw EBrError(QStringLiteral("Il file %1 dell'archivio %2 è danneggiato.")
                               .arg(it.Name, m_fileName));
        if (!f.flush())
            throw EBrError(QStringLiteral("Impossibile scrivere %1").arg(staged));
        f.close();
    }

    QStringList written;
    for (const Item &it : std::as_const(items)) {
        const QString out = dir.filePath(it.Name);
        // rename() replaces a plain file in one step and never follows a link at the target.
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(stage->filePath(it.Name)).toStdString(),
                                QFile::encodeName(out).toStdString(), ec);
        if (ec)
            throw EBrError(QStringLiteral("Impossibile scrivere %1: %2")
                               .arg(out, QString::fromLocal8Bit(ec.message().c_str())));
        written << out;
    }
    return written;
}
