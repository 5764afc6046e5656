#pragma once

#include "BrForms.h"
#include "SidiBuild.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TBrSQLConnection;
class TdmBrConnection;
class TdmValxPrenota;
class TdmValxRpt;
class TfmValxSelClassi;

// The SIDI client's window: school year, seat, export.
class TfmValxMain : public QWidget, public TBrFormEvents
{
    Q_OBJECT
public:
    TfmValxMain(const TSidiBuild &build, TdmBrConnection *connection, QWidget *parent = nullptr);
    ~TfmValxMain() override;

    const TSidiBuild &Build() const { return m_build; }
    TBrSQLConnection *Connection() const;

    QComboBox *cbAns;
    QListWidget *lbListSedi;
    QPushButton *buOk;
    QPushButton *buCancel;
    QPushButton *buNote;
    QCheckBox *chkForzcodPren;
    QLabel *lbVersion;
    QLabel *laExp;

    TdmValxPrenota *dmPrenota;
    TdmValxRpt *dmRpt;
    QPointer<QObject> dmCheck; // the pupil-code check module of the evaluations program

    // Program-wide values: the flow folder and the class filter of the current run.
    QString FlowFolder;
    QString ClassFilter;
    // The day the default year is taken from (today when invalid).
    QDate Today;
    // The moment the file names are stamped with (now when invalid).
    QDateTime Now;
    // The summary report is previewed after a saved archive (off for measurements).
    bool ShowSummary = true;

    void FormCreate() override;
    void FormShow() override;
    void LoadSeats(const QString &startYear);
    static QString GetVersionText(const QString &version);

    void buOkClick();
    // The run of one seat entry; true when its flow was written and packed.
    bool ExportSeat(int entry);
    bool RunExport(int seatId, const QString &mecc, const QString &bookingCode);
    void SetStatus(const QString &text);
    // Names and writes the flow files, then packs them; true when the archive was saved.
    bool SaveFlowFiles(const QStringList &lines, const QString &mecc, int startYear, int seatId,
                       const QString &bookingCode);
    bool ZipFlowFiles(const QString &mecc, const QString &stamp, const QString &flowPath,
                      const QString &markerPath);

    // The paths of the last run's files (empty before one).
    QString LastMarkerPath, LastFlowPath, LastZipPath;
    QList<TfmValxSelClassi *> ClassDialogs() const { return m_classDialogs; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    const TSidiBuild &m_build;
    TdmBrConnection *m_conn;
    bool m_shown = false;
    QList<TfmValxSelClassi *> m_classDialogs;
};

// Creates the program's modules and its window, runs it; the exit code.
int SidiRunProgram(const TSidiBuild &build, int argc, char **argv,
                   const std::function<void(TfmValxMain &)> &atStart = {});
