#pragma once

#include "BrSQLConnection.h"

#include <QString>

#include <memory>

// Test fixtures: every test binary works on database files of its own, copied from the
// templates that the build makes once (schema only, or the demo school).
namespace EmsTest {

// A folder that lives as long as the test process.
QString TempDir();
// A fresh copy of the schema template (demo: the demo school) in TempDir(); returns its path.
QString FreshDatabase(bool demo = false);
// Opens a connection (as SYSDBA) on a database file; global makes it qqoBrGlobConn.
std::unique_ptr<TBrSQLConnection> Connect(const QString &path, bool global = true);
// The project's source and build folders (from the test environment).
QString SourceDir();
QString BinaryDir();

} // namespace EmsTest
