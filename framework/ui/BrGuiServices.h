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

class QMessageBox;
class QWidget;

// The message box of the message dialog (Italian captions; no default button with mbHelp).
QMessageBox *BrCreateMessageBox(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                TMsgDlgBtn defaultButton, QWidget *parent = nullptr);

// Loads Qt's own Italian translations (standard dialogs, message-box buttons, print and page
// set-up) and makes Italian the default locale; true when the translations were found. Called
// once by BrInstallGuiServices; later calls do nothing more.
bool BrInstallItalianTranslations();

// Installs the desktop's services for a program (dialogs, login and parameter windows); called
// at the start of main(). Also installs the Italian translations.
void BrInstallGuiServices();
