#pragma once

#include "BrFrames.h"
#include "EmsUExamRule.h"

class QLabel;
class TBrDBCheckBox;
class TBrDBIntEdit;

// "Risultati": a candidate's credits, written tests, interview and additional points with their
// maxima, the total out of 100 with the honours flag and the outcome. The exam rule is the one
// of the school year current when the frame is created; every score is written through
// PEMS_PUNTEGGI, one call per score type.
class TfrEmsPunteggi : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrEmsPunteggi(QWidget *parent = nullptr);

    TBrQueryCollection *xqcPunteggi;

    QLabel *lbCredito;
    QLabel *lbCredtot;
    QLabel *lbCreMass;
    QLabel *lb1scritto;
    TBrDBIntEdit *xdeiPunt1scritto;
    TBrDBCheckBox *xckdbDelib1s;
    QLabel *lb1sMax;
    QLabel *lb2scritto;
    TBrDBIntEdit *xdeiPunt2scritto;
    TBrDBCheckBox *xckdbDelib2s;
    QLabel *lb2sMax;
    QLabel *lb3scritto;
    TBrDBIntEdit *xdeiPunt3scritto;
    TBrDBCheckBox *xckdbDelib3s;
    QLabel *lb3sMax;
    QLabel *lbColloquio;
    TBrDBIntEdit *xdeiPuntColl;
    TBrDBCheckBox *xckdbDelibColl;
    QLabel *lbCollMax;
    QLabel *lbAggiuntivo;
    TBrDBIntEdit *xdeiPuntAgg;
    QLabel *lbAggMax;
    QLabel *lbTotale;
    TBrDBIntEdit *xdeiTotale;
    TBrDBCheckBox *chkLode;
    QLabel *lbTotMax;
    QLabel *lbEsito;
    QLabel *Label7;

    TEmsExamRule Rule() const { return m_rule; }
    // The score statement of the rule of a school year.
    QString GetScoreSelect(int ansId) const;
    static QString ScoreSelect(TEmsExamRule rule);
    // The write statements of a rule, in the order they run.
    static QStringList WriteStatements(TEmsExamRule rule);
    // 1: the scores from the record's fields; any other value: from the texts of the edits.
    void RecalcTotal(int mode);
    // The total shown, as a whole number (0 when it is none).
    int TotalShown() const;

    void xqcPunteggiBrBeforeExec(TBrQueryProp &prop, bool &run);
    void xdsMainDataChange(TBrField *field);
    void xdsMainAfterStateChange();
    void xdeiPunt1scrittoValidate(QObject *sender, bool &valid, QString &message);
    void xdeiPunt2scrittoValidate(QObject *sender, bool &valid, QString &message);
    void xdeiPunt3scrittoValidate(QObject *sender, bool &valid, QString &message);
    void xdeiPuntCollValidate(QObject *sender, bool &valid, QString &message);
    void xdeiPuntAggValidate(QObject *sender, bool &valid, QString &message);
    // The total of the record about to be written, recomputed and checked (0 to 100).
    bool CheckTotalBeforePost(QString *message);

private:
    void checkScore(const QString &text, const QString &maxField, const QString &what,
                    bool maxAsText, int maxOverride, bool &valid, QString &message) const;
    int fieldInt(const char *name) const;
    void setOutcome();
    void setTotalEditable(bool editable);

    TEmsExamRule m_rule;
    bool m_recalculating = false;
    int m_totalEditable = -1;
    int m_computedTotal = -1;
};
