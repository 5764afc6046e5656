#include "BrWait.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfmBrWait *fmBrWait = nullptr;

TfmBrWait::TfmBrWait(QWidget *parent) : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("fmBrWait"));
    setWindowTitle(QStringLiteral("Attendere..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->setSpacing(10);
    lbTitolo = new QLabel(this);
    QFont f = lbTitolo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    lbTitolo->setFont(f);
    lbOperazione = new QLabel(this);
    lbOperazione->setWordWrap(true);
    lbOperazione->setMinimumHeight(lbOperazione->fontMetrics().height() * 2);
    pbProgress = new QProgressBar(this);
    pbProgress->setRange(0, 0);
    pbProgress->setTextVisible(true);
    lay->addWidget(lbTitolo);
    lay->addWidget(lbOperazione);
    lay->addWidget(pbProgress);
    setFixedWidth(420);
    fmBrWait = this;
}

void TfmBrWait::paintNow()
{
    if (isVisible()) {
        repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TfmBrWait::SetTitolo(const QString &title)
{
    lbTitolo->setText(title);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Attendere...") : title);
    paintNow();
}

void TfmBrWait::SetOperazione(const QString &text)
{
    lbOperazione->setText(text);
    paintNow();
}

void TfmBrWait::InitProgressBar(int minimum, int maximum)
{
    pbProgress->setRange(minimum, maximum);
    pbProgress->setValue(minimum);
    paintNow();
}

void TfmBrWait::StepProgressBar(int step)
{
    pbProgress->setValue(qMin(pbProgress->maximum(), pbProgress->value() + step));
    paintNow();
}

void TfmBrWait::Show()
{
    show();
    raise();
    paintNow();
}

void TfmBrWait::Free()
{
    hide();
    if (fmBrWait == this)
        fmBrWait = nullptr;
    deleteLater();
}

QString TfmBrWait::Titolo() const
{
    return lbTitolo->text();
}
QString TfmBrWait::Operazione() const
{
    return lbOperazione->text();
}
int TfmBrWait::Position() const
{
    return pbProgress->value();
}
int TfmBrWait::Maximum() const
{
    return pbProgress->maximum();
}
