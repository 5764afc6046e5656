#pragma once

#include "BrConnectionModule.h"

// The SIDI clients' connection: the framework's login and the version checks of the
// school-database module "KA".
class TdmValxConn : public TdmBrConnection
{
    Q_OBJECT
public:
    explicit TdmValxConn(const QString &classPrefix, QObject *parent = nullptr);
};
