/*
 * Implements the desktop dialog service on top of Qt and installs it together with the Italian
 * locale. A message request travels as a set of mb flags: qtButton turns each flag into a Qt
 * button, the box runs modally, and resultOf turns the button pressed into an mr code. A new
 * button therefore needs an entry in both switches, in the caption table and in the range of the
 * flag loops. The dialogs take the window active at the moment of the call as their parent.
 */
#include "BrGuiServices.h"

#include "BrApplication.h"
#include "BrLogin.h"
#include "BrParamDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <memory>

namespace {
// Flags without a Qt counterpart here, mbHelp among them, give NoButton, which adds nothing when
// it is or-ed into the button set.
QMessageBox::StandardButton qtButton(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes:
        return QMessageBox::Yes;
    case mbNo:
        return QMessageBox::No;
    case mbOK:
        return QMessageBox::Ok;
    case mbCancel:
        return QMessageBox::Cancel;
    case mbAbort:
        return QMessageBox::Abort;
    case mbRetry:
        return QMessageBox::Retry;
    case mbIgnore:
        return QMessageBox::Ignore;
    case mbAll:
        return QMessageBox::YesToAll;
    case mbNoToAll:
        return QMessageBox::NoToAll;
    case mbYesToAll:
        return QMessageBox::YesToAll;
    default:
        return QMessageBox::NoButton;
    }
}

int resultOf(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Cancel:
        return mrCancel;
    case QMessageBox::Abort:
        return mrAbort;
    case QMessageBox::Retry:
        return mrRetry;
    case QMessageBox::Ignore:
        return mrIgnore;
    case QMessageBox::YesToAll:
        return mrYesToAll;
    case QMessageBox::NoToAll:
        return mrNoToAll;
    // A result that matches no known button counts as a cancel, so callers get a defined mr code
    // in each case.
    default:
        return mrCancel;
    }
}
} // namespace

QMessageBox *BrCreateMessageBox(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                TMsgDlgBtn defaultButton, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setText(text);
    switch (kind) {
    case mtWarning:
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(QStringLiteral("Attenzione"));
        break;
    case mtError:
        box->setIcon(QMessageBox::Critical);
        box->setWindowTitle(QStringLiteral("Errore"));
        break;
    case mtInformation:
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle(QStringLiteral("Informazione"));
        break;
    case mtConfirmation:
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(QStringLiteral("Conferma"));
        break;
    default:
        box->setWindowTitle(QApplication::applicationDisplayName());
        break;
    }
    // Keyed by flag value. The ampersands set the Alt shortcuts: Interrompi takes I, so Ignora
    // uses G and the two can stand in one box.
    static const QHash<int, QString> captions = {{mbYes, QStringLiteral("&Sì")},
                                                 {mbNo, QStringLiteral("&No")},
                                                 {mbOK, QStringLiteral("OK")},
                                                 {mbCancel, QStringLiteral("Annulla")},
                                                 {mbAbort, QStringLiteral("&Interrompi")},
                                                 {mbRetry, QStringLiteral("&Riprova")},
                                                 {mbIgnore, QStringLiteral("I&gnora")},
                                                 {mbAll, QStringLiteral("&Tutti")},
                                                 {mbNoToAll, QStringLiteral("No a t&utti")},
                                                 {mbYesToAll, QStringLiteral("Sì a tu&tti")}};
    QMessageBox::StandardButtons std;
    // Doubling b walks the flags one bit at a time, which relies on their being single bits with
    // mbYes the lowest and mbYesToAll the highest of the range.
    for (int b = mbYes; b <= mbYesToAll; b <<= 1) {
        if (buttons & b)
            std |= qtButton(TMsgDlgBtn(b));
    }
    // An empty set, or one holding just mbHelp, would leave no button, so it becomes a plain OK
    // box.
    if (!std)
        std = QMessageBox::Ok;
    box->setStandardButtons(std);
    for (int b = mbYes; b <= mbYesToAll; b <<= 1) {
        // Testing the flag as well as the button matters because mbAll and mbYesToAll share one Qt
        // button: with mbAll alone the button also turns up at mbYesToAll, and without the test
        // "&Tutti" would be overwritten.
        if (QAbstractButton *btn = box->button(qtButton(TMsgDlgBtn(b))); btn && (buttons & b))
            btn->setText(captions.value(b));
    }
    // A default that is not among the requested buttons is treated like mbHelp, as no default.
    if (defaultButton != mbHelp && (buttons & defaultButton)) {
        box->setDefaultButton(qtButton(defaultButton));
    } else {
        // No default button: Enter answers nothing by itself.
        for (QAbstractButton *btn : box->buttons()) {
            if (auto *pb = qobject_cast<QPushButton *>(btn)) {
                // Push buttons in a dialog are auto-default from the start, so clearing the
                // default flag alone would let the dialog promote one of them again.
                pb->setAutoDefault(false);
                pb->setDefault(false);
            }
        }
    }
    // Escape prefers Cancel to No: Yes, No and Cancel together give mrCancel, Yes and No give
    // mrNo. With neither present Qt applies its own rule.
    if (buttons & mbCancel)
        box->setEscapeButton(QMessageBox::Cancel);
    else if (buttons & mbNo)
        box->setEscapeButton(QMessageBox::No);
    return box;
}

int TBrGuiDialogs::MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, int,
                              TMsgDlgBtn defaultButton)
{
    // The unique_ptr deletes the box on return; a QObject leaves its parent when destroyed, so the
    // parent does not delete it a second time.
    std::unique_ptr<QMessageBox> box(
        BrCreateMessageBox(text, kind, buttons, defaultButton, QApplication::activeWindow()));
    const int r = BrExecModal(box.get());
    return resultOf(QMessageBox::StandardButton(r));
}

bool TBrGuiDialogs::Login(TBrLoginData &data)
{
    TfmBrLogin dlg(QApplication::activeWindow());
    // The dialog lives on the stack and is still read after Execute, so it must not delete itself.
    dlg.SetAutoDestroy(false);
    dlg.SetData(data);
    if (dlg.Execute() != mrOk)
        return false;
    // Reached only after mrOk, so a cancelled login copies nothing back.
    dlg.GetData(data);
    return true;
}

QString TBrGuiDialogs::OpenFileName(const QString &caption, const QString &dir,
                                    const QString &filter)
{
    // Qt returns a null string when the user cancels, and so do the two choosers below.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString TBrGuiDialogs::SaveFileName(const QString &caption, const QString &dir,
                                    const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString TBrGuiDialogs::ExistingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

bool BrInstallItalianTranslations()
{
    // Holds -1 before the first call, then 0 or 1 for the outcome. A failed load is remembered too
    // and not tried again.
    static int loaded = -1;
    if (loaded >= 0)
        return loaded == 1;
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italian);
    // The application is the translator's parent and must exist by now. Installing does not
    // transfer ownership, so the parent frees it on success and the delete below on failure.
    auto *qt = new QTranslator(QCoreApplication::instance());
    // qtbase holds the standard dialogs and buttons; the "qt" meta catalogue pulls in the rest.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt tries the most specific name first, qtbase_it_IT, and then shortens it to qtbase_it.
    const bool ok = qt->load(italian, QStringLiteral("qtbase"), QStringLiteral("_"), dir);
    if (ok)
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    loaded = ok ? 1 : 0;
    return ok;
}

void BrInstallGuiServices()
{
    BrInstallItalianTranslations();
    TBrDialogService::SetInstance(new TBrGuiDialogs);
    BrInstallParamDialog();
}
