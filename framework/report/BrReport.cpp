/*
 * Turns an XML print template and the datasets it names into laid-out pages, then paints those
 * pages to a PDF, a printer or an image. The template becomes a tree of bands; PrepareReport walks
 * it, moving the datasets as it goes, and printBand evaluates each band's objects and appends them
 * to the last page at the running height m_y. Names in texts and conditions come back through
 * ResolveName, which reads the datasets, the template's variables and the built-in values. Output,
 * text search and saving work on the prepared pages alone, so a page set read from a file needs
 * neither template nor datasets. Positions are in millimetres up to PaintPage, which scales them
 * to the device.
 */
#include "BrReport.h"

#include "BrDataSet.h"
#include "BrExceptions.h"
#include "BrLogging.h"
#include "BrMultiSelect.h"
#include "BrReportFormat.h"

#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <cmath>

// ---- Names --------------------------------------------------------------------------------

namespace {

// Kept inside a function so that it is constructed on first use, whatever the order in which
// static objects of other units are initialised. The module table below follows the same rule.
TfrSelectHook &selectHook()
{
    static TfrSelectHook h;
    return h;
}

// Registered modules by upper-case name. The pointers are guarded: a module destroyed without
// being unregistered reads as null and is passed over by frFindComponent.
QHash<QString, QPointer<QObject>> &modules()
{
    static QHash<QString, QPointer<QObject>> m;
    return m;
}

// The name a template uses for a component: the Name property of the two dataset classes when it
// is set, otherwise the Qt object name.
QString componentName(QObject *o)
{
    if (auto *ds = qobject_cast<TBrDataSet *>(o); ds && !ds->Name.isEmpty())
        return ds->Name;
    if (auto *rds = qobject_cast<TBrfrDBDataSet *>(o); rds && !rds->Name.isEmpty())
        return rds->Name;
    return o->objectName();
}

// Searches the whole object tree under the module, not just its direct children, ignoring case.
// Other kinds of object are skipped, so a widget or action that shares the name of a dataset
// cannot be returned in its place.
QObject *findChildNamed(QObject *module, const QString &name)
{
    const auto children = module->findChildren<QObject *>();
    for (QObject *c : children) {
        if (!qobject_cast<TfrDBDataSet *>(c) && !qobject_cast<TBrDataSet *>(c) &&
            !qobject_cast<TBrfrDBDataSet *>(c))
            continue;
        if (componentName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

// The report whose PrepareReport is running. A nested run replaces it and puts the outer report
// back when it ends.
TfrReport *g_currentReport = nullptr;
// Grows by one at each PrepareReport, so every run of any report gets its own m_runSerial; the
// first one is 1.
quint64 g_lastRunSerial = 0;

// The sentinel of the page count while pages are laid out.
const QString kTotalPages = QStringLiteral("\u0001TOTALPAGES\u0001");

} // namespace

TfrDBDataSet::TfrDBDataSet(QObject *parent, const QString &name) : QObject(parent)
{
    // This class has no Name property that componentName looks at, so the object name is what
    // templates must use.
    setObjectName(name);
}

void frSetSelectHook(const TfrSelectHook &hook)
{
    selectHook() = hook;
}

TfrSelectHook frSelectHook()
{
    return selectHook();
}

// A second registration under the same name, in whatever case, replaces the first. The table does
// not own the module.
void frRegisterDataModule(const QString &name, QObject *module)
{
    modules().insert(name.toUpper(), module);
}

void frUnRegisterDataModule(const QString &name)
{
    modules().remove(name.toUpper());
}

// Finds a component by "Module.Component" or by its bare name. With a known module the search
// stays inside it and may end in null; with an unknown prefix the full name, dot included, is
// tried in all modules.
QObject *frFindComponent(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        QObject *m = modules().value(name.left(dot).toUpper());
        if (m)
            return findChildNamed(m, name.mid(dot + 1));
    }
    // The hash has no defined order: when two modules hold a component of the same name, a
    // template must write the module prefix to be sure which one it gets.
    for (const auto &m : modules()) {
        if (!m)
            continue;
        if (QObject *c = findChildNamed(m, name))
            return c;
    }
    return nullptr;
}

// ---- Templates ----------------------------------------------------------------------------

namespace {

// Reads a numeric attribute. A missing or empty one gives the default; one that is not a number
// raises with the line of the template. The conversion uses the C locale whatever the system's
// language, so "12.5" is read and "12,5" raises.
double num(const QDomElement &e, const char *attr, double def = 0)
{
    const QString v = e.attribute(QLatin1String(attr));
    if (v.isEmpty())
        return def;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw EBrError(QStringLiteral("Modello di stampa: valore '%1' non valido per %2 (riga %3)")
                           .arg(v, QLatin1String(attr))
                           .arg(e.lineNumber()));
    return d;
}

// Reads a yes/no attribute. The default covers just a missing or empty value; any other word
// counts as false. With a default of true, wrap="0" and wrap="off" both turn wrapping off.
bool flag(const QDomElement &e, const char *attr, bool def = false)
{
    const QString v = e.attribute(QLatin1String(attr)).trimmed().toLower();
    if (v.isEmpty())
        return def;
    return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes");
}

// Combines the two attributes into one set of Qt alignment flags, ready for drawText. Missing or
// unknown words give left and top.
int alignment(const QDomElement &e)
{
    int a = 0;
    const QString h = e.attribute(QStringLiteral("align")).toLower();
    if (h == QLatin1String("center"))
        a |= Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        a |= Qt::AlignRight;
    else if (h == QLatin1String("justify"))
        a |= Qt::AlignJustify;
    else
        a |= Qt::AlignLeft;
    const QString v = e.attribute(QStringLiteral("valign")).toLower();
    if (v == QLatin1String("center"))
        a |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom"))
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

// Reads one printed object. The caller checks the tag with isObjectTag first, so one of the four
// kinds below matches; a new kind must be added in both places.
TfrObject readObject(const QDomElement &e)
{
    TfrObject o;
    const QString tag = e.tagName();
    if (tag == QLatin1String("text"))
        o.kind = TfrObject::Text;
    else if (tag == QLatin1String("picture"))
        o.kind = TfrObject::Picture;
    else if (tag == QLatin1String("line"))
        o.kind = TfrObject::Line;
    else if (tag == QLatin1String("rect"))
        o.kind = TfrObject::Rect;
    // A line is stored by its end points: the rectangle runs from the first to the second, so its
    // width or height is negative when the line goes left or up. An omitted x2 or y2 repeats x1 or
    // y1: x1="0" y1="5" x2="190" is a horizontal line.
    if (o.kind == TfrObject::Line) {
        const double x1 = num(e, "x1"), y1 = num(e, "y1");
        const double x2 = num(e, "x2", x1), y2 = num(e, "y2", y1);
        o.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    } else {
        o.rect = QRectF(num(e, "left"), num(e, "top"), num(e, "width"), num(e, "height"));
    }
    o.text = e.text();
    o.field = e.attribute(QStringLiteral("field"));
    o.printIf = e.attribute(QStringLiteral("printIf"));
    o.format = e.attribute(QStringLiteral("format"));
    if (e.hasAttribute(QStringLiteral("font")))
        o.family = e.attribute(QStringLiteral("font"));
    o.size = num(e, "size", 10);
    o.bold = flag(e, "bold");
    o.italic = flag(e, "italic");
    o.underline = flag(e, "underline");
    o.align = alignment(e);
    o.wrap = flag(e, "wrap", true);
    // A rectangle has its frame on unless the template says otherwise; the other kinds have it
    // off.
    o.frame = flag(e, "frame", o.kind == TfrObject::Rect);
    o.stretch = flag(e, "stretch");
    o.keepAspect = flag(e, "keepAspect", true);
    o.penWidth = num(e, "penWidth", 0.3);
    return o;
}

bool isObjectTag(const QString &t)
{
    return t == QLatin1String("text") || t == QLatin1String("picture") ||
           t == QLatin1String("line") || t == QLatin1String("rect");
}

// Reads a band and, by recursion, the bands nested in it. Headers, footers, details and child
// bands are accepted just inside a data band; elsewhere they raise as unexpected elements, so a
// misplaced tag is reported with its line instead of being dropped.
std::unique_ptr<TfrBand> readBand(const QDomElement &e, TfrBand::Kind kind, int level)
{
    auto b = std::make_unique<TfrBand>();
    b->kind = kind;
    b->level = level;
    b->height = num(e, "height");
    b->printIf = e.attribute(QStringLiteral("printIf"));
    if (kind == TfrBand::Data) {
        b->dataSet = e.attribute(QStringLiteral("dataset"));
        if (b->dataSet.isEmpty())
            throw EBrError(QStringLiteral("Modello di stampa: banda senza dataset (riga %1)")
                               .arg(e.lineNumber()));
        b->newPage = flag(e, "newPage");
    }
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString t = c.tagName();
        if (isObjectTag(t)) {
            b->objects.push_back(readObject(c));
        } else if (kind == TfrBand::Data && t == QLatin1String("header")) {
            b->header = readBand(c, TfrBand::Header, level);
        } else if (kind == TfrBand::Data && t == QLatin1String("footer")) {
            b->footer = readBand(c, TfrBand::Footer, level);
        } else if (kind == TfrBand::Data &&
                   (t == QLatin1String("detail") || t == QLatin1String("subdetail") ||
                    t == QLatin1String("data"))) {
            // A detail has a dataset of its own and goes one level deeper; a child band, below,
            // belongs to the same record and keeps the level. Both go into one list, so they print
            // in the order of the template.
            b->children.push_back(readBand(c, TfrBand::Data, level + 1));
        } else if (kind == TfrBand::Data && t == QLatin1String("band")) {
            b->children.push_back(readBand(c, TfrBand::Child, level));
        } else {
            throw EBrError(QStringLiteral("Modello di stampa: elemento <%1> non previsto (riga %2)")
                               .arg(t)
                               .arg(c.lineNumber()));
        }
    }
    return b;
}

} // namespace

// Builds the band tree from the XML or raises with the reason; the caller gets a complete template
// or none. Body bands keep their document order, while a repeated title, pageHeader, pageFooter or
// summary replaces the earlier one.
std::unique_ptr<TfrTemplate> TfrTemplate::FromXml(const QString &xml)
{
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(xml, &message, &line, &column))
        throw EBrError(
            QStringLiteral("Modello di stampa non valido (riga %1): %2").arg(line).arg(message));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("report"))
        throw EBrError(QStringLiteral("Modello di stampa non valido: manca <report>"));
    auto t = std::make_unique<TfrTemplate>();
    t->title = root.attribute(QStringLiteral("title"));
    // A page name other than A3 and A5 leaves the template's default size in place. The explicit
    // pageWidth and pageHeight, read next, override the named size.
    const QString page = root.attribute(QStringLiteral("page"), QStringLiteral("A4")).toUpper();
    if (page == QLatin1String("A3"))
        t->pageSize = QSizeF(297, 420);
    else if (page == QLatin1String("A5"))
        t->pageSize = QSizeF(148, 210);
    t->pageSize = QSizeF(num(root, "pageWidth", t->pageSize.width()),
                         num(root, "pageHeight", t->pageSize.height()));
    // Swapped last, after the explicit sizes, so these too are given in portrait: A5 with
    // landscape turns 148 x 210 into 210 x 148.
    if (root.attribute(QStringLiteral("orientation")).toLower() == QLatin1String("landscape"))
        t->pageSize.transpose();
    const QStringList m =
        root.attribute(QStringLiteral("margins")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Left, top, right, bottom, in millimetres. With a number of values other than four the
    // default margins stay.
    if (m.size() == 4) {
        t->marginLeft = m.at(0).toDouble();
        t->marginTop = m.at(1).toDouble();
        t->marginRight = m.at(2).toDouble();
        t->marginBottom = m.at(3).toDouble();
    }
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        if (tag == QLatin1String("variable"))
            t->variables.push_back(
                {c.attribute(QStringLiteral("name")), c.attribute(QStringLiteral("expr"))});
        else if (tag == QLatin1String("title"))
            t->titleBand = readBand(c, TfrBand::Title, 0);
        else if (tag == QLatin1String("pageHeader"))
            t->pageHeader = readBand(c, TfrBand::PageHeader, 0);
        else if (tag == QLatin1String("pageFooter"))
            t->pageFooter = readBand(c, TfrBand::PageFooter, 0);
        else if (tag == QLatin1String("summary"))
            t->summary = readBand(c, TfrBand::Summary, 0);
        else if (tag == QLatin1String("master") || tag == QLatin1String("data"))
            t->body.push_back(readBand(c, TfrBand::Data, 0));
        else if (tag == QLatin1String("band"))
            t->body.push_back(readBand(c, TfrBand::Child, 0));
        else
            throw EBrError(QStringLiteral("Modello di stampa: elemento <%1> non previsto (riga %2)")
                               .arg(tag)
                               .arg(c.lineNumber()));
    }
    return t;
}

