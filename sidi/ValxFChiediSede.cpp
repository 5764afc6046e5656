/*
 * Lets the user pick the main seat when several share one school code. FormShow loads the seats
 * with that code into a list, and buOkClick takes the id of the selected row from a hidden column
 * and stores it in SeatId. SeatId holds the choice once the dialog has closed with mrOk.
 */
#include "ValxFChiediSede.h"

#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrSQLConnection.h"

#include <QHeaderView>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmValxChiediSede::TfmValxChiediSede(TBrSQLConnection *connection, const QString &mecc,
                                     QWidget *parent)
    : TfmBrDialog(parent), m_connection(connection), m_mecc(mecc)
{
    setObjectName(QStringLiteral("fmValxChiediSede"));
    SetCaption(QStringLiteral("Richiesta sede principale"));
    // CustomizeWindowHint turns off the default title bar controls, and only the title is asked
    // for again, which leaves the two buttons as the visible ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *label = new QLabel(QStringLiteral("Sono state rilevate più sedi con lo stesso codice "
                                            "meccanografico, selezionare la sede principale "
                                            "dall'elenco sottostante:"),
                             paClient);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    ClientLayout()->addWidget(label);
    lvDettSediMultiple = new QTreeWidget(paClient);
    lvDettSediMultiple->setObjectName(QStringLiteral("lvDettSediMultiple"));
    lvDettSediMultiple->setRootIsDecorated(false);
    lvDettSediMultiple->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDettSediMultiple->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList heads{QStringLiteral("Denominazione"), QStringLiteral("Comune"),
                            QStringLiteral("Indirizzo"),     QStringLiteral("telefono1"),
                            QStringLiteral("telefono2"),     QStringLiteral("FAX"),
                            QStringLiteral("iSedId")};
    lvDettSediMultiple->setHeaderLabels(heads);
    const int widths[] = {350, 170, 213, 80, 80, 80, 0};
    for (int i = 0; i < 7; ++i)
        lvDettSediMultiple->setColumnWidth(i, widths[i]);
    // Column 6 carries the seat id for buOkClick and is not meant for the user.
    lvDettSediMultiple->setColumnHidden(6, true);
    ClientLayout()->addWidget(lvDettSediMultiple);
    // The button has no result of its own, so that buOkClick can check the selection before the
    // dialog closes.
    buOk = AddButton(QStringLiteral("OK"), mrNone);
    buOk->OnClick = [this] { buOkClick(); };
    buCancel = AddButton(QStringLiteral("Annulla"), mrAbort);
    resize(1000, 320);
}

void TfmValxChiediSede::FormShow()
{
    // Every show reloads the list; without the clear a second show would add the same seats again.
    lvDettSediMultiple->clear();
    QSqlQuery q = m_connection->NewQuery();
    // The left joins keep a seat whose municipality cannot be found; its "Comune" cell is then
    // empty. The rows are read below by position, so a change in the column order must be followed
    // there.
    q.prepare(
        QStringLiteral("SELECT S.ISEDID, S.SSEDINFLDESC, S.SSEDINFINDIRIZZO, S.SSEDINFTELEFONO, "
                       "S.SSEDINFTELEFONO2, S.SSEDINFFAX, S.SSEDINFEMAIL, C.SCOMDESC "
                       "FROM TSEDINF_SEDEINFO S "
                       "LEFT JOIN TCOMCAP CC ON CC.ICOMCAPID = S.ICOMCAPID "
                       "LEFT JOIN TSRPC R ON R.ISRPCID = CC.ISRPCID "
                       "LEFT JOIN TCOM_COMUNI C ON C.ICOMID = R.ICOMID "
                       "WHERE S.SSEDINFCODMECC = ? ORDER BY S.ISEDID"));
    q.addBindValue(m_mecc);
    if (!q.exec())
        throw EBrError(q.lastError().text());
    while (q.next()) {
        auto *item = new QTreeWidgetItem(lvDettSediMultiple);
        item->setText(0, q.value(1).toString());
        // The municipality is the last selected column, index 7. Index 6, the e-mail, has no
        // column in the list.
        item->setText(1, q.value(7).toString());
        item->setText(2, q.value(2).toString());
        item->setText(3, q.value(3).toString());
        item->setText(4, q.value(4).toString());
        item->setText(5, q.value(5).toString());
        item->setText(6, q.value(0).toString());
    }
}

void TfmValxChiediSede::buOkClick()
{
    QTreeWidgetItem *item = lvDettSediMultiple->currentItem();
    // In Qt the current item is the one with the focus and need not be selected, so both are
    // checked.
    if (!item || !item->isSelected()) {
        BrMessageDlg(QStringLiteral("La selezione di una sede è obbligatoria per procedere!"),
                     mtWarning, mbOK, 0);
        return;
    }
    bool ok = false;
    SeatId = item->text(6).toInt(&ok);
    // A failed toInt gives 0, which could be taken for an id; -1 marks an id that is not a number,
    // such as an empty cell.
    if (!ok)
        SeatId = -1;
    // Set last, so SeatId is already filled in when the result becomes mrOk.
    SetModalResult(mrOk);
}
