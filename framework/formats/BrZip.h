#pragma once

#include <QString>
#include <QStringList>

// ZIP archives on libzip. Nothing an archive holds chooses where a file is written: entries are
// matched by name and written under their base name inside the target folder; an entry whose
// stored path climbs out (".."), is absolute, or is larger than MaxEntrySize, or entries larger
// than MaxTotalSize together, refuse the whole extraction before anything is written. Entries
// are read into a private folder beside the target and moved into place only when every one is
// sound (a damaged entry leaves the target as it was); a link in the target is never written
// through.
class TZip
{
public:
    void SetFilename(const QString &fileName) { m_fileName = fileName; }
    QString Filename() const { return m_fileName; }
    qint64 MaxEntrySize = qint64(512) * 1024 * 1024;
    qint64 MaxTotalSize = qint64(1024) * 1024 * 1024;

    // Adds a file to the archive (created when missing) under the entry name (default: the
    // file's own name). Raises EBrError.
    void Add(const QString &filePath, const QString &entryName = QString());
    // Adds several files in order, each under its own name.
    void Add(const QStringList &filePaths);
    // The stored names of the entries.
    QStringList EntryNames() const;
    // Extracts the entries whose base name matches the mask (wildcards, without regard to
    // case) into targetDir; returns the paths written. Raises EBrError.
    QStringList Extract(const QString &mask, const QString &targetDir) const;

private:
    QString m_fileName;
};
