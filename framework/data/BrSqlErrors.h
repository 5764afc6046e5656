#pragma once

#include <QSqlError>
#include <QString>

// What the user reads for a database error: a refused login, a row changed by another user
// and a missing permission in plain Italian, the other common failures with the sentence of
// BrEngineErrorText; the driver's own text follows the sentence (or stands alone). The user is
// named in the message when given.
QString BrSqlErrorText(const QSqlError &error, const QString &user = {});
// True when the server refused the user name or the password.
bool BrIsLoginRefused(const QSqlError &error);
// True when another transaction changed the same row first.
bool BrIsUpdateConflict(const QSqlError &error);
// True when the user lacks a permission for the statement.
bool BrIsPermissionDenied(const QSqlError &error);
