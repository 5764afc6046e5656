#pragma once

#include "BrParamManager.h"

#include <QDate>
#include <QObject>

#include <functional>

// The main program's parameters: the framework's parameter manager with the program's own
// parameters, and the three handlers whose handling differs from the framework's default.
class TdmEmsParams : public QObject
{
    Q_OBJECT
public:
    explicit TdmEmsParams(QObject *parent = nullptr);

    TBrParamManager *xpmBruParams;
    // Today's date for the default school-year proposal (replaceable in tests).
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // The proposal for an empty school year: the year that began in September of this calendar
    // year, or of the previous one before September.
    int DefaultSchoolYear() const;

public slots:
    void xpmBruParamsReadParam(QObject *editor, TBrParamItem *param, bool &defaultProcessing);
    void xpmBruParamsWriteParam(QObject *editor, TBrParamItem *param, bool &defaultProcessing);
    void xpmBruParamsFillListParam(QObject *editor, TBrParamItem *param, bool &defaultProcessing);
};

extern TdmEmsParams *dmEmsParams;
