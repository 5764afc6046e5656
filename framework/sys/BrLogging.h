#pragma once

#include <QLoggingCategory>
#include <QString>

// The logging categories of the framework, one per layer ("ems.fw.<layer>"). Enable them with
// QT_LOGGING_RULES="ems.*=true"; warnings show by default.
Q_DECLARE_LOGGING_CATEGORY(lcBrSys)
Q_DECLARE_LOGGING_CATEGORY(lcBrData)
Q_DECLARE_LOGGING_CATEGORY(lcBrFormats)
Q_DECLARE_LOGGING_CATEGORY(lcBrNet)
Q_DECLARE_LOGGING_CATEGORY(lcBrUi)
Q_DECLARE_LOGGING_CATEGORY(lcBrCatalogue)
Q_DECLARE_LOGGING_CATEGORY(lcBrReport)

// A text made fit for the log: a password given in SQL (PASSWORD '...') and the values a
// database message quotes (value "...") are replaced by "***".
QString BrLogSafeText(const QString &text);
