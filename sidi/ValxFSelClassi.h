#pragma once

#include "BrForms.h"

class QAction;
class QListWidget;
class TBrQueryCollection;
class TBrSQLConnection;
struct TSidiBuild;

// The choice of the classes to export: the seat's classes of the year, final-year ones ticked.
class TfmValxSelClassi : public TfmBrOkCancDlg
{
    Q_OBJECT
public:
    TfmValxSelClassi(const TSidiBuild &build, TBrSQLConnection *connection,
                     QWidget *parent = nullptr);

    // Set by the caller before showing.
    QString Mecc;
    QString YearText;
    // The ticked ids joined by ", " (read after OK).
    QString ClassFilter() const { return m_filter; }
    QString CurrentFilter() const;

    QListWidget *clCls;
    QAction *acSelectAll;
    QAction *acNessuno;
    QAction *acInverti;
    TBrQueryCollection *xqcSelClassi;

    void FormShow() override;
    void LoadClasses();

protected:
    void buOkClick() override;

private:
    void setAll(int mode); // 0 untick, 1 tick, 2 flip
    const TSidiBuild &m_build;
    TBrSQLConnection *m_connection;
    QString m_filter;
};
