/*
 * Turns image names into icons and keeps them in lists addressed by index. BrIcon looks a
 * lower-cased name up in its cache, then asks BrThemeIconName for a desktop theme icon and
 * themeFile for an SVG of it, and falls back to an engine that paints the picture itself. The
 * theme is settled on the first lookup and the results stay in function-level statics, so a later
 * change of theme does not reach icons already made. These statics have no lock, and pixmaps
 * belong to the GUI thread, so calls should come from there. The loading functions append one
 * entry for each name, which keeps indexes in step with the caller's names.
 */
#include "BrIcons.h"

#include "BrStringList.h"
#include "BrSys.h"

#include <QDir>
#include <QFile>

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>

namespace {

// Our own icons, painted on a 16 x 16 grid and scaled to the size asked.
class TBrPaintedIconEngine : public QIconEngine
{
public:
    explicit TBrPaintedIconEngine(QString name) : m_name(std::move(name)) {}
    // QIcon clones the engine when a shared icon has to detach; the name is the whole state, so
    // copying it is enough.
    QIconEngine *clone() const override { return new TBrPaintedIconEngine(m_name); }

    // Maps the 16-unit grid onto the target rectangle. For a 32 x 32 rectangle the scale is 2, so
    // grid point (8, 8) lands 16 pixels in from the corner; a rectangle that is not square
    // stretches the picture. Disabled icons are dimmed, while the other modes and the on/off state
    // look alike.
    void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Moving before scaling keeps the offset in the caller's units; the other way round it
        // would be multiplied by the scale.
        p->translate(rect.topLeft());
        p->scale(rect.width() / 16.0, rect.height() / 16.0);
        if (mode == QIcon::Disabled)
            p->setOpacity(0.35);
        draw(p);
        p->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap has undefined contents, so it must be cleared before a picture with
        // transparent parts is drawn on it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

private:
    // Compares the name exactly, so it has to arrive in lower case, as BrIcon passes it; otherwise
    // a known name would end up as a letter tile. Coordinates are grid units. Pen, brush and font
    // changes are left in place, since paint restores the painter afterwards.
    void draw(QPainter *p) const
    {
        const QColor blue(0x2f, 0x6d, 0xb3), green(0x2e, 0x8b, 0x3a), red(0xc0, 0x39, 0x2b);
        const QColor grey(0x70, 0x70, 0x70), amber(0xe0, 0xa5, 0x26);
        // Fills a closed shape without stroking it, so the current pen has no effect. It needs at
        // least one point, because the first is read before the loop tests for the end.
        auto poly = [p](std::initializer_list<QPointF> pts, const QColor &c) {
            QPainterPath path;
            auto it = pts.begin();
            path.moveTo(*it);
            for (++it; it != pts.end(); ++it)
                path.lineTo(*it);
            path.closeSubpath();
            p->fillPath(path, c);
        };
        // Also clears the brush, so a shape that needs a fill must set its brush after this call.
        auto pen = [p](const QColor &c, double w) {
            QPen pn(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p->setPen(pn);
            p->setBrush(Qt::NoBrush);
        };
        const QString &n = m_name;
        if (n == QLatin1String("first")) {
            p->fillRect(QRectF(2, 3, 2, 10), blue);
            poly({{13, 3}, {13, 13}, {5, 8}}, blue);
        } else if (n == QLatin1String("prior")) {
            poly({{11, 3}, {11, 13}, {3, 8}}, blue);
        } else if (n == QLatin1String("next")) {
            poly({{5, 3}, {5, 13}, {13, 8}}, blue);
        } else if (n == QLatin1String("last")) {
            p->fillRect(QRectF(12, 3, 2, 10), blue);
            poly({{3, 3}, {3, 13}, {11, 8}}, blue);
        } else if (n == QLatin1String("insert")) {
            p->setPen(Qt::NoPen);
            p->setBrush(green);
            p->drawEllipse(QRectF(1.5, 1.5, 13, 13));
            pen(Qt::white, 2);
            p->drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
            p->drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        } else if (n == QLatin1String("delete")) {
            p->setPen(Qt::NoPen);
            p->setBrush(red);
            p->drawEllipse(QRectF(1.5, 1.5, 13, 13));
            pen(Qt::white, 2);
            p->drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        } else if (n == QLatin1String("edit")) {
            poly({{2.5, 13.5}, {3.5, 10}, {11, 2.5}, {13.5, 5}, {6, 12.5}}, amber);
            poly({{2.5, 13.5}, {3.5, 10}, {6, 12.5}}, grey);
        } else if (n == QLatin1String("post")) {
            pen(green, 2.4);
            p->drawPolyline(QPolygonF({{2.5, 8.5}, {6, 12}, {13.5, 4}}));
        } else if (n == QLatin1String("cancel")) {
            pen(red, 2.4);
            p->drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
            p->drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        } else if (n == QLatin1String("refresh")) {
            pen(blue, 2);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. The arc starts at 30 degrees and spans 280, ending at 310 and leaving an
            // 80-degree gap on the right; the arrowhead covers its starting end.
            p->drawArc(QRectF(3, 3, 10, 10), 30 * 16, 280 * 16);
            poly({{14, 1.5}, {14, 6.5}, {9, 6.5}}, blue);
        } else if (n == QLatin1String("up")) {
            poly({{8, 2.5}, {13.5, 8.5}, {10, 8.5}, {10, 14}, {6, 14}, {6, 8.5}, {2.5, 8.5}}, blue);
        } else if (n == QLatin1String("down")) {
            poly({{8, 13.5}, {13.5, 7.5}, {10, 7.5}, {10, 2}, {6, 2}, {6, 7.5}, {2.5, 7.5}}, blue);
        } else if (n == QLatin1String("search")) {
            pen(grey, 1.8);
            // Set after pen, which would otherwise remove the white fill of the lens.
            p->setBrush(Qt::white);
            p->drawEllipse(QRectF(2.5, 2.5, 8, 8));
            pen(grey, 2.4);
            p->drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
        } else if (n == QLatin1String("disable")) {
            pen(grey, 2);
            p->drawEllipse(QRectF(2.2, 2.2, 11.6, 11.6));
            p->drawLine(QPointF(4, 12), QPointF(12, 4));
        } else if (n == QLatin1String("trash")) {
            poly({{4, 5}, {12, 5}, {11.2, 14}, {4.8, 14}}, QColor(0x9a, 0xa4, 0xad));
            p->fillRect(QRectF(3, 3, 10, 1.6), grey);
            p->fillRect(QRectF(6.5, 1.6, 3, 1.4), grey);
        } else if (n == QLatin1String("calendar")) {
            p->setPen(QPen(grey, 1));
            p->setBrush(Qt::white);
            p->drawRoundedRect(QRectF(2, 3, 12, 11), 1, 1);
            p->fillRect(QRectF(2, 3, 12, 3), red);
            // Two rows of three squares, 2 units wide and 3 apart: x is 4, 7 and 10, y is 7.5 and
            // 10.5, all below the red header band.
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    p->fillRect(QRectF(4 + c * 3, 7.5 + r * 3, 2, 2), grey);
        } else if (n == QLatin1String("help") || n == QLatin1String("info")) {
            p->setPen(Qt::NoPen);
            p->setBrush(n == QLatin1String("help") ? blue : green);
            p->drawEllipse(QRectF(1, 1, 14, 14));
            QFont f = QApplication::font();
            // The pixel size is measured before the painter's scale, so the letter takes 11 of the
            // 16 units at whatever size the icon is drawn.
            f.setPixelSize(11);
            f.setBold(true);
            p->setFont(f);
            p->setPen(Qt::white);
            p->drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter,
                        n == QLatin1String("help") ? QStringLiteral("?") : QStringLiteral("i"));
        } else if (n == QLatin1String("window")) {
            p->setPen(QPen(blue, 1));
            p->setBrush(Qt::white);
            p->drawRect(QRectF(1.5, 2.5, 13, 11));
            p->fillRect(QRectF(1.5, 2.5, 13, 3), blue);
        } else if (n == QLatin1String("parametri")) {
            pen(grey, 2.2);
            p->drawEllipse(QRectF(4, 4, 8, 8));
            // Eight strokes 45 degrees apart, each from radius 4.5 to 7 around the centre. Saving
            // and restoring inside the loop keeps the translations and rotations from adding up.
            for (int k = 0; k < 8; ++k) {
                p->save();
                p->translate(8, 8);
                p->rotate(k * 45);
                p->drawLine(QPointF(0, 4.5), QPointF(0, 7));
                p->restore();
            }
        } else if (n == QLatin1String("moveright") || n == QLatin1String("moveleft") ||
                   n == QLatin1String("moveallright") || n == QLatin1String("moveallleft")) {
            // Direction and count are read from the name itself: "moveallleft" does not end in
            // "right" and contains "all", so it gives two arrows to the left.
            const bool right = n.endsWith(QLatin1String("right"));
            const bool all = n.contains(QLatin1String("all"));
            // x is the left edge of a triangle 6 units wide, whichever way it points.
            auto arrow = [&](double x) {
                if (right)
                    poly({{x, 3}, {x + 6, 8}, {x, 13}}, blue);
                else
                    poly({{x + 6, 3}, {x, 8}, {x + 6, 13}}, blue);
            };
            // Two arrows cover 2 to 14 and a single one 5 to 11, so both forms are centred on 8.
            if (all) {
                arrow(2);
                arrow(8);
            } else {
                arrow(5);
            }
        } else {
            // A tile with the first letters of the name: the catalogue's images by name.
            const uint h = qHash(n);
            // The remainder keeps the hue within 0 to 359, as fromHsv requires: a hash of 725
            // gives hue 5. Saturation and value are fixed, so tiles differ in hue alone and the
            // white letters keep a dark enough ground.
            const QColor tile = QColor::fromHsv(int(h % 360), 120, 170);
            p->setPen(Qt::NoPen);
            p->setBrush(tile);
            p->drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
            QFont f = QApplication::font();
            f.setPixelSize(7);
            f.setBold(true);
            p->setFont(f);
            p->setPen(Qt::white);
            // "brena" would show BR; a name of one letter shows just that letter.
            p->drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, n.left(2).toUpper());
        }
    }

