#include "BrDBControls.h"

#include "BrApplication.h"
#include "BrDataSet.h"
#include "BrDateEdit.h"
#include "BrDialogs.h"
#include "BrExceptions.h"
#include "BrIcons.h"
#include "BrPageChange.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// The controls of one data source; asks them before every post of its dataset.
class TBrDBControlRegistry : public QObject
{
public:
    explicit TBrDBControlRegistry(TBrDataSource *source) : QObject(source), m_source(source)
    {
        setObjectName(QStringLiteral("BrDBControlRegistry"));
        connect(source, &TBrDataSource::DataSetChanged, this, [this] { attach(); });
        attach();
    }
    QList<TBrDBControl *> Controls;

    static TBrDBControlRegistry *Of(TBrDataSource *source, bool create)
    {
        if (!source)
            return nullptr;
        const auto children = source->findChildren<QObject *>(QStringLiteral("BrDBControlRegistry"),
                                                              Qt::FindDirectChildrenOnly);
        if (!children.isEmpty())
            return static_cast<TBrDBControlRegistry *>(children.first());
        return create ? new TBrDBControlRegistry(source) : nullptr;
    }

private:
    void attach()
    {
        if (m_link)
            disconnect(m_link);
        if (TBrDataSet *ds = m_source->DataSet()) {
            m_link = connect(ds, &TBrDataSet::BeforePost, this, [this](bool &allow) {
                if (allow && !BrValidateDBControls(m_source))
                    allow = false;
            });
        }
    }
    TBrDataSource *m_source;
    QMetaObject::Connection m_link;
};

QPalette readOnlyPalette(const QWidget *w, bool editable)
{
    QPalette p = w->parentWidget() ? w->parentWidget()->palette() : w->palette();
    if (!editable)
        p.setColor(QPalette::Base, p.color(QPalette::Window));
    return p;
}

void showPageOf(QWidget *w)
{
    // Brings the pages that hold the control to front, so that the user sees what is refused.
    TBrProgramPageChange byProgram;
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isAncestorOf(w))
                    tabs->setCurrentIndex(i);
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TBrDBControl::~TBrDBControl()
{
    if (auto *reg = TBrDBControlRegistry::Of(m_source, false))
        reg->Controls.removeAll(this);
}

void TBrDBControl::SetDataSource(TBrDataSource *source)
{
    if (auto *reg = TBrDBControlRegistry::Of(m_source, false))
        reg->Controls.removeAll(this);
    m_source = source;
    if (auto *reg = TBrDBControlRegistry::Of(m_source, true))
        reg->Controls.append(this);
    Bind();
}

void TBrDBControl::SetDataField(const QString &field)
{
    m_dataField = field;
    Bind();
}

void TBrDBControl::unbind()
{
    for (const auto &c : std::as_const(m_links))
        QObject::disconnect(c);
    m_links.clear();
}

void TBrDBControl::Bind()
{
    unbind();
    if (m_source) {
        QWidget *w = Widget();
        m_links << QObject::connect(m_source, &TBrDataSource::DataChange, w, [this](TBrField *f) {
            if (m_writing)
                return;
            if (!f || f->FieldName.compare(m_dataField, Qt::CaseInsensitive) == 0)
                followField();
        });
        m_links << QObject::connect(m_source, &TBrDataSource::StateChange, w, [this] {
            StateNotify();
            if (!m_writing)
                followField();
        });
        m_links << QObject::connect(m_source, &TBrDataSource::DataSetChanged, w, [this] {
            StateNotify();
            followField();
        });
    }
    StateNotify();
    DataChange();
}

namespace {
// Shows a control's field when the control is shown, if a change waited for it.
class TBrShowWatch : public QObject
{
public:
    TBrShowWatch(QWidget *widget, const TBrDBControl *control) : QObject(widget), m_control(control)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_control->RefreshIfStale();
        return false;
    }

private:
    const TBrDBControl *m_control;
};
} // namespace

