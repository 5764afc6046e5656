#pragma once

#include <QString>

// The Firebird engine as the programs use it: embedded on a database file by default, a server
// for "host:path" names. Several processes share one embedded file because the project's own
// engine root runs the engine in SuperClassic mode.
namespace BrFirebird {

// Prepares the project's Firebird root (firebird.conf with ServerMode = SuperClassic, the rest
// linked to the installed engine) and points FIREBIRD at it. Idempotent; must run before the
// first attachment of the process. Returns the root folder.
QString EnsureRoot();

// True when the name has no host part (a plain file path: embedded engine).
bool IsEmbeddedName(const QString &databaseName);

// Creates an empty UTF8 database (page size 8192). Forced writes off makes building test and
// template databases fast; a school's database keeps them on. Raises EBrError on failure.
void CreateDatabase(const QString &databaseName, const QString &user, const QString &password,
                    bool forcedWrites = true);

} // namespace BrFirebird
