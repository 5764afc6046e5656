#include "BrApplication.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrForms.h"

#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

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

namespace {
int g_signalFds[2] = {-1, -1};

void onTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
    errno = saved;
}

// Cancels the open dialogs, drops every window's edits, closes the main window.
void terminate(QWidget *mainWindow, const std::function<void()> &onEnd)
{
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->reject();
    }
    QList<TfmBrChildGen *> forms;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<TfmBrChildGen *>(w))
            forms << f;
        forms << w->findChildren<TfmBrChildGen *>();
    }
    for (TfmBrChildGen *f : std::as_const(forms))
        BrGuard([f] { f->Annulla(); });
    // Once the loops of the cancelled dialogs have returned.
    QPointer<QWidget> main(mainWindow);
    QTimer::singleShot(0, qApp, [main, onEnd] {
        if (main)
            main->close();
        if (onEnd)
            onEnd();
        else
            QCoreApplication::quit();
    });
}
} // namespace

void BrInstallTerminationHandler(QWidget *mainWindow, std::function<void()> onEnd)
{
    if (g_signalFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    static QSocketNotifier *notifier = nullptr;
    delete notifier;
    notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, qApp);
    QPointer<QWidget> main(mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [main, onEnd] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &byte, 1);
        terminate(main, onEnd);
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
}
