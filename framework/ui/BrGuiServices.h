#pragma once

#include "BrDialogs.h"

// The dialog service of the desktop: message boxes, login window, file and folder choosers.
class TBrGuiDialogs : public TBrDialogService
{
public:
    int MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx,
                   TMsgDlgBtn defaultButton) override;
    bool Login(TBrLoginData &data) override;
    QString OpenFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString SaveFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString ExistingDirectory(const QString &caption, const QString &dir) override;
};

// Installs the desktop's services (dialogs) for a program; called at the start of main().
void BrInstallGuiServices();
