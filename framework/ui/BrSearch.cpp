#include "BrSearch.h"

#include "BrApplication.h"
#include "BrDBGrid.h"
#include "BrDataSet.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrIcons.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrSqlText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
const QString kWhere = QStringLiteral("##WHERE##");
const QString kParam = QStringLiteral("BRSEARCHTEXT");

TBrFormCreator &formCreator()
{
    static TBrFormCreator creator;
    return creator;
}

} // namespace

QList<TBrSelectColumn> BrSelectColumns(const QString &text)
{
    QList<TBrSelectColumn> out;
    // A comment names no column.
    const QString sql = BrSqlStripComments(text);
    const int sel = BrSqlFindTopLevel(sql, u"SELECT", 0);
    if (sel < 0)
        return out;
    const int from = BrSqlFindTopLevel(sql, u"FROM", sel + 6);
    QString list = sql.mid(sel + 6, from < 0 ? -1 : from - sel - 6).trimmed();
    static const QRegularExpression lead(
        QStringLiteral("^(?:(?:FIRST|SKIP)\\s+\\S+\\s+|DISTINCT\\s+|ALL\\s+)+"),
        QRegularExpression::CaseInsensitiveOption);
    list.remove(lead);
    // An alias after AS: a word, or a double-quoted name of any characters.
    static const QRegularExpression asAlias(
        QStringLiteral("^(.*\\S)\\s+AS\\s+(?|\"([^\"]+)\"|(\\w+))$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bareAlias(QStringLiteral("^(.*[\\w)'\"])\\s+\"?(\\w+)\"?$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    for (const QString &item : BrSqlSplitTopLevel(list)) {
        TBrSelectColumn col;
        QRegularExpressionMatch m = asAlias.match(item);
        if (!m.hasMatch()) {
            m = bareAlias.match(item);
            if (m.hasMatch() &&
                m.captured(2).compare(QLatin1String("END"), Qt::CaseInsensitive) == 0)
                m = QRegularExpressionMatch();
        }
        if (m.hasMatch()) {
            col.Expression = m.captured(1).trimmed();
            col.Name = m.captured(2);
        } else {
            col.Expression = item;
            col.Name = item.section(QLatin1Char('.'), -1).remove(QLatin1Char('"')).trimmed();
        }
        out << col;
    }
    return out;
}

void BrSetFormCreator(TBrFormCreator creator)
{
    formCreator() = std::move(creator);
}

QWidget *BrCreateFormByName(const QString &className, QWidget *parent)
{
    return formCreator() ? formCreator()(className, parent) : nullptr;
}

// ---------------------------------------------------------------------------------------------

TfmBrSearch::TfmBrSearch(QWidget *parent)
    : QDialog(parent), m_dataSet(new TBrQueryCollection(this)), m_source(new TBrDataSource(this))
{
    setWindowTitle(QStringLiteral("Ricerca"));
    setObjectName(QStringLiteral("fmBrSearch"));
    m_dataSet->Name = QStringLiteral("xqcSearch");
    m_dataSet->PacketRecords = 100;
    m_source->SetDataSet(m_dataSet);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *lb = new QLabel(QStringLiteral("&Cerca:"), this);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(QStringLiteral("testo contenuto nelle colonne di ricerca"));
    edSearch->setClearButtonEnabled(true);
    edSearch->setMaxLength(250);
    lb->setBuddy(edSearch);
    buSearch = new QPushButton(BrIcon(QStringLiteral("search")), QStringLiteral("C&erca"), this);
    buSearch->setAutoDefault(false);
    top->addWidget(lb);
    top->addWidget(edSearch, 1);
    top->addWidget(buSearch);
    root->addLayout(top);

    grSearch = new TBrDBGrid(this);
    grSearch->setObjectName(QStringLiteral("grSearch"));
    grSearch->SetDataSource(m_source);
    root->addWidget(grSearch, 1);

    auto *bottom = new QHBoxLayout;
    lbCount = new QLabel(this);
    buEditForm = new QPushButton(BrIcon(QStringLiteral("edit")),
                                 QStringLiteral("&Gestione tabella..."), this);
    buEditForm->setAutoDefault(false);
    buEditForm->setVisible(false);
    buOk = new QPushButton(QStringLiteral("OK"), this);
    buOk->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Annulla"), this);
    bottom->addWidget(lbCount);
    bottom->addStretch();
    bottom->addWidget(buEditForm);
    bottom->addWidget(buOk);
    bottom->addWidget(buCancel);
    root->addLayout(bottom);
    resize(560, 420);

    connect(buSearch, &QPushButton::clicked, this, [this] { BrGuard([this] { Search(); }); });
    connect(buOk, &QPushButton::clicked, this, [this] {
        if (!SelectedKey().isNull())
            accept();
    });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buEditForm, &QPushButton::clicked, this,
            [this] { BrGuard([this] { OpenEditForm(); }); });
    connect(grSearch, &TBrDBGrid::RowActivated, this, [this] {
        if (!SelectedKey().isNull())
            accept();
    });
    edSearch->installEventFilter(this);
    edSearch->setFocus();
}

TfmBrSearch::~TfmBrSearch() = default;

bool TfmBrSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Down arrow from the search text goes to the rows.
        if (key == Qt::Key_Down) {
            grSearch->setFocus();
            return true;
        }
        // Enter searches and goes to the rows; it does not choose a row (no default button).
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BrGuard([this] { Search(); });
            grSearch->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmBrSearch::SetConnection(TBrSQLConnection *connection)
{
    m_connection = connection;
    m_dataSet->SetConnection(connection);
}

void TfmBrSearch::SetSQL(const QString &sql)
{
    m_sql = sql;
    m_fields.clear();
    const QList<TBrSelectColumn> cols = BrSelectColumns(sql);
    for (int i = 0; i < cols.size(); ++i) {
        auto f = std::make_unique<TBrSearchField>();
        f->Expression = cols.at(i).Expression;
        f->FieldName = cols.at(i).Name;
        f->Caption = cols.at(i).Name;
        m_fields.push_back(std::move(f));
    }
    if (KeyFieldName.isEmpty() && !cols.isEmpty())
        KeyFieldName = cols.first().Name;
}

TBrSearchField *TfmBrSearch::GetFields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EBrInternalError(QStringLiteral("Colonna di ricerca %1 inesistente").arg(index));
    return m_fields.at(size_t(index)).get();
}

