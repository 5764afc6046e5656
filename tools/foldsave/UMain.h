#pragma once

#include "BrClientDataSet.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The commission data copier's window: the target root and the commission's folder name,
// proposed from CMM.cds, and the button that copies the eight commission files there.
class TfMain : public QDialog
{
    Q_OBJECT
public:
    // argument: the program's first argument, the folder of the commission's data files.
    explicit TfMain(const QString &argument, QWidget *parent = nullptr);

    // Shows the defaults. False when the export is incomplete (message shown): the program ends.
    bool FormShow();

    // The eight files, in copy order.
    static const QStringList &CommissionFiles();
    // The target root: the setting "TargetRoot", by default Zuduroruv/Commissioni in the home.
    static QString DefaultTargetRoot();

    QString DataFolder() const { return m_dataFolder; }

    QLineEdit *dePath = nullptr;
    QToolButton *dePathBrowse = nullptr;
    QLineEdit *edCmmName = nullptr;
    QPushButton *buSalva = nullptr;

public slots:
    void buSalvaClick();
    void dePathBrowseClick();

private:
    void CleanCommissionName();

    QString m_argument;
    QString m_dataFolder;
    TBrClientDataSet cdsCmm;
};