// ---- Prepared pages -------------------------------------------------------------------------

QStringList TfrPreparedPage::Texts() const
{
    QStringList out;
    for (const TfrPageItem &i : items) {
        if (i.kind == TfrObject::Text)
            out << i.text;
    }
    return out;
}

// Looks for the text from the given page (counted from 0) to the end and then round from the
// start, ignoring case. Returns the page or -1. The match must lie within a single text item.
int TfrReport::FindText(const QString &text, int fromPage) const
{
    const int count = PageCount();
    if (text.isEmpty() || count == 0)
        return -1;
    for (int n = 0; n < count; ++n) {
        // The double remainder keeps the index in range for a negative start as well. With 5
        // pages, starting at 3 visits 3, 4, 0, 1, 2; starting at -1 begins at 4.
        const int page = ((fromPage + n) % count + count) % count;
        for (const QString &t : m_pages.at(page).Texts()) {
            if (t.contains(text, Qt::CaseInsensitive))
                return page;
        }
    }
    return -1;
}

// ---- The report -------------------------------------------------------------------------------

namespace {

// Fonts are measured and painted in tenths of a millimetre.
constexpr double kUnit = 10.0;

// The font at its nominal point size, independent of the device. Hinting is off because it adjusts
// glyphs to the pixel grid of one resolution, and a text measured here would then wrap differently
// when painted at another.
QFont itemFont(const TfrObject &o)
{
    QFont f(o.family);
    f.setPointSizeF(o.size);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

// The font scaled for a device whose user unit is a tenth of a millimetre.
QFont deviceFont(const QFont &f, const QPaintDevice *device)
{
    QFont d(f);
    // Points become tenths of a millimetre, then the point size that gives that many pixels on
    // this device. 10 pt is 10 x 254 / 72 = 35.28 units; on a 600 dpi device the result is 4.233
    // pt, which Qt turns back into 4.233 x 600 / 72 = 35.28 pixels, one per unit.
    d.setPointSizeF(f.pointSizeF() * 25.4 * kUnit / 72.0 * 72.0 / device->logicalDpiY());
    return d;
}

// A tiny image that serves just for its resolution: 10000 dots per metre are 10 per millimetre, so
// one dot is one unit of kUnit and measures need no further scaling.
const QImage &measureDevice()
{
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(10000);
        i.setDotsPerMeterY(10000);
        return i;
    }();
    return img;
}

// Height in mm of a text laid out in a width (mm).
double textHeight(const QFont &font, const QString &text, double width, bool wrap)
{
    // The same texts come back page after page (labels, a commission's sentence): each is laid
    // out once. The measure depends only on these inputs; the store is emptied when it grows.
    static QHash<QString, double> known;
    // All inputs of the measure go into the key. The width is written with 17 digits so that two
    // different widths do not share an entry; an input added to the measure must be added here as
    // well.
    const QString key = font.key() + QLatin1Char('\x1f') + QString::number(width, 'g', 17) +
                        (wrap ? QLatin1Char('w') : QLatin1Char('n')) + text;
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    const QFont f = deviceFont(font, &measureDevice());
    QFontMetricsF fm(f, &measureDevice());
    // The rectangle is practically endless downwards, so the text is limited by its width alone
    // and its full height comes back.
    const QRectF r =
        fm.boundingRect(QRectF(0, 0, width * kUnit, 1e9),
                        Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0), text);
    if (known.size() > 4096)
        known.clear();
    known.insert(key, r.height() / kUnit);
    return r.height() / kUnit;
}

} // namespace