void TBrDBControl::SetRefreshWhenShown(bool on)
{
    on = on && MayWaitForShow();
    m_refreshWhenShown = on;
    if (on && !m_showWatch)
        m_showWatch = new TBrShowWatch(Widget(), this);
    if (!on)
        RefreshIfStale();
}

void TBrDBControl::followField()
{
    QWidget *w = Widget();
    if (m_refreshWhenShown && !w->isVisible() && w->window()->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    DataChange();
}

void TBrDBControl::RefreshIfStale() const
{
    if (!m_stale)
        return;
    auto *self = const_cast<TBrDBControl *>(this);
    self->m_stale = false;
    self->DataChange();
}

TBrDataSet *TBrDBControl::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

TBrField *TBrDBControl::Field() const
{
    TBrDataSet *ds = DataSet();
    if (!ds || !ds->Active() || m_dataField.isEmpty())
        return nullptr;
    QString name = m_dataField;
    if (!ds->FindField(name) && name.contains(QLatin1Char('.')))
        name = name.section(QLatin1Char('.'), -1);
    return ds->FindField(name);
}

void TBrDBControl::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    StateNotify();
}

bool TBrDBControl::CanEdit() const
{
    const TBrField *f = Field();
    return !m_readOnly && f && !f->ReadOnly;
}

void TBrDBControl::StateNotify()
{
    TBrDataSet *ds = DataSet();
    Widget()->setEnabled(ds && ds->Active() && Field());
    ApplyEditable(CanEdit());
}

bool TBrDBControl::WriteValue(const QVariant &value)
{
    TBrDataSet *ds = DataSet();
    TBrField *f = Field();
    if (!ds || !f || !CanEdit())
        return false;
    // While writing, the control's own text is not reloaded from the field (entering edit mode
    // notifies every control of the source).
    m_writing = true;
    bool ok = BrGuard([&] {
        if (ds->State() != dsEdit && ds->State() != dsInsert) {
            if (!m_source->AutoEdit)
                return;
            ds->Edit();
        }
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            return;
        f = Field();
        if (f)
            f->SetValue(value);
    });
    m_writing = false;
    ok = ok && (ds->State() == dsEdit || ds->State() == dsInsert);
    if (!ok)
        DataChange(); // refused: the control shows the field again
    return ok;
}

bool TBrDBControl::Validate(QString *message)
{
    if (!OnValidate)
        return true;
    bool valid = true;
    QString text;
    OnValidate(dynamic_cast<QObject *>(Widget()), valid, text);
    if (!valid && message)
        *message = text;
    return valid;
}

int BrFieldCharLength(const TBrField *field)
{
    if (!field || field->Size <= 0)
        return 0;
    // Text fields carry their size in characters.
    return field->Size;
}

void BrRefreshWhenShown(TBrDataSource *source, QWidget *within)
{
    auto *reg = TBrDBControlRegistry::Of(source, false);
    if (!reg)
        return;
    for (TBrDBControl *c : std::as_const(reg->Controls))
        if (within->isAncestorOf(c->Widget()))
            c->SetRefreshWhenShown(true);
}

int GetBrDBControlCount(TBrDataSource *source)
{
    auto *reg = TBrDBControlRegistry::Of(source, false);
    return reg ? int(reg->Controls.size()) : 0;
}

TBrDBControl *GetBrDBControls(TBrDataSource *source, int index)
{
    auto *reg = TBrDBControlRegistry::Of(source, false);
    return reg && index >= 0 && index < reg->Controls.size() ? reg->Controls.at(index) : nullptr;
}

