#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the files that Windows peers read and write.
namespace BrWin1252 {
QString Decode(const QByteArray &bytes);
// Characters without a Windows-1252 code are reported through bad (and written as '?').
QByteArray Encode(const QString &text, QString *bad = nullptr);
bool CanEncode(const QString &text);
// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else Windows-1252.
QString DecodeAuto(const QByteArray &bytes);
} // namespace BrWin1252