TfrReport::TfrReport(QObject *parent) : QObject(parent) {}

TfrReport::~TfrReport()
{
    // A report destroyed while it is the current one must not leave Current() pointing at it.
    if (g_currentReport == this)
        g_currentReport = nullptr;
}

TfrReport *TfrReport::Current()
{
    return g_currentReport;
}

// The old template stays if the XML is refused, as FromXml raises before the assignment. A run in
// progress holds references to the template's bands, so load a new one between runs, not from a
// report event. A Title that is already set wins over the template's.
void TfrReport::LoadFromXml(const QString &xml)
{
    m_tpl = TfrTemplate::FromXml(xml);
    if (Title.isEmpty())
        Title = m_tpl->title;
}

// Datasets added here are found before those of the registered modules, so a report can put its
// own dataset behind a name. The report does not own them.
void TfrReport::AddDataSet(const QString &name, TBrDataSet *dataSet)
{
    m_ownDataSets.insert(name.toUpper(), dataSet);
}

// Resolves a name to a dataset: first the cache, then the report's own datasets, then the modules,
// unwrapping the two print components. Null means either an unknown name or a component with no
// dataset behind it; callers tell the two apart with frFindComponent.
TBrDataSet *TfrReport::FindDataSet(const QString &name)
{
    const QString key = name.toUpper();
    // An entry that has become null is looked up again rather than returned. Failures are not
    // stored, so a dataset connected later in the run is still found.
    if (auto it = m_cache.constFind(key); it != m_cache.constEnd() && *it)
        return *it;
    TBrDataSet *ds = m_ownDataSets.value(key);
    if (!ds) {
        QObject *c = frFindComponent(name);
        if (auto *rds = qobject_cast<TfrDBDataSet *>(c))
            ds = rds->DataSet;
        else if (auto *sds = qobject_cast<TBrfrDBDataSet *>(c))
            ds = sds->DataSet();
        else
            ds = qobject_cast<TBrDataSet *>(c);
    }
    if (ds)
        m_cache.insert(key, ds);
    return ds;
}

