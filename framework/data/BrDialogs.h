#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// Every modal interaction goes through one replaceable service: the GUI installs its windows,
// tests install TBrScriptedDialogs to answer and to read what was shown.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400, // as default button: no default
};
using TMsgDlgButtons = int;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;

enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// The modal result a button gives.
int BrButtonResult(TMsgDlgBtn button);

// What the login asks and what it gets back. The password lives only here, for one attempt.
struct TBrLoginData
{
    QString DatabaseName;
    QString UserName;
    QString Password;
    QString Caption;
    QString ErrorText; // the previous attempt's refusal, shown by the window
};

class TBrDialogService
{
public:
    virtual ~TBrDialogService() = default;

    virtual int MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
                           int helpCtx, TMsgDlgBtn defaultButton) = 0;
    // False when the user gave up.
    virtual bool Login(TBrLoginData &data) = 0;
    virtual QString OpenFileName(const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString SaveFileName(const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString ExistingDirectory(const QString &caption, const QString &dir) = 0;

    static TBrDialogService *Instance();
    // Takes ownership; the previous service is deleted.
    static void SetInstance(TBrDialogService *service);
};

// Without a GUI: messages go to the standard error, every question takes its default answer,
// the login reads EMS_DB_USER / EMS_DB_PASSWORD from the environment.
class TBrConsoleDialogs : public TBrDialogService
{
public:
    int MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx,
                   TMsgDlgBtn defaultButton) override;
    bool Login(TBrLoginData &data) override;
    QString OpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString SaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString ExistingDirectory(const QString &, const QString &) override { return {}; }
};

// For tests: answers taken from queues, everything shown recorded.
class TBrScriptedDialogs : public TBrDialogService
{
public:
    struct Shown
    {
        QString Text;
        TMsgDlgType Kind;
        TMsgDlgButtons Buttons;
        int HelpCtx;
        TMsgDlgBtn DefaultButton;
    };

    QList<Shown> Messages;           // every message shown, in order
    QList<int> Answers;              // modal results to give; empty: the default button
    QList<TBrLoginData> Logins;      // login answers; empty: the user gives up
    QList<QString> FileAnswers;      // answers of the file and folder choosers
    QList<TBrLoginData> LoginsAsked; // what the login was shown (password cleared)
    std::function<void(const Shown &)> OnMessage; // e.g. to check state while "modal"

    int MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx,
                   TMsgDlgBtn defaultButton) override;
    bool Login(TBrLoginData &data) override;
    QString OpenFileName(const QString &, const QString &, const QString &) override;
    QString SaveFileName(const QString &, const QString &, const QString &) override;
    QString ExistingDirectory(const QString &, const QString &) override;

    QStringList Texts() const;
    QString LastText() const { return Messages.isEmpty() ? QString() : Messages.last().Text; }

    // Installs a fresh instance as the service and returns it (owned by the service holder).
    static TBrScriptedDialogs *Install();
};

// The framework's message dialog: text, kind, buttons, an integer (help context) and the default
// button (mbHelp for none). Returns the modal result.
int BrMessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx = 0,
                 TMsgDlgBtn defaultButton = mbHelp);

// Shows an exception as the application object does.
void BrShowException(const std::exception &e);
