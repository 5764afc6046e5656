#pragma once

#include <QString>

// Folder and temporary-file helpers of the commission data utilities.
namespace Zip {
// Empty text stays empty; a text ending with a separator is returned unchanged; otherwise a
// separator is appended.
QString AppendSlash(const QString &text);
// The system's temporary folder (with a final separator); the program's own folder when the
// system gives none.
QString GetTempFolder();
// A new, empty file named "zzz..." in GetTempFolder(); empty when it cannot be made.
QString GetTempFilename();
} // namespace Zip