// Reads a name as a dataset field. False means "not a field", and ResolveName goes on with
// variables and built-in names; an error is raised when the dataset part is known but has no
// dataset connected or lacks the field.
bool TfrReport::FieldValue(const QString &name, QVariant &value)
{
    // Only a plain reference can name a field; an expression goes on to the parser.
    for (const QChar ch : name) {
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('_') && ch != QLatin1Char('.') &&
            ch != QLatin1Char('"') && ch != QLatin1Char('#'))
            return false;
    }
    // Split at the last dot, because the dataset part may carry a module prefix: DM.Orders."Total"
    // gives dataset DM.Orders and field Total, with the quotes removed below.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        // A bare field of the bands being printed, innermost first.
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (TBrField *f = it->first->FindField(name)) {
                value = f->Value();
                return true;
            }
        }
        return false;
    }
    QString field = name.mid(dot + 1).trimmed();
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2);
    const QString dsName = name.left(dot).trimmed();
    TBrDataSet *ds = FindDataSet(dsName);
    if (!ds) {
        if (frFindComponent(dsName))
            throw EBrError(
                QStringLiteral("Il dataset di stampa %1 non è collegato ad alcun dataset")
                    .arg(dsName));
        return false;
    }
    if (!ds->Active())
        ds->Open(); // opened on first read
    TBrField *f = ds->FindField(field);
    if (!f)
        throw EBrError(QStringLiteral("Campo %1 non trovato in %2").arg(field, dsName));
    value = f->Value();
    return true;
}

