#include "BrApplication.h"

#include "BrDialogs.h"
#include "BrExceptions.h"

#include <QDialog>

TBrApplication::TBrApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TBrApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(e);
    } catch (...) {
        HandleUnknownException();
    }
    return false;
}

void TBrApplication::HandleException(const std::exception &e)
{
    try {
        BrShowException(e);
    } catch (...) {
        // The dialog itself failed: nothing more can be shown.
    }
}

void TBrApplication::HandleUnknownException()
{
    HandleException(EBrInternalError(QStringLiteral("Errore interno non previsto")));
}

bool BrGuard(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        TBrApplication::HandleException(e);
    } catch (...) {
        TBrApplication::HandleUnknownException();
    }
    return false;
}

namespace {
TBrModalHook &modalHook()
{
    static TBrModalHook hook;
    return hook;
}
} // namespace

void BrSetModalHook(TBrModalHook hook)
{
    modalHook() = std::move(hook);
}

bool BrModalHookInstalled()
{
    return bool(modalHook());
}

int BrExecModal(QDialog *dialog)
{
    if (modalHook()) {
        dialog->show();
        const int r = modalHook()(dialog);
        if (dialog->isVisible())
            dialog->done(r);
        return r;
    }
    return dialog->exec();
}
