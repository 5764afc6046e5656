#pragma once

#include "BrMemDataSet.h"

#include <QHash>
#include <QString>

// The answers of the legal-wording dialog remembered for the rest of the program's run, one row
// per report title answered with "Non chiedere più per questo tipo di stampa": Titolo (the
// whole title, the key), Stampa (whether wordings are printed), TipoStampa (the kinds "1", "2",
// "3" chosen, in this order). Kept in memory only; empty at every start.
class TElencoReportL183 : public TBrMemDataSet
{
    Q_OBJECT
public:
    explicit TElencoReportL183(QObject *owner = nullptr);

    // The wording text of a report: the remembered answer of its title, else the dialog's (kept
    // when the user asked not to be asked again); the chosen wordings joined by CR LF in the
    // order 1, 2, 3, or the empty text when none is printed. Nobody to ask (a run without a
    // screen and without a scripted answer): the setting "Legge183/Diciture" (the kinds, empty
    // for none) answers and nothing is remembered. Within one preparation of a report (run, the
    // report's run serial; 0 outside one) the first answer holds for every later page, so the
    // dialog comes once a run, not once a page.
    QString GetWordingText(const QString &title, quint64 run = 0);

    // The three wordings by kind ("1", "2", "3").
    static QString WordingText(QChar kind);
    // The text of the chosen kinds, in the order 1, 2, 3.
    static QString WordingsOf(const QString &kinds);
    // True when no one can answer a question (no screen and no scripted answers).
    static bool Unattended();

private:
    struct TAnswer
    {
        bool print = false;
        QString kinds;
    };
    quint64 m_run = 0;                    // the run the answers below belong to
    QHash<QString, TAnswer> m_runAnswers; // by title, for that run only
};

// The program's one answer list.
extern TElencoReportL183 *ElencoReportL183;
TElencoReportL183 *EmsElencoReportL183();