    QString m_name;
};

// The desktop theme's icon for each image name of the frames and the catalogue (Breeze
// names; the first one the theme has wins).
const QHash<QString, QStringList> &themeNames()
{
    // Keys must be in lower case, because the lookup lower-cases the name first. Where several
    // theme names are listed, their order is the order of preference.
    static const QHash<QString, QStringList> map = {
        {QStringLiteral("first"), {QStringLiteral("go-first")}},
        {QStringLiteral("prior"), {QStringLiteral("go-previous")}},
        {QStringLiteral("next"), {QStringLiteral("go-next")}},
        {QStringLiteral("last"), {QStringLiteral("go-last")}},
        {QStringLiteral("insert"), {QStringLiteral("list-add")}},
        {QStringLiteral("delete"), {QStringLiteral("edit-delete"), QStringLiteral("list-remove")}},
        {QStringLiteral("edit"), {QStringLiteral("document-edit")}},
        {QStringLiteral("post"), {QStringLiteral("document-save")}},
        {QStringLiteral("cancel"), {QStringLiteral("dialog-cancel")}},
        {QStringLiteral("refresh"), {QStringLiteral("view-refresh")}},
        {QStringLiteral("up"), {QStringLiteral("arrow-up"), QStringLiteral("go-up")}},
        {QStringLiteral("down"), {QStringLiteral("arrow-down"), QStringLiteral("go-down")}},
        {QStringLiteral("search"), {QStringLiteral("edit-find")}},
        {QStringLiteral("disable"), {QStringLiteral("object-locked")}},
        {QStringLiteral("trash"), {QStringLiteral("user-trash")}},
        {QStringLiteral("calendar"), {QStringLiteral("view-calendar")}},
        {QStringLiteral("info"), {QStringLiteral("help-about")}},
        {QStringLiteral("help"), {QStringLiteral("help-contents")}},
        {QStringLiteral("window"), {QStringLiteral("window")}},
        {QStringLiteral("moveleft"), {QStringLiteral("go-previous")}},
        {QStringLiteral("moveallleft"), {QStringLiteral("go-first")}},
        {QStringLiteral("right"), {QStringLiteral("go-next")}},
        {QStringLiteral("all"), {QStringLiteral("go-last")}},
        // The main program's catalogue images.
        {QStringLiteral("alunni"), {QStringLiteral("system-users")}},
        {QStringLiteral("replace"), {QStringLiteral("edit-find-replace")}},
        {QStringLiteral("kcborari"), {QStringLiteral("view-calendar-timeline")}},
        {QStringLiteral("commissioni"),
         {QStringLiteral("meeting-attending"), QStringLiteral("group")}},
        {QStringLiteral("commtipo"), {QStringLiteral("view-list-details")}},
        {QStringLiteral("vototipo"), {QStringLiteral("rating")}},
        {QStringLiteral("candpres"), {QStringLiteral("contact-new")}},
        {QStringLiteral("brena"), {QStringLiteral("view-list-text")}},
        {QStringLiteral("pianistudio"), {QStringLiteral("view-media-playlist")}},
        {QStringLiteral("importdata"), {QStringLiteral("document-import")}},
        {QStringLiteral("exportdati"), {QStringLiteral("document-export")}},
        {QStringLiteral("importdati"), {QStringLiteral("document-import")}},
        {QStringLiteral("parametri"), {QStringLiteral("configure")}},
        {QStringLiteral("firme"), {QStringLiteral("document-sign")}},
        {QStringLiteral("aluposfin"), {QStringLiteral("flag")}},
        {QStringLiteral("stampe"), {QStringLiteral("document-print")}},
        {QStringLiteral("sciosela"), {QStringLiteral("edit-select")}},
        {QStringLiteral("zcrefrm"), {QStringLiteral("view-form")}},
        {QStringLiteral("meesmiur"), {QStringLiteral("folder-cloud")}},
        {QStringLiteral("diplomi"), {QStringLiteral("view-certificate")}},
        {QStringLiteral("traduzioni"), {QStringLiteral("preferences-desktop-locale")}},
    };
    return map;
}