bool BrValidateDBControls(TBrDataSource *source)
{
    auto *reg = TBrDBControlRegistry::Of(source, false);
    if (!reg)
        return true;
    const QList<TBrDBControl *> controls = reg->Controls;
    // Rules may read other controls: every one shows its field first.
    for (TBrDBControl *c : controls)
        c->RefreshIfStale();
    for (TBrDBControl *c : controls) {
        if (c->Widget()->isHidden() || !c->Field())
            continue;
        QString message;
        if (!c->Validate(&message)) {
            showPageOf(c->Widget());
            c->Widget()->setFocus();
            BrMessageDlg(message.isEmpty() ? QStringLiteral("Valore non valido") : message,
                         mtWarning, mbOK, 0);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

TBrDBEdit::TBrDBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &TBrDBEdit::edited);
    StateNotify();
}

void TBrDBEdit::edited(const QString &typed)
{
    if (Loading())
        return;
    QString t = typed;
    if (m_upper && t != t.toUpper()) {
        const int pos = cursorPosition();
        t = t.toUpper();
        setText(t);
        setCursorPosition(pos);
    }
    WriteValue(ValueOfText(text()));
}

QVariant TBrDBEdit::ValueOfText(const QString &t) const
{
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QString TBrDBEdit::TextOfField() const
{
    const TBrField *f = Field();
    return f ? f->AsString() : QString();
}

void TBrDBEdit::DataChange()
{
    SetLoading(true);
    const TBrField *f = Field();
    int len = m_maxLength;
    if (len <= 0 && f && f->DataType == ftString)
        len = BrFieldCharLength(f);
    // Qt sets the text again (and lays it out) at every call, also with the same length.
    if (maxLength() != (len > 0 ? len : 32767))
        setMaxLength(len > 0 ? len : 32767);
    const QString t = TextOfField();
    if (t != text())
        setText(t);
    SetLoading(false);
}

void TBrDBEdit::ApplyEditable(bool editable)
{
    setReadOnly(!editable);
    setPalette(readOnlyPalette(this, editable));
}

// ---------------------------------------------------------------------------------------------

TBrDBIntEdit::TBrDBIntEdit(QWidget *parent) : TBrDBEdit(parent)
{
    setAlignment(Qt::AlignRight);
    setMaximumWidth(120);
}

QVariant TBrDBIntEdit::ValueOfText(const QString &t) const
{
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? QVariant(v) : QVariant();
}

bool TBrDBIntEdit::Validate(QString *message)
{
    if (!TBrDBEdit::Validate(message))
        return false;
    const QString t = text().trimmed();
    bool ok = true;
    if (!t.isEmpty())
        t.toInt(&ok);
    if (!ok && message)
        *message = QStringLiteral("'%1' non è un numero intero valido").arg(t);
    return ok;
}

// ---------------------------------------------------------------------------------------------

TBrDBDateEdit::TBrDBDateEdit(QWidget *parent) : TBrDBEdit(parent)
{
    setInputMask(QStringLiteral("00/00/0000;_"));
    setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    setToolTip(QStringLiteral("Data (gg/mm/aaaa); F8: calendario"));
    QAction *cal = addAction(BrIcon(QStringLiteral("calendar")), QLineEdit::TrailingPosition);
    cal->setToolTip(QStringLiteral("Calendario (F8)"));
    connect(cal, &QAction::triggered, this, &TBrDBDateEdit::ShowCalendar);
    // Wide enough for the whole date and the calendar button, whatever the layout offers.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40;
    setMinimumWidth(width);
    setMaximumWidth(width);
}

QString TBrDBDateEdit::ControlText() const
{
    // The digits as typed; empty when none.
    const QString t = text();
    return QString(t).remove(QLatin1Char('/')).trimmed().isEmpty() ? QString() : t;
}

QDate TBrDBDateEdit::Date() const
{
    RefreshIfStale();
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

QVariant TBrDBDateEdit::ValueOfText(const QString &) const
{
    if (Text().isEmpty())
        return QVariant();
    const QDate d = Date();
    if (!d.isValid())
        return Field() ? Field()->Value() : QVariant(); // incomplete: the field keeps its value
    const TBrField *f = Field();
    if (f && f->DataType == ftDateTime)
        return QDateTime(d, QTime(0, 0));
    return d;
}

QString TBrDBDateEdit::TextOfField() const
{
    const TBrField *f = Field();
    if (!f || f->IsNull())
        return QString();
    return f->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
}

bool TBrDBDateEdit::Validate(QString *message)
{
    if (!Text().isEmpty() && (!Date().isValid() || Date().year() < 1000)) {
        if (message)
            *message = QStringLiteral("'%1' non è una data valida (gg/mm/aaaa)").arg(text());
        return false;
    }
    return TBrDBEdit::Validate(message);
}

void TBrDBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8 && !isReadOnly()) {
        ShowCalendar();
        return;
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        selectedText() == text() && !isReadOnly()) {
        clear();
        WriteValue(QVariant());
        return;
    }
    TBrDBEdit::keyPressEvent(event);
}

void TBrDBDateEdit::ShowCalendar()
{
    if (isReadOnly())
        return;
    BrShowDateCalendar(this, Date(), [this](const QDate &d) {
        setText(d.toString(QStringLiteral("dd/MM/yyyy")));
        WriteValue(ValueOfText(text()));
    });
}

// ---------------------------------------------------------------------------------------------

TBrDBMemo::TBrDBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!Loading()) {
            const QString t = toPlainText();
            WriteValue(t.isEmpty() ? QVariant() : QVariant(t));
        }
    });
    StateNotify();
}

