#pragma once

#include <QIcon>
#include <QString>

// The framework's images by name, painted by our own code: the well-known action names
// (first, prior, next, last, insert, edit, delete, post, cancel, refresh, up, down, search...)
// and, for any other name, a coloured tile with the first letters of the name.
QIcon BrIcon(const QString &name);
