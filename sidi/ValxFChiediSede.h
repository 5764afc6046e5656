#pragma once

#include "BrForms.h"

class QTreeWidget;
class TBrSQLConnection;

// The choice of the main seat among the seats that share one mechanographic code.
class TfmValxChiediSede : public TfmBrDialog
{
    Q_OBJECT
public:
    TfmValxChiediSede(TBrSQLConnection *connection, const QString &mecc, QWidget *parent = nullptr);

    QTreeWidget *lvDettSediMultiple;
    TBrButton *buOk;
    TBrButton *buCancel;
    int SeatId = -1; // the chosen seat when the result is 1

    void FormShow() override;

private:
    void buOkClick();
    TBrSQLConnection *m_connection;
    QString m_mecc;
};
