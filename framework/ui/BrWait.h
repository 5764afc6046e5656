#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The progress window of long jobs: title, the operation under way, a progress bar. It is not
// modal; every change is painted at once, so the job may run in the GUI thread.
class TfmBrWait : public QDialog
{
    Q_OBJECT
public:
    explicit TfmBrWait(QWidget *parent = nullptr);

    void SetTitolo(const QString &title);
    void SetOperazione(const QString &text);
    void InitProgressBar(int minimum, int maximum);
    void StepProgressBar(int step = 1);
    void Show();
    // Closes and frees the window.
    void Free();

    QString Titolo() const;
    QString Operazione() const;
    int Position() const;
    int Maximum() const;

    QLabel *lbTitolo;
    QLabel *lbOperazione;
    QProgressBar *pbProgress;

private:
    void paintNow();
};

// The program's progress window while one is open (nullptr otherwise).
extern TfmBrWait *fmBrWait;
