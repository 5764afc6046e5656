#pragma once

#include <QString>
#include <QStringList>

// The development school database: the schema scripts (sql/), the demo school (demo/) and the
// larger generated school for benchmarks (large/), embedded in the program.
namespace EmsSchema {

enum Content { SchemaOnly, Demo, Large };

// The embedded scripts of a group ("sql", "demo", "large"), in name order.
QStringList Scripts(const QString &group);

// Creates the database file (replacing an existing one), runs the scripts of the content and
// computes the statistics of every index once the data are in.
// The file is built under a temporary name and renamed at the end, so that a failed build
// leaves nothing half-made. An existing file that a program still has open is not replaced:
// EBrError, and the file stays as it is. Raises EBrError.
void CreateDatabase(const QString &path, Content content, bool forcedWrites = true,
                    const QString &user = QStringLiteral("SYSDBA"),
                    const QString &password = QString());

// Recomputes the statistics of every index of an existing database (one that grew since it was
// built); returns the number of indexes. Raises EBrError.
int RecomputeStatistics(const QString &path, const QString &user = QStringLiteral("SYSDBA"),
                        const QString &password = QString());

// How many attachments other programs (or other connections of this one) have on the database
// file, as the engine counts them; 0 when the file is missing or cannot be opened as a database.
int OtherAttachments(const QString &path, const QString &user = QStringLiteral("SYSDBA"),
                     const QString &password = QString());

} // namespace EmsSchema
