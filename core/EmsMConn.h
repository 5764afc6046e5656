#pragma once

#include "BrConnectionModule.h"

// The main program's connection data module: the connection xqoMain with the program's
// application code and the database version it expects; it becomes the global connection.
class TdmEmsConn : public TdmBrConnection
{
    Q_OBJECT
public:
    explicit TdmEmsConn(QObject *parent = nullptr);
};

extern TdmEmsConn *dmEmsConn;
