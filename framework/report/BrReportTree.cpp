#include "BrReportTree.h"

#include "BrApplication.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrReport.h"
#include "BrReportPreview.h"
#include "BrSQLConnection.h"
#include "BrTransaction.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include "BrSqlErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QVariantHash params(std::initializer_list<std::pair<QString, QVariant>> list)
{
    QVariantHash h;
    for (const auto &p : list)
        h.insert(p.first, p.second);
    return h;
}

} // namespace

TBrReportTree::TBrReportTree(const QString &codAppl, TBrSQLConnection *connection)
    : m_codAppl(codAppl), m_connection(connection)
{
}

TBrSQLConnection *TBrReportTree::connection() const
{
    TBrSQLConnection *c = m_connection ? m_connection : qqoBrGlobConn();
    if (!c || !c->Connected())
        throw EBrInternalError(QStringLiteral("Connessione globale non assegnata"));
    return c;
}

QVector<TBrReportNode> TBrReportTree::Nodes() const
{
    QSqlQuery q = connection()->NewQuery();
    q.prepare(QStringLiteral("SELECT iYRptId, iYRptIdParent, sYRptDesc, lYRptFolder, iYRptOrdine "
                             "FROM TYRpt_Report WHERE sYRptCodAppl = ? "
                             "ORDER BY iYRptOrdine, sYRptDesc, iYRptId"));
    q.addBindValue(m_codAppl);
    if (!q.exec())
        throw EBrDatabaseError(BrSqlErrorText(q.lastError()), q.lastQuery());
    QVector<TBrReportNode> all;
    while (q.next()) {
        TBrReportNode n;
        n.Id = q.value(0).toInt();
        n.ParentId = q.value(1).isNull() ? 0 : q.value(1).toInt();
        n.Desc = q.value(2).toString();
        n.Folder = q.value(3).toInt() != 0;
        n.Order = q.value(4).toInt();
        all << n;
    }
    // Parents before their children, siblings in order.
    QVector<TBrReportNode> out;
    QHash<int, bool> known;
    for (const auto &n : all)
        known.insert(n.Id, true);
    std::function<void(int)> add = [&](int parent) {
        for (const auto &n : all) {
            const int p = known.contains(n.ParentId) ? n.ParentId : 0;
            if (p == parent && !(n.Id == parent)) {
                out << n;
                if (n.Folder)
                    add(n.Id);
            }
        }
    };
    add(0);
    return out;
}

QString TBrReportTree::Template(int id) const
{
    QSqlQuery q = connection()->NewQuery();
    q.prepare(QStringLiteral("SELECT bYRptTemplate, lYRptFolder FROM TYRpt_Report "
                             "WHERE iYRptId = ? AND sYRptCodAppl = ?"));
    q.addBindValue(id);
    q.addBindValue(m_codAppl);
    if (!q.exec())
        throw EBrDatabaseError(BrSqlErrorText(q.lastError()), q.lastQuery());
    if (!q.next())
        throw EBrError(QStringLiteral("Stampa %1 non trovata").arg(id));
    QVariant v = q.value(0);
    const QString text =
        v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    if (q.value(1).toInt() != 0 || text.trimmed().isEmpty())
        throw EBrError(QStringLiteral("La stampa %1 non ha un modello").arg(id));
    return text;
}

QString TBrReportTree::Description(int id) const
{
    return connection()
        ->SelectValue(QStringLiteral("SELECT sYRptDesc FROM TYRpt_Report WHERE iYRptId = :ID"),
                      params({{QStringLiteral("ID"), id}}))
        .toString();
}

int TBrReportTree::OriginalReportId(int id) const
{
    if (id < kCustomReportBase)
        return id;
    const QVariant v = connection()->SelectValue(
        QStringLiteral("SELECT IYRPTID FROM TYRpc_RptCustom WHERE IYRPCID = :IYRPCID"),
        params({{QStringLiteral("IYRPCID"), id}}));
    return v.isNull() ? 0 : v.toInt();
}

