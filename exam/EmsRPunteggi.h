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

    // One score of the frame: the type it is written as, the fields of the scores statement for
    // its value, deliberation flag (empty: none) and maximum, its name in the messages, its
    // controls and whether the frame's rule has it.
    struct TScore
    {
        int Type = 0;
        QString Value;
        QString Flag;
        QString Max;
        QString What;
        bool MaxAsText = true; // the refusal shows the maximum as read, not as a number
        QLabel *Caption = nullptr;
        TBrDBIntEdit *Edit = nullptr;
        TBrDBCheckBox *FlagBox = nullptr;
        QLabel *MaxLabel = nullptr;
        bool Applies = false;
    };
    // Where the total takes the scores from.
    enum class TScoreSource { Record, Edits };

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
    // The written tests, the interview and the additional points, in that order.
    const QList<TScore> &Scores() const { return m_scores; }
    // The score statement of the rule of a school year.
    QString GetScoreSelect(int ansId) const;
    static QString ScoreSelect(TEmsExamRule rule);
    // The write statements of a rule, in the order they run.
    static QStringList WriteStatements(TEmsExamRule rule);
    // The total from the scores of the record, or from the texts of the edits.
    void RecalcTotal(TScoreSource source);
    // The total shown, as a whole number (0 when it is none).
    int TotalShown() const;

    void xqcPunteggiBrBeforeExec(TBrQueryProp &prop, bool &run);
    void xdsMainDataChange(TBrField *field);
    void xdsMainAfterStateChange();
    // The check of a score's edit; the additional points also check the total.
    void ScoreValidate(const TScore &score, bool &valid, QString &message);
    // The total of the record about to be written, recomputed and checked (0 to 100).
    bool CheckTotalBeforePost(QString *message);

private:
    static QString buildScoreSelect(TEmsExamRule rule);
    void checkScore(const QString &text, const QString &maxField, const QString &what,
                    bool maxAsText, int maxOverride, bool &valid, QString &message) const;
    int fieldInt(const char *name) const;
    int fieldInt(const QString &name) const;
    void setOutcome();
    void setTotalEditable(bool editable);

    TEmsExamRule m_rule;
    QList<TScore> m_scores;
    bool m_recalculating = false;
    int m_totalEditable = -1;
    int m_computedTotal = -1;
};