// Chooses the desktop icon theme once: the desktop's own when it has one, else Breeze (or
// Adwaita) from the system's icon folders.
void ensureIconTheme()
{
    static bool done = false;
    if (done)
        return;
    // Set before the search, so that a search which finds no theme is not repeated at each lookup.
    done = true;
    const QString current = QIcon::themeName();
    // Having a theme name is not enough: hicolor is merely the common fallback theme, and the
    // probe for a very ordinary icon shows whether the named theme can really be found.
    if (!current.isEmpty() && current != QLatin1String("hicolor") &&
        QIcon::hasThemeIcon(QStringLiteral("document-save")))
        return;
    // Without a desktop (no platform theme) Qt looks only in its resources: add the system's
    // icon folders.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList system =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    // Appended after Qt's own paths, which therefore keep their priority; folders already listed
    // are skipped.
    for (const QString &dir : system) {
        if (!paths.contains(dir))
            paths << dir;
    }
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    // The theme is the outer loop, so Breeze in the last folder still wins over Adwaita in the
    // first. The index.theme file marks a real theme folder. If neither is found the theme name
    // stays as it was.
    for (const QString &theme : {QStringLiteral("breeze"), QStringLiteral("Adwaita")}) {
        for (const QString &dir : QIcon::themeSearchPaths()) {
            if (QFile::exists(dir + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
                QIcon::setThemeName(theme);
                return;
            }
        }
    }
}

} // namespace

