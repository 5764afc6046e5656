#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class TBrStringList;

// The framework's images by name: the desktop icon theme's icon mapped from the name (the
// well-known action names first, prior, next, last, insert, edit, delete, post, cancel, refresh,
// up, down, search... and the catalogue's image names), else one painted by our own code, and for
// a name with neither a coloured tile with the first letters of the name.
QIcon BrIcon(const QString &name);
// The theme icon that BrIcon uses for the name; empty when the theme has none for it.
QString BrThemeIconName(const QString &name);

// A list of images by name, as the catalogue items refer to them by index.
class TBrImageList
{
public:
    int Count() const { return int(m_icons.size()); }
    QIcon Items(int index) const { return m_icons.value(index); }
    QString Name(int index) const { return m_names.value(index); }
    int IndexOf(const QString &name) const;
    int Add(const QString &name, const QIcon &icon);
    void Clear();

private:
    QList<QIcon> m_icons;
    QStringList m_names;
};

// Appends the framework's standard images of the names, in order (kind: the image size family,
// 0-1 small, 2-3 large). Unknown names get a tile of their own, so indexes never shift.
void LoadDefaultImages(TBrImageList &list, const QStringList &names, int kind);
void LoadDefaultImages(TBrImageList &list, const TBrStringList &names, int kind);
// Appends the program's own images: ":/images/<name>.png" or "<main dir>IMG/<name>.png" when
// present, else a tile of the name.
void LoadImages(TBrImageList &list, const QStringList &names, int kind);
void LoadImages(TBrImageList &list, const TBrStringList &names, int kind);
