#pragma once

// Shared bits of the SIDI client tests: a main window on a copy of the demo school.
#include "BrSQLConnection.h"
#include "EmsTestSupport.h"
#include "SidiBuild.h"
#include "ValxFMain.h"
#include "ValxMConn.h"

#include <QComboBox>
#include <QListWidget>

#include <memory>

namespace SidiTest {

struct Program
{
    std::unique_ptr<TdmValxConn> Conn;
    std::unique_ptr<TfmValxMain> Main;
    TBrSQLConnection *Db() const { return Conn->xqoMain; }
};

// The program's modules on a database file (a fresh demo copy when empty), the window shown on
// the given day.
inline Program Start(const TSidiBuild &build, const QDate &today, QString path = QString())
{
    Program p;
    p.Conn = std::make_unique<TdmValxConn>(build.ClassPrefix);
    p.Conn->xqoMain->DatabaseName = path.isEmpty() ? EmsTest::FreshDatabase(true) : path;
    p.Conn->xqoMain->Open(QStringLiteral("SYSDBA"), QString());
    p.Main = std::make_unique<TfmValxMain>(build, p.Conn.get());
    p.Main->Today = today;
    p.Main->show();
    return p;
}

inline int SeatRow(TfmValxMain *fm, const QString &mecc)
{
    for (int i = 0; i < fm->lbListSedi->count(); ++i)
        if (fm->lbListSedi->item(i)->text().startsWith(mecc))
            return i;
    return -1;
}

} // namespace SidiTest
