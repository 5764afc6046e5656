#pragma once

#include <QString>
#include <QStringList>

// Operating-system services the programs expect of the run-time: installation folder,
// temporary files, folder names, detached program start.

// The installation folder, always ending with '/'. Taken from EMS_MAIN_DIR, else the setting
// "General/MainDir", else the folder above the program's own folder.
class TBrMainDir
{
public:
    QString GetMainDir() const;
    // A sub-folder of the installation folder, found without regard to case ("BIN", "Doc/Ruet").
    QString SubDir(const QString &relative) const;
    static void SetOverride(const QString &dir);
};

TBrMainDir &xpmBrGlobMainDir();

// A new, empty temporary file (created, so the name is reserved). Prefix and suffix optional.
QString GetTempFilename(const QString &prefix = QStringLiteral("ems"),
                        const QString &suffix = QString());
// The canonical long form of a folder, with a final '/'; the text unchanged when it does not exist.
QString LongDir(const QString &dir);
// The system temporary folder with a final '/'.
QString BrTempPath();

// Finds a file in a folder without regard to case; empty when there is none.
QString BrFindFileNoCase(const QString &dir, const QString &name);

// Starts a program detached, the arguments passed as a list (never through a shell).
bool BrStartDetached(const QString &program, const QStringList &arguments,
                     const QString &workingDir = QString(), QString *error = nullptr);
// Opens a document with the desktop's associated program.
bool BrOpenDocument(const QString &path);