TBrSearchField *TfmBrSearch::FindField(const QString &fieldName) const
{
    QString name = fieldName.section(QLatin1Char('.'), -1);
    for (const auto &f : m_fields) {
        if (f->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

void TfmBrSearch::SetSearchText(const QString &text)
{
    edSearch->setText(text);
}

QString TfmBrSearch::SearchText() const
{
    return edSearch->text();
}

void TfmBrSearch::ApplyColumns()
{
    grSearch->Columns().Clear();
    for (const auto &f : m_fields) {
        if (f->Visible)
            grSearch->Columns().Add(f->FieldName, f->Caption, f->Width);
    }
    grSearch->ColumnsChanged();
    buEditForm->setVisible(!EditFormClassName.isEmpty());
}

void TfmBrSearch::Search()
{
    if (!m_sql.contains(kWhere))
        throw EBrInternalError(QStringLiteral("Istruzione di ricerca senza ##WHERE##"));
    const QString text = edSearch->text().trimmed();
    QStringList terms;
    if (!text.isEmpty()) {
        for (const auto &f : m_fields) {
            if (f->Indexed)
                terms << QStringLiteral("(%1 CONTAINING CAST(:%2 AS VARCHAR(250)))")
                             .arg(f->Expression, kParam);
        }
    }
    const QString filter =
        terms.isEmpty() ? QStringLiteral("1=1")
                        : QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    QString sql = m_sql;
    sql.replace(kWhere, filter);
    if (!m_dataSet->Connection())
        m_dataSet->SetConnection(m_connection ? m_connection : qqoBrGlobConn());
    m_dataSet->Close();
    m_dataSet->SetCommandText(sql);
    m_lastStatement = sql;
    if (!terms.isEmpty())
        m_dataSet->ParamByName(kParam)->SetAsString(text);
    m_dataSet->Open();
    ApplyColumns();
    updateButtons();
}

int TfmBrSearch::ResultCount() const
{
    return m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
}

QVariant TfmBrSearch::SelectedKey() const
{
    return SelectedValue(KeyFieldName);
}

QVariant TfmBrSearch::SelectedValue(const QString &fieldName) const
{
    if (!m_dataSet->Active() || m_dataSet->IsEmpty())
        return {};
    const TBrField *f = m_dataSet->FindField(fieldName.section(QLatin1Char('.'), -1));
    return f ? f->Value() : QVariant();
}

void TfmBrSearch::updateButtons()
{
    const int n = ResultCount();
    const bool more = m_dataSet->Active() && !m_dataSet->AllFetched();
    lbCount->setText(
        n == 0
            ? QStringLiteral("Nessun elemento trovato")
            : QStringLiteral("%1%2 elementi").arg(n).arg(more ? QStringLiteral("+") : QString()));
    buOk->setEnabled(n > 0);
}

void TfmBrSearch::OpenEditForm()
{
    if (EditFormClassName.isEmpty())
        return;
    QWidget *form = BrCreateFormByName(EditFormClassName, this);
    if (!form) {
        BrMessageDlg(QStringLiteral("La finestra %1 non è disponibile.").arg(EditFormClassName),
                     mtError, mbOK, 0);
        return;
    }
    if (OnConfigureForm)
        OnConfigureForm(this, form);
    if (auto *dlg = qobject_cast<QDialog *>(form)) {
        BrExecModal(dlg);
        delete dlg;
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return;
    }
    Search();
}