// Gives the value of a name. The order decides who wins: the program's OnGetValue, then dataset
// fields, then the template's variables, then the built-in names. A field called DATE in a band
// being printed therefore hides the built-in date.
bool TfrReport::ResolveName(const QString &name, QVariant &value)
{
    if (OnGetValue) {
        QVariant v;
        OnGetValue(name, v);
        // The handler declines a name by leaving the value invalid, and the search goes on.
        if (v.isValid()) {
            value = v;
            return true;
        }
    }
    if (FieldValue(name, value))
        return true;
    if (m_tpl) {
        for (const auto &var : m_tpl->variables) {
            if (var.first.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // While a variable is being worked out its name stays in m_evaluating, so a definition
            // that leads back to itself (A uses B, B uses A) raises instead of recursing without
            // end.
            if (m_evaluating.contains(var.first.toUpper()))
                throw EBrError(QStringLiteral("Variabile definita su se stessa: %1").arg(name));
            m_evaluating.insert(var.first.toUpper());
            // Takes the name out again also when Calc raises; left in the set, the next use of the
            // variable would be reported as a circular definition.
            struct Done
            {
                QSet<QString> &s;
                QString k;
                ~Done() { s.remove(k); }
            } done{m_evaluating, var.first.toUpper()};
            value = m_parser.Calc(var.second);
            return true;
        }
    }
    const QString up = name.toUpper();
    if (up == QLatin1String("PAGE#")) {
        // The page being laid out is already in the list, so its length is the page number,
        // counted from 1. The footer is printed before the next page is added and shows the number
        // of its own page.
        value = qint64(m_pages.size());
        return true;
    }
    if (up == QLatin1String("TOTALPAGES")) {
        // The total is unknown during layout, so a marker text stands in for it until the end of
        // PrepareReport. It is a text, not a number: an expression cannot calculate with it.
        value = kTotalPages;
        return true;
    }
    if (up == QLatin1String("LINE#")) {
        // The line of the innermost band being printed, counted from 1, or 0 outside any. A data
        // band's header is printed before its record goes on the stack, so there it gives the line
        // of the enclosing master.
        value = qint64(m_stack.empty() ? 0 : m_stack.back().second);
        return true;
    }
    if (up == QLatin1String("DATE")) {
        value = QDate::currentDate();
        return true;
    }
    if (up == QLatin1String("TIME")) {
        value = QTime::currentTime();
        return true;
    }
    if (up == QLatin1String("REPORTTITLE")) {
        value = Title;
        return true;
    }
    return false;
}

// An empty condition prints; otherwise the expression decides.
bool TfrReport::printable(const QString &condition)
{
    if (condition.trimmed().isEmpty())
        return true;
    return TfrParser::ToBool(m_parser.Calc(condition));
}

// Copies the text of an object, replacing each [expression] with its value. With "Page [PAGE#]" on
// the third page the result is "Page 3". A bracket left open raises.
QString TfrReport::evalText(const TfrObject &obj)
{
    const QString &s = obj.text;
    QString out;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        // Find the closing bracket (nesting and quotes respected).
        int depth = 0;
        // Inside an expression, a single-quoted string may hold brackets that do not count. In
        // [IF([A]>0,'x]','y')] the depth goes 1, 2, 1, the bracket after x is skipped, and the
        // last one closes the expression.
        QChar quote;
        int j = i;
        for (; j < s.size(); ++j) {
            const QChar d = s.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') && depth > 0) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= s.size())
            throw EBrError(QStringLiteral("Parentesi quadra non chiusa nel testo: %1").arg(s));
        const QVariant v = m_parser.CalcName(s.mid(i + 1, j - i - 1).trimmed());
        // The format applies to dates and numbers. Null values and other types are converted as
        // plain text even if the object has a format.
        if (!obj.format.isEmpty() && !v.isNull() && v.isValid()) {
            if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                out += BrReportFormat::FormatDateTime(
                    obj.format, v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                               : v.toDateTime());
            else if (TfrParser::IsNumber(v))
                out += BrReportFormat::FormatFloat(obj.format, v.toDouble());
            else
                out += TfrParser::ToText(v);
        } else {
            out += TfrParser::ToText(v);
        }
        // Resume after the closing bracket. The replaced value is not scanned again, so brackets
        // in the data are printed as they are.
        i = j + 1;
    }
    return out;
}

// Lays out the whole report into m_pages. Returns false when the user cancels a row selection,
// leaving no pages; errors raise. Pages of an earlier run are dropped at the start in either case.
bool TfrReport::PrepareReport()
{
    if (!m_tpl)
        throw EBrError(QStringLiteral("Nessun modello di stampa caricato"));
    m_pages.clear();
    m_cache.clear();
    m_selection.clear();
    m_stack.clear();
    m_pageOpen = false;
    m_runSerial = ++g_lastRunSerial;

    // A report may be prepared from an event of another. The outer report and its parser are
    // remembered here and put back by End, which also runs when this method is left by an error.
    TfrReport *previousReport = g_currentReport;
    TfrParser *previousParser = previousReport ? &previousReport->m_parser : nullptr;
    g_currentReport = this;
    frSetCurrentParser(&m_parser);
    struct End
    {
        TfrReport *r;
        TfrReport *prevReport;
        TfrParser *prevParser;
        ~End()
        {
            // The end event runs also after an error or a cancel.
            if (r->OnEndReport) {
                // A destructor cannot throw: what the end event raises is logged and dropped.
                try {
                    r->OnEndReport(r);
                } catch (const std::exception &e) {
                    BrLogStatementOf(e);
                    qCWarning(lcBrReport).noquote() << "end event of the report dropped an error:"
                                                    << BrLogSafeText(QString::fromUtf8(e.what()));
                } catch (...) {
                    qCWarning(lcBrReport) << "end event of the report dropped an unknown error";
                }
            }
            g_currentReport = prevReport;
            frSetCurrentParser(prevParser);
        }
    } end{this, previousReport, previousParser};

    if (OnBeforeReport)
        OnBeforeReport(this);

    // Select steps of the selectable masters, on their rows before anything is laid out.
    for (const auto &band : m_tpl->body) {
        if (band->kind != TfrBand::Data)
            continue;
        QVector<int> rows;
        // The component is wanted here, not its dataset, because the selection settings sit on the
        // print component. Details are not asked about: the loop covers the top-level bands, and
        // m_selection is filled from here alone.
        if (!selectRows(frFindComponent(band->dataSet), rows))
            return false;
        if (!rows.isEmpty())
            m_selection.insert(band.get(), rows);
    }

    runBody();

    // The page count is known now.
    const QString total = QString::number(m_pages.size());
    // Replaced inside the finished text, so "Page 2 of" and the total can share one object. The
    // layout is not redone: heights and breaks were decided with the marker in place.
    for (TfrPreparedPage &p : m_pages) {
        for (TfrPageItem &i : p.items) {
            if (i.kind == TfrObject::Text && i.text.contains(kTotalPages))
                i.text.replace(kTotalPages, total);
        }
    }
    return true;
}

// Asks which rows of a selectable component to print, as positions from 0. False means cancelled.
// True with no rows means that the component has no selection step and runData walks the whole
// dataset.
bool TfrReport::selectRows(QObject *component, QVector<int> &rows)
{
    rows.clear();
    if (auto *rds = qobject_cast<TfrDBDataSet *>(component);
        rds && rds->ShowSelectForm && rds->DataSet) {
        TBrDataSet *ds = rds->DataSet;
        if (!ds->Active())
            ds->Open();
        // All rows are fetched before the choice, since the record count is the limit used below.
        ds->FetchAll();
        const TfrSelectHook hook = frSelectHook();
        if (hook) {
            if (!hook(rds, rows))
                return false;
        } else {
            // Without a hook there is nobody to ask, so every row is taken.
            for (int r = 0; r < ds->RecordCount(); ++r)
                rows << r;
        }
    } else if (auto *sds = qobject_cast<TBrfrDBDataSet *>(component);
               sds && sds->ShowSelectForm && sds->DataSet()) {
        // The multi-select form on a snapshot; the chosen rows come back by their position, so
        // two rows with the same key are two choices.
        TBrDataSet *ds = sds->DataSet();
        if (!ds->Active())
            ds->Open();
        ds->FetchAll();
        if (!sds->SelectForm())
            return false;
        for (int r : sds->SelectedRowIndexes()) {
            if (r >= 0 && r < ds->RecordCount())
                rows << r;
        }
    } else {
        return true;
    }
    // Rows print in dataset order and once each, whatever the order of the choice: 4, 1, 4 becomes
    // 1, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // An empty choice prints no row: mark the band as selected all the same.
    if (rows.isEmpty())
        rows << -1;
    return true;
}

// Closes the open page with its footer, then starts another and prints the page header at the top
// margin.
void TfrReport::newPage()
{
    if (m_pageOpen)
        endPage();
    TfrPreparedPage p;
    p.size = m_tpl->pageSize;
    m_pages.push_back(p);
    m_pageOpen = true;
    m_y = m_tpl->marginTop;
    if (m_tpl->pageHeader)
        printBand(*m_tpl->pageHeader);
    // Set after the header, which does not count as content. printBand does not break an empty
    // page, so a band taller than the paper is printed where it is instead of asking for new pages
    // forever.
    m_pageEmpty = true;
}

void TfrReport::endPage()
{
    if (!m_pageOpen)
        return;
    if (m_tpl->pageFooter) {
        // The footer sits on the bottom margin by its declared height. printBand keeps the same
        // height free when it decides on a break, so the two formulas must change together.
        m_y = m_tpl->pageSize.height() - m_tpl->marginBottom - m_tpl->pageFooter->height;
        m_pageOpen = false; // the footer never breaks the page
        printBand(*m_tpl->pageFooter);
    }
    m_pageOpen = false;
}

// Prints one band at m_y in two passes: the first evaluates the objects and finds the final
// height, the second places them. The height must be known before any item is placed, because it
// decides whether the whole band moves to a new page; a band is not split.
void TfrReport::printBand(const TfrBand &band)
{
    if (!printable(band.printIf))
        return;
    // Evaluate first: the band grows with its stretching texts.
    struct Ready
    {
        const TfrObject *obj;
        QString text;
        QImage image;
        double height;
    };
    std::vector<Ready> ready;
    double height = band.height;
    for (const TfrObject &o : band.objects) {
        if (!printable(o.printIf))
            continue;
        Ready r{&o, QString(), QImage(), o.rect.height()};
        if (o.kind == TfrObject::Text) {
            r.text = evalText(o);
            if (o.stretch) {
                // The half millimetre is slack on top of the measured height.
                const double need = textHeight(itemFont(o), r.text, o.rect.width(), o.wrap) + 0.5;
                r.height = std::max(o.rect.height(), need);
            }
        } else if (o.kind == TfrObject::Picture && !o.field.isEmpty()) {
            const QVariant v = m_parser.CalcName(o.field);
            const QByteArray bytes = v.toByteArray();
            if (!bytes.isEmpty())
                r.image = QImage::fromData(bytes);
        }
        // The band grows to the lowest object but does not shrink below its declared height. A
        // band of 6 mm with a text at 1 mm that needs 12.5 mm becomes 13.5 mm high. Objects
        // excluded by printIf do not count.
        height = std::max(height, o.rect.top() + r.height);
        ready.push_back(r);
    }
    const bool pageBand = band.kind == TfrBand::PageHeader || band.kind == TfrBand::PageFooter;
    if (!pageBand) {
        // The lowest point body bands may reach. On a page 297 mm high with a 10 mm margin and an
        // 8 mm footer it is 279: a 6 mm band at 274 would end at 280 and goes to a new page. The
        // tiny tolerance absorbs rounding in the sums, so a band that fits exactly stays.
        const double bottom = m_tpl->pageSize.height() - m_tpl->marginBottom -
                              (m_tpl->pageFooter ? m_tpl->pageFooter->height : 0);
        if (!m_pageOpen) {
            newPage();
        } else if (m_y + height > bottom + 1e-6 && !m_pageEmpty) {
            newPage();
        }
    }
    // Taken after the possible break: newPage appends to the list, which can move its elements and
    // would leave an earlier reference dangling.
    TfrPreparedPage &page = m_pages.last();
    const double left = m_tpl->marginLeft;
    for (const Ready &r : ready) {
        const TfrObject &o = *r.obj;
        TfrPageItem item;
        item.kind = o.kind;
        item.rect = QRectF(left + o.rect.left(), m_y + o.rect.top(), o.rect.width(), r.height);
        if (o.kind == TfrObject::Line)
            item.rect = QRectF(QPointF(left + o.rect.left(), m_y + o.rect.top()),
                               QPointF(left + o.rect.right(), m_y + o.rect.bottom()));
        item.text = r.text;
        item.font = itemFont(o);
        item.align = o.align;
        item.wrap = o.wrap;
        item.frame = o.frame;
        item.penWidth = o.penWidth;
        item.image = r.image;
        // A picture with no image leaves nothing on the page, unless it has a frame, which is
        // drawn empty.
        if (o.kind == TfrObject::Picture && item.image.isNull() && !o.frame)
            continue;
        // The box shrinks to the proportions of the image and keeps its top left corner: an image
        // of 400 x 200 in a box of 30 x 30 mm is drawn 30 x 15.
        if (o.kind == TfrObject::Picture && !item.image.isNull() && o.keepAspect) {
            QSizeF s = item.image.size();
            s.scale(item.rect.size(), Qt::KeepAspectRatio);
            item.rect.setSize(s);
        }
        page.items.push_back(item);
    }
    // Page bands advance the position too; this is how the header pushes the body down.
    m_y += height;
    if (!pageBand)
        m_pageEmpty = false;
}

// Prints a data band for each record of its dataset, with its children and, by recursion, its
// details. A dataset with no records prints neither header nor footer.
void TfrReport::runData(const TfrBand &band)
{
    TBrDataSet *ds = FindDataSet(band.dataSet);
    if (!ds) {
        if (frFindComponent(band.dataSet))
            throw EBrError(
                QStringLiteral("Il dataset di stampa %1 non è collegato ad alcun dataset")
                    .arg(band.dataSet));
        throw EBrError(QStringLiteral("Dataset di stampa sconosciuto: %1").arg(band.dataSet));
    }
    if (!ds->Active())
        ds->Open();
    else
        ds->First(); // rewound for every master record
    // Selections are stored by the address of the band, so two bands on the same dataset keep
    // separate choices.
    const auto sel = m_selection.constFind(&band);
    const bool selected = sel != m_selection.constEnd();
    int index = 0;
    bool any = false;
    // One record: the header before the first, a page break before each later one if the band asks
    // for it, then the band and its children. The stack entry lets bare field names and LINE# find
    // this record, and details see it beneath their own.
    auto record = [&](int line) {
        if (!any && band.header)
            printBand(*band.header);
        if (band.newPage && any)
            newPage();
        any = true;
        m_stack.emplace_back(ds, line);
        printBand(band);
        for (const auto &child : band.children) {
            if (child->kind == TfrBand::Data)
                runData(*child);
            else
                printBand(*child);
        }
        m_stack.pop_back();
    };
    if (selected) {
        for (int row : *sel) {
            // Skips the -1 with which selectRows marks an empty choice.
            if (row < 0)
                continue;
            // Selected rows count from 0 and record numbers from 1. A row the dataset does not
            // land on is skipped rather than printing another record in its place.
            ds->SetRecNo(row + 1);
            if (ds->RecNo() != row + 1)
                continue;
            record(++index);
        }
    } else {
        while (ds->Active() && !ds->Eof() && !ds->IsEmpty()) {
            record(++index);
            ds->Next();
        }
    }
    if (any && band.footer) {
        // The footer sees the dataset again as its innermost band, with LINE# equal to the number
        // of records printed.
        m_stack.emplace_back(ds, index);
        printBand(*band.footer);
        m_stack.pop_back();
    }
}

// The first page is opened before anything else, so a report without data still gives one page
// with header and footer. The last page has no successor to close it, hence the final endPage,
// which must come before the pages are counted.
void TfrReport::runBody()
{
    newPage();
    if (m_tpl->titleBand)
        printBand(*m_tpl->titleBand);
    for (const auto &band : m_tpl->body) {
        if (band->kind == TfrBand::Data)
            runData(*band);
        else
            printBand(*band);
    }
    if (m_tpl->summary)
        printBand(*m_tpl->summary);
    endPage();
}

// ---- Output -----------------------------------------------------------------------------------

void TfrReport::PaintPage(QPainter &painter, const TfrPreparedPage &page, double dotsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here one unit is a tenth of a millimetre on any device. At 600 dpi there are 23.62 dots
    // per mm, so the scale is 2.362.
    painter.scale(dotsPerMm / kUnit, dotsPerMm / kUnit);
    auto r10 = [](const QRectF &r) {
        return QRectF(r.left() * kUnit, r.top() * kUnit, r.width() * kUnit, r.height() * kUnit);
    };
    for (const TfrPageItem &i : page.items) {
        QPen pen(Qt::black);
        pen.setWidthF(i.penWidth * kUnit);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF r = r10(i.rect);
        switch (i.kind) {
        case TfrObject::Line:
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case TfrObject::Rect:
            painter.drawRect(r);
            break;
        case TfrObject::Picture:
            if (!i.image.isNull())
                painter.drawImage(r, i.image);
            if (i.frame)
                painter.drawRect(r);
            break;
        case TfrObject::Text: {
            // The font is sized for the painter's device in the same units as the measure, so
            // lines should wrap as they did when the band height was worked out.
            painter.setFont(deviceFont(i.font, painter.device()));
            painter.drawText(r, i.align | (i.wrap ? Qt::TextWordWrap : 0), i.text);
            if (i.frame)
                painter.drawRect(r);
            break;
        }
        }
    }
    painter.restore();
}

namespace {
constexpr quint32 kPreparedMagic = 0x42525050; // "BRPP"
// The loader accepts this number and no other. Raise it whenever the fields written by
// SavePreparedPages, their order or the values of the object kinds change.
constexpr qint32 kPreparedVersion = 1;
} // namespace

// Writes magic, version, title and page count, then each page with its size and items.
// LoadPreparedPages reads the same sequence, so the two must change together.
void TfrReport::SavePreparedPages(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EBrError(QStringLiteral("Impossibile scrivere il file %1").arg(path));
    QDataStream out(&file);
    // Fixes the encoding of fonts, images and other Qt types, which otherwise follows the Qt
    // release in use. The reader sets the same version.
    out.setVersion(QDataStream::Qt_6_0);
    out << kPreparedMagic << kPreparedVersion << Title << qint32(m_pages.size());
    for (const TfrPreparedPage &p : m_pages) {
        out << p.size << qint32(p.items.size());
        for (const TfrPageItem &i : p.items)
            out << qint32(i.kind) << i.rect << i.text << i.font << qint32(i.align) << i.wrap
                << i.frame << i.penWidth << i.image;
    }
    // Flushed here because an error found when the file closes by itself would go unnoticed.
    if (out.status() != QDataStream::Ok || !file.flush())
        throw EBrError(QStringLiteral("Impossibile scrivere il file %1").arg(path));
}

// Reads a saved page set, or raises and leaves the present pages and title as they were:
// everything goes into local variables until the whole file has been read.
void TfrReport::LoadPreparedPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EBrError(QStringLiteral("Impossibile leggere il file %1").arg(path));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    const QString invalid =
        QStringLiteral("Il file %1 non contiene una stampa preparata").arg(path);
    quint32 magic = 0;
    qint32 version = 0, pages = 0;
    QString title;
    in >> magic >> version;
    // Checked before the title and the counts are read, so a file of another kind is refused
    // without interpreting its contents.
    if (magic != kPreparedMagic || version != kPreparedVersion)
        throw EBrError(invalid);
    in >> title >> pages;
    QVector<TfrPreparedPage> loaded;
    // The stream status ends the loops at the first failed read; a count larger than the data does
    // not keep them running.
    for (qint32 n = 0; n < pages && in.status() == QDataStream::Ok; ++n) {
        TfrPreparedPage p;
        qint32 items = 0;
        in >> p.size >> items;
        for (qint32 k = 0; k < items && in.status() == QDataStream::Ok; ++k) {
            TfrPageItem i;
            qint32 kind = 0, align = 0;
            in >> kind >> i.rect >> i.text >> i.font >> align >> i.wrap >> i.frame >> i.penWidth >>
                i.image;
            // The number becomes an enum value that PaintPage switches on. The test relies on Text
            // being the first kind and Rect the last.
            if (kind < TfrObject::Text || kind > TfrObject::Rect)
                throw EBrError(invalid);
            i.kind = TfrObject::Kind(kind);
            i.align = align;
            p.items.push_back(i);
        }
        loaded.push_back(p);
    }
    if (in.status() != QDataStream::Ok || pages < 0)
        throw EBrError(invalid);
    m_pages = loaded;
    Title = title;
}

