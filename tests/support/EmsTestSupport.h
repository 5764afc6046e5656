#pragma once

#include "BrSQLConnection.h"

#include <QByteArray>
#include <QScopeGuard>
#include <QString>

#include <functional>
#include <memory>

class TBrScriptedDialogs;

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

// Makes the demo school's year 57 and seat 1 the current ones (BRUP_AnsId, BRUP_DwgId).
void SetDemoYearAndSeat();
// A fresh copy of the demo school as the global connection, on year 57 and seat 1.
std::unique_ptr<TBrSQLConnection> ConnectDemo();
// Forgets the messages shown by scripted dialogs and the answers still left to give.
void ClearDialogs(TBrScriptedDialogs *dialogs);

// Keeps the rows of a table that a condition selects, every column, and puts them back when the
// guard goes (also when a check fails before the end of the test): rows changed get their values
// again, rows deleted come back, rows added go. Table, key and condition are the test's own
// texts; the condition's values are bound.
using TRowsGuard = QScopeGuard<std::function<void()>>;
[[nodiscard]] TRowsGuard KeepRows(TBrSQLConnection *c, const QString &table, const QString &key,
                                  const QString &where, const QVariantHash &params = {});

// The bytes of a file; empty when it cannot be read.
QByteArray ReadFile(const QString &path);
// Writes a file (the test fails when it cannot be opened).
void WriteFile(const QString &path, const QByteArray &data);

} // namespace EmsTest
