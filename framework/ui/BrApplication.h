#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The application object: an exception that escapes an event handler is shown in the message
// dialog (EBrAbort silently) and the program goes on.
class TBrApplication : public QApplication
{
    Q_OBJECT
public:
    TBrApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // Shows an exception as the program does (the message dialog of the dialog service).
    static void HandleException(const std::exception &e);
    static void HandleUnknownException();
};

class QDialog;

// Runs a dialog of our own modally and returns its result. Tests install a hook that drives the
// open dialog (non-modally) and returns the result, so that no test waits on exec().
int BrExecModal(QDialog *dialog);
using TBrModalHook = std::function<int(QDialog *dialog)>;
void BrSetModalHook(TBrModalHook hook);
// True while a test's hook answers the modal dialogs.
bool BrModalHookInstalled();

// Runs an action of the user interface; an exception is shown, not propagated. False when the
// action raised.
bool BrGuard(const std::function<void()> &action);

class QWidget;

// Ends the program on SIGTERM (a desktop logging out, a shutdown) as "Esci" does: open dialogs
// are cancelled, the unsaved edits of every window are dropped (never half-written), the main
// window is closed and then onEnd runs (default: the event loop ends). The signal handler only
// writes a byte to a socket pair; the work happens in the event loop.
void BrInstallTerminationHandler(QWidget *mainWindow, std::function<void()> onEnd = {});