void TBrDBMemo::DataChange()
{
    const TBrField *f = Field();
    const QString t = f ? f->AsString() : QString();
    if (t == toPlainText())
        return;
    SetLoading(true);
    setPlainText(t);
    SetLoading(false);
}

void TBrDBMemo::ApplyEditable(bool editable)
{
    setReadOnly(!editable);
    setPalette(readOnlyPalette(this, editable));
}

// ---------------------------------------------------------------------------------------------

TBrDBCheckBox::TBrDBCheckBox(QWidget *parent) : QCheckBox(parent)
{
    StateNotify();
}

TBrDBCheckBox::TBrDBCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent)
{
    StateNotify();
}

void TBrDBCheckBox::nextCheckState()
{
    if (!CanEdit())
        return;
    const bool want = !isChecked();
    const TBrField *f = Field();
    QVariant v = want ? ValueChecked : ValueUnchecked;
    if (f && f->DataType == ftBoolean)
        v = want;
    if (WriteValue(v))
        setChecked(want);
}

void TBrDBCheckBox::DataChange()
{
    const TBrField *f = Field();
    bool on = false;
    if (f && !f->IsNull()) {
        if (f->DataType == ftBoolean)
            on = f->AsBoolean();
        else
            on = f->AsString() == BrVariant::ToString(ValueChecked);
    }
    SetLoading(true);
    setChecked(on);
    SetLoading(false);
}

void TBrDBCheckBox::ApplyEditable(bool) {}

// ---------------------------------------------------------------------------------------------

TBrDBSpinEdit::TBrDBSpinEdit(QWidget *parent) : QSpinBox(parent)
{
    setRange(-999999, 999999);
    setAlignment(Qt::AlignRight);
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Loading())
            WriteValue(v);
    });
    StateNotify();
}

void TBrDBSpinEdit::DataChange()
{
    const TBrField *f = Field();
    SetLoading(true);
    setValue(f ? f->AsInteger() : 0);
    SetLoading(false);
}

void TBrDBSpinEdit::ApplyEditable(bool editable)
{
    setReadOnly(!editable);
}

// ---------------------------------------------------------------------------------------------

TBrDBComboBox::TBrDBComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (Loading() || i < 0)
            return;
        const QVariant v = itemData(i);
        WriteValue(v.isValid() ? v : QVariant(itemText(i)));
    });
    StateNotify();
}

void TBrDBComboBox::AddItem(const QString &text, const QVariant &value)
{
    addItem(text, value);
    DataChange();
}

void TBrDBComboBox::DataChange()
{
    const TBrField *f = Field();
    int at = -1;
    if (f && !f->IsNull()) {
        for (int i = 0; i < count() && at < 0; ++i) {
            const QVariant v = itemData(i);
            if (v.isValid() ? BrVariant::ToString(v) == f->AsString()
                            : itemText(i) == f->AsString())
                at = i;
        }
    }
    SetLoading(true);
    setCurrentIndex(at);
    SetLoading(false);
}

void TBrDBComboBox::ApplyEditable(bool editable)
{
    // A combo has no read-only mode of its own: without editing it ignores the user's choice.
    setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}
