#pragma once

#include "BrFrames.h"

#include <QVariantHash>

#include <memory>

class TBrDBLookupEdit;
class TfmBrSearch;

// A stored procedure of the global connection, run with EXECUTE PROCEDURE and its parameters
// given by name.
class TEmsStoredProc
{
public:
    QString StoredProcName;
    QStringList ParamNames;
    QVariantHash Params;
    void ExecProc();
};

// "Commissari associati alla commissione": the members of a commission (first parameter of
// xqcCommsari: the commission id) in an order of their own, with function, type, role, subject
// area and class. Adding a person who already sits on another commission offers to copy what
// was entered there; moving a member swaps two order values in one transaction.
class TfrEmsCommsari : public TfrBrOrdGrid
{
    Q_OBJECT
public:
    explicit TfrEmsCommsari(QWidget *parent = nullptr);
    ~TfrEmsCommsari() override;

    TBrQueryCollection *xqcCommsari;
    TBrDBLookupEdit *xelCommsario;
    TBrDBLookupEdit *xelFunzione;
    TBrDBLookupEdit *xelTipo;
    TBrDBLookupEdit *xelRuoloComm;
    TBrDBLookupEdit *xelAreaDisc;
    TBrDBLookupEdit *xleClasse;

    // The window that hosts the frame binds the data change and the after-insert handler itself.
    void ReleaseOwnBindings();

    void MovePosition(int direction) override;
    // Exchanges the order values of the current member and its neighbour (0 the previous, 1 the
    // next) in one transaction: both written, or neither.
    void SwapOrder(int direction);
    // Enables the type or role lookup for a function and restricts its list to it (0: the
    // function of the current row, which keeps the lookup's value).
    void FilterByFunction(TBrDBLookupEdit *lookup, int functionId);

    void xelCommsarioShowSearchForm(QObject *sender, TfmBrSearch *form);
    void xelFunzioneShowSearchForm(QObject *sender, TfmBrSearch *form);
    void xelTipoShowSearchForm(QObject *sender, TfmBrSearch *form);
    void xelRuoloCommShowSearchForm(QObject *sender, TfmBrSearch *form);
    void xelAreaDiscShowSearchForm(QObject *sender, TfmBrSearch *form);
    void xleClasseShowSearchForm(QObject *sender, TfmBrSearch *form);
    void xelFunzioneChangeFKValue(QObject *sender);
    void xdsMainDataChange(TBrField *field);
    void xacCancelExecute();
    void xelTipoValidate(QObject *sender, bool &valid, QString &message);
    void xqcCommsariBrAfterInsert(TBrQueryProp &prop);

private:
    std::unique_ptr<TBrQueryCollection> FQryPresente;
    std::unique_ptr<TEmsStoredProc> FSpCloneCommsari;
    std::unique_ptr<TBrQueryCollection> m_order;
    QMetaObject::Connection m_ownDataChange;
    QMetaObject::Connection m_ownAfterInsert;
};
