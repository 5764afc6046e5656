#include "BrDialogs.h"

#include "BrExceptions.h"
#include "BrLogging.h"

#include <QTextStream>

#include <cstdio>

namespace {
std::unique_ptr<TBrDialogService> &holder()
{
    static std::unique_ptr<TBrDialogService> service;
    return service;
}

TMsgDlgBtn firstButton(TMsgDlgButtons buttons)
{
    static const TMsgDlgBtn order[] = {mbOK,    mbYes,    mbNo,  mbCancel,  mbAbort,
                                       mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll};
    for (TMsgDlgBtn b : order) {
        if (buttons & b)
            return b;
    }
    return mbOK;
}

int defaultAnswer(TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    if (defaultButton != mbHelp && (buttons & defaultButton))
        return BrButtonResult(defaultButton);
    return BrButtonResult(firstButton(buttons));
}
} // namespace

int BrButtonResult(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrNone;
    }
    return mrNone;
}

TBrDialogService *TBrDialogService::Instance()
{
    if (!holder())
        holder() = std::make_unique<TBrConsoleDialogs>();
    return holder().get();
}

void TBrDialogService::SetInstance(TBrDialogService *service)
{
    holder().reset(service);
}

int TBrConsoleDialogs::MessageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons buttons, int,
                                  TMsgDlgBtn defaultButton)
{
    QTextStream(stderr) << text << Qt::endl;
    return defaultAnswer(buttons, defaultButton);
}

bool TBrConsoleDialogs::Login(TBrLoginData &data)
{
    if (!data.ErrorText.isEmpty())
        return false; // no second attempt without a person to ask
    const QString user = qEnvironmentVariable("EMS_DB_USER");
    if (!user.isEmpty())
        data.UserName = user;
    if (data.UserName.isEmpty())
        data.UserName = QStringLiteral("SYSDBA");
    data.Password = qEnvironmentVariable("EMS_DB_PASSWORD");
    return true;
}

int TBrScriptedDialogs::MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                   int helpCtx, TMsgDlgBtn defaultButton)
{
    Shown s{text, kind, buttons, helpCtx, defaultButton};
    Messages.append(s);
    if (OnMessage)
        OnMessage(s);
    if (!Answers.isEmpty())
        return Answers.takeFirst();
    return defaultAnswer(buttons, defaultButton);
}

bool TBrScriptedDialogs::Login(TBrLoginData &data)
{
    TBrLoginData asked = data;
    asked.Password.clear();
    LoginsAsked.append(asked);
    if (Logins.isEmpty())
        return false;
    const TBrLoginData answer = Logins.takeFirst();
    if (!answer.DatabaseName.isEmpty())
        data.DatabaseName = answer.DatabaseName;
    data.UserName = answer.UserName;
    data.Password = answer.Password;
    return true;
}

QString TBrScriptedDialogs::OpenFileName(const QString &, const QString &, const QString &)
{
    return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
}

QString TBrScriptedDialogs::SaveFileName(const QString &, const QString &, const QString &)
{
    return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
}

QString TBrScriptedDialogs::ExistingDirectory(const QString &, const QString &)
{
    return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
}

QStringList TBrScriptedDialogs::Texts() const
{
    QStringList out;
    for (const Shown &s : Messages)
        out << s.Text;
    return out;
}

TBrScriptedDialogs *TBrScriptedDialogs::Install()
{
    auto *s = new TBrScriptedDialogs;
    TBrDialogService::SetInstance(s);
    return s;
}

int BrMessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx,
                 TMsgDlgBtn defaultButton)
{
    // Every error shown is logged as well.
    if (kind == mtError)
        qCWarning(lcBrUi).noquote() << "error shown:" << BrLogSafeText(text);
    return TBrDialogService::Instance()->MessageDlg(text, kind, buttons, helpCtx, defaultButton);
}

void BrShowException(const std::exception &e)
{
    if (dynamic_cast<const EBrAbort *>(&e))
        return;
    BrLogStatementOf(e);
    if (auto *w = dynamic_cast<const EBrWarning *>(&e)) {
        BrMessageDlg(w->Message(), mtWarning, mbOK, 0);
        return;
    }
    if (auto *b = dynamic_cast<const EBrError *>(&e)) {
        BrMessageDlg(b->Message(), mtError, mbOK, 0);
        return;
    }
    BrMessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK, 0);
}
