#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantHash>

// Small statement helpers of the exam windows, on the global connection.

// Runs a statement with named parameters (matched without regard to case) and returns the
// query, positioned before its first row; raises the database error.
QSqlQuery EmsOpenQuery(const QString &sql, const QVariantHash &params = {});

// A text column (a text blob arrives as bytes) as text; NULL gives a null string.
QString EmsTextValue(const QVariant &value);

// Typed NULL parameters.
QVariant EmsNullInteger();
QVariant EmsNullDate();
QVariant EmsNullText();