int TBrReportTree::CopyReport(int id, const QString &description)
{
    TBrSQLConnection *c = connection();
    const QString tpl = Template(id);
    TBrTransaction tr(c);
    // Within the caller's transaction when one is open; otherwise in one of our own.
    if (!tr.StartTransaction() && !c->InTransaction())
        throw EBrError(QStringLiteral("Impossibile avviare la transazione per copiare il report."));
    const int newId = c->NewId(QStringLiteral("TYRpt_Report"));
    c->ExecSQL(QStringLiteral(
                   "INSERT INTO TYRpt_Report (iYRptId, sYRptCodAppl, iYRptIdParent, sYRptDesc, "
                   "lYRptFolder, iYRptOrdine, bYRptTemplate) "
                   "SELECT :NEWID, sYRptCodAppl, iYRptIdParent, COALESCE(:DESCR, sYRptDesc), 0, "
                   "iYRptOrdine, :TPL FROM TYRpt_Report WHERE iYRptId = :ID"),
               params({{QStringLiteral("NEWID"), newId},
                       {QStringLiteral("DESCR"), description.isEmpty()
                                                     ? QVariant(QMetaType(QMetaType::QString))
                                                     : QVariant(description)},
                       {QStringLiteral("TPL"), tpl},
                       {QStringLiteral("ID"), id}}));
    const int original = OriginalReportId(id);
    c->ExecSQL(QStringLiteral("INSERT INTO TYRpc_RptCustom (IYRPCID, IYRPTID) VALUES (:C, :O)"),
               params({{QStringLiteral("C"), newId},
                       {QStringLiteral("O"), original > 0 ? original : id}}));
    tr.Commit();
    return newId;
}

void TBrReportTree::SaveTemplate(int id, const QString &xml)
{
    TfrTemplate::FromXml(xml); // refuse a template that does not load
    connection()->ExecSQL(
        QStringLiteral("UPDATE TYRpt_Report SET bYRptTemplate = :TPL WHERE iYRptId = :ID"),
        params({{QStringLiteral("TPL"), xml}, {QStringLiteral("ID"), id}}));
}

// ---- Runner ---------------------------------------------------------------------------------

TBrReportRunner::TBrReportRunner(const QString &codAppl, TBrSQLConnection *connection)
    : m_tree(codAppl, connection)
{
}

std::unique_ptr<TfrReport> TBrReportRunner::CreateReport(int id)
{
    auto r = std::make_unique<TfrReport>();
    r->Title = m_tree.Description(id);
    r->LoadFromXml(m_tree.Template(id));
    r->ReportId = id;
    r->OnBeforeReport = OnBeforeReport;
    r->OnGetValue = OnGetValue;
    r->OnEndReport = OnEndReport;
    m_rptId = id;
    return r;
}

bool TBrReportRunner::RunToPdf(int id, const QString &path)
{
    auto r = CreateReport(id);
    return frPrintReportToPdf(*r, path);
}

bool TBrReportRunner::Preview(int id, QWidget *parent, QWidget **preview)
{
    auto r = CreateReport(id);
    if (!r->PrepareReport())
        return false;
    auto *form = new TfrPreviewForm(std::move(r), parent);
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    form->show();
    if (preview)
        *preview = form;
    return true;
}

// ---- Tree view --------------------------------------------------------------------------------

TBrRptTreeView::TBrRptTreeView(TBrReportRunner *runner, QWidget *parent)
    : QWidget(parent), m_runner(runner)
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvReports"));
    m_tree->setHeaderHidden(true);
    auto *preview = new QPushButton(QStringLiteral("Anteprima"), this);
    preview->setObjectName(QStringLiteral("buPreview"));
    auto *pdf = new QPushButton(QStringLiteral("Salva PDF"), this);
    pdf->setObjectName(QStringLiteral("buPdf"));
    connect(preview, &QPushButton::clicked, this,
            [this] { BrGuard([this] { PreviewSelected(); }); });
    connect(pdf, &QPushButton::clicked, this, [this] { BrGuard([this] { PdfSelected(); }); });
    connect(m_tree, &QTreeWidget::itemActivated, this,
            [this] { BrGuard([this] { PreviewSelected(); }); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this] { m_runner->SetRptId(GetRptId()); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(pdf);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
    Reload();
}

void TBrRptTreeView::Reload()
{
    m_tree->clear();
    QHash<int, QTreeWidgetItem *> items;
    for (const TBrReportNode &n : m_runner->Tree().Nodes()) {
        QTreeWidgetItem *parent = items.value(n.ParentId);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, n.Desc);
        item->setData(0, Qt::UserRole, n.Folder ? 0 : n.Id);
        items.insert(n.Id, item);
    }
    m_tree->expandAll();
}

int TBrRptTreeView::GetRptId() const
{
    const QTreeWidgetItem *i = m_tree->currentItem();
    return i ? i->data(0, Qt::UserRole).toInt() : 0;
}

void TBrRptTreeView::SelectReport(int id)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == id) {
            m_tree->setCurrentItem(*it);
            return;
        }
    }
}

void TBrRptTreeView::PreviewSelected()
{
    const int id = GetRptId();
    if (id == 0)
        return;
    m_runner->Preview(id, window());
}

void TBrRptTreeView::PdfSelected()
{
    const int id = GetRptId();
    if (id == 0)
        return;
    QString path = TBrDialogService::Instance()->SaveFileName(
        QStringLiteral("Salva PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    m_runner->RunToPdf(id, path);
}
