#pragma once

#include "BrIcons.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QToolBar;
class QVBoxLayout;
class QHBoxLayout;
class TBrDataSet;

// The handlers of a window's life, called by the framework in this order: FormCreate once (right
// after construction by the catalogue, else on the first show), FormShow on the first show,
// FormClose when the user closes it (after the unsaved-data question), FormDestroy before it is
// freed. A derived window overrides them and calls the inherited one.
class TBrFormEvents
{
public:
    virtual ~TBrFormEvents() = default;
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose() {}
    virtual void FormDestroy() {}
    // Runs FormCreate once.
    void EnsureCreated();
    bool Created() const { return m_created; }

private:
    bool m_created = false;
};

// An MDI child: a control bar on top (tbMain) and the client area. Closing it with unsaved data
// asks whether to save.
class TfmBrChildGen : public QWidget, public TBrFormEvents
{
    Q_OBJECT
public:
    explicit TfmBrChildGen(QWidget *parent = nullptr);
    ~TfmBrChildGen() override;

    QToolBar *tbMain;
    // Images of the window's own buttons.
    TBrImageList ImageList;
    // The area below the control bar that the window fills.
    QWidget *paClient;
    QVBoxLayout *ClientLayout() const { return m_clientLayout; }

    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    QString Caption() const { return windowTitle(); }
    int HelpContext = 0;
    // Opened maximized inside the MDI area.
    bool OpenMaximized = false;

    virtual void SetDefaultParams() {}
    virtual void GetDefaultParams() {}
    // Unsaved changes (the datasets of the window being edited with changes).
    virtual bool GetModificato();
    // Saves or cancels what is being edited.
    virtual void Salva();
    virtual void Annulla();

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    QList<TBrDataSet *> EditingDataSets() const;

private:
    QVBoxLayout *m_clientLayout;
    bool m_shown = false;
};

class TfmBrChildDB : public TfmBrChildGen
{
    Q_OBJECT
public:
    explicit TfmBrChildDB(QWidget *parent = nullptr);
};

// A data child with the school-year combo cbAnniScolastici in its control bar.
class TfmBruFAnnoScol : public TfmBrChildDB
{
    Q_OBJECT
public:
    explicit TfmBruFAnnoScol(QWidget *parent = nullptr);

    QComboBox *cbAnniScolastici;
    // Fills the combo with the school years ("YYYY/YYYY+1", the id as data), selecting the
    // current one (global value BRUP_AnsId).
    virtual void FillcbAnniScolastici();
    int GetSelectedAnsId() const;
    QDate GetSelectdAnsBrenaInizio() const;
    QDate GetSelectdAnsBrenaFine() const;
    void FormCreate() override;

signals:
    void SchoolYearChanged();

protected:
    virtual void cbAnniScolasticiChange() { emit SchoolYearChanged(); }

private:
    QList<QPair<QDate, QDate>> m_windows;
};

// A button with the modal result it gives its dialog (mrNone: none).
class TBrButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TBrButton(const QString &caption, int modalResult, QWidget *parent = nullptr);
    int ModalResult;
    std::function<void()> OnClick;
};

// A dialog: the client area and a button bar. A button with a modal result closes the dialog
// with it once its click handlers ran, unless a handler cleared the dialog's modal result
// (SetModalResult(mrNone)). Execute() runs it modally and frees it afterwards unless
// SetAutoDestroy(false) (create such dialogs with new).
class TfmBrDialog : public QDialog, public TBrFormEvents
{
    Q_OBJECT
public:
    explicit TfmBrDialog(QWidget *parent = nullptr);

    QWidget *paClient;
    QWidget *paButtons;
    QVBoxLayout *ClientLayout() const { return m_clientLayout; }
    QHBoxLayout *ButtonLayout() const { return m_buttonLayout; }
    TBrButton *AddButton(const QString &caption, int modalResult);

    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    void SetAutoDestroy(bool autoDestroy) { m_autoDestroy = autoDestroy; }
    bool AutoDestroy() const { return m_autoDestroy; }
    // Modal run (through the framework's modal runner); the modal result.
    int Execute();
    int HelpContext = 0;

    // Closes with a result; edits still open in the dialog's datasets are saved first when the
    // result is OK or Yes (a refused save keeps the dialog open) and dropped otherwise.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void ButtonClicked(TBrButton *button);

private:
    QVBoxLayout *m_clientLayout;
    QHBoxLayout *m_buttonLayout;
    int m_modalResult = 0;
    bool m_autoDestroy = true;
    bool m_shown = false;
};

class TfmBrOkCancDlg : public TfmBrDialog
{
    Q_OBJECT
public:
    explicit TfmBrOkCancDlg(QWidget *parent = nullptr);
    TBrButton *buOk;
    TBrButton *buCancel;

protected:
    // The click handlers of the two buttons (before the dialog closes).
    virtual void buOkClick() {}
    virtual void buCancelClick() {}
};
