#include "BrLookupEdit.h"

#include "BrApplication.h"
#include "BrDataSet.h"
#include "BrExceptions.h"
#include "BrIcons.h"
#include "BrQueryCollection.h"
#include "BrSQLConnection.h"
#include "BrSearch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {
QString unqualified(const QString &name)
{
    return name.section(QLatin1Char('.'), -1);
}
} // namespace

TBrDBLookupEdit::TBrDBLookupEdit(QWidget *parent)
    : QWidget(parent), m_lookup(new TBrQueryCollection(this))
{
    m_lookup->Name = QStringLiteral("xqcLookup");
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    edText = new QLineEdit(this);
    edText->setToolTip(QStringLiteral("Scrivere il testo e premere Invio, oppure F3 per cercare"));
    buSearch = new QToolButton(this);
    buSearch->setIcon(BrIcon(QStringLiteral("search")));
    buSearch->setToolTip(QStringLiteral("Cerca (F3)"));
    buSearch->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(edText, 1);
    lay->addWidget(buSearch);
    setFocusProxy(edText);
    edText->installEventFilter(this);
    connect(buSearch, &QToolButton::clicked, this,
            [this] { BrGuard([this] { ShowSearchForm(); }); });
    connect(edText, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(edText, &QLineEdit::editingFinished, this, [this] {
        if (m_typed)
            BrGuard([this] { typedTextDone(); });
    });
    StateNotify();
}

TBrDBLookupEdit::~TBrDBLookupEdit() = default;

TBrSQLConnection *TBrDBLookupEdit::connection() const
{
    return m_connection ? m_connection : qqoBrGlobConn();
}

QVariant TBrDBLookupEdit::Key() const
{
    const TBrField *f = Field();
    return f && !f->IsNull() ? f->Value() : QVariant();
}

int TBrDBLookupEdit::KeyValue() const
{
    const QVariant k = Key();
    return k.isNull() ? -1 : BrVariant::ToInt(k);
}

QString TBrDBLookupEdit::ControlText() const
{
    return edText->text();
}

QString TBrDBLookupEdit::DisplayText() const
{
    return m_shownText;
}

void TBrDBLookupEdit::resolve(const QVariant &key)
{
    if (key.isNull() || m_listSql.isEmpty() || !connection()) {
        m_lookup->Close();
        m_resolvedKey = QVariant();
        m_shownText.clear();
        return;
    }
    if (m_lookup->Active() && m_resolvedKey == key)
        return;
    QString sql = m_listSql;
    sql.replace(QStringLiteral("##WHERE##"), QStringLiteral("%1 = :BRLOOKUPKEY").arg(KeyField));
    m_lookup->Close();
    m_lookup->SetConnection(connection());
    m_lookup->SetCommandText(sql);
    m_lookup->ParamByName(QStringLiteral("BRLOOKUPKEY"))->SetValue(key);
    m_lookup->Open();
    m_resolvedKey = key;
    const TBrField *lf = m_lookup->FindField(unqualified(ListField));
    m_shownText = !m_lookup->IsEmpty() && lf ? lf->AsString() : QString();
}

void TBrDBLookupEdit::DataChange()
{
    BrGuard([this] { resolve(Key()); });
    SetLoading(true);
    // Qt lays the text out again at every setText, also when it is the same.
    if (edText->text() != m_shownText)
        edText->setText(m_shownText);
    m_typed = false;
    SetLoading(false);
}

void TBrDBLookupEdit::ApplyEditable(bool editable)
{
    edText->setReadOnly(!editable);
    buSearch->setEnabled(editable);
    QPalette p = palette();
    if (!editable)
        p.setColor(QPalette::Base, p.color(QPalette::Window));
    edText->setPalette(p);
}

bool TBrDBLookupEdit::SetKeyValue(const QVariant &key)
{
    const QVariant k = BrVariant::IsNull(key) || BrVariant::ToInt(key) == -1 ? QVariant() : key;
    if (!WriteValue(k))
        return false;
    m_resolvedKey = QVariant();
    resolve(k);
    SetLoading(true);
    edText->setText(m_shownText);
    m_typed = false;
    SetLoading(false);
    if (OnChangeFKValue)
        OnChangeFKValue(this);
    return true;
}

TfmBrSearch *TBrDBLookupEdit::CreateSearchForm()
{
    auto *form = new TfmBrSearch(window());
    form->SetConnection(connection());
    form->SetSQL(m_listSql);
    form->KeyFieldName = unqualified(KeyField);
    // The list field (or the search field) is shown and searched; a handler may change that.
    const QString searched = ListSearchField.isEmpty() ? ListField : ListSearchField;
    for (const QString &name : {ListField, searched}) {
        if (TBrSearchField *f = form->FindField(name)) {
            f->Visible = true;
            f->Indexed = true;
        }
    }
    if (TBrSearchField *f = form->FindField(ListField); f && f->Width == 0)
        f->Width = 300;
    if (OnShowSearchForm)
        OnShowSearchForm(this, form);
    return form;
}

bool TBrDBLookupEdit::ShowSearchForm(const QString &text)
{
    if (!CanEdit())
        return false;
    std::unique_ptr<TfmBrSearch> form(CreateSearchForm());
    form->SetSearchText(text);
    form->Search();
    if (BrExecModal(form.get()) != QDialog::Accepted || form->SelectedKey().isNull()) {
        DataChange(); // the edit shows the current key's text again
        return false;
    }
    const QVariant key = form->SelectedKey();
    return SetKeyValue(key);
}

void TBrDBLookupEdit::typedTextDone()
{
    m_typed = false;
    const QString typed = edText->text().trimmed();
    if (typed == m_shownText)
        return;
    if (typed.isEmpty()) {
        SetKeyValue(QVariant());
        return;
    }
    // One row holding the typed text is taken at once; otherwise the search form opens on it.
    std::unique_ptr<TfmBrSearch> form(CreateSearchForm());
    form->SetSearchText(typed);
    form->Search();
    if (form->ResultCount() == 1 && form->DataSet()->AllFetched()) {
        SetKeyValue(form->SelectedKey());
        return;
    }
    form.reset();
    ShowSearchForm(typed);
}

bool TBrDBLookupEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edText && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_F3 ||
            (ke->key() == Qt::Key_Down && ke->modifiers() & Qt::AltModifier)) {
            BrGuard([this] { ShowSearchForm(m_typed ? edText->text().trimmed() : QString()); });
            return true;
        }
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && m_typed) {
            BrGuard([this] { typedTextDone(); });
            return true;
        }
        if (ke->key() == Qt::Key_Escape && m_typed) {
            DataChange();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
