#include "BrExceptions.h"

EBrError::EBrError(const QString &message, int code)
    : m_message(message), m_code(code), m_utf8(message.toUtf8())
{}