QString BrThemeIconName(const QString &name)
{
    ensureIconTheme();
    // A name without an entry gives an empty list, so the loop is skipped and the result is empty,
    // which sends BrIcon to the painted icons. For "delete", edit-delete is tried first and
    // list-remove only if the theme lacks it.
    const QStringList names = themeNames().value(name.toLower());
    for (const QString &n : names) {
        if (QIcon::hasThemeIcon(n))
            return n;
    }
    return QString();
}

namespace {
// The theme's largest picture of an icon as a file: an SVG file scales to every size asked (the
// theme loader would keep a 16-pixel picture small in a 32-pixel list); empty when none.
QString themeFile(const QString &icon)
{
    // Keyed by icon name without the theme, which holds as long as the theme does not change after
    // ensureIconTheme. Misses are stored as empty strings, so the folders are not searched again
    // for them either.
    static QHash<QString, QString> cache;
    const auto hit = cache.constFind(icon);
    if (hit != cache.constEnd())
        return *hit;
    QString found;
    const QStringList sizes = {QStringLiteral("64"), QStringLiteral("48"), QStringLiteral("32"),
                               QStringLiteral("24"), QStringLiteral("22"), QStringLiteral("16")};
    // Folder order comes first, then size, then context: within one folder a 48 in whichever
    // context beats a 22, but a 16 in an earlier folder beats a 64 in a later one.
    for (const QString &base : QIcon::themeSearchPaths()) {
        const QDir root(base + QLatin1Char('/') + QIcon::themeName());
        if (!root.exists())
            continue;
        const QStringList contexts = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &size : sizes) {
            for (const QString &context : contexts) {
                // Expects context before size, as in breeze/actions/22/go-next.svg. A theme that
                // puts the size first yields nothing here, and BrIcon then leaves the choice to
                // QIcon::fromTheme.
                const QString path =
                    root.filePath(context + QLatin1Char('/') + size + QLatin1Char('/') + icon +
                                  QStringLiteral(".svg"));
                if (QFile::exists(path)) {
                    found = path;
                    break;
                }
            }
            // Each break leaves one loop only, so the result is tested again at every level.
            if (!found.isEmpty())
                break;
        }
        if (!found.isEmpty())
            break;
    }
    cache.insert(icon, found);
    return found;
}
} // namespace