void TfrReport::ExportToPdf(const QString &path) const
{
    if (m_pages.isEmpty())
        throw EBrError(QStringLiteral("Nessuna pagina da esportare"));
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(Title);
    writer.setCreator(QStringLiteral("ems"));
    // The items already include the template's margins in their positions; margins of the writer
    // would shift them a second time.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(m_pages.first().size, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EBrError(QStringLiteral("Impossibile scrivere il file %1").arg(path));
    for (int p = 0; p < m_pages.size(); ++p) {
        if (p > 0) {
            // The size is set before newPage because it takes effect from the page that follows;
            // the first page got its size before the painter began.
            writer.setPageSize(QPageSize(m_pages.at(p).size, QPageSize::Millimeter));
            writer.newPage();
        }
        PaintPage(painter, m_pages.at(p), writer.resolution() / 25.4);
    }
    painter.end();
}

// Prints pages fromPage to toPage, counted from 1 and both included; zero or less leaves that end
// open. With 5 pages, 2 to 9 prints the second to the fifth. With no pages it returns without
// starting a job.
void TfrReport::Print(QPrinter *printer, int fromPage, int toPage) const
{
    if (m_pages.isEmpty())
        return;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last =
        toPage > 0 ? std::min<int>(toPage, m_pages.size()) - 1 : int(m_pages.size()) - 1;
    // Coordinates start at the corner of the paper, not of the printable area, since the margins
    // are already in the items.
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(m_pages.first().size, QPageSize::Millimeter));
    printer->setDocName(Title);
    QPainter painter;
    if (!painter.begin(printer))
        throw EBrError(QStringLiteral("Impossibile avviare la stampa"));
    for (int p = first; p <= last; ++p) {
        if (p > first)
            printer->newPage();
        PaintPage(painter, m_pages.at(p), printer->resolution() / 25.4);
    }
    painter.end();
}

// The page counts from 0 and must exist; check it against PageCount first. The size is rounded up
// so that the edge is not cut: A4 at 96 dpi gives 794 x 1123 pixels.
QImage TfrReport::RenderPage(int page, double dpi) const
{
    const TfrPreparedPage &p = m_pages.at(page);
    const double dpm = dpi / 25.4;
    QImage img(QSize(int(std::ceil(p.size.width() * dpm)), int(std::ceil(p.size.height() * dpm))),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpm * 1000));
    img.setDotsPerMeterY(int(dpm * 1000));
    img.fill(Qt::white);
    QPainter painter(&img);
    PaintPage(painter, p, dpm);
    painter.end();
    return img;
}

// False means that the user cancelled the row selection, and no file is written. Errors of the
// layout or of the export raise.
bool frPrintReportToPdf(TfrReport &report, const QString &path)
{
    if (!report.PrepareReport())
        return false;
    report.ExportToPdf(path);
    return true;
}
