#pragma once

#include "BrFrames.h"
#include "EmsUExamRule.h"

class QGroupBox;
class QLabel;
class QTabWidget;
class TBrDBCheckBox;
class TBrDBDateEdit;
class TBrDBEdit;
class TBrDBIntEdit;
class TBrDBLookupEdit;
class TBrDBMemo;
class TfrEmsCurMaterie;
class TfrEmsPunteggi;

// The candidates: a grid page and a detail page with the person's header and the pages
// "Curricolo", "Ammissione", "Dati esame" and "Risultati". The exam-data page follows the exam
// rule of the school year current at creation; the frame carries the single-field rules. The
// window that hosts it sets the statements and the column of every control.
class TfrEmsCandList : public TfrBrDBRWGrid
{
    Q_OBJECT
public:
    explicit TfrEmsCandList(QWidget *parent = nullptr);

    TBrQueryCollection *xqcCand;
    TEmsExamRule Rule() const { return m_rule; }

    // Header.
    QGroupBox *paDatiAnag;
    TBrDBEdit *xedMatricola;
    TBrDBEdit *xedNomeCogn;
    TBrDBDateEdit *xdaDNascita;
    TBrDBEdit *xedCodFiscale;
    TBrDBEdit *xedNrRegistro;
    TBrDBEdit *xedClassi;
    TBrDBEdit *xedPst;
    TBrDBEdit *xedDipl;
    TBrDBEdit *xedCommne;
    QTabWidget *PageControl1;
    QWidget *tsCurricolo;
    QWidget *tsAmmissione;
    QWidget *tsDatiEsame;
    QWidget *tsResults;
    // Curricolo.
    TBrDBLookupEdit *xelCur;
    TBrDBMemo *xmeCurCaratt;
    TBrDBMemo *xmeEspAltScu;
    TfrEmsCurMaterie *frEmsCurMaterieCand;
    // Ammissione.
    TBrDBMemo *xmeCredForm;
    TBrDBMemo *xmeGiudizAmm;
    TBrDBCheckBox *xceVoti;
    TBrDBCheckBox *xceVoti4anno;
    TBrDBCheckBox *xceVoti3anno;
    // Dati esame.
    TBrDBLookupEdit *xelPres;
    TBrDBLookupEdit *xelPos;
    TBrDBLookupEdit *xelMat;
    TBrDBLookupEdit *xelDoc;
    TBrDBLookupEdit *xelSha;
    QLabel *lbTraccia;
    TBrDBEdit *xedTraccia;
    QLabel *lbMat;
    TBrDBEdit *xedNrDoc;
    TBrDBEdit *xedNrDip;
    TBrDBMemo *xmeNote;
    TBrDBMemo *xmeArgColl;
    TBrDBCheckBox *xceDatiPers;
    TBrDBCheckBox *xceProvaDiff;
    TBrDBCheckBox *xceAttestato;
    TBrDBEdit *xedPresenza;
    QLabel *lbTraccia3;
    TBrDBEdit *xedTraccia3;
    TBrDBEdit *xedCittadinanza;
    TBrDBEdit *xedTitTes;
    QLabel *lbProva2Tipo;
    TBrDBEdit *xelprova2tipo;
    QLabel *lb2lingstra;
    TBrDBEdit *xel2lingstra;
    QLabel *lbQuesiti;
    QLabel *lb1Quesito;
    QLabel *lb2Quesito;
    TBrDBIntEdit *xed2p1q;
    TBrDBIntEdit *xed2p2q;
    TBrDBEdit *xdeMeseEsame;
    TBrDBDateEdit *xdtDelcmm;
    QGroupBox *gbLiceo;
    TBrDBEdit *BrDBEdit1;
    QList<TBrDBCheckBox *> cbQuesitiLiceo; // BrDBCheckBox1 ... BrDBCheckBox8
    QGroupBox *gbTecnico;
    QList<TBrDBCheckBox *> cbQuesitiTecnico; // BrDBCheckBox9 ... BrDBCheckBox12
    // Risultati.
    TfrEmsPunteggi *frEmsPunteggiCand;

    void xedPresenzaValidate(QObject *sender, bool &valid, QString &message);
    void xelprova2tipoValidate(QObject *sender, bool &valid, QString &message);
    void xdeMeseEsameValidate(QObject *sender, bool &valid, QString &message);
    void xed2p1qValidate(QObject *sender, bool &valid, QString &message);
    void xed2p2qValidate(QObject *sender, bool &valid, QString &message);
    void BrDBEdit1Validate(QObject *sender, bool &valid, QString &message);
    void xelMatChangeFKValue(QObject *sender);
    void xdsMainBeforeStateChange() override;
    void tsDetailShow();
    void tsResultsShow();

private:
    void layoutExamPage();
    QLabel *label(const QString &text, QWidget *buddy);
    int m_innerPage = 0;
    TEmsExamRule m_rule;
};