QIcon BrIcon(const QString &name)
{
    // Made once a name (every frame's tool bar asks for the same few, each a file to read);
    // the icons go with the application.
    static QHash<QString, QIcon> made;
    // Names differing only in case share one icon, and the painting engine gets the lower-case
    // form it compares against.
    const QString key = name.toLower();
    const auto hit = made.constFind(key);
    if (hit != made.constEnd())
        return *hit;
    QIcon icon;
    const QString themed = BrThemeIconName(name);
    if (!themed.isEmpty()) {
        const QString file = themeFile(themed);
        icon = file.isEmpty() ? QIcon::fromTheme(themed) : QIcon(file);
    } else {
        // QIcon takes ownership of the engine.
        icon = QIcon(new TBrPaintedIconEngine(key));
    }
    // The cache is empty only before its first insertion, so the routine is registered once for an
    // application. Qt runs it while the application object is being destroyed, which frees the
    // pixmaps then instead of during static destruction, when the GUI is already gone.
    if (made.isEmpty())
        qAddPostRoutine([] { made.clear(); });
    made.insert(key, icon);
    return icon;
}

// Returns the first match, ignoring case, or -1. Add accepts duplicates, so a later entry of the
// same name can be reached by its index only.
int TBrImageList::IndexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Both lists must grow together, since an index addresses the same entry in each. The value
// returned is that index, 0 for the first image.
int TBrImageList::Add(const QString &name, const QIcon &icon)
{
    m_names << name;
    m_icons << icon;
    return int(m_icons.size()) - 1;
}

// Indexes handed out earlier no longer refer to their images after this.
void TBrImageList::Clear()
{
    m_names.clear();
    m_icons.clear();
}

// The size family is ignored, as a QIcon supplies the size asked for when it is drawn. Entries go
// after those already present: in a list of three, the first name gets index 3.
void LoadDefaultImages(TBrImageList &list, const QStringList &names, int)
{
    for (const QString &n : names)
        list.Add(n, BrIcon(n));
}

void LoadDefaultImages(TBrImageList &list, const TBrStringList &names, int kind)
{
    LoadDefaultImages(list, names.StringList(), kind);
}

// Looks for a picture of the program's own before turning to BrIcon. The name goes into the paths
// with its case unchanged, so on a case-sensitive file system it must match the file exactly.
void LoadImages(TBrImageList &list, const QStringList &names, int)
{
    for (const QString &n : names) {
        // The resource built into the program comes before the file on disk. The main directory
        // must end with a separator, because IMG is joined straight onto it.
        const QStringList candidates = {QStringLiteral(":/images/%1.png").arg(n),
                                        xpmBrGlobMainDir().GetMainDir() +
                                            QStringLiteral("IMG/%1.png").arg(n)};
        QIcon icon;
        for (const QString &path : candidates) {
            if (QFile::exists(path)) {
                icon = QIcon(path);
                break;
            }
        }
        // With neither file present the icon is still null and BrIcon fills the place, so the
        // entry is added in any case and later indexes do not move.
        list.Add(n, icon.isNull() ? BrIcon(n) : icon);
    }
}

// Unwraps the list and passes it on, so both list types go through the same search.
void LoadImages(TBrImageList &list, const TBrStringList &names, int kind)
{
    LoadImages(list, names.StringList(), kind);
}
